#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// Removes blanks and control characters (every code unit up to U+0020) from both ends.
std::string trim(std::string_view text);
std::u16string trim(std::u16string_view text);

// A whole decimal number: optional sign, then digits only, no blanks, no overflow.
// "007" reads as 7; "", "+", "1.0", " 1", "0x10" and "99999999999999999999" do not read.
std::optional<std::int64_t> parse_whole_number(std::string_view text);
std::optional<std::int64_t> parse_whole_number(std::u16string_view text);

// Whether a spreadsheet opening a CSV field would run it as a formula: the field starts with
// = + - @, a tab or a carriage return and is not a plain number. "-5", "+3.25" and "-1.5e3"
// are numbers a spreadsheet shows as they are; "=1+1", "-5+A1", "+", "@SUM(A1)" and "-x" are
// formulas. A guard puts a ' before the fields this says yes to, and only before those.
bool runs_as_spreadsheet_formula(std::string_view field);

// ASCII-only case folding, enough for names and keywords.
std::string to_lower_ascii(std::string_view text);
bool equals_ignore_case(std::string_view a, std::string_view b);

// Conversions between encodings. Ill-formed input never throws: each bad sequence becomes
// U+FFFD, so a damaged file still gives text.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);
std::string windows1252_to_utf8(std::string_view bytes);
std::u16string windows1252_to_utf16(std::string_view bytes);

// The character whose UTF-8 starts at text[i] (i < text.size()) and its length in bytes;
// nothing when the bytes there are not well-formed UTF-8 (see is_valid_utf8).
struct Utf8Character {
    std::uint32_t code_point = 0;
    std::size_t length = 0;
};
std::optional<Utf8Character> well_formed_character_at(std::string_view text, std::size_t i);

// Whether the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing
// beyond U+10FFFF. The XML parser takes bytes as UTF-8 without checking them.
bool is_valid_utf8(std::string_view text);

// A character XML 1.0 cannot hold: a C0 control other than TAB, LF and CR, U+FFFE, U+FFFF, or
// a byte that is not part of well-formed UTF-8 (code_point then holds the byte and
// invalid_byte is set). offset is the byte where it starts.
struct UnwritableCharacter {
    std::size_t offset = 0;
    char32_t code_point = 0;
    bool invalid_byte = false;
    bool operator==(const UnwritableCharacter&) const = default;
};
std::optional<UnwritableCharacter> first_unwritable_xml_character(std::string_view utf8);

// How a character is named in a message: "U+001B", or "\xC3" for a byte of broken UTF-8.
std::string character_name(const UnwritableCharacter& character);
std::string character_name(char32_t code_point);

// Number of UTF-16 code units of a UTF-8 text: what the device formats call "characters".
std::size_t utf16_length(std::string_view utf8);

}  // namespace tessera
