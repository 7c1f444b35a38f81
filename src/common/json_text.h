#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Appends `text` as a JSON string: in double quotes, with '"', '\\', newline, carriage return and tab
// escaped by their short forms and the other control characters as \u00XX. Other bytes are copied
// unchanged, so valid UTF-8 stays UTF-8.
void append_json_string(std::string& out, std::string_view text);

// `text` as a JSON string (see append_json_string).
std::string json_quoted(std::string_view text);

}  // namespace tessera
