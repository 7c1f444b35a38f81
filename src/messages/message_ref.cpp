/*
 * Gives a message reference its English text without a table. Defaults are found by binary search
 * in the given list, and places are filled recursively from the English of their parts.
 */
#include "messages/message_ref.h"

#include <algorithm>
#include <utility>

#include "messages/message_defaults.h"
#include "messages/message_fill_in.h"
#include "messages/message_text.h"

namespace tessera {

const char* english_default(int index) {
    const auto& given = message_defaults_given();
    // lower_bound needs message_defaults_given in index order. An index with no entry gives a
    // single blank.
    const auto found = std::lower_bound(given.begin(), given.end(), index,
                                        [](const MessageDefault& d, int i) { return d.index < i; });
    return found != given.end() && found->index == index ? found->text : " ";
}

MessageRef MessageRef::with(int place, const MessageText& text) && {
    places.push_back(MessagePlace{place, text.parts});
    return std::move(*this);
}

std::string MessageRef::english() const {
    if (empty()) return std::string();
    if (places.empty()) return fill_in_message(english_default(index), arguments);
    return fill_in_message(english_default(index),
                           filled_arguments([](const MessageRef& part) { return part.english(); }));
}

}  // namespace tessera
