#include "cli_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "common/text.h"

namespace tessera::cli {

std::string json_string(const std::string& value) {
    const std::string text = utf16_to_utf8(utf8_to_utf16(value));  // always well-formed UTF-8
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (b < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", b);
            out += esc;
        } else
            out += c;
    }
    return out + "\"";
}

bool parse_seconds(const std::string& text, double most, std::chrono::milliseconds& out) {
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.1 && seconds <= most)) return false;
    out = std::chrono::milliseconds(std::llround(seconds * 1000));
    return true;
}

}  // namespace tessera::cli
