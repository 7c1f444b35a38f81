#pragma once

#include <functional>
#include <string>
#include <vector>

#include "messages/message_ref.h"

namespace tessera {

// A text shown as one, made of messages of the table read one after the other: an error and
// the context it happened in ("... cannot be finished: " followed by the reason). Each part
// carries its own separating words and blanks, so a translation can place them.
struct MessageText {
    std::vector<MessageRef> parts;

    MessageText() = default;
    MessageText(MessageRef message) { parts.push_back(std::move(message)); }  // NOLINT: a text of one message
    explicit MessageText(int index, std::vector<std::string> arguments = {})
        : MessageText(MessageRef{index, std::move(arguments)}) {}

    // This text followed by another.
    MessageText& operator+=(const MessageText& more);
    friend MessageText operator+(MessageText first, const MessageText& second) { return first += second; }

    bool empty() const { return parts.empty(); }
    std::string english() const;

    friend bool operator==(const MessageText&, const MessageText&) = default;
};

// How a view shows a composed text in its reader's language (MessageTable::text of its table;
// english() for logs and the command line), for the few texts the core lays out once they are
// in that language: columns padded to their widest cell, the fields of an exported file.
using ShowText = std::function<std::string(const MessageText&)>;

}  // namespace tessera
