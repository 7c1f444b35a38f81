#include "cli_text.h"

#include <cstdio>

#include "common/text.h"

namespace tessera::cli {

// Control characters of a value shown as escapes, so each field stays on one line.
std::string printable(const std::string& value) {
    std::string out;
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n')
            out += "\\n";
        else if (b == '\r')
            out += "\\r";
        else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else
            out += c;
    }
    return out;
}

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

}  // namespace tessera::cli
