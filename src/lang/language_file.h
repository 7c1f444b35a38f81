#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Decodes a text file into lines (UTF-16 code units). A UTF-8, UTF-16 LE or UTF-16 BE
// byte-order mark selects that encoding; without one the bytes are Windows-1252. Lines end
// at CR LF, LF or CR. A trailing odd byte of UTF-16 becomes U+FFFD.
std::vector<std::u16string> decode_text_lines(std::string_view bytes);

struct LanguageLine {
    int index;
    std::string text;  // UTF-8
};

// What the program does with one line of a language file, and why it skips a line.
enum class LineVerdict {
    applied,       // the line replaces an entry
    blank,         // nothing but blanks and control characters
    not_str,       // does not begin with the capital letters STR
    bad_index,     // no "=" after an index, or the index is not a whole number
    out_of_range,  // the index is below 0 or not below 5100
    empty_text,    // nothing after "=", or only a "/#/" comment
};

struct ClassifiedLine {
    LineVerdict verdict;
    LanguageLine line;  // index and text when applied
};

ClassifiedLine classify_language_line(std::u16string_view line);

// Interprets one line of a language file: "STR" + index + one separator character + "=" +
// text, with the optional "/#/" comment and pilcrow quote marks. Nothing for every line
// that does not replace an entry.
std::optional<LanguageLine> parse_language_line(std::u16string_view line);

}  // namespace tessera
