// Language files come from translators and from users' folders: any bytes must give a
// complete table of 5300 entries, and entries from 5100 up must keep their defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/message_table.h"

namespace {

const tessera::MessageTable& defaults() {
    static const tessera::MessageTable table = [] {
        tessera::MessageTable t;
        t.Default_Messages();
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessera::MessageTable table;
    table.Default_Messages();
    table.apply_language_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (table.size() != static_cast<std::size_t>(tessera::MessageTable::kSize)) std::abort();
    for (int i = tessera::MessageTable::kReplaceLimit; i < tessera::MessageTable::kSize; ++i) {
        if (table[i] != defaults()[i]) std::abort();
    }
    return 0;
}
