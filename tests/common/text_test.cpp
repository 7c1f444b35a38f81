/*
 * Tests the text helpers with tables of input and expected output: strict integer parsing,
 * spreadsheet formula detection, trimming, conversion between UTF-8, UTF-16 and Windows-1252,
 * UTF-8 validation, escaping for terminals and JSON, and the search for characters an XML 1.0 file
 * cannot hold. Each loop prints the input of a failing case.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "common/json_text.h"
#include "common/printable_text.h"
#include "common/text.h"

namespace tessera {
namespace {

TEST(WholeNumber, ReadsOnlyPlainDecimalIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Only an optional sign and digits are read. Leading zeros are allowed and the int64 limits
    // are reached exactly, while one past INT64_MAX, or any blank, point, hex prefix or exponent,
    // gives nullopt.
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"-1", -1},
        {"+5", 5},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_whole_number(std::string_view(c.text)), c.value) << '"' << c.text << '"';
    }
}

TEST(SpreadsheetFormula, FormulaStartsAreGuardedButPlainNumbersAreNot) {
    struct Case {
        const char* field;
        bool formula;
    };
    // Fields starting with =, @, tab or CR are formulas. A leading + or - is allowed only when the
    // whole field is a plain decimal number with an optional fraction and an exponent that has
    // digits, so -1.5e3 and -5. pass but --5, -1e or -5 with a trailing blank do not. A leading
    // quote or blank keeps a field plain.
    const Case cases[] = {
        {"=1+1", true},     {"@SUM(A1)", true}, {"\tt", true},     {"\rr", true},     {"+", true},
        {"-", true},        {"-x", true},       {"-5+A1", true},    {"+1+cmd|' /C calc'!A0", true},
        {"-.", true},       {"-1e", true},      {"-1e+", true},     {"--5", true},      {"-5 ", true},
        {"- 5", true},      {"-1.2.3", true},   {"-0x10", true},    {"-5", false},      {"+3.25", false},
        {"-0", false},      {"-.5", false},     {"-5.", false},     {"-1.5e3", false},  {"+2E-7", false},
        {"", false},        {"5", false},       {"a=b", false},     {"'=x", false},     {" =1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runs_as_spreadsheet_formula(c.field), c.formula) << '"' << c.field << '"';
    }
}

TEST(Trim, RemovesBlanksAndControlCharactersOnly) {
    // Blanks and controls go only from the ends; the blank between x and y stays.
    EXPECT_EQ(trim(std::string_view(" \t\r\n x y \x01")), "x y");
    EXPECT_EQ(trim(std::string_view("\xC2\xA0x")), "\xC2\xA0x");  // a no-break space is text
    EXPECT_EQ(trim(std::string_view("   ")), "");
}

TEST(Encodings, Utf8AndUtf16RoundTripAndBadBytesBecomeReplacementCharacters) {
    const std::string text = "a\xC2\xB0" "b\xE2\x82\xAC\xF0\x9F\x98\x80";  // a°b€ and an emoji
    const std::u16string units = utf8_to_utf16(text);
    EXPECT_EQ(units, u"a\u00B0b\u20AC\U0001F600");
    EXPECT_EQ(utf16_to_utf8(units), text);
    // Six UTF-16 units: one each for a, °, b and €, and two for the emoji, which lies above
    // U+FFFF.
    EXPECT_EQ(utf16_length(text), 6u);

    EXPECT_EQ(utf8_to_utf16("\xC3"), u"\uFFFD");          // truncated sequence
    EXPECT_EQ(utf8_to_utf16("\xC0\xAF"), u"\uFFFD");      // overlong
    EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80"), u"\uFFFD");  // encoded surrogate
    EXPECT_EQ(utf16_to_utf8(std::u16string{char16_t(0xD800), u'x'}), "\xEF\xBF\xBDx");  // lone surrogate
    EXPECT_EQ(windows1252_to_utf8("\x80\x81\xB0\xFF"), "\xE2\x82\xAC\xEF\xBF\xBD\xC2\xB0\xC3\xBF");
}

TEST(Encodings, ValidUtf8IsShortestFormWithoutSurrogatesUpToU10FFFF) {
    // Both lists hold a case longer than eight bytes, one valid and one with a bad byte right
    // after eight plain ones.
    for (const char* good : {"", "plain ascii text longer than eight", "a\xC2\xB0" "b\xE2\x82\xAC\xF0\x9F\x98\x80",
                             "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_TRUE(is_valid_utf8(good)) << good;
    }
    for (const char* bad : {"caf\xE9", "12345678\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xF8\x88\x80\x80\x80", "\x80", "\xE2\x82x"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
}

// What a hostile server or project could send to a terminal: escape sequences, a CR that
// overwrites the line, NUL, C1 controls, bidirectional overrides, bytes that are not UTF-8.
TEST(PrintableText, ShowsControlsEscapedAndKeepsOrdinaryText) {
    const struct {
        std::string in;
        std::string shown;
    } cases[] = {
        {"plant-gw 2.4 Größe ✓ 😀", "plant-gw 2.4 Größe ✓ 😀"},
        {"9.9\x1b[2J\x1b]0;title\x07", "9.9\\x1B[2J\\x1B]0;title\\x07"},
        {"1.0\r\nFAKE LINE\t", "1.0\\r\\nFAKE LINE\\t"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"del\x7f", "del\\x7F"},
        {"\xc2\x9b" "31m", "\\u009B31m"},
        {"abc\xe2\x80\xae" "txt.exe", "abc\\u202Etxt.exe"},
        {"line\xe2\x80\xa8next", "line\\u2028next"},
        {"\xff\xfe" "Q" "\xc3", "\\xFF\\xFEQ\\xC3"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable_text(c.in), c.shown) << c.shown;
}

// Every JSON string the program writes (reports, the data map, cfg2093) is quoted by one
// rule: short escapes where JSON has them, \u00xx for other controls, UTF-8 kept, and bytes
// that are not UTF-8 replaced so a reader never meets malformed JSON.
TEST(JsonText, QuotesEscapesAndReplacesBytesThatAreNotUtf8) {
    const struct {
        std::string in;
        std::string json;
    } cases[] = {
        {"", "\"\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"l1\r\nl2\tx", "\"l1\\r\\nl2\\tx\""},
        {std::string("a\0b\x1f", 4), "\"a\\u0000b\\u001f\""},
        {"Größe ✓ 😀 del\x7f", "\"Größe ✓ 😀 del\x7f\""},
        {"bad\xff" "byte", "\"bad\xEF\xBF\xBD" "byte\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_quoted(c.in), c.json) << c.json;
    std::string out = "[";
    // append_json_string adds to what the buffer already holds rather than replacing it.
    append_json_string(out, "x");
    EXPECT_EQ(out, "[\"x\"");
}

TEST(XmlCharacters, TheFirstCharacterXml10CannotHoldIsFoundAndNamed) {
    struct Case {
        std::string text;
        std::optional<UnwritableCharacter> found;
        const char* name;
    };
    // The first value is the byte offset of the character (3 in caf\xE9) and the second its code
    // point or the bad byte. The third is true only where the bytes are not UTF-8, which
    // character_name shows as \xNN instead of U+NNNN. The first case lists tab, CR, LF, DEL and
    // other characters that pass.
    const Case cases[] = {
        {"tab\tcr\rlf\n ~\x7F\xC2\x85 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD \xF4\x8F\xBF\xBF", std::nullopt, ""},
        {std::string("a\0b", 3), UnwritableCharacter{1, 0x0, false}, "U+0000"},
        {"\x01", UnwritableCharacter{0, 0x1, false}, "U+0001"},
        {"ok\x1b[2J", UnwritableCharacter{2, 0x1B, false}, "U+001B"},
        {"\x1f", UnwritableCharacter{0, 0x1F, false}, "U+001F"},
        {"x\xEF\xBF\xBE", UnwritableCharacter{1, 0xFFFE, false}, "U+FFFE"},
        {"\xEF\xBF\xBF", UnwritableCharacter{0, 0xFFFF, false}, "U+FFFF"},
        {"caf\xE9", UnwritableCharacter{3, 0xE9, true}, "\\xE9"},
        {"\xED\xA0\x80", UnwritableCharacter{0, 0xED, true}, "\\xED"},  // a surrogate
        {"\xC3", UnwritableCharacter{0, 0xC3, true}, "\\xC3"},           // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<UnwritableCharacter> found = first_unwritable_xml_character(c.text);
        EXPECT_EQ(found, c.found);
        if (found) {
            EXPECT_EQ(character_name(*found), c.name);
        }
    }
}

}  // namespace
}  // namespace tessera
