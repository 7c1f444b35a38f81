#pragma once

// Text helpers shared by the cfg2093 commands.

#include <chrono>
#include <string>

#include "common/printable_text.h"  // printable_text: a value shown with its control characters escaped

namespace tessera::cli {

// A JSON string literal of the value (bytes that are not UTF-8 replaced).
std::string json_string(const std::string& value);

// A whole or decimal number of seconds from 0.1 to `most` (as "2.5"), to the millisecond;
// false for anything else, and out is left as it was.
bool parse_seconds(const std::string& text, double most, std::chrono::milliseconds& out);

}  // namespace tessera::cli
