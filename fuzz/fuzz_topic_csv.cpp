// Arbitrary bytes as a topic table CSV file: the reader never crashes; a file it accepts holds
// only fields the topic file can hold, and written again (exactly, or safe for spreadsheets)
// and read back gives the same rows. The first byte chooses the table and the export.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "mqtt_topics/topic_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto kind = (data[0] & 1) != 0 ? tessera::TopicTableKind::Subscribe : tessera::TopicTableKind::Publish;
    const tessera::TopicCsvExport options{(data[0] & 2) != 0};
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const tessera::TopicCsvRead read = tessera::read_topic_csv(text, kind);
    if (!read.ok()) return 0;
    for (std::size_t r = 0; r < read.table.row_count(); ++r) {
        for (std::size_t c = 0; c < read.table.column_count(); ++c) {
            const std::string& cell = read.table.cell(r, c);
            if (cell.size() > tessera::kMaxCsvFieldBytes || tessera::first_unwritable_xml_character(cell) ||
                cell.find("\xEF\xBB\xBF") != std::string::npos) {
                std::abort();
            }
        }
    }
    const std::string written = tessera::topic_csv_text(read.table, options);
    const tessera::TopicCsvRead again = tessera::read_topic_csv(written, kind);
    if (!again.ok() || !(again.table == read.table)) std::abort();
    if (tessera::topic_csv_text(again.table, options) != written) std::abort();
    return 0;
}
