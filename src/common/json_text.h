#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Appends `text` as a JSON string: in double quotes, with '"', '\\', newline, carriage return and tab
// escaped by their short forms and the other control characters as \u00xx. Valid UTF-8 is
// copied unchanged; bytes that are not UTF-8 become U+FFFD. Every writer of JSON (the reports,
// the data map, cfg2093) quotes its strings here.
void append_json_string(std::string& out, std::string_view text);

// `text` as a JSON string (see append_json_string).
std::string json_quoted(std::string_view text);

}  // namespace tessera
