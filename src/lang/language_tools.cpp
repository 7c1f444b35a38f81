/*
 * Writes, merges and checks language files against the program's default messages. indexes_in_use
 * decides which entries a written file holds, and format_language_line writes each "STR" line so
 * that classify_language_line reads it back as the same text. merge_language_file combines a
 * translator's file with the defaults, keeps its comments and lists the lines it drops.
 * check_language_file and describe_language_check report how each line is read, and
 * encoding_warning flags a file that is UTF-8 without a byte-order mark.
 */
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

// Empty texts, and texts with a blank or control character at either end, are wrapped in pilcrows:
// classify_language_line trims the text, so it would otherwise lose those characters or report
// empty_text.
bool needs_quotes(std::string_view text) {
    if (text.empty()) return true;
    const auto edge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    return edge(text.front()) || edge(text.back());
}

}  // namespace

// A text containing "/#/", a pilcrow or a line break cannot be written so that
// classify_language_line reads it back unchanged, so such entries are left out of written files.
bool representable_in_language_file(std::string_view text) {
    return text.find("/#/") == std::string_view::npos && text.find(kPilcrow) == std::string_view::npos &&
           text.find_first_of("\r\n") == std::string_view::npos;
}

std::vector<int> indexes_in_use() {
    std::vector<int> out;
    for (const MessageDefault& d : message_defaults_given()) {
        // Entries whose default is a single blank are left out too, and so are indexes at or above
        // kReplaceLimit, which no file line can replace.
        if (d.index < MessageTable::kReplaceLimit && std::string_view(d.text) != " " &&
            representable_in_language_file(d.text)) {
            out.push_back(d.index);
        }
    }
    return out;
}

std::string format_language_line(int index, std::string_view text) {
    std::string digits = std::to_string(index);
    // Indexes are padded to four digits: 7 gives "STR0007 = ", while 12345 stays "STR12345 = ".
    // The blank before "=" is the separator character classify_language_line expects.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    std::string line = "STR" + digits + " = ";
    if (needs_quotes(text)) {
        line.append(kPilcrow).append(text).append(kPilcrow);
    } else {
        line.append(text);
    }
    return line;
}

// The file starts with a UTF-8 byte-order mark so that decode reads it as UTF-8, and every line
// ends with CR LF.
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
    // Default_Messages fills the table before writing, so the exported file holds the defaults.
    defaults.Default_Messages();
    return write_language_file(defaults);
}

namespace {

// A line as a translator wrote it, control characters escaped, for the list of dropped lines.
std::string shown_line(const std::u16string& line, LineVerdict verdict) {
    // An overlong line is not shown, only its verdict.
    if (verdict == LineVerdict::too_long) return "";
    return ": " + printable_text(utf16_to_utf8(trim(line)));
}

}  // namespace

LanguageMerge merge_language_file(std::string_view language_file_bytes) {
    MessageTable table;
    table.Default_Messages();
    // The table's values come from its own apply_language_text; the classification below only
    // decides which comments are kept and which lines are reported as dropped.
    table.apply_language_text(language_file_bytes);

    const std::vector<std::u16string> lines = decode_text_lines(language_file_bytes);
    std::vector<ClassifiedLine> classified;
    classified.reserve(lines.size());
    std::map<int, std::size_t> last_line_of_index;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        classified.push_back(classify_language_line(lines[i]));
        // A later line for the same index overwrites the map entry, so the last line of each index
        // is the one that counts.
        if (classified.back().verdict == LineVerdict::applied)
            last_line_of_index[classified.back().line.index] = i;
    }

    LanguageMerge merge;
    std::vector<std::string> header;                          // comments before the first entry
    std::map<int, std::vector<std::string>> comments_before;  // index -> comments kept above it
    std::vector<std::string> pending;                         // comments waiting for the next entry
    bool entry_seen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ClassifiedLine& c = classified[i];
        const std::string where = "line " + std::to_string(i + 1);
        switch (c.verdict) {
            case LineVerdict::blank: break;
            case LineVerdict::comment: pending.push_back(utf16_to_utf8(trim(lines[i]))); break;
            case LineVerdict::applied: {
                // Comments before the first entry go to the header, which is written at the top
                // whatever index that entry has. Later comments stay above the index of the entry
                // that follows them, even when that entry line is itself replaced.
                std::vector<std::string>& target = entry_seen ? comments_before[c.line.index] : header;
                target.insert(target.end(), pending.begin(), pending.end());
                pending.clear();
                entry_seen = true;
                const std::size_t last = last_line_of_index[c.line.index];
                if (last != i) {
                    merge.dropped_lines.push_back(where + " (replaced by line " + std::to_string(last + 1) +
                                                  ")" + shown_line(lines[i], c.verdict));
                }
                break;
            }
            // Every other verdict (not_str, bad_index, out_of_range, empty_text, too_long) drops
            // the line, with its reason.
            default:
                merge.dropped_lines.push_back(where + " (" + verdict_text(c.verdict) + ")" +
                                              shown_line(lines[i], c.verdict));
        }
    }

    const auto entry = [&](int index) {
        std::string out;
        if (auto kept = comments_before.find(index); kept != comments_before.end()) {
            for (const std::string& comment : kept->second) out += comment + "\r\n";
        }
        out += format_language_line(index, table[index]);
        if (auto last = last_line_of_index.find(index); last != last_line_of_index.end()) {
            // Only the inline comment of the last line for an index is written back.
            const std::string& comment = classified[last->second].comment;
            if (!comment.empty()) out += " " + comment;
        }
        return out + "\r\n";
    };
    merge.file = kUtf8Bom;
    for (const std::string& comment : header) merge.file += comment + "\r\n";
    const std::vector<int> in_use = indexes_in_use();
    for (int index : in_use) merge.file += entry(index);
    // Indexes the file sets but the program does not use are kept after the used ones, in
    // ascending order because last_line_of_index is a std::map. binary_search needs in_use in
    // ascending order.
    for (const auto& [index, line] : last_line_of_index) {
        if (!std::binary_search(in_use.begin(), in_use.end(), index)) merge.file += entry(index);
    }
    // Comments after the last entry end the file.
    for (const std::string& comment : pending) merge.file += comment + "\r\n";
    return merge;
}

std::string encoding_warning(std::string_view language_file_bytes) {
    const std::string_view bytes = language_file_bytes;
    // A file with any byte-order mark is read as its mark says, so there is no warning.
    if (bytes.substr(0, 3) == kUtf8Bom || bytes.substr(0, 2) == "\xFF\xFE" ||
        bytes.substr(0, 2) == "\xFE\xFF") {
        return "";
    }
    const auto non_ascii = std::find_if(bytes.begin(), bytes.end(),
                                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Pure ASCII reads the same in both encodings, and bytes that are not valid UTF-8 are not the
    // case this warns about, so neither gets a warning.
    if (non_ascii == bytes.end() || !is_valid_utf8(bytes)) return "";
    // The first word with a character beyond ASCII, as it was meant and as it shows.
    const std::size_t at = static_cast<std::size_t>(non_ascii - bytes.begin());
    const std::size_t line_start =
        bytes.find_last_of("\r\n", at) == std::string_view::npos ? 0 : bytes.find_last_of("\r\n", at) + 1;
    std::size_t start = bytes.find_last_of(" \t=", at);
    // The word starts after the last blank, tab or "=" before the first non-ASCII byte, but never
    // before its line begins: in "STR0001 =café x" the word is "café".
    start = start == std::string_view::npos || start < line_start ? line_start : start + 1;
    std::size_t end = bytes.find_first_of(" \t\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view word = bytes.substr(start, end - start);
    std::size_t line_number = 1;
    // Line numbers count LF and a lone CR, the same breaks decode_text_lines uses, so CR LF counts
    // once.
    for (std::size_t i = 0; i < line_start; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line_number;
    }
    return "the file has no byte-order mark, so the program reads it as Windows-1252, but it is UTF-8 "
           "with characters beyond ASCII: line " +
           std::to_string(line_number) + " shows \"" + printable_text(windows1252_to_utf8(word)) +
           "\" for \"" + printable_text(word) +
           "\". Save it as \"UTF-8 with BOM\" (the encoding choice of Save As in most editors) or as "
           "UTF-16 with its byte-order mark";
}

// Blank lines are never stored in lines, so they never count as skipped.
bool LanguageCheck::any_skipped() const {
    for (const LanguageCheckLine& l : lines) {
        if (l.verdict != LineVerdict::applied && l.verdict != LineVerdict::comment) return true;
    }
    return false;
}

LanguageCheck check_language_file(std::string_view language_file_bytes) {
    LanguageCheck check;
    check.encoding_warning = encoding_warning(language_file_bytes);
    const std::vector<int> in_use = indexes_in_use();
    std::map<int, std::size_t> last_line_of_index;  // index -> position in check.lines
    int number = 0;
    for (const std::u16string& text : decode_text_lines(language_file_bytes)) {
        ++number;
        const ClassifiedLine c = classify_language_line(text);
        // Blank lines are left out of lines but still advance number, so the reported line numbers
        // match the file.
        if (c.verdict == LineVerdict::blank) continue;
        LanguageCheckLine line{number, c.verdict};
        if (c.verdict == LineVerdict::applied) {
            line.index = c.line.index;
            line.cut_text = c.cut_text;
            line.index_in_use = std::binary_search(in_use.begin(), in_use.end(), line.index);
            if (auto earlier = last_line_of_index.find(line.index); earlier != last_line_of_index.end()) {
                // Each earlier line for an index points to the next line for it: with three lines
                // for one index, the first names the second and the second names the third.
                check.lines[earlier->second].replaced_by_line = number;
            }
            last_line_of_index[line.index] = check.lines.size();
        }
        check.lines.push_back(line);
    }
    for (int index : in_use) {
        // Untranslated indexes follow the order of in_use.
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
        case LineVerdict::comment: return "comment";
        case LineVerdict::not_str: return "not STR";
        case LineVerdict::bad_index: return "bad index";
        case LineVerdict::out_of_range: return "out of range";
        case LineVerdict::empty_text: return "empty text";
        // The text gives kMaxLanguageLineLength, 64 * 1024, as a number.
        case LineVerdict::too_long: return "longer than 65536 characters";  // kMaxLanguageLineLength
    }
    return "?";
}

std::string describe_language_check(const LanguageCheck& check) {
    MessageTable defaults;
    defaults.Default_Messages();
    std::string out;
    if (!check.encoding_warning.empty()) out += "warning: " + check.encoding_warning + "\n";
    for (const LanguageCheckLine& l : check.lines) {
        out += "line " + std::to_string(l.line_number) + ": ";
        if (l.verdict == LineVerdict::comment) {
            out += "comment\n";
            continue;
        }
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
    const std::size_t skipped = static_cast<std::size_t>(
        std::count_if(check.lines.begin(), check.lines.end(), [](const LanguageCheckLine& l) {
            return l.verdict != LineVerdict::applied && l.verdict != LineVerdict::comment;
        }));
    const std::size_t comments = static_cast<std::size_t>(
        std::count_if(check.lines.begin(), check.lines.end(),
                      [](const LanguageCheckLine& l) { return l.verdict == LineVerdict::comment; }));
    // Applied lines are those that are neither skipped nor comments, so a replaced line still
    // counts as applied.
    out += std::to_string(check.lines.size() - skipped - comments) + " applied, " + std::to_string(skipped) +
           " skipped, " + std::to_string(check.untranslated.size()) + " untranslated\n";
    return out;
}

}  // namespace tessera
