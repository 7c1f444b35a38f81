/*
 * Writes JSON string literals: append_json_string first repairs text that is not UTF-8, then
 * escapes it byte by byte onto the caller's string; json_quoted does the same into a new string.
 */
#include "common/json_text.h"

#include <cstdio>

#include "common/text.h"

namespace tessera {

void append_json_string(std::string& out, std::string_view text) {
    // Bytes that are not UTF-8 become U+FFFD, so the string is always well-formed JSON.
    std::string well_formed;
    if (!is_valid_utf8(text)) {
        well_formed = utf16_to_utf8(utf8_to_utf16(text));
        text = well_formed;
    }
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast keeps bytes of 0x80 and above, which are negative where char is signed,
                // out of this branch; they and DEL are copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

std::string json_quoted(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

}  // namespace tessera
