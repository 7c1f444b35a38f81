#include "mqtt_topics/topic_csv_import.h"

#include <algorithm>

#include "common/text.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_checks.h"

namespace tessera {

namespace {

// The column a check of the topic editor looks at, by its message.
const char* checked_attribute(int message) {
    switch (message) {
    case 752: case 757: return "DataType";
    case 753: case 754: case 755: case 758: case 759: case 760: return "Dimension";
    case 756: case 761: return "Position";
    case 778: case 780: return "Template";
    case 789: return "Time";
    default: return "";
    }
}

}  // namespace

TopicCsvRead import_topic_csv(std::string_view bytes, TopicTableKind kind, const MessageTable& messages) {
    TopicCsvRead read = read_topic_csv(bytes, kind, messages);
    for (std::size_t r = 0; r < read.table.row_count(); ++r) {
        if (trim(read.table.cell(r, kTopicColumn)).empty()) continue;  // already an error of its own
        const TopicCheckResult check = check_topic_row(read.table, r);
        if (check.ok()) continue;
        read.errors.push_back({read.row_lines[r], checked_attribute(check.message), messages[check.message] + check.suffix});
    }
    std::stable_sort(read.errors.begin(), read.errors.end(),
                     [](const TopicCsvError& a, const TopicCsvError& b) { return a.line < b.line; });
    return read;
}

}  // namespace tessera
