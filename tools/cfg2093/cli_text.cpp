/*
 * Parses the whole text with from_chars; trailing characters, NaN or values outside 0.1..most
 * fail. "2.5" gives 2500 ms, rounded to the nearest millisecond.
 */
#include "cli_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tessera::cli {

bool parse_seconds(const std::string& text, double most, std::chrono::milliseconds& out) {
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.1 && seconds <= most)) return false;
    out = std::chrono::milliseconds(std::llround(seconds * 1000));
    return true;
}

}  // namespace tessera::cli
