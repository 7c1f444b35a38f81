// Arbitrary bytes as a topic table CSV file: the reader never crashes, and a file it accepts,
// written and read again, gives the same rows. The first byte chooses the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/message_table.h"
#include "mqtt_topics/topic_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessera::MessageTable messages = [] {
        tessera::MessageTable t;
        t.Default_Messages();
        return t;
    }();
    if (size == 0) return 0;
    const auto kind = (data[0] & 1) != 0 ? tessera::TopicTableKind::Subscribe : tessera::TopicTableKind::Publish;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const tessera::TopicCsvRead read = tessera::read_topic_csv(text, kind, messages);
    if (!read.ok()) return 0;
    const std::string written = tessera::topic_csv_text(read.table);
    const tessera::TopicCsvRead again = tessera::read_topic_csv(written, kind, messages);
    if (!again.ok() || !(again.table == read.table)) std::abort();
    if (tessera::topic_csv_text(again.table) != written) std::abort();
    return 0;
}
