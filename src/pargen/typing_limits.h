#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tessera::pargen {

// Limits the dialog applies while the user types; every other field has none. Characters
// are counted in UTF-16 code units, as the edit controls count them.
struct TypingLimit {
    std::string_view control;
    std::size_t max_chars;
    bool digits_only;
};

std::span<const TypingLimit> typing_limits();

// The limit of a control, or nullptr when it has none.
const TypingLimit* typing_limit(std::string_view control);

// Whether a text (UTF-8) is within the limit: not too long and, where asked, digits 0-9 only.
bool within_typing_limit(const TypingLimit& limit, std::string_view text);

// Whether an edit that turns `before` into `after` may happen while typing: the result is
// within the limit, or comes closer to it, or is unchanged. A longer text that a file brought in can so be
// shortened character by character, but never grow.
bool typing_edit_allowed(const TypingLimit& limit, std::string_view before, std::string_view after);

}  // namespace tessera::pargen
