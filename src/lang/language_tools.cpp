#include "lang/language_tools.h"

#include <algorithm>
#include <map>

#include "common/printable_text.h"
#include "common/text.h"
#include "messages/message_defaults.h"
#include "lang/message_table.h"

namespace tessera {

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool needs_quotes(std::string_view text) {
    if (text.empty()) return true;
    const auto edge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    return edge(text.front()) || edge(text.back());
}

}  // namespace

bool representable_in_language_file(std::string_view text) {
    return text.find("/#/") == std::string_view::npos &&
           text.find(kPilcrow) == std::string_view::npos &&
           text.find_first_of("\r\n") == std::string_view::npos;
}

std::vector<int> indexes_in_use() {
    std::vector<int> out;
    for (const MessageDefault& d : message_defaults_given()) {
        if (d.index < MessageTable::kReplaceLimit && std::string_view(d.text) != " " &&
            representable_in_language_file(d.text)) {
            out.push_back(d.index);
        }
    }
    return out;
}

std::string format_language_line(int index, std::string_view text) {
    std::string digits = std::to_string(index);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    std::string line = "STR" + digits + " = ";
    if (needs_quotes(text)) {
        line.append(kPilcrow).append(text).append(kPilcrow);
    } else {
        line.append(text);
    }
    return line;
}

std::string write_language_file(const MessageTable& table) {
    std::string out(kUtf8Bom);
    for (int index : indexes_in_use()) {
        out += format_language_line(index, table[index]);
        out += "\r\n";
    }
    return out;
}

std::string export_language_file() {
    MessageTable defaults;
    defaults.Default_Messages();
    return write_language_file(defaults);
}

std::string merge_language_file(std::string_view language_file_bytes) {
    MessageTable table;
    table.Default_Messages();
    table.apply_language_text(language_file_bytes);
    return write_language_file(table);
}

bool LanguageCheck::any_skipped() const {
    for (const LanguageCheckLine& l : lines) {
        if (l.verdict != LineVerdict::applied) return true;
    }
    return false;
}

LanguageCheck check_language_file(std::string_view language_file_bytes) {
    LanguageCheck check;
    const std::vector<int> in_use = indexes_in_use();
    std::map<int, std::size_t> last_line_of_index;  // index -> position in check.lines
    int number = 0;
    for (const std::u16string& text : decode_text_lines(language_file_bytes)) {
        ++number;
        const ClassifiedLine c = classify_language_line(text);
        if (c.verdict == LineVerdict::blank) continue;
        LanguageCheckLine line{number, c.verdict};
        if (c.verdict == LineVerdict::applied) {
            line.index = c.line.index;
            line.cut_text = c.cut_text;
            line.index_in_use = std::binary_search(in_use.begin(), in_use.end(), line.index);
            if (auto earlier = last_line_of_index.find(line.index); earlier != last_line_of_index.end()) {
                check.lines[earlier->second].replaced_by_line = number;
            }
            last_line_of_index[line.index] = check.lines.size();
        }
        check.lines.push_back(line);
    }
    for (int index : in_use) {
        if (!last_line_of_index.count(index)) check.untranslated.push_back(index);
    }
    return check;
}

std::string cut_text_warning(const LanguageCheckLine& line) {
    return "line " + std::to_string(line.line_number) + ": the text after \"" + std::string(kPilcrow) +
           "\" is not shown: \"" + printable_text(line.cut_text) + "\"";
}

const char* verdict_text(LineVerdict verdict) {
    switch (verdict) {
        case LineVerdict::applied: return "applied";
        case LineVerdict::blank: return "blank";
        case LineVerdict::not_str: return "not STR";
        case LineVerdict::bad_index: return "bad index";
        case LineVerdict::out_of_range: return "out of range";
        case LineVerdict::empty_text: return "empty text";
        case LineVerdict::too_long: return "longer than 65536 characters";  // kMaxLanguageLineLength
    }
    return "?";
}

std::string describe_language_check(const LanguageCheck& check) {
    MessageTable defaults;
    defaults.Default_Messages();
    std::string out;
    for (const LanguageCheckLine& l : check.lines) {
        out += "line " + std::to_string(l.line_number) + ": ";
        if (l.verdict != LineVerdict::applied) {
            out += std::string("skipped (") + verdict_text(l.verdict) + ")\n";
            continue;
        }
        out += "applied to " + std::to_string(l.index);
        if (l.replaced_by_line != 0) {
            out += ", replaced by line " + std::to_string(l.replaced_by_line);
        }
        if (!l.index_in_use) out += ", an entry this version does not use";
        out += "\n";
        if (!l.cut_text.empty()) out += "warning: " + cut_text_warning(l) + "\n";
    }
    for (int index : check.untranslated) {
        out += "untranslated " + std::to_string(index) + ": " + defaults[index] + "\n";
    }
    const std::size_t skipped = static_cast<std::size_t>(std::count_if(
        check.lines.begin(), check.lines.end(),
        [](const LanguageCheckLine& l) { return l.verdict != LineVerdict::applied; }));
    out += std::to_string(check.lines.size() - skipped) + " applied, " + std::to_string(skipped) +
           " skipped, " + std::to_string(check.untranslated.size()) + " untranslated\n";
    return out;
}

}  // namespace tessera
