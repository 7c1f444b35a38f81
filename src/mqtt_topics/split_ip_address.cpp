#include "mqtt_topics/split_ip_address.h"

#include <cstdint>
#include <optional>

#include "common/text.h"

namespace tessera {

namespace {

// Splits the rest at its first "."; false when it holds none.
bool split_off(std::string& rest, std::string& part) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    part = trim(std::string_view(rest).substr(0, dot));
    rest = trim(std::string_view(rest).substr(dot + 1));
    return true;
}

// A text that is not a whole number counts as 1000, so it is never a valid octet.
std::int64_t octet_value(const std::string& text) {
    const std::optional<std::int64_t> value = parse_whole_number(text);
    return value ? *value : 1000;
}

}  // namespace

bool Split_IP_Address(std::string_view text, std::string& octet1, std::string& octet2,
                      std::string& octet3, std::string& octet4) {
    std::string rest = trim(text);
    if (!split_off(rest, octet1)) return false;
    if (!split_off(rest, octet2)) return false;
    if (!split_off(rest, octet3)) return false;
    octet4 = rest;
    for (const std::string* octet : {&octet1, &octet2, &octet3, &octet4}) {
        const std::int64_t value = octet_value(*octet);
        if (value < 0 || value > 255) return false;
    }
    return true;
}

}  // namespace tessera
