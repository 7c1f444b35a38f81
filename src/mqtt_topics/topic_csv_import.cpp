#include "mqtt_topics/topic_csv_import.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "common/text.h"
#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/topic_checks.h"
#include "mqtt_topics/topic_values.h"

namespace tessera {

TopicCsvRead import_topic_csv(std::string_view bytes, TopicTableKind kind, const MessageTable& messages) {
    TopicCsvRead read = read_topic_csv(bytes, kind, messages);
    // A row the reader found wrong (its topic blank, a field it could not take) has its error.
    std::unordered_set<std::size_t> lines_in_error;
    for (const TopicCsvError& e : read.errors) lines_in_error.insert(e.line);
    const auto columns = read.table.columns();
    for (std::size_t r = 0; r < read.table.row_count(); ++r) {
        // Check boxes take what their editor could produce, before the row is checked (a ticked
        // OnTimer asks for a Time). QoS is left to the row's checks, which word it as OK in the
        // editor and cfg2093 check do.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const CellValueRule rule = cell_value_rule(columns[c].attribute);
            if (rule != CellValueRule::CheckBox) continue;
            const std::string& text = read.table.cell(r, c);
            if (std::optional<std::string> value = accepted_cell_value(rule, text)) {
                read.table.set_cell(r, c, std::move(*value));
                continue;
            }
            read.errors.push_back({read.row_lines[r], columns[c].attribute,
                                   fill_in_message(messages[refused_cell_value_message(rule)], {text})});
        }
        if (lines_in_error.contains(read.row_lines[r])) continue;
        const TopicCheckResult check = check_topic_row(read.table, r);
        if (check.ok()) continue;
        read.errors.push_back(
            {read.row_lines[r], columns[check.column].attribute, messages[check.message] + check.suffix});
    }
    std::stable_sort(read.errors.begin(), read.errors.end(),
                     [](const TopicCsvError& a, const TopicCsvError& b) { return a.line < b.line; });
    return read;
}

}  // namespace tessera
