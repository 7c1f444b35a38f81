#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// A message text with %1, %2, ... %9 replaced by the arguments, so that a translation can put
// them in its own order. A placeholder without an argument and every other "%" stay as they
// are; the arguments themselves are not searched for placeholders.
std::string fill_in_message(std::string_view text, const std::vector<std::string>& arguments);

}  // namespace tessera
