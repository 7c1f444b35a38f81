#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessera::pargen {

// A whole dotted address typed or pasted into the first of four octet fields: four groups of
// one to three digits joined by ".", blanks around the whole allowed. The octets come back as
// written (no range check: the checks on OK refuse an octet above 255); anything else gives
// nothing, and the field keeps the text as typed.
std::optional<std::array<std::string, 4>> split_dotted_quad(std::string_view text);

}  // namespace tessera::pargen
