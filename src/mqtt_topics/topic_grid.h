#pragma once

#include <cstddef>

#include "mqtt_topics/grid_model.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

// The topic editor's grids: ACG_Pub for the publish table, ACG_Sub for the subscribe table.
// Column 0 is the row number ("N"); column k (k >= 1) is the table's field k - 1 in file order,
// hidden fields included, so a grid row and a table row hold the same texts in the same order.

// Rows of a topic grid, the header row included: rows 1 to 1024 are table rows 1 to 1024.
inline constexpr std::size_t kTopicGridRows = kMaxTopicRows + 1;

// The grid column of a table column, and back.
constexpr std::size_t grid_column_of(std::size_t table_column) { return table_column + 1; }
constexpr std::size_t table_column_of(std::size_t grid_column) { return grid_column - 1; }

// An empty grid of the table kind: columns with their editors, widths, header and hint
// messages, list items and whether they are shown; 1025 numbered rows. The view puts the
// captions of its language into the header row.
GridModel make_topic_grid(TopicTableKind kind);

// Empties the grid's data rows and puts table row k into grid row k, every field into its
// column, hidden fields included. Only the first 1024 rows of the table fit.
void fill_topic_grid(GridModel& grid, const TopicTable& table);

// The grid's 1024 data rows as a table of the kind: every row, also those after the first
// blank topic (TopicTable::length() says where the table ends).
TopicTable topic_table_of_grid(const GridModel& grid, TopicTableKind kind);

// The first grid row from the end of the table on (the first data row whose Topic, trimmed, is
// empty, and every row after it) that holds data a user would miss (row_holds_data in
// grid_rows.h): saving drops it. 0 when there is none.
std::size_t first_row_lost_on_save(const GridModel& grid);

// The grid column of the Template field, which opens the template dialog.
std::size_t template_grid_column(TopicTableKind kind);

}  // namespace tessera
