/*
 * Row-level editing for a GridModel. It deletes, inserts, copies and pastes data rows by moving
 * cell texts one column at a time, and it tests whether a row is used or holds data. Two handlers
 * serve the Enter key and header double clicks. Every row routine first checks that the row lies
 * in 1..last_row(), and each loop starts at column 1, so column 0 is never touched. Paste expects
 * the clipboard that Grid_Copy_Row fills and asks the prompter before it overwrites a used row.
 * The Enter and auto-size handlers only compute a result and never change the grid.
 */
#include "mqtt_topics/grid_rows.h"

#include <algorithm>
#include <stdexcept>

#include "common/prompter.h"
#include "common/text.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

namespace {

// Shared guard: row 0 (the header) and any row past last_row() throw before a cell is read or
// written.
void check_data_row(const GridModel& grid, std::size_t row) {
    if (row < 1 || row > grid.last_row()) throw std::out_of_range("not a data row of the grid");
}

bool blank(std::string_view text) { return trim(text).empty(); }

// Moves each data cell of row from into row to with take_cell. The caller's next step or empty_row
// then overwrites what is left in from.
void move_row(GridModel& grid, std::size_t from, std::size_t to) {
    for (std::size_t c = 1; c < grid.column_count(); ++c) grid.set_cell(to, c, grid.take_cell(from, c));
}

void empty_row(GridModel& grid, std::size_t row) {
    for (std::size_t c = 1; c < grid.column_count(); ++c) grid.set_cell(row, c, {});
}

}  // namespace

void Grid_Delete_Row(std::size_t row, GridModel& grid) {
    check_data_row(grid, row);
    // Shifts rows up from the deleted one. With last_row() 5 and row 2, rows 3, 4 and 5 move into
    // 2, 3 and 4, then row 5 is emptied. Deleting the last row moves nothing and only empties it.
    for (std::size_t r = row; r < grid.last_row(); ++r) move_row(grid, r + 1, r);
    empty_row(grid, grid.last_row());
}

void Grid_Insert_Row(std::size_t row, GridModel& grid) {
    check_data_row(grid, row);
    // Walks from the bottom up so that no row is overwritten before it has moved. With last_row()
    // 5 and row 2, row 4 moves into 5, 3 into 4 and 2 into 3, then row 2 is emptied and the old
    // row 5 is gone.
    for (std::size_t r = grid.last_row(); r > row; --r) move_row(grid, r - 1, r);
    empty_row(grid, row);
}

void Grid_Copy_Row(const GridModel& grid, std::size_t row, std::vector<std::string>& row_clipboard) {
    check_data_row(grid, row);
    // Clearing first leaves exactly column_count() - 1 texts, the size Grid_Paste_Row checks for.
    row_clipboard.clear();
    for (std::size_t c = 1; c < grid.column_count(); ++c) row_clipboard.push_back(grid.cell(row, c));
}

bool Grid_Paste_Row(GridModel& grid, std::size_t row, bool copied,
                    const std::vector<std::string>& row_clipboard, MessagePrompter& prompter) {
    check_data_row(grid, row);
    if (!copied) {
        prompter.error(MessageText(1102));
        return false;
    }
    // A clipboard of another width is refused rather than written in part. With 4 columns it must
    // hold 3 texts.
    if (row_clipboard.size() != grid.column_count() - 1) {
        prompter.error(MessageText(1101));
        return false;
    }
    // The question is asked only for a used row. Answering no leaves the row as it was and returns
    // false.
    if (row_is_used(grid, row) && !prompter.question_default_no(MessageText(1100))) return false;
    // The clipboard index is c - 1 because the clipboard starts at column 1.
    for (std::size_t c = 1; c < grid.column_count(); ++c) grid.set_cell(row, c, row_clipboard[c - 1]);
    return true;
}

bool row_is_used(const GridModel& grid, std::size_t row) {
    check_data_row(grid, row);
    for (std::size_t c = 1; c < grid.column_count(); ++c) {
        // Check box columns are skipped, so a row holding only ticks is still free for pasting.
        if (grid.column(c).editor != CellEditor::CheckBox && !blank(grid.cell(row, c))) return true;
    }
    return false;
}

bool row_holds_data(const GridModel& grid, std::size_t row) {
    check_data_row(grid, row);
    for (std::size_t c = 1; c < grid.column_count(); ++c) {
        const std::string& text = grid.cell(row, c);
        if (grid.column(c).editor == CellEditor::CheckBox) {
            // Unlike row_is_used, a ticked check box counts here, as is_checked judges the trimmed
            // text.
            if (is_checked(trim(text))) return true;
        } else if (!blank(text)) {
            return true;
        }
    }
    return false;
}

bool last_row_holds_data(const GridModel& grid) {
    // The >= 1 test keeps a grid with no data rows away from check_data_row, which would throw.
    return grid.last_row() >= 1 && row_holds_data(grid, grid.last_row());
}

GridKeyOutcome Grid_Enter_Next_Cell(const GridModel& grid, GridCell current, int key,
                                    bool jump_field) {
    // An empty outcome (not swallowed, no move) leaves the key to the grid.
    if (!jump_field || key != kEnterKey) return {};
    GridKeyOutcome outcome{true, std::nullopt};
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    // From the header row or the row number column, or in a grid with no shown columns or rows,
    // Enter is still swallowed but the current cell stays where it is.
    if (current.row < 1 || current.column < 1 || shown.empty() || grid.last_row() < 1) {
        return outcome;
    }
    // upper_bound needs shown in ascending order. It finds the first shown column after the
    // current one, so a current column that is hidden still moves on.
    const auto next = std::upper_bound(shown.begin(), shown.end(), current.column);
    if (next != shown.end()) {
        outcome.move_to = GridCell{current.row, *next};
    } else {
        // Past the last shown column, with shown {1,3,4}, row 2 column 4 goes to row 3 column 1.
        // On the last row it wraps to row 1.
        const std::size_t row = current.row >= grid.last_row() ? 1 : current.row + 1;
        outcome.move_to = GridCell{row, shown.front()};
    }
    return outcome;
}

std::optional<int> Grid_Header_Auto_Size(const GridModel& grid, GridCell clicked, bool auto_size,
                                         const std::function<int(std::string_view)>& text_width) {
    // Only a header click on an existing, shown column is auto-sized.
    if (!auto_size || clicked.row != 0 || clicked.column >= grid.column_count() ||
        !grid.column(clicked.column).shown) {
        return std::nullopt;
    }
    int widest = text_width(grid.cell(0, clicked.column));
    if (grid.column(clicked.column).editor != CellEditor::CheckBox) {
        // Empty data cells are not measured, and a check box column measures only its caption.
        for (std::size_t r = 1; r < grid.row_count(); ++r) {
            const std::string& text = grid.cell(r, clicked.column);
            if (!text.empty()) widest = std::max(widest, text_width(text));
        }
    }
    // For example, a widest text of 80 gives 92.
    return widest + kAutoSizeMargin;
}

int header_fit_width(const GridModel& grid, std::size_t column,
                     const std::function<int(std::string_view)>& text_width, int margin) {
    const GridColumn& c = grid.column(column);
    const std::string& caption = grid.cell(0, column);
    // An empty caption keeps the column's width without calling text_width.
    if (caption.empty()) return c.width;
    // The result is never narrower than the set width: width 60 with a caption 70 wide and a
    // margin of 10 gives 80.
    return std::max(c.width, text_width(caption) + margin);
}

}  // namespace tessera
