#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/message_fill_in.h"

namespace tessera {

class MessageTable;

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
