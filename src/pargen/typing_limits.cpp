#include "pargen/typing_limits.h"

#include <algorithm>
#include <array>

#include "common/text.h"

namespace tessera::pargen {

namespace {

constexpr std::array<TypingLimit, 6> kLimits = {{
    {"E_EthConn_Device_Name", 31, false},
    // The device keeps at most 32 characters of a network name and 64 of a password.
    {"E_WiFi2_SSID", 32, false},
    {"E_WiFi2_Password", 64, false},
    {"E_GSM_GPRS_PIN", 8, true},
    {"E_GSM_GPRS_UserName", 32, false},
    {"E_GSM_GPRS_Password", 32, false},
}};

}  // namespace

std::span<const TypingLimit> typing_limits() { return kLimits; }

const TypingLimit* typing_limit(std::string_view control) {
    for (const TypingLimit& limit : kLimits) {
        if (limit.control == control) return &limit;
    }
    return nullptr;
}

bool within_typing_limit(const TypingLimit& limit, std::string_view text) {
    if (utf16_length(text) > limit.max_chars) return false;
    if (!limit.digits_only) return true;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// How far a text is from its limit: characters beyond the length plus, where only digits are
// allowed, the characters that are not digits.
std::size_t violation(const TypingLimit& limit, std::string_view text) {
    const std::size_t length = utf16_length(text);
    std::size_t excess = length > limit.max_chars ? length - limit.max_chars : 0;
    if (limit.digits_only) {
        excess += static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; }));
    }
    return excess;
}

}  // namespace

bool typing_edit_allowed(const TypingLimit& limit, std::string_view before, std::string_view after) {
    if (before == after) return true;
    const std::size_t now = violation(limit, after);
    return now == 0 || now < violation(limit, before);
}

}  // namespace tessera::pargen
