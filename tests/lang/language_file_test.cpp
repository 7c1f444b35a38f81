/*
 * Tests the message table and the language files that overwrite it. It covers the built-in
 * defaults and their size, how a single STR line is parsed or skipped, which byte encodings are
 * recognised, and that no input changes the table's size. It also covers how Load_Language picks a
 * file, falls back to English and reports a file too large to read. Each language text is applied
 * on top of freshly set defaults, so any entry a case leaves alone must still equal its default.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/language_file.h"
#include "lang/message_table.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::TempDir;
using testing::write_bytes;

// Defaults are set first because the language text only overwrites the entries its lines name.
MessageTable table_with(std::string_view language_text) {
    MessageTable t;
    t.Default_Messages();
    t.apply_language_text(language_text);
    return t;
}

// Unfilled entries hold a single space, and indexing outside 0 to 5299 returns that same blank
// instead of failing.
TEST(MessageTableDefaults, HasExactly5300EntriesWithGivenTextsAndBlanksElsewhere) {
    MessageTable t;
    t.Default_Messages();
    ASSERT_EQ(t.size(), 5300u);
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[9], "None Configuration Opened ");
    EXPECT_EQ(t[11], "Opened Configuration of the Converter : ");
    EXPECT_EQ(t[18], "Error! Project not Valid");
    EXPECT_EQ(t[306], " / ");
    EXPECT_EQ(t[99], " ");
    EXPECT_EQ(t[5102], " ");
    EXPECT_EQ(t[5299], " ");
    EXPECT_EQ(t[-1], " ");
    EXPECT_EQ(t[5300], " ");
}

struct LineCase {
    const char* line;
    int index;             // entry expected to change, or -1 when nothing changes
    const char* expected;  // its new text
};

class LanguageLineRules : public ::testing::TestWithParam<LineCase> {};

// Every entry is compared, so a line that lands on the wrong index fails even when the expected
// entry happens to be right.
TEST_P(LanguageLineRules, AppliesOrSkipsTheLine) {
    const LineCase& c = GetParam();
    MessageTable defaults;
    defaults.Default_Messages();
    const MessageTable t = table_with(c.line);
    ASSERT_EQ(t.size(), 5300u);
    for (int i = 0; i < MessageTable::kSize; ++i) {
        if (i == c.index) {
            EXPECT_EQ(t[i], c.expected) << c.line;
        } else {
            ASSERT_EQ(t[i], defaults[i]) << c.line << " changed entry " << i;
        }
    }
}

// The character just before = is the separator, so STR0012= reads index 001, that is 1, and STR1=
// has no digits. Indices stop at 5099 although the table holds 5300. Pilcrows enclose text whose
// spaces are kept; an empty pair or a lone pilcrow gives an empty entry. /#/ starts a comment, and
// an empty or comment-only value is skipped. STR must be upper case and come first after
// whitespace; spaces inside the index are allowed, while hex and letters are not.
INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageLineRules,
    ::testing::Values(
        LineCase{"STR0012 = Opened", 12, "Opened"},
        LineCase{"STR12 = Opened", 12, "Opened"},
        LineCase{"STR0012= Opened", 1, "Opened"},  // the character before "=" is the separator
        LineCase{"STR1= x", -1, ""},
        LineCase{"STR5100 = x", -1, ""},
        LineCase{"STR5099 = last", 5099, "last"},
        LineCase{"STR-1 = x", -1, ""},
        LineCase{"STR99999999999999999999 = x", -1, ""},
        // Without a byte-order mark the file is Windows-1252: the pilcrow is the byte 0xB6.
        LineCase{"STR0009 = \xB6None Configuration Opened \xB6", 9, "None Configuration Opened "},
        LineCase{"STR0009 = \xB6\xB6", 9, ""},
        LineCase{"STR0009 = \xB6", 9, ""},
        LineCase{"STR0009 = \xB6  padded\xB6 tail", 9, "  padded"},
        LineCase{"STR0000 = Begin /#/ first label", 0, "Begin"},
        LineCase{"STR0000 = /#/ nothing", -1, ""},
        LineCase{"STR0005 = a=b", 5, "a=b"},
        LineCase{"STR0005 =", -1, ""},
        LineCase{"STR0005 =    ", -1, ""},
        LineCase{"str0005 = lower", -1, ""},
        LineCase{"xSTR0005 = x", -1, ""},
        LineCase{"   \tSTR0005 = indented  \t", 5, "indented"},
        LineCase{"STR0005", -1, ""},
        LineCase{"STR 5 = x", 5, "x"},
        LineCase{"STR0x10 = x", -1, ""},
        LineCase{"STRabc = x", -1, ""}));

// Lines apply in file order, so the later line for an index overwrites the earlier one.
TEST(LanguageFile, LaterLineForTheSameIndexWins) {
    const MessageTable t = table_with("STR0015 = first\r\nSTR0015 = second\r\n");
    EXPECT_EQ(t[15], "second");
}

// Each of the three line ends splits lines, and the last line needs no line end at all.
TEST(LanguageFile, LineEndsMayBeCrLfLfOrCr) {
    const MessageTable t = table_with("STR0001 = a\r\nSTR0002 = b\nSTR0003 = c\rSTR0004 = d");
    EXPECT_EQ(t[1], "a");
    EXPECT_EQ(t[2], "b");
    EXPECT_EQ(t[3], "c");
    EXPECT_EQ(t[4], "d");
}

// Builds UTF-16 bytes after the matching byte-order mark, putting each unit's high byte first for
// big endian: U+20AC becomes 20 AC there and AC 20 otherwise.
std::string utf16(std::u16string_view text, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

// Every encoding yields the same UTF-8 entry; without a mark, the bytes 0xDC and 0x80 are read as
// Windows-1252.
TEST(LanguageFile, EncodingFollowsTheByteOrderMarkOrIsWindows1252) {
    // "Überblick €" in each encoding
    EXPECT_EQ(table_with("\xEF\xBB\xBFSTR0007 = \xC3\x9C" "berblick \xE2\x82\xAC")[7], "\xC3\x9C" "berblick \xE2\x82\xAC");
    EXPECT_EQ(table_with(utf16(u"STR0007 = \u00DCberblick \u20AC\r\n", false))[7], "\xC3\x9C" "berblick \xE2\x82\xAC");
    EXPECT_EQ(table_with(utf16(u"STR0007 = \u00DCberblick \u20AC\r\n", true))[7], "\xC3\x9C" "berblick \xE2\x82\xAC");
    EXPECT_EQ(table_with("STR0007 = \xDC" "berblick \x80")[7], "\xC3\x9C" "berblick \xE2\x82\xAC");
    // The five unassigned Windows-1252 bytes become U+FFFD; 0x9F is Y with diaeresis.
    EXPECT_EQ(table_with("STR0007 = \x81\x8D\x8F\x90\x9D\x9F\xFF")[7],
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xC5\xB8\xC3\xBF");
    // A pilcrow in Windows-1252 is the single byte 0xB6.
    EXPECT_EQ(table_with("STR0009 = \xB6 kept \xB6")[9], " kept ");
}

// After a UTF-8 mark the index is read from decoded characters, so the two-byte é is the separator
// and the index is 12.
TEST(LanguageFile, IndexIsCountedInCharactersNotBytes) {
    // "é" before "=" is the separator; in bytes it would cut into the index.
    EXPECT_EQ(table_with("\xEF\xBB\xBFSTR12\xC3\xA9= x")[12], "x");
}

// The inputs are binary bytes, a 1 MiB line, invalid UTF-8, odd-length UTF-16, an index beyond any
// integer type and a line of 4096 = signs.
TEST(LanguageFile, BadInputNeverChangesTheTableSize) {
    const std::string cases[] = {
        std::string("\0\1\2\3\xFF\xFE\x00", 7),
        "STR0001 = " + std::string(1 << 20, 'x'),
        "\xEF\xBB\xBFSTR0001 = \xC3\x28\xA0\xA1 bad utf8\n",
        std::string("\xFF\xFE" "S\0T\0R\0", 8) + "1",  // odd-length UTF-16
        "STR99999999999999999999 = x",
        std::string(4096, '='),
    };
    for (const std::string& bytes : cases) {
        const MessageTable t = table_with(bytes);
        EXPECT_EQ(t.size(), 5300u);
    }
    // A line far longer than any caption is skipped, as other bad lines are.
    EXPECT_EQ(table_with(cases[1])[1], table_with("")[1]);
    // Each invalid UTF-8 byte becomes U+FFFD: 0xC3 is not followed by a continuation byte, and
    // 0xA0 and 0xA1 are lone continuation bytes. The line end is dropped with the rest of the
    // line's end.
    EXPECT_EQ(table_with(cases[2])[1], "\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD bad utf8");
}

// Load_Language rewrites the name it is given: an unknown or empty name becomes English and loads
// English.lng from the same folder.
TEST(LoadLanguage, AppliesTheChosenFileOrFallsBackToEnglish) {
    TempDir dir;
    write_bytes(dir / "Italiano.lng", "STR0015 = Nuova Configurazione\n");
    write_bytes(dir / "English.lng", "STR0015 = New Config (file)\n");

    MessageTable t;
    std::string language = "Italiano";
    Load_Language(t, dir.path(), language);
    EXPECT_EQ(language, "Italiano");
    EXPECT_EQ(t[15], "Nuova Configurazione");

    language = "Klingon";
    Load_Language(t, dir.path(), language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[15], "New Config (file)");

    language = "";
    Load_Language(t, dir.path(), language);
    EXPECT_EQ(language, "English");

    // A name that leads out of the language folder is not a language.
    write_bytes(dir / "sub" / "Outside.lng", "STR0015 = outside\n");
    std::filesystem::create_directories(dir / "LANGUAGE");
    // The LANGUAGE folder has no English.lng, so after the name is refused only the built-in
    // defaults apply, as the default text of entry 15 shows.
    language = "../sub/Outside";
    Load_Language(t, dir / "LANGUAGE", language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[15], "New Configuration");
}

// Each load resets to defaults before applying a file, so the German text from the first load does
// not survive the fallback.
TEST(LoadLanguage, WithoutAnyFileTheDefaultsStandAndEveryLoadStartsFromThem) {
    TempDir dir;
    write_bytes(dir / "Deutsch.lng", "STR0015 = Neue Konfiguration\n");
    MessageTable t;
    std::string language = "Deutsch";
    Load_Language(t, dir.path(), language);
    ASSERT_EQ(t[15], "Neue Konfiguration");
    language = "Missing";
    Load_Language(t, dir.path(), language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[15], "New Configuration");
    EXPECT_EQ(t.size(), 5300u);
}

// A language file the program does not read (over 64 MB) is not the language shown: English
// stands, and the reason naming the file comes back for the one who chose it.
TEST(LoadLanguage, AFileThatCannotBeReadFallsBackToEnglishWithTheReason) {
    TempDir dir;
    write_bytes(dir / "Huge.lng", "STR0015 = Riesig\n");
    // 64 MiB plus one byte, 67108865, is just over the size that is read; resize_file pads the
    // file with zero bytes.
    std::filesystem::resize_file(dir / "Huge.lng", 64u * 1024u * 1024u + 1u);
    write_bytes(dir / "Deutsch.lng", "STR0015 = Neue Konfiguration\n");
    MessageTable t;
    std::string language = "Huge";
    // The result is empty on success and for a missing file; only a refused file returns a
    // message, rendered through the table's text.
    const std::optional<MessageText> refusal = Load_Language(t, dir.path(), language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[15], "New Configuration");
    ASSERT_TRUE(refusal);
    EXPECT_NE(t.text(*refusal).find("Huge.lng"), std::string::npos) << t.text(*refusal);
    language = "Deutsch";
    EXPECT_FALSE(Load_Language(t, dir.path(), language));
    language = "Missing";
    EXPECT_FALSE(Load_Language(t, dir.path(), language)) << "a missing file is an expected absence";
}

}  // namespace
}  // namespace tessera
