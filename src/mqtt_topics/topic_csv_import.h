#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/topic_csv.h"

namespace tessera {

// A CSV file read for one table (read_topic_csv) and every row the reader took without an
// error checked with the topic editor's checks (check_topic_row), so an import accepts exactly what OK in the editor
// would save. Check boxes first take their editor's values (topic_values.h): TRUE becomes
// "Y", and a value the editor could not produce is an error at its line and column. Each
// failing row gives its first failing check, as the editor's error box names it: the check's
// message (and the largest position for the position checks), at the row's line and the
// checked column: every failing check of a row, not only its first. All errors come in line
// order; the import may change anything only when there is none.
TopicCsvRead import_topic_csv(std::string_view bytes, TopicTableKind kind);

// The record (the row as a spreadsheet numbers it, from 1, the header not counted) a line of
// the file belongs to; a record with line breaks in a field spans several lines. 0 for the
// header line.
std::size_t topic_csv_record_of_line(const TopicCsvRead& read, std::size_t line);

// An error as the import's list shows it: "line 7 (row 5), column Position: ..." (1210, or
// 1211 without a column); the header's errors as topic_csv_error_text words them.
MessageText topic_csv_import_error_text(const TopicCsvRead& read, const TopicCsvError& error);

// The grid cell an error points at: the record's row, in the error's column when the grid
// shows it, else in the row's first shown column. None for the header's errors.
std::optional<GridCell> topic_csv_error_cell(const TopicCsvRead& read, const TopicCsvError& error);

}  // namespace tessera
