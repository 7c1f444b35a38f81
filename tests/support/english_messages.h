#pragma once

#include "lang/message_table.h"

namespace tessera::testing {

// The built-in (English) message table, filled once and shared by the tests of a program.
inline const MessageTable& english_messages() {
    static const MessageTable table = [] {
        MessageTable t;
        t.Default_Messages();
        return t;
    }();
    return table;
}

}  // namespace tessera::testing
