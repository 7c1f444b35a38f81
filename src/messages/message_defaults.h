#pragma once

#include <string>
#include <vector>

namespace tessera {

struct MessageDefault {
    int index;
    const char* text;
};

// The English defaults that have a text of their own, in index order. Every other index of
// the table defaults to a single blank.
const std::vector<MessageDefault>& message_defaults_given();

}  // namespace tessera
