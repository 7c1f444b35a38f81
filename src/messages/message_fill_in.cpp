/*
 * Replaces each %1 to %9 that has an argument in one left-to-right pass. For example, "%2 of %1"
 * with {"a", "b"} gives "b of a", while "%3" stays as written.
 */
#include "messages/message_fill_in.h"

namespace tessera {

std::string fill_in_message(std::string_view text, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t k = static_cast<std::size_t>(text[i + 1] - '1');
            if (k < arguments.size()) {
                out += arguments[k];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace tessera
