#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

class MessageTable;

// A message text with %1, %2, ... replaced by the arguments (up to nine); other text stays.
// A translation may put the places in any order.
std::string fill_in_message(std::string_view text, const std::vector<std::string>& arguments);

// A message of the table with the words that fill its places, for texts the core composes and
// a dialog shows in the user's language. The arguments are names, numbers and the system's
// own words, never English sentences.
struct MessageRef {
    int index = -1;  // -1: no message
    std::vector<std::string> arguments;

    bool empty() const { return index < 0; }
    std::string text(const MessageTable& messages) const;
    // The text with the English defaults (logs, the command-line tools, test output).
    std::string english() const;

    friend bool operator==(const MessageRef&, const MessageRef&) = default;
};

}  // namespace tessera
