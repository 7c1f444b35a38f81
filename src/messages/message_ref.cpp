#include "messages/message_ref.h"

#include <algorithm>

#include "messages/message_defaults.h"
#include "messages/message_fill_in.h"

namespace tessera {

const char* english_default(int index) {
    const auto& given = message_defaults_given();
    const auto found = std::lower_bound(given.begin(), given.end(), index,
                                        [](const MessageDefault& d, int i) { return d.index < i; });
    return found != given.end() && found->index == index ? found->text : " ";
}

std::string MessageRef::english() const {
    return empty() ? std::string() : fill_in_message(english_default(index), arguments);
}

}  // namespace tessera
