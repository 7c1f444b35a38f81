#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The longest language-file line the program reads, in UTF-16 code units: far above any
// caption or message, far below what would slow the start or fill the memory.
inline constexpr std::size_t kMaxLanguageLineLength = 64 * 1024;

// Decodes a text file into lines (UTF-16 code units). A UTF-8, UTF-16 LE or UTF-16 BE
// byte-order mark selects that encoding; without one the bytes are Windows-1252. Lines end
// at CR LF, LF or CR. A trailing odd byte of UTF-16 becomes U+FFFD. A line longer than
// kMaxLanguageLineLength is kept cut to one unit more than that, which marks it as too long
// without holding it whole.
std::vector<std::u16string> decode_text_lines(std::string_view bytes);

struct LanguageLine {
    int index;
    std::string text;  // UTF-8
};

// What the program does with one line of a language file, and why it skips a line.
enum class LineVerdict {
    applied,       // the line replaces an entry
    blank,         // nothing but blanks and control characters
    comment,       // begins with "/#/": a note for translators, never an entry
    not_str,       // does not begin with the capital letters STR
    bad_index,     // no "=" after an index, or the index is not a whole number
    out_of_range,  // the index is below 0 or not below 5100
    empty_text,    // nothing after "=", or only a "/#/" comment
    too_long,      // longer than kMaxLanguageLineLength
};

struct ClassifiedLine {
    LineVerdict verdict;
    LanguageLine line;  // index and text when applied
    // When applied: the text after a pilcrow inside the text, which ends it, so this part is
    // not shown (UTF-8; empty when nothing follows the closing pilcrow).
    std::string cut_text;
    // When applied: the comment after the text, from its "/#/" to the end of the line (UTF-8).
    std::string comment{};
};

ClassifiedLine classify_language_line(std::u16string_view line);

// Interprets one line of a language file: "STR" + index + one separator character + "=" +
// text, with the optional "/#/" comment and pilcrow quote marks. Nothing for every line
// that does not replace an entry.
std::optional<LanguageLine> parse_language_line(std::u16string_view line);

}  // namespace tessera
