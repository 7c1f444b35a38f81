#pragma once

#include <cstddef>
#include <string_view>

#include "mqtt_topics/topic_table.h"

namespace tessera {

// What a broker refuses in a topic: the converter would be disconnected for it and reconnect in
// a loop. Checked on the topic as the device sends it (line breaks are left out of the image);
// a topic that is not UTF-8 stops the image build instead. The editor only warns: a topic the
// broker refuses is still the user's to keep.
enum class TopicSyntax {
    Fine,
    ControlCharacter,  // NUL or another control character (U+0001..U+001F, U+007F)
    TooLong,           // more than 65535 bytes
    Wildcard,          // a publish topic holding + or #
    WildcardLevel,     // a subscribe filter whose + or # is not a whole level, or # not last
};

inline constexpr std::size_t kMaxTopicBytes = 65535;

// The first problem found, in the order of the enumeration; Fine when there is none.
TopicSyntax topic_syntax(std::string_view topic, TopicTableKind kind);

}  // namespace tessera
