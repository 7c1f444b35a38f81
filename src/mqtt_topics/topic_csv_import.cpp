#include "mqtt_topics/topic_csv_import.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "common/text.h"
#include "mqtt_topics/topic_checks.h"
#include "mqtt_topics/topic_grid.h"
#include "mqtt_topics/topic_values.h"

namespace tessera {

TopicCsvRead import_topic_csv(std::string_view bytes, TopicTableKind kind) {
    TopicCsvRead read = read_topic_csv(bytes, kind);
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
                                   MessageText(refused_cell_value_message(rule), {text})});
        }
        if (lines_in_error.contains(read.row_lines[r])) continue;
        for (const TopicCheckResult& check : check_topic_row_failures(read.table, r)) {
            MessageText message(check.message);
            if (!check.suffix.empty()) message += MessageText(words_as_they_stand(check.suffix));
            read.errors.push_back({read.row_lines[r], columns[check.column].attribute, std::move(message)});
        }
    }
    std::stable_sort(read.errors.begin(), read.errors.end(),
                     [](const TopicCsvError& a, const TopicCsvError& b) { return a.line < b.line; });
    return read;
}

}  // namespace tessera

namespace tessera {

std::size_t topic_csv_record_of_line(const TopicCsvRead& read, std::size_t line) {
    // Records start at increasing lines; a line belongs to the last record starting at or before it.
    const auto after = std::upper_bound(read.row_lines.begin(), read.row_lines.end(), line);
    return static_cast<std::size_t>(after - read.row_lines.begin());
}

MessageText topic_csv_import_error_text(const TopicCsvRead& read, const TopicCsvError& error) {
    const std::size_t record = topic_csv_record_of_line(read, error.line);
    if (record == 0) return topic_csv_error_text(error);
    if (error.column.empty()) {
        return MessageRef{topic_csv_message::kErrorAtLineOfRow, {std::to_string(error.line), std::to_string(record)}}
            .with(3, error.message);
    }
    return MessageRef{topic_csv_message::kErrorAtColumnOfRow,
                      {std::to_string(error.line), std::to_string(record), error.column}}
        .with(4, error.message);
}

std::optional<GridCell> topic_csv_error_cell(const TopicCsvRead& read, const TopicCsvError& error) {
    const std::size_t record = topic_csv_record_of_line(read, error.line);
    if (record == 0 || record > kMaxTopicRows) return std::nullopt;
    const auto columns = read.table.columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].attribute == error.column && columns[c].shown) return GridCell{record, grid_column_of(c)};
    }
    // A whole line's error, or a column the grid does not show: the row's first shown column.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].shown) return GridCell{record, grid_column_of(c)};
    }
    return std::nullopt;
}

}  // namespace tessera
