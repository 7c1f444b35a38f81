#pragma once

// Text helpers shared by the cfg2093 commands.

#include <string>

namespace tessera::cli {

// Control characters of a value shown as escapes, so each value stays on one line.
std::string printable(const std::string& value);

// A JSON string literal of the value (bytes that are not UTF-8 replaced).
std::string json_string(const std::string& value);

}  // namespace tessera::cli
