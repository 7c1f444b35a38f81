#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Splits a dotted IPv4 address text into its four octet texts (each trimmed) and returns true
// when all four are whole numbers from 0 to 255. Blanks around each part are accepted
// ("10 . 0 . 0 . 1"); an empty part, a value above 255 and a fifth part are not (for
// "1.2.3.4.5" the fourth octet is the text "4.5", which is no number). The octets receive
// their texts as soon as they are split off, also when the result is false; callers use them
// only after a true result.
bool Split_IP_Address(std::string_view text, std::string& octet1, std::string& octet2,
                      std::string& octet3, std::string& octet4);

}  // namespace tessera
