/*
 * Escapes outside text for display by walking it one well-formed UTF-8 character at a time and
 * choosing, for each, a short escape, a hexadecimal escape or its bytes unchanged.
 */
#include "common/printable_text.h"

#include <cstdint>
#include <optional>

#include "common/text.h"

namespace tessera {

namespace {

// \x1B or \u009B: a backslash, the letter and the hexadecimal digits of the value.
void append_escape(std::string& out, char letter, std::uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '\\';
    out += letter;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

bool moves_text_on_screen(std::uint32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
           cp == 0x2028 || cp == 0x2029;
}

}  // namespace

std::string printable_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::optional<Utf8Character> character = well_formed_character_at(utf8, i);
        if (!character) {
            append_escape(out, 'x', static_cast<unsigned char>(utf8[i]), 2);
            ++i;
            continue;
        }
        const auto [cp, length] = *character;
        if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp < 0x20 || cp == 0x7F) {
            append_escape(out, 'x', cp, 2);
        } else if ((cp >= 0x80 && cp <= 0x9F) || moves_text_on_screen(cp)) {
            append_escape(out, 'u', cp, 4);
        } else {
            out.append(utf8.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace tessera
