#include "image/image_text.h"

#include <cstring>
#include <string>

#include "common/text.h"

namespace tessera {

std::optional<std::int64_t> whole_number_of(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return parse_whole_number(*text);
}

bool has_line_breaks(std::string_view text) {
    return std::memchr(text.data(), '\n', text.size()) != nullptr ||
           std::memchr(text.data(), '\r', text.size()) != nullptr;
}

std::string without_line_breaks(std::string_view text) {
    std::string out(text);
    std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        while (n - i >= 8) {
            std::uint64_t block;
            std::memcpy(&block, text.data() + i, 8);
            if ((block & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        if (i == n) break;
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        std::uint32_t min;
        if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1Fu; min = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0Fu; min = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07u; min = 0x10000; }
        else return false;
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::uint16_t data_type_code(std::string_view data_type) {
    // Trimmed as trim() trims, compared without regard to ASCII case; no copies.
    while (!data_type.empty() && static_cast<unsigned char>(data_type.front()) <= 0x20) data_type.remove_prefix(1);
    while (!data_type.empty() && static_cast<unsigned char>(data_type.back()) <= 0x20) data_type.remove_suffix(1);
    if (equals_ignore_case(data_type, "int")) return 1;
    if (equals_ignore_case(data_type, "float")) return 2;
    if (equals_ignore_case(data_type, "base64")) return 3;
    if (equals_ignore_case(data_type, "sint")) return 4;
    return 0;  // "string" and everything else
}

}  // namespace tessera
