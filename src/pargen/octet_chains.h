#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace tessera::pargen {

// The octet fields of one interface in the order a "." moves through them: address, mask
// and gateway form one chain of twelve, the two DNS servers one of eight.
struct OctetChain {
    std::string_view name;
    std::span<const std::string_view> controls;
};

std::span<const OctetChain> octet_chains();

// Whether the control is an octet field (it has the "." handler).
bool is_octet_control(std::string_view control);

// The control after this one in its chain; nothing for the last field of a chain or for a
// control that is in no chain.
std::optional<std::string_view> next_octet_control(std::string_view control);

// What a key typed into an octet field does. Any character but "." passes unchanged. A "."
// is always consumed and, when the focused field has a successor that can take the focus,
// moves the focus there (the dialog then selects the successor's text). In a control that
// is no octet field a "." is an ordinary character.
struct OctetKeyOutcome {
    bool consume = false;
    std::optional<std::string_view> focus;  // the control that gets the focus
};

// can_take_focus tells whether a control is visible and enabled, and so is every panel
// that holds it.
OctetKeyOutcome octet_key_press(std::string_view control, char32_t key,
                                const std::function<bool(std::string_view)>& can_take_focus);

}  // namespace tessera::pargen
