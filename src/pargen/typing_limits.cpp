#include "pargen/typing_limits.h"

#include <algorithm>
#include <array>

#include "common/text.h"

namespace tessera::pargen {

namespace {

constexpr std::array<TypingLimit, 4> kLimits = {{
    {"E_EthConn_Device_Name", 31, false},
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

}  // namespace tessera::pargen
