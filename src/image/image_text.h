#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "pargen/pargen_file.h"

namespace tessera {

// Conversions the image builder applies to the texts of ParGen.xml and MQTT_Set_Topic.xml.

// A whole decimal number stored in a field of type T, keeping its low-order bits (a byte
// field keeps the value modulo 256, -1 in a 16-bit field is 0xFFFF).
template <typename T>
T low_order_bits(std::int64_t value) {
    return static_cast<T>(static_cast<std::uint64_t>(value));
}

// The text of a ParGen.xml key, or nothing when the key is missing. A text that is not valid
// UTF-8 stops the build with a ProjectError naming the file and the key.
std::optional<std::string> checked_key_text(const ParGenElements& settings, pargen::FieldId key,
                                            const std::string& file_name);

// The text read as a whole decimal number into a field of type T; a missing text, or one
// that is not a whole number, gives the fallback.
std::optional<std::int64_t> whole_number_of(std::optional<std::string_view> text);
template <typename T>
T integer_field(std::optional<std::string_view> text, T fallback) {
    const auto value = whole_number_of(text);
    return value ? low_order_bits<T>(*value) : fallback;
}

// Whether the text holds a carriage return or a line feed.
bool has_line_breaks(std::string_view text);
// The text with every carriage return and line feed removed.
std::string without_line_breaks(std::string_view text);

// Whether a text is well-formed UTF-8 (as is_valid_utf8 decides) and whether it holds a line
// break.
struct TextCheck {
    bool valid_utf8 = true;
    bool line_breaks = false;
    bool operator==(const TextCheck&) const = default;
};
TextCheck check_text(std::string_view text);


// Data type code of a DataType text, after trimming and upper-casing: "STRING" 0, "INT" 1,
// "FLOAT" 2, "BASE64" 3, "SINT" 4; any other text 0.
std::uint16_t data_type_code(std::string_view data_type);

}  // namespace tessera
