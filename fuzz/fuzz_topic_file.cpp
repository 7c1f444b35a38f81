// Arbitrary bytes as MQTT_Set_Topic.xml: the loader never crashes, and whatever it loads
// survives a save and a reload unchanged (up to the end of each table).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mqtt_topics/topic_file.h"

namespace {

tessera::TopicTable written_part(const tessera::TopicTable& table) {
    tessera::TopicTable out(table.kind());
    for (std::size_t r = 0; r < table.length(); ++r) out.append_row(table.row(r));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessera::TopicFileLoad loaded = tessera::load_topic_text(text, "fuzz.xml");
    const tessera::TopicFileLoad again =
        tessera::load_topic_text(tessera::topic_file_text(loaded.tables), "again.xml");
    if (!again.problems.empty()) std::abort();
    if (!(again.tables.publish == written_part(loaded.tables.publish))) std::abort();
    if (!(again.tables.subscribe == written_part(loaded.tables.subscribe))) std::abort();
    return 0;
}
