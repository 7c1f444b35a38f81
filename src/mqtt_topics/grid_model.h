#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// How a cell of a column is edited.
enum class CellEditor {
    RowNumber,       // column 0: the row number, read-only
    Text,            // free typing
    CheckBox,        // a tick; a click toggles the text between "Y" and "N"; empty shows no tick
    List,            // drop-down with fixed items only
    ListWithTyping,  // drop-down offering items, free text allowed
};

// One column of an editing grid. Hidden columns keep their data and move with every row
// operation; the grid simply does not show them.
struct GridColumn {
    std::string name;          // the field's name (the row attribute in the file)
    CellEditor editor = CellEditor::Text;
    bool shown = true;
    int width = 64;            // pixels, when shown
    int header_message = -1;   // message-table index of the header caption, -1 for none
    int hint_message = -1;     // message-table index of the header hint, -1 for none
    std::vector<std::string> items;  // the choices of a List or ListWithTyping column
};

// An editing grid as plain text: rows x columns of cells, without widgets. Row 0 is the header
// row (the column captions); data rows are 1 to row_count() - 1. Column 0 holds the row number
// of each data row and never moves; data columns are 1 to column_count() - 1, hidden ones
// included. Row and column indexes out of range throw std::out_of_range.
class GridModel {
public:
    // The columns, column 0 (the row number column) first, and the number of rows, the header
    // row included (at least 1). Data rows start empty and numbered.
    GridModel(std::vector<GridColumn> columns, std::size_t row_count);

    std::size_t row_count() const { return row_count_; }
    std::size_t column_count() const { return columns_.size(); }
    std::size_t last_row() const { return row_count_ - 1; }
    const GridColumn& column(std::size_t c) const { return columns_.at(c); }

    const std::string& cell(std::size_t row, std::size_t column) const;
    void set_cell(std::size_t row, std::size_t column, std::string text);
    // Moves the text out of a cell, leaving it empty.
    std::string take_cell(std::size_t row, std::size_t column);

    // The data columns shown, in display order (left to right).
    const std::vector<std::size_t>& shown_data_columns() const { return shown_; }

    // Puts the row number into column 0 of every data row and empties every other data cell,
    // hidden ones included. The header row keeps its captions.
    void clear_data();

private:
    std::size_t at(std::size_t row, std::size_t column) const;

    std::vector<GridColumn> columns_;
    std::size_t row_count_;
    std::vector<std::string> cells_;  // row by row
    std::vector<std::size_t> shown_;
};

}  // namespace tessera
