/*
 * Serialises a DataMap to JSON text by hand, appending straight into one output string.
 * data_map_json writes the publish area and then the subscribe area through append_area, which
 * writes each list of the AreaMap in a fixed key order. append_list supplies the brackets and
 * separators, and each caller passes a writer for one element. Topic texts go through
 * append_string, so bytes that are not valid UTF-8 are converted before they are escaped.
 */
#include "mqtt_topics/data_map_json.h"

#include "common/json_text.h"
#include "common/text.h"

namespace tessera {

namespace {

void append_string(std::string& out, const std::string& raw) {
    // Valid text is escaped as it stands; otherwise the round trip through UTF-16 is what replaces
    // the bad sequences before escaping.
    const std::string text = is_valid_utf8(raw) ? raw : utf16_to_utf8(utf8_to_utf16(raw));
    append_json_string(out, text);
}

// Writes "[a, b, c]" by calling write once per item in range order; an empty range gives "[]".
template <typename Range, typename Write>
void append_list(std::string& out, const Range& items, Write write) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        write(item);
    }
    out += ']';
}

// TopicSyntax::Fine and any value the switch does not name both come out as "fine".
const char* syntax_name(TopicSyntax problem) {
    switch (problem) {
        case TopicSyntax::ControlCharacter: return "control_character";
        case TopicSyntax::TooLong: return "too_long";
        case TopicSyntax::Wildcard: return "wildcard";
        case TopicSyntax::WildcardLevel: return "wildcard_level";
        case TopicSyntax::Fine: break;
    }
    return "fine";
}

void append_area(std::string& out, const AreaMap& area) {
    // Generic lambda shared by the two lists of plain row numbers (past_area, outside_exchanged).
    const auto number = [&out](auto n) { out += std::to_string(n); };
    out += "{\"area\": " + std::to_string(area.area) + ", \"exchanged\": " + std::to_string(area.exchanged);
    out += ", \"rows\": ";
    append_list(out, area.rows, [&out](const MappedRow& r) {
        out += "{\"row\": " + std::to_string(r.row) + ", \"topic\": ";
        append_string(out, r.topic);
        out += ", \"start\": " + std::to_string(r.start) + ", \"end\": " + std::to_string(r.end) + "}";
    });
    out += ", \"past_area\": ";
    append_list(out, area.past_area, number);
    out += ", \"overlaps\": ";
    append_list(out, area.overlaps, [&out](const ByteOverlap& o) {
        out += "{\"rows\": [" + std::to_string(o.first_row) + ", " + std::to_string(o.second_row) +
               "], \"start\": " + std::to_string(o.start) + ", \"end\": " + std::to_string(o.end) + "}";
    });
    out += ", \"outside_exchanged\": ";
    append_list(out, area.outside_exchanged, number);
    out += ", \"not_mapped\": ";
    // Only the row number of each unmapped row is written, not its topic or its Position and
    // Dimension texts.
    append_list(out, area.not_mapped, [&out](const UnmappedRow& u) { out += std::to_string(u.row); });
    out += ", \"duplicates\": ";
    // A duplicate is written as its two row numbers only, the first row with the topic and then
    // the later row; the topic text is left out.
    append_list(out, area.duplicates, [&out](const DuplicateTopic& d) {
        out += "{\"rows\": [" + std::to_string(d.first_row) + ", " + std::to_string(d.row) + "]}";
    });
    out += ", \"refused_topics\": ";
    append_list(out, area.refused_topics, [&out](const RefusedTopic& t) {
        out += "{\"row\": " + std::to_string(t.row) + ", \"problem\": \"" + syntax_name(t.problem) + "\"}";
    });
    out += '}';
}

}  // namespace

std::string data_map_json(const DataMap& map) {
    std::string out = "{\"publish\": ";
    append_area(out, map.publish);
    out += ", \"subscribe\": ";
    append_area(out, map.subscribe);
    // Publish always comes before subscribe, and the object ends with a newline.
    out += "}\n";
    return out;
}

}  // namespace tessera
