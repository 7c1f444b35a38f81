#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/language_file.h"

namespace tessera {

class MessageTable;

// What translators work with: the entries a language file can give a text, a language file
// written from a table, and a line-by-line account of what the program does with a file.

// Indexes that carry a text in this version and that a language file can replace: every
// entry below 5100 whose default is not the single blank of a reserved slot and that one
// language-file line can carry (a text with a line break cannot be translated).
std::vector<int> indexes_in_use();

// One language-file line that gives the entry exactly this text when the program reads it:
// "STR0015 = New Configuration". A text with blanks or control characters at either end is
// quoted with pilcrows so they survive; an empty text is written as two pilcrows.
std::string format_language_line(int index, std::string_view text);

// Whether format_language_line can carry the text: a "/#/" would start a comment, a pilcrow
// would end it early, and a line break would end the line.
bool representable_in_language_file(std::string_view text);

// A complete language file, UTF-8 with its byte-order mark, lines ending in CR LF: every
// index in use with the table's text, in index order.
std::string write_language_file(const MessageTable& table);

// The English defaults as a language file.
std::string export_language_file();

struct LanguageMerge {
    std::string file;                        // the complete language file
    std::vector<std::string> dropped_lines;  // 'line 4 (bad index): STR12x = y', one per line left out
};

// The defaults with the language file's bytes applied, written back as a complete language
// file: what the program shows with that file loaded. Every index in use in index order, then
// the indexes this version does not use but still applies, in index order. Comment lines
// ("/#/ ...") stay before the entry that followed them (those before the first entry at the
// top, those after the last at the end), and an entry keeps the comment at the end of its
// line. Every other line the program skips, and an entry a later line replaces, is left out
// and named in dropped_lines.
LanguageMerge merge_language_file(std::string_view language_file_bytes);

// What a file without a byte-order mark that is valid UTF-8 with non-ASCII text turns into
// (the program reads such a file as Windows-1252, so "ö" shows as "Ã¶"), with how to save it;
// empty for every other file.
std::string encoding_warning(std::string_view language_file_bytes);

struct LanguageCheckLine {
    int line_number;  // from 1
    LineVerdict verdict;
    int index = -1;              // when applied
    int replaced_by_line = 0;    // a later line for the same index wins
    bool index_in_use = true;    // applied to an entry this version does not show
    std::string cut_text{};      // when applied: the text after a pilcrow, not shown (UTF-8)
};

struct LanguageCheck {
    std::vector<LanguageCheckLine> lines;  // every line but blank ones
    std::vector<int> untranslated;         // indexes in use that no applied line gives a text
    std::string encoding_warning{};        // see encoding_warning()
    bool any_skipped() const;
};

LanguageCheck check_language_file(std::string_view language_file_bytes);

// The check as a translator reads it: the encoding warning, one line per line of the file
// (with a warning for text a pilcrow cuts off, shown with its control characters escaped),
// then the untranslated indexes with their English texts.
std::string describe_language_check(const LanguageCheck& check);

// The warning for a line whose text a pilcrow cuts short: 'line 3: the text after "¶" is not
// shown: " 3 lesen"', the cut text with its control characters escaped.
std::string cut_text_warning(const LanguageCheckLine& line);

// Why a line is skipped, in words ("not STR", "bad index", ...); "applied" when it is not.
const char* verdict_text(LineVerdict verdict);

}  // namespace tessera
