#include "image/image_text.h"

#include <cstring>
#include <string>

#include "common/project_error.h"
#include "image/build_messages.h"
#include "common/text.h"
#include "common/xml.h"

namespace tessera {

std::optional<std::string> checked_key_text(const ParGenElements& settings, pargen::FieldId key,
                                            const std::string& file_name) {
    std::optional<std::string> text = settings.text(key);
    if (text && !is_valid_utf8(*text)) {
        throw ProjectError(MessageText(build_message::kTextNotUtf8, {file_name, std::string(key.spec().key)}));
    }
    return text;
}

std::optional<std::int64_t> whole_number_of(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return parse_whole_number(*text);
}

bool has_line_breaks(std::string_view text) {
    return std::memchr(text.data(), '\n', text.size()) != nullptr ||
           std::memchr(text.data(), '\r', text.size()) != nullptr;
}

TextCheck check_text(std::string_view text) { return {is_valid_utf8(text), has_line_breaks(text)}; }

std::string without_line_breaks(std::string_view text) {
    std::string out(text);
    std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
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
