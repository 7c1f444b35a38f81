// Arbitrary bytes as MQTT_Set_Topic.xml: the loader never crashes, and whatever it loads
// survives a save and a reload unchanged (up to the end of each table). Text that is not UTF-8
// is kept as it was read, so its warning comes back on the reload; nothing else may. A file
// whose text XML 1.0 cannot hold (a character reference such as &#1;) loads, but the writer
// refuses it by name instead of writing a file other readers reject.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/project_error.h"
#include "common/text.h"
#include "mqtt_topics/topic_file.h"

namespace {

tessera::TopicTable written_part(const tessera::TopicTable& table) {
    tessera::TopicTable out(table.kind());
    for (std::size_t r = 0; r < table.length(); ++r) out.append_row(table.row(r));
    return out;
}

template <typename Test>
bool every_cell(const tessera::TopicTable& table, Test test) {
    for (std::size_t r = 0; r < table.length(); ++r) {
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            if (!test(table.cell(r, c))) return false;
        }
    }
    return true;
}

template <typename Test>
bool every_written_cell(const tessera::TopicTables& tables, Test test) {
    return every_cell(tables.publish, test) && every_cell(tables.subscribe, test);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessera::TopicFileLoad loaded = tessera::load_topic_text(text, "fuzz.xml");
    std::string saved;
    try {
        saved = tessera::topic_file_text(loaded.tables);
    } catch (const tessera::ProjectError&) {
        const bool writable = every_written_cell(loaded.tables, [](const std::string& cell) {
            return !tessera::first_unwritable_xml_character(cell).has_value();
        });
        if (writable) std::abort();
        return 0;
    }
    const tessera::TopicFileLoad again = tessera::load_topic_text(saved, "again.xml");
    const bool utf8 = every_written_cell(loaded.tables, [](const std::string& cell) { return tessera::is_valid_utf8(cell); });
    if (utf8 && !again.problems.empty()) std::abort();
    if (!(again.tables.publish == written_part(loaded.tables.publish))) std::abort();
    if (!(again.tables.subscribe == written_part(loaded.tables.subscribe))) std::abort();
    return 0;
}
