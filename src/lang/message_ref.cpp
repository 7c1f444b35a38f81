/*
 * Turns a message reference into text, either through the given table's entry or through a table
 * of English defaults that is built once, on first use.
 */
#include "lang/message_ref.h"

#include "lang/message_table.h"

namespace tessera {

std::string MessageRef::text(const MessageTable& messages) const {
    return empty() ? std::string() : fill_in_message(messages[index], arguments);
}

std::string MessageRef::english() const {
    static const MessageTable defaults = [] {
        MessageTable table;
        table.Default_Messages();
        return table;
    }();
    return text(defaults);
}

}  // namespace tessera
