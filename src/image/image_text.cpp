/*
 * Text helpers the image builder applies to ParGen.xml and MQTT_Set_Topic.xml: reading a key with
 * a UTF-8 check, parsing whole numbers, spotting and stripping line breaks, and mapping DataType
 * texts to their codes.
 */
#include "image/image_text.h"

#include <cstring>
#include <string>

#include "common/project_error.h"
#include "common/text.h"
#include "common/xml.h"
#include "image/build_messages.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

std::optional<std::string> checked_key_text(const ParGenElements& settings, pargen::FieldId key,
                                            const std::string& file_name) {
    // A missing key passes through as nullopt. Only a present text is checked, and an invalid one
    // throws before any of it reaches an image.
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
    // Both characters are searched, so a lone CR or a lone LF each counts as a line break.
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
    const TopicDataType* type = find_topic_data_type(data_type);
    return type != nullptr ? type->image_code : 0;  // "string" and everything else: 0
}

}  // namespace tessera
