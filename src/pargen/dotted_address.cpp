/*
 * Splits text typed into an address field into four digit groups, giving nothing unless the text
 * has the shape a.b.c.d.
 */
#include "pargen/dotted_address.h"

#include "common/text.h"

namespace tessera::pargen {

std::optional<std::array<std::string, 4>> split_dotted_quad(std::string_view text) {
    // Blanks are trimmed around the whole text only; a blank inside it refuses the text.
    const std::string whole = trim(text);
    std::array<std::string, 4> octets;
    std::size_t part = 0;
    for (const char c : whole) {
        if (c == '.') {
            // A dot after an empty group (a leading or doubled dot) refuses the text, and so does
            // a fourth dot: "1.2.3.4." fails when its last dot would start a fifth group.
            if (octets[part].empty() || ++part == octets.size()) return std::nullopt;
        } else if (c >= '0' && c <= '9' && octets[part].size() < 3) {
            octets[part] += c;
        } else {
            return std::nullopt;
        }
    }
    // Exactly three dots and a non-empty last group are required: "1.2.3" ends in group 2, and
    // "1.2.3." ends with group 3 empty.
    if (part != octets.size() - 1 || octets[part].empty()) return std::nullopt;
    return octets;
}

}  // namespace tessera::pargen
