/*
 * Lays the rows of the publish and subscribe topic tables out as byte ranges of their data areas
 * and turns what it finds into messages. map_topic_table records unmappable rows, duplicate or
 * refused topics, and ranges past the area or the exchanged bytes, then sorts the mapped rows by
 * start. Overlaps are sought for the subscribe table only. The findings functions split one
 * AreaMap into warnings and notes, and build_data_map and the data_map_ functions cover both
 * tables, publish first.
 */
#include "mqtt_topics/data_map.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "common/text.h"

namespace tessera {

namespace {

// A text that is not a whole number keeps the fallback, and a negative number counts as 0 bytes.
std::int64_t exchanged_of(std::string_view text, std::int64_t fallback) {
    const auto value = parse_whole_number(text);
    if (!value) return fallback;
    return std::max<std::int64_t>(*value, 0);
}

struct Columns {
    std::size_t data_type;
    std::size_t dimension;
    std::size_t position;
};

// Both kinds read the topic from kTopicColumn, but they place data type, dimension and position in
// different columns.
Columns columns_of(TopicTableKind kind) {
    if (kind == TopicTableKind::Publish) {
        return {publish_column::DataType, publish_column::Dimension, publish_column::Position};
    }
    return {subscribe_column::DataType, subscribe_column::Dimension, subscribe_column::Position};
}

// Every pair of rows sharing bytes. Rows come sorted by start: each later row that starts
// before this row ends shares at least its own first byte with it, so the inner loop visits
// only overlapping pairs.
std::vector<ByteOverlap> overlaps_of(const std::vector<MappedRow>& rows) {
    std::vector<ByteOverlap> overlaps;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // For rows [0,4) and [2,6) the shared bytes are [2,4): the later start and the earlier
        // end. The pair is stored ordered by row number, not by start.
        for (std::size_t j = i + 1; j < rows.size() && rows[j].start < rows[i].end; ++j) {
            const auto [first, second] = std::minmax(rows[i].row, rows[j].row);
            overlaps.push_back({first, second, rows[j].start, std::min(rows[i].end, rows[j].end)});
        }
    }
    // Sorting by row pair makes the overlap findings follow table order rather than byte order.
    std::sort(overlaps.begin(), overlaps.end(), [](const ByteOverlap& a, const ByteOverlap& b) {
        return a.first_row != b.first_row ? a.first_row < b.first_row : a.second_row < b.second_row;
    });
    return overlaps;
}

// A topic inside a one-line text: line breaks and other control characters become blanks.
std::string one_line(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}

// A topic named in a warning: on one line, and a topic too long to read cut after 80 bytes
// (at a character's start) with "..." after it.
std::string shown_topic(std::string_view topic) {
    constexpr std::size_t kShownBytes = 80;
    if (topic.size() <= kShownBytes) return one_line(topic);
    std::size_t cut = kShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(topic[cut]) & 0xC0) == 0x80) --cut;
    return one_line(topic.substr(0, cut)) + "...";
}

// Fine gives -1, but refused_topics only holds other verdicts, so that value is never shown.
int syntax_message(TopicSyntax problem) {
    switch (problem) {
        case TopicSyntax::ControlCharacter: return data_map_message::kControlCharacter;
        case TopicSyntax::TooLong: return data_map_message::kTopicTooLong;
        case TopicSyntax::Wildcard: return data_map_message::kPublishWildcard;
        case TopicSyntax::WildcardLevel: return data_map_message::kWildcardLevel;
        case TopicSyntax::Fine: break;
    }
    return -1;
}

MessageText tag_of(TopicTableKind kind) {
    return MessageText(kind == TopicTableKind::Publish ? data_map_message::kPublishTag : data_map_message::kSubscribeTag);
}

// Maps a 1-based row number to its mapped row. Slots of unmapped rows stay null, so only rows from
// area.rows may be looked up here.
std::vector<const MappedRow*> rows_by_number(const AreaMap& area) {
    std::size_t last = 0;
    for (const MappedRow& r : area.rows) last = std::max(last, r.row);
    std::vector<const MappedRow*> index(last + 1, nullptr);
    for (const MappedRow& r : area.rows) index[r.row] = &r;
    return index;
}

// A line of the map: the table's tag in place %1, then the words.
MessageText map_line(int message, TopicTableKind kind, std::vector<std::string> words) {
    // An empty first argument holds place %1 until with() fills it from the tag, so the caller's
    // words fill %2 onward.
    words.insert(words.begin(), std::string());
    return MessageRef{message, std::move(words)}.with(1, tag_of(kind));
}

// The range is shown with its last byte inclusive (end - 1), next to the bound it went past.
MessageText range_line(int message, const AreaMap& area, const MappedRow& r, std::int64_t limit) {
    return map_line(message, area.kind,
                    {std::to_string(r.row), one_line(r.topic), std::to_string(r.start), std::to_string(r.end - 1),
                     std::to_string(limit)});
}

}  // namespace

ExchangedBytes exchanged_bytes(std::string_view input_text, std::string_view output_text) {
    // A default ExchangedBytes supplies any count that its text fails to give.
    const ExchangedBytes fallback;
    return {exchanged_of(input_text, fallback.input), exchanged_of(output_text, fallback.output)};
}

AreaMap map_topic_table(const TopicTable& table, std::int64_t exchanged) {
    AreaMap area;
    area.kind = table.kind();
    area.area = table.kind() == TopicTableKind::Publish ? kInputAreaBytes : kOutputAreaBytes;
    area.exchanged = exchanged;
    const Columns col = columns_of(table.kind());
    const std::size_t length = table.length();
    area.rows.reserve(length);
    std::unordered_map<std::string, std::size_t> first_row_of_topic;
    for (std::size_t r = 0; r < length; ++r) {
        const std::string& topic = table.cell(r, kTopicColumn);
        // Topics are compared after trimming, so "a" and " a " count as the same. The stored value
        // is the first row's 1-based number.
        const auto [first, is_new] = first_row_of_topic.try_emplace(trim(topic), r + 1);
        if (!is_new) area.duplicates.push_back({first->second, r + 1, topic});
        const TopicSyntax syntax = topic_syntax(topic, table.kind());
        if (syntax != TopicSyntax::Fine) area.refused_topics.push_back({r + 1, syntax, topic});
        const auto position = parse_whole_number(table.cell(r, col.position));
        const auto dimension = parse_whole_number(table.cell(r, col.dimension));
        // A range needs position ≥ 0, dimension ≥ 1 and a sum that fits in int64. For example,
        // position 10 and dimension 4 map bytes 10..13, with end 14.
        const bool is_range = position && dimension && *position >= 0 && *dimension >= 1 &&
                              *dimension <= std::numeric_limits<std::int64_t>::max() - *position;
        if (!is_range) {
            area.not_mapped.push_back({r + 1, table.cell(r, kTopicColumn), table.cell(r, col.position),
                                       table.cell(r, col.dimension)});
            continue;
        }
        MappedRow m{r + 1, table.cell(r, kTopicColumn), table.cell(r, col.data_type), *position,
                    *position + *dimension};
        // end is one past the last byte, so a range ending exactly at the area size still fits.
        if (m.end > area.area) area.past_area.push_back(m.row);
        if (m.end > exchanged) area.outside_exchanged.push_back(m.row);
        area.rows.push_back(std::move(m));
    }
    // overlaps_of needs the rows sorted by start, and the stable sort keeps rows with an equal
    // start in table order.
    std::stable_sort(area.rows.begin(), area.rows.end(),
                     [](const MappedRow& a, const MappedRow& b) { return a.start < b.start; });
    if (table.kind() == TopicTableKind::Subscribe) area.overlaps = overlaps_of(area.rows);
    return area;
}

DataMap build_data_map(const TopicTables& tables, ExchangedBytes exchanged) {
    return {map_topic_table(tables.publish, exchanged.input),
            map_topic_table(tables.subscribe, exchanged.output)};
}

// Places each row, in start order, in the first lane whose last row ended at or before its start,
// or else opens a new lane. For example, [0,4), [2,6) and [4,8) get lanes 0, 1 and 0.
std::vector<std::size_t> map_lanes(const AreaMap& area) {
    std::vector<std::size_t> lanes(area.rows.size());
    std::vector<std::int64_t> lane_end;  // the end of the last row placed in each lane
    for (std::size_t i = 0; i < area.rows.size(); ++i) {
        const MappedRow& r = area.rows[i];
        std::size_t lane = 0;
        while (lane < lane_end.size() && lane_end[lane] > r.start) ++lane;
        if (lane == lane_end.size()) lane_end.push_back(r.end);
        lane_end[lane] = r.end;
        lanes[i] = lane;
    }
    return lanes;
}

// Flags are indexed by 1-based row number. Rows that are only outside the exchanged bytes or not
// mapped are not flagged, matching their findings being notes.
std::vector<bool> rows_with_warnings(const AreaMap& area) {
    std::size_t last = 0;
    for (const MappedRow& r : area.rows) last = std::max(last, r.row);
    for (const DuplicateTopic& d : area.duplicates) last = std::max(last, d.row);
    for (const RefusedTopic& t : area.refused_topics) last = std::max(last, t.row);
    std::vector<bool> flags(last + 1, false);
    for (const std::size_t row : area.past_area) flags[row] = true;
    for (const ByteOverlap& o : area.overlaps) flags[o.first_row] = flags[o.second_row] = true;
    for (const DuplicateTopic& d : area.duplicates) flags[d.first_row] = flags[d.row] = true;
    for (const RefusedTopic& t : area.refused_topics) flags[t.row] = true;
    return flags;
}

// Warnings come first, in a fixed order: past the area, overlaps, duplicates, refused topics.
// Notes follow, for ranges past the exchanged bytes and then for unmapped rows.
std::vector<MapFinding> area_map_findings(const AreaMap& area) {
    std::vector<MapFinding> out;
    const auto index = rows_by_number(area);
    for (const std::size_t row : area.past_area) {
        // The bound shown is the area's last byte, area - 1.
        out.push_back({row, true, range_line(data_map_message::kPastArea, area, *index[row], area.area - 1)});
    }
    for (const ByteOverlap& o : area.overlaps) {
        out.push_back({o.first_row, true,
                       map_line(data_map_message::kOverlap, area.kind,
                                {std::to_string(o.first_row), one_line(index[o.first_row]->topic),
                                 std::to_string(o.second_row), one_line(index[o.second_row]->topic),
                                 std::to_string(o.start), std::to_string(o.end - 1)})});
    }
    for (const DuplicateTopic& d : area.duplicates) {
        out.push_back({d.row, true,
                       map_line(data_map_message::kSameTopic, area.kind,
                                {std::to_string(d.first_row), std::to_string(d.row), shown_topic(d.topic)})});
    }
    for (const RefusedTopic& t : area.refused_topics) {
        out.push_back(
            {t.row, true,
             map_line(syntax_message(t.problem), area.kind, {std::to_string(t.row), shown_topic(t.topic)})});
    }
    for (const std::size_t row : area.outside_exchanged) {
        // Here the bound shown is the exchanged count itself, not its last byte.
        out.push_back(
            {row, false, range_line(data_map_message::kOutsideExchanged, area, *index[row], area.exchanged)});
    }
    for (const UnmappedRow& u : area.not_mapped) {
        out.push_back({u.row, false,
                       map_line(data_map_message::kNotMapped, area.kind,
                                {std::to_string(u.row), one_line(u.topic), one_line(u.position),
                                 one_line(u.dimension)})});
    }
    return out;
}

// Both this and area_map_notes build every finding and keep one kind, so each keeps the order of
// area_map_findings.
std::vector<MessageText> area_map_warnings(const AreaMap& area) {
    std::vector<MessageText> lines;
    for (MapFinding& f : area_map_findings(area)) {
        if (f.warning) lines.push_back(std::move(f.text));
    }
    return lines;
}

std::vector<MessageText> area_map_notes(const AreaMap& area) {
    std::vector<MessageText> lines;
    for (MapFinding& f : area_map_findings(area)) {
        if (!f.warning) lines.push_back(std::move(f.text));
    }
    return lines;
}

std::vector<MessageText> data_map_warnings(const DataMap& map) {
    std::vector<MessageText> lines = area_map_warnings(map.publish);
    for (MessageText& line : area_map_warnings(map.subscribe)) lines.push_back(std::move(line));
    return lines;
}

std::vector<MessageText> data_map_notes(const DataMap& map) {
    std::vector<MessageText> lines = area_map_notes(map.publish);
    for (MessageText& line : area_map_notes(map.subscribe)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace tessera
