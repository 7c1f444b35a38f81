/*
 * Text helpers for the program: trimming, whole-number parsing, ASCII case handling, conversion
 * between UTF-8, UTF-16 and Windows-1252, UTF-8 and XML checks, and spotting spreadsheet formulas.
 * Two UTF-8 decoders with different contracts sit underneath. next_code_point always advances and
 * turns anything ill-formed into U+FFFD; the converters and utf16_length use it.
 * well_formed_character_at reports ill-formed input as nullopt without moving; the checks here and
 * printable_text use it. Template helpers give the char and char16_t overloads a single body.
 */
#include "common/text.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace tessera {

namespace {

// Every unit up to 0x20 counts as space, so NUL, tabs, line breaks and the other C0 controls are
// removed too: " 7\r\n" becomes "7", and text made only of such units becomes empty.
template <typename Char>
std::basic_string<Char> trim_units(std::basic_string_view<Char> text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<std::uint32_t>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<std::uint32_t>(text[last - 1]) <= 0x20) --last;
    return std::basic_string<Char>(text.substr(first, last - first));
}

template <typename Char>
std::optional<std::int64_t> parse_units(std::basic_string_view<Char> text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == Char('-') || text[pos] == Char('+'))) {
        negative = text[pos] == Char('-');
        ++pos;
    }
    // Empty text or a lone sign is no number; a leading space or any other non-digit rejects the
    // whole text.
    if (pos == text.size()) return std::nullopt;
    // Accumulate as a negative number so that the most negative value still fits.
    std::int64_t value = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (; pos < text.size(); ++pos) {
        const auto c = static_cast<std::uint32_t>(text[pos]);
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = static_cast<int>(c - '0');
        // Multiplying by ten and subtracting the digit stays at or above the int64 minimum exactly
        // when value is at least (kMin + digit) / 10, which C++ rounds toward zero, the right
        // bound for negative numbers.
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // "9223372036854775808" reaches kMin but has no positive counterpart, so only it fails
        // here, while "-9223372036854775808" parses.
        if (value == kMin) return std::nullopt;
        value = -value;
    }
    return value;
}

// Callers pass at most 0x10FFFF, so four bytes suffice; U+20AC, for example, gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Above U+FFFF the offset is split into two ten-bit halves: U+1F600 becomes D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at pos and advances pos; ill-formed sequences give U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
    // pos must lie inside s. A stray continuation byte, or a lead byte above 0xF7, gives one
    // U+FFFD for that byte alone.
    const auto b0 = static_cast<unsigned char>(s[pos++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
    else return kReplacement;
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(s[pos]);
        // A bad continuation byte is not consumed, so it is decoded again as the start of the next
        // character.
        if ((b & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    // Overlong forms such as C0 80, values past U+10FFFF and surrogates each give a single U+FFFD
    // for the whole sequence.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

std::string trim(std::string_view text) { return trim_units(text); }
std::u16string trim(std::u16string_view text) { return trim_units(text); }

std::optional<std::int64_t> parse_whole_number(std::string_view text) { return parse_units(text); }

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A signed decimal number: a sign, digits with at most one point (a digit on either side of it
// at least), and an exponent of digits with an optional sign.
bool is_signed_plain_number(std::string_view text) {
    std::size_t i = 1;  // past the sign
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    // For example, "+1.5e3", "-.5" and "-7." are numbers, while "-", "+.", "-1e" and "-A1" are
    // not.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == exponent_start) return false;
    }
    return i == text.size();
}

}  // namespace

// Only the first character decides. A leading sign counts unless the whole field is a plain
// number, so "-5" stays data while "-2+3" and "+A1" do not.
bool runs_as_spreadsheet_formula(std::string_view field) {
    if (field.empty()) return false;
    switch (field.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-':
        return !is_signed_plain_number(field);
    default:
        return false;
    }
}
std::optional<std::int64_t> parse_whole_number(std::u16string_view text) { return parse_units(text); }

// Bytes outside A to Z, including every byte of a multi-byte UTF-8 character, are copied
// unchanged.
std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Only ASCII letters are folded; texts of different byte lengths never match.
bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    }
    return true;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, so the input size is enough.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) append_utf16(out, next_code_point(utf8, pos));
    return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                ++i;
            } else {
                // A high surrogate without a low one after it, and any low surrogate standing
                // alone, become U+FFFD; the unit after an unpaired high surrogate is still read on
                // its own.
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        append_utf8(out, cp);
    }
    return out;
}

namespace {

// Windows-1252 code points of the bytes 0x80..0x9F, where it differs from Latin-1; the five
// unassigned positions map to U+FFFD.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char16_t windows1252_unit(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x80, and those from 0xA0 up, equal their Latin-1 code points; only the 32 bytes
    // in between use the table.
    return (b >= 0x80 && b < 0xA0) ? kWindows1252High[b - 0x80] : char16_t{b};
}

}  // namespace

std::string windows1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) append_utf8(out, windows1252_unit(c));
    return out;
}

std::u16string windows1252_to_utf16(std::string_view bytes) {
    // Every byte is one code unit: written in place, without growing the string.
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = windows1252_unit(bytes[i]);
    return out;
}

// i must lie inside text. Unlike next_code_point, this consumes nothing and rejects rather than
// replaces; length is the character's byte count.
std::optional<Utf8Character> well_formed_character_at(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) return Utf8Character{b0, 1};
    std::size_t extra;
    std::uint32_t cp;
    std::uint32_t min;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1Fu; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0Fu; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07u; min = 0x10000; }
    else return std::nullopt;
    // The bytes remaining from i must exceed extra: a three-byte lead with only one byte after it
    // fails here without reading past the end.
    if (text.size() - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return Utf8Character{cp, extra + 1};
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        while (n - i >= 8) {
            std::uint64_t block;
            std::memcpy(&block, text.data() + i, 8);
            // memcpy reads the block without any alignment requirement. Any set high bit stops the
            // fast path at that block, and the fast path resumes after that character is decoded.
            if ((block & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        if (i == n) break;
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        const auto decoded = well_formed_character_at(text, i);
        if (!decoded) return false;
        i += decoded->length;
    }
    return true;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) units += next_code_point(utf8, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::optional<UnwritableCharacter> first_unwritable_xml_character(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto invalid = [&](std::size_t at) {
        return UnwritableCharacter{at, static_cast<unsigned char>(text[at]), true};
    };
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            // The index is a byte offset. C0 controls other than tab, line feed and carriage
            // return are reported by their code point, with invalid_byte false.
            if (b0 < 0x20 && b0 != '\t' && b0 != '\n' && b0 != '\r') return UnwritableCharacter{i, b0, false};
            ++i;
            continue;
        }
        const auto decoded = well_formed_character_at(text, i);
        // An ill-formed sequence is reported as its first byte's value with invalid_byte true, so
        // character_name shows it as \xNN.
        if (!decoded) return invalid(i);
        if (decoded->code_point == 0xFFFE || decoded->code_point == 0xFFFF) return UnwritableCharacter{i, decoded->code_point, false};
        i += decoded->length;
    }
    return std::nullopt;
}

std::string character_name(char32_t code_point) {
    char name[16];
    // At least four hexadecimal digits are written: 0x1F gives U+001F, and 0x1F600 gives U+1F600.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
    return name;
}

std::string character_name(const UnwritableCharacter& character) {
    if (!character.invalid_byte) return character_name(character.code_point);
    char name[16];
    std::snprintf(name, sizeof name, "\\x%02X", static_cast<unsigned>(character.code_point));
    return name;
}

}  // namespace tessera
