#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mqtt_topics/grid_model.h"

namespace tessera {

class MessagePrompter;

// The row routines every table editor uses on its grids. They work on data rows (1 to
// last_row()) and on every data column, hidden ones included; column 0, the row number, never
// moves. A row outside the data rows throws std::out_of_range.

// Removes the data of a row; the rows below move up and the last row becomes empty. The
// caller asks first.
void Grid_Delete_Row(std::size_t row, GridModel& grid);

// Opens an empty row; the rows from there on move down and the data of the last row are
// pushed out of the grid (ask first with last_row_holds_data when that matters).
void Grid_Insert_Row(std::size_t row, GridModel& grid);

// Replaces the clipboard with the row's data cells, column 1 first (column_count() - 1 texts).
void Grid_Copy_Row(const GridModel& grid, std::size_t row, std::vector<std::string>& row_clipboard);

// Writes the clipboard into a row. copied tells whether the clipboard holds a row copied from
// this grid. Refuses with error 1102 when it does not, with error 1101 when the clipboard's
// size is not the grid's number of data columns; asks question 1100 before overwriting a used
// row (row_is_used). Returns true when the row was written; a refused paste changes nothing.
bool Grid_Paste_Row(GridModel& grid, std::size_t row, bool copied,
                    const std::vector<std::string>& row_clipboard, MessagePrompter& prompter);

// A row counts as used for pasting when a data cell of a column that is not a check box holds
// more than blanks; ticks alone (or "N") leave a row free.
bool row_is_used(const GridModel& grid, std::size_t row);

// Whether a row holds anything a user would miss: a data cell with more than blanks, except a
// check box that is not ticked. Insert Row and the topic editor's save ask before such a row
// is lost.
bool row_holds_data(const GridModel& grid, std::size_t row);
bool last_row_holds_data(const GridModel& grid);

// A cell of a grid: row 0 is the header row, column 0 the row number.
struct GridCell {
    std::size_t row = 0;
    std::size_t column = 0;
    bool operator==(const GridCell&) const = default;
};

inline constexpr int kEnterKey = 13;

// What a key typed in a grid does: whether the grid must not see it, and where the current
// cell goes.
struct GridKeyOutcome {
    bool swallowed = false;
    std::optional<GridCell> move_to;
    bool operator==(const GridKeyOutcome&) const = default;
};

// The Enter key with the jump option (Opt_Jump_Field) set: moves to the next shown column of
// the row, or from the last shown column to the first shown column of the next row (of row 1
// after the last row), and never reaches the grid. Without the option, and for other keys,
// the key passes unchanged.
GridKeyOutcome Grid_Enter_Next_Cell(const GridModel& grid, GridCell current, int key,
                                    bool jump_field);

// A double click on a cell with the auto-size option (Opt_Auto_Size) set: on a header cell
// (row 0) of a shown column, the width that fits the column's widest text (the header's and
// every data cell's, as text_width measures them, plus a margin); nothing otherwise. Check box
// columns show no text in their cells, so only their header counts.
inline constexpr int kAutoSizeMargin = 12;
std::optional<int> Grid_Header_Auto_Size(const GridModel& grid, GridCell clicked,
                                         bool auto_size,
                                         const std::function<int(std::string_view)>& text_width);

// The width a shown column opens with: its own width (the least it gets), or more when its
// header caption needs it in the language shown (text_width of the caption plus the header's
// margin), so no caption is cut.
int header_fit_width(const GridModel& grid, std::size_t column,
                     const std::function<int(std::string_view)>& text_width, int margin);

}  // namespace tessera
