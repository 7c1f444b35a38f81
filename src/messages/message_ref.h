#pragma once

#include <string>
#include <vector>

namespace tessera {

// A message of the table with the words that fill its places, for texts the core composes and
// a dialog shows in the user's language (MessageTable::text). The arguments are names, numbers
// and the system's own words, never English sentences.
struct MessageRef {
    int index = -1;  // -1: no message
    std::vector<std::string> arguments;

    bool empty() const { return index < 0; }
    // The text with the English defaults (logs, the command-line tools, test output).
    std::string english() const;

    friend bool operator==(const MessageRef&, const MessageRef&) = default;
};

// The English default of one index: a single blank for an index without a text of its own.
const char* english_default(int index);

}  // namespace tessera
