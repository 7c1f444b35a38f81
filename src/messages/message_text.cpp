/*
 * Joins message texts by appending their parts, and gives their English as each part's English in
 * order.
 */
#include "messages/message_text.h"

namespace tessera {

MessageText& MessageText::operator+=(const MessageText& more) {
    parts.insert(parts.end(), more.parts.begin(), more.parts.end());
    return *this;
}

std::string MessageText::english() const {
    std::string text;
    for (const MessageRef& part : parts) text += part.english();
    return text;
}

}  // namespace tessera
