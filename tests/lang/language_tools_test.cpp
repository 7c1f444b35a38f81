// What translators work with: language files written from the table, merged with an old
// translation, and checked line by line.
#include <gtest/gtest.h>

#include "common/text.h"
#include "lang/language_file.h"
#include "lang/language_tools.h"
#include "messages/message_defaults.h"
#include "lang/message_table.h"

namespace tessera {
namespace {

MessageTable loaded(std::string_view file) {
    MessageTable t;
    t.Default_Messages();
    t.apply_language_text(file);
    return t;
}

// Each text is formatted at index 9 and parsed back, and index and bytes must come back unchanged.
// The texts include a trailing blank, blanks on both sides, an empty text, an "=" inside the text
// and a two-byte UTF-8 sequence.
TEST(LanguageLineFormat, EveryTextReadsBackExactly) {
    for (const char* text : {"New Configuration", "None Configuration Opened ", " / ", "", "a=b", "?",
                             "\xC3\x9C" "bersicht", "  two  "}) {
        const std::string line = format_language_line(9, text);
        // The parser takes UTF-16, so each UTF-8 line goes through utf8_to_utf16, and the text
        // must survive the trip to UTF-16 and back.
        const auto parsed = parse_language_line(utf8_to_utf16(line));
        ASSERT_TRUE(parsed) << line;
        EXPECT_EQ(parsed->index, 9);
        EXPECT_EQ(parsed->text, text) << line;
    }
    // The index is written after "STR" as four zero-padded digits, then " = " and the text: 15
    // gives "STR0015", 1800 gives "STR1800".
    EXPECT_EQ(format_language_line(15, "New Configuration"), "STR0015 = New Configuration");
    EXPECT_EQ(format_language_line(1800, "x"), "STR1800 = x");
    // A text cannot be written as one entry line if it holds the comment mark "/#/", the sequence
    // C2 B6 or a line break. A line break would split the entry, and "/#/" starts an end-of-line
    // comment, as the merge tests show.
    EXPECT_FALSE(representable_in_language_file("a /#/ b"));
    EXPECT_FALSE(representable_in_language_file("a\xC2\xB6"));
    EXPECT_FALSE(representable_in_language_file("a\nb"));
}

TEST(ExportLanguageFile, GivesEveryIndexInUseItsDefault) {
    const std::string file = export_language_file();
    // The export starts with the UTF-8 byte-order mark EF BB BF.
    ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    MessageTable defaults;
    defaults.Default_Messages();
    // Loading the export over a table of different texts restores every default below 5100.
    MessageTable t = loaded(file);
    // All kSize entries are compared, not only those in use, so an entry the export leaves out
    // must still read as its default.
    for (int i = 0; i < MessageTable::kSize; ++i) EXPECT_EQ(t[i], defaults[i]) << i;
    EXPECT_EQ(file.find("STR0099"), std::string::npos);  // a reserved slot

    // Every index in use must lie below kReplaceLimit and have a default other than a single
    // blank. That default must be representable and must appear as a whole line of its own.
    const std::vector<int> in_use = indexes_in_use();
    for (int index : in_use) {
        EXPECT_LT(index, MessageTable::kReplaceLimit);
        EXPECT_NE(defaults[index], " ");
        EXPECT_TRUE(representable_in_language_file(defaults[index])) << index;
        // Appending "\r\n" makes the search match only where the text runs up to the line end, so
        // each default must be written in full.
        EXPECT_NE(file.find(format_language_line(index, defaults[index]) + "\r\n"), std::string::npos) << index;
    }
    // Comment lines are reported but blank lines are not. One checked line per index in use
    // therefore means the export holds nothing but its entries.
    const LanguageCheck check = check_language_file(file);
    EXPECT_FALSE(check.any_skipped());
    EXPECT_TRUE(check.untranslated.empty());
    EXPECT_EQ(check.lines.size(), in_use.size());
}

TEST(MergeLanguageFile, IsWhatTheProgramShowsWithTheFileLoaded) {
    const std::string old_translation =
        "\xEF\xBB\xBF" "Deutsch, version 1\r\n"
        "STR0000 = Anfang /#/ first label\r\n"
        "STR0009 = \xC2\xB6Keine Konfiguration \xC2\xB6\r\n"
        "STR0012= lost digit\r\n"  // applies to entry 1
        "STR5100 = out of range\r\n"
        "STR0015 = Neu\r\n"
        "STR0015 = Neue Konfiguration\r\n"
        "STR0099 = reserved slot\r\n";
    const LanguageMerge merge = merge_language_file(old_translation);
    const std::string& merged = merge.file;
    const MessageTable expected = loaded(old_translation);
    const MessageTable from_merged = loaded(merged);
    // Loading the merged file must give the same table as loading the old one, entry by entry, so
    // the merge changes nothing the program shows.
    for (int i = 0; i < MessageTable::kSize; ++i) EXPECT_EQ(from_merged[i], expected[i]) << i;
    EXPECT_NE(merged.find("STR0000 = Anfang /#/ first label\r\n"), std::string::npos);
    // "STR0012= lost digit" is applied to entry 1, so the merge writes it back as STR0001 with the
    // usual " = ".
    EXPECT_NE(merged.find("STR0001 = lost digit\r\n"), std::string::npos);
    EXPECT_NE(merged.find("STR0009 = \xC2\xB6Keine Konfiguration \xC2\xB6\r\n"), std::string::npos);
    EXPECT_NE(merged.find("STR0015 = Neue Konfiguration\r\n"), std::string::npos);
    // Entries the old file lacks are filled in with their defaults, as entry 16 is here.
    EXPECT_NE(merged.find("STR0016 = Open Configuration\r\n"), std::string::npos);
    EXPECT_EQ(merged.find("STR5100"), std::string::npos);
    // Each dropped line is reported as "line N (reason): text" with its text as it stood. Of two
    // lines with one index, the later wins. The reserved slot 99 is kept, not dropped.
    EXPECT_EQ(merge.dropped_lines, (std::vector<std::string>{"line 1 (not STR): Deutsch, version 1",
                                                            "line 5 (out of range): STR5100 = out of range",
                                                            "line 6 (replaced by line 7): STR0015 = Neu"}));
    // The merged file must pass the check with no skipped line, so every dropped problem is gone
    // from it.
    EXPECT_FALSE(check_language_file(merged).any_skipped());
}

// A merge loses nothing the program applies and no note a translator wrote: an entry this
// version does not use (the program still applies it) goes to the end, a comment line stays
// above the entry that followed it, a comment at the end of an entry stays on its line.
TEST(MergeLanguageFile, KeepsUnusedIndexesAndCommentsWhereTheyStood) {
    const std::string old_translation =
        "\xEF\xBB\xBF/#/ Deutsch, Version 1\r\n"
        "\r\n"
        "STR5090 = old text   /#/ still applied\r\n"
        "  /#/ --- Step 2 ---\r\n"
        "STR0016 = \xC3\x96" "ffnen /#/ short \xC2\xB6 form\r\n"
        "STR0099 = reserved slot\r\n"
        "/#/ the end\r\n";
    const LanguageMerge merge = merge_language_file(old_translation);
    const std::string& merged = merge.file;
    EXPECT_TRUE(merge.dropped_lines.empty());
    // rfind at position 0 checks a prefix. The heading comment stays directly after the byte-order
    // mark and is followed at once by STR0000, so the blank second line does not come through.
    EXPECT_EQ(merged.rfind("\xEF\xBB\xBF/#/ Deutsch, Version 1\r\nSTR0000 = ", 0), 0u) << "a heading stays on top";
    const std::string step2 = "/#/ --- Step 2 ---\r\nSTR0016 = \xC3\x96" "ffnen /#/ short \xC2\xB6 form\r\n";
    EXPECT_NE(merged.find(step2), std::string::npos) << "the comment moves with the entry after it";
    const std::vector<int> in_use = indexes_in_use();
    // The old file translates none of the last indexes in use, so the last in-use entry carries
    // its default. Everything after it in the merged file is the tail checked below.
    const std::string last_in_use = format_language_line(in_use.back(), loaded("")[in_use.back()]) + "\r\n";
    const std::size_t tail = merged.find(last_in_use);
    ASSERT_NE(tail, std::string::npos);
    // The tail lists the unused entries by ascending index, 99 before 5090, and then the closing
    // comment. The three blanks before the end comment of 5090 become one.
    EXPECT_EQ(merged.substr(tail + last_in_use.size()),
              "STR0099 = reserved slot\r\nSTR5090 = old text /#/ still applied\r\n/#/ the end\r\n");

    const MessageTable expected = loaded(old_translation);
    const MessageTable from_merged = loaded(merged);
    // ASSERT stops at the first differing entry instead of reporting up to kSize failures.
    for (int i = 0; i < MessageTable::kSize; ++i) ASSERT_EQ(from_merged[i], expected[i]) << i;
    EXPECT_EQ(merge_language_file(merged).file, merged) << "a merged file merges to itself";
    const LanguageCheck check = check_language_file(merged);
    EXPECT_FALSE(check.any_skipped()) << describe_language_check(check);
}

TEST(MergeLanguageFile, AnOldWindows1252FileComesOutAsUtf8) {
    // The input has no byte-order mark and holds the byte DC, which is not valid UTF-8, so it is
    // read as Windows-1252. The merge writes a byte-order mark and turns that byte into the two
    // UTF-8 bytes C3 9C.
    const std::string merged = merge_language_file("STR0002 = \xDC" "bersicht\r\n").file;
    EXPECT_EQ(merged.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(merged.find("STR0002 = \xC3\x9C" "bersicht\r\n"), std::string::npos);
}

TEST(CheckLanguageFile, SaysForEachLineWhetherAndWhyItIsSkipped) {
    // Of these twelve lines, the blank one gets no verdict. "str" in lower case is not_str, since
    // the prefix must be "STR" exactly. "STRx" and "STR0002 y" (no "=") are bad_index, and "STR-1"
    // is out_of_range like 5100. A text of blanks, or one that is only a comment, is empty_text.
    const std::string file =
        "Heading\r\n"
        "\r\n"
        "STR0000 = Anfang\r\n"
        "str0001 = lower case\r\n"
        "STRx = y\r\n"
        "STR0002 y\r\n"
        "STR5100 = z\r\n"
        "STR-1 = z\r\n"
        "STR0003 =   \r\n"
        "STR0004 = /#/ only a comment\r\n"
        "STR0000 = Beginn\r\n"
        "STR0099 = unused\r\n";
    const LanguageCheck check = check_language_file(file);
    ASSERT_EQ(check.lines.size(), 11u);  // the blank line is not reported
    const LineVerdict expected[] = {LineVerdict::not_str,      LineVerdict::applied,    LineVerdict::not_str,
                                    LineVerdict::bad_index,    LineVerdict::bad_index,  LineVerdict::out_of_range,
                                    LineVerdict::out_of_range, LineVerdict::empty_text, LineVerdict::empty_text,
                                    LineVerdict::applied,      LineVerdict::applied};
    for (std::size_t i = 0; i < check.lines.size(); ++i) {
        EXPECT_EQ(check.lines[i].verdict, expected[i]) << "line " << check.lines[i].line_number;
    }
    EXPECT_EQ(check.lines[1].line_number, 3);
    EXPECT_EQ(check.lines[1].replaced_by_line, 11);
    EXPECT_FALSE(check.lines[10].index_in_use);
    EXPECT_TRUE(check.any_skipped());
    // Of the indexes in use, only 0 is translated here. Entry 99 is applied but not in use, so it
    // leaves the untranslated count unchanged.
    EXPECT_EQ(check.untranslated.size(), indexes_in_use().size() - 1);

    // The report has one "line N: ..." line per checked line, giving the reason for a skip, the
    // entry applied, a replacing line or the note that the index is unused. Then follow
    // "untranslated I: default" lines.
    const std::string report = describe_language_check(check);
    EXPECT_NE(report.find("line 1: skipped (not STR)\n"), std::string::npos);
    EXPECT_NE(report.find("line 3: applied to 0, replaced by line 11\n"), std::string::npos);
    EXPECT_NE(report.find("line 7: skipped (out of range)\n"), std::string::npos);
    EXPECT_NE(report.find("line 12: applied to 99, an entry this version does not use\n"), std::string::npos);
    EXPECT_NE(report.find("untranslated 15: New Configuration\n"), std::string::npos);
}

// A line far longer than any caption is skipped like other bad lines, in every encoding;
// one at the limit is still read.
TEST(CheckLanguageFile, ALineOverTheLengthLimitIsSkipped) {
    // The limit counts the whole line, with its 10-character prefix "STR0015 = ". at_limit is
    // exactly kMaxLanguageLineLength characters, over is one more, and the report names 65536.
    const std::string at_limit = "STR0015 = " + std::string(kMaxLanguageLineLength - 10, 'a');
    const std::string over = "STR0016 = " + std::string(kMaxLanguageLineLength - 9, 'b');
    // A short line after the long one shows that a too-long line does not stop later lines from
    // being read.
    const std::string file = at_limit + "\r\n" + over + "\r\nSTR0017 = short\r\n";
    const LanguageCheck check = check_language_file(file);
    ASSERT_EQ(check.lines.size(), 3u);
    EXPECT_EQ(check.lines[0].verdict, LineVerdict::applied);
    EXPECT_EQ(check.lines[1].verdict, LineVerdict::too_long);
    EXPECT_EQ(check.lines[2].verdict, LineVerdict::applied);
    EXPECT_NE(describe_language_check(check).find("line 2: skipped (longer than 65536 characters)\n"), std::string::npos);

    MessageTable table;
    table.Default_Messages();
    const std::string english_16 = table[16];
    // In UTF-16 LE each ASCII byte is followed by a zero byte after the mark FF FE. The line takes
    // about twice the bytes but has the same number of characters, so it must still be skipped.
    std::string utf16 = "\xFF\xFE";  // the same in UTF-16: the limit counts characters, not bytes
    for (char c : over + "\r\n") utf16 += std::string{c, '\0'};
    table.apply_language_text(file);
    // Entry 15 takes the full at-limit text, entry 16 keeps its English default and entry 17 is
    // read as usual.
    EXPECT_EQ(table[15].size(), kMaxLanguageLineLength - 10);
    EXPECT_EQ(table[16], english_16);
    EXPECT_EQ(table[17], "short");
    table.apply_language_text(utf16);
    EXPECT_EQ(table[16], english_16);
}

// A file saved as UTF-8 without its byte-order mark is read as Windows-1252: check warns with
// a word as it will show and says how to save the file; any file the program reads as meant
// gets no warning.
TEST(CheckLanguageFile, WarnsWhenAFileWithoutBomIsUtf8) {
    const std::string warning = encoding_warning("STR0015 = Neu\r\nSTR0016 = Datei \xC3\xB6" "ffnen\r\n");
    EXPECT_NE(warning.find("line 2 shows \"\xC3\x83\xC2\xB6" "ffnen\" for \"\xC3\xB6" "ffnen\""), std::string::npos)
        << warning;
    EXPECT_NE(warning.find("\"UTF-8 with BOM\""), std::string::npos) << warning;
    // check_language_file carries the same warning, and describe_language_check puts it first.
    const LanguageCheck check = check_language_file("STR0016 = \xC3\xB6" "ffnen\n");
    EXPECT_EQ(check.encoding_warning, encoding_warning("STR0016 = \xC3\xB6" "ffnen\n"));
    EXPECT_EQ(describe_language_check(check).rfind("warning: the file has no byte-order mark", 0), 0u);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // None of these is misread, so none gets a warning. ASCII alone reads the same either way, a
    // mark settles the encoding, a lone high byte that is not valid UTF-8 is meant as
    // Windows-1252, and an empty file has nothing to show. The UTF-16 case needs the explicit
    // length 10 because its bytes hold zeros.
    const Case read_as_meant[] = {
        {"ASCII only", "STR0015 = New\r\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBFSTR0016 = \xC3\xB6" "ffnen\r\n"},
        {"Windows-1252", "STR0016 = \xF6" "ffnen\r\n"},
        {"UTF-16 LE", std::string("\xFF\xFES\0T\0R\0\xF6\0", 10)},
        {"empty", ""},
    };
    for (const Case& c : read_as_meant) EXPECT_EQ(encoding_warning(c.bytes), "") << c.name;
}

TEST(CheckLanguageFile, ALineStartingWithTheCommentMarkIsACommentNotASkippedLine) {
    // A line whose first non-blank text is "/#/" is a comment, indented or not. It is reported but
    // not counted as skipped.
    const LanguageCheck check = check_language_file("/#/ Deutsch\r\n  /#/ indented\r\nSTR0015 = Neu\r\n");
    ASSERT_EQ(check.lines.size(), 3u);
    EXPECT_EQ(check.lines[0].verdict, LineVerdict::comment);
    EXPECT_EQ(check.lines[1].verdict, LineVerdict::comment);
    EXPECT_FALSE(check.any_skipped());
    EXPECT_NE(describe_language_check(check).find("line 1: comment\nline 2: comment\nline 3: applied to 15\n"),
              std::string::npos);
    // A commented-out entry does not parse, so it applies nothing.
    EXPECT_FALSE(parse_language_line(u"/#/ STR0015 = x"));
}

}  // namespace
}  // namespace tessera
