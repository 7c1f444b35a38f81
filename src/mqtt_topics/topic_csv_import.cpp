#include "mqtt_topics/topic_csv_import.h"

#include <algorithm>

#include "common/text.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_checks.h"

namespace tessera {

TopicCsvRead import_topic_csv(std::string_view bytes, TopicTableKind kind, const MessageTable& messages) {
    TopicCsvRead read = read_topic_csv(bytes, kind, messages);
    for (std::size_t r = 0; r < read.table.row_count(); ++r) {
        if (trim(read.table.cell(r, kTopicColumn)).empty()) continue;  // already an error of its own
        const TopicCheckResult check = check_topic_row(read.table, r);
        if (check.ok()) continue;
        read.errors.push_back({read.row_lines[r], read.table.columns()[check.column].attribute,
                               messages[check.message] + check.suffix});
    }
    std::stable_sort(read.errors.begin(), read.errors.end(),
                     [](const TopicCsvError& a, const TopicCsvError& b) { return a.line < b.line; });
    return read;
}

}  // namespace tessera
