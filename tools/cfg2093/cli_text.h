#pragma once

// Text helpers shared by the cfg2093 commands.

#include <chrono>
#include <string>

#include "common/json_text.h"        // json_quoted: every JSON string cfg2093 writes
#include "common/printable_text.h"  // printable_text: a value shown with its control characters escaped

namespace tessera::cli {

// A whole or decimal number of seconds from 0.1 to `most` (as "2.5"), to the millisecond;
// false for anything else, and out is left as it was.
bool parse_seconds(const std::string& text, double most, std::chrono::milliseconds& out);

}  // namespace tessera::cli
