/*
 * Reduces selections in a GridModel to a GridBlock and acts on such blocks. A GridBlock is a
 * rectangle of data rows and of positions in shown_data_columns(), not grid column numbers. Blocks
 * are built from scattered cells or from whole rows, their corners are mapped back to grid cells,
 * and they can be cleared. A case-insensitive find walks the grid in reading order. Because block
 * bounds are positions among the shown columns, a block fits the grid only while the same columns
 * stay shown.
 */
#include "mqtt_topics/grid_selection.h"

#include <algorithm>
#include <stdexcept>

namespace tessera {

namespace {

// Folds only ASCII A-Z, so any other character must match exactly.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A substring test with case folding. find_next_cell returns before calling it with an empty text.
bool holds_text(std::string_view cell, std::string_view text) {
    return std::search(cell.begin(), cell.end(), text.begin(), text.end(),
                       [](char a, char b) { return fold(a) == fold(b); }) != cell.end();
}

void check_rows(const GridModel& grid, std::size_t row) {
    if (row < 1 || row > grid.last_row()) throw std::out_of_range("not a data row of the grid");
}

}  // namespace

std::optional<GridBlock> block_of_cells(const GridModel& grid, const std::vector<GridCell>& cells) {
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    std::optional<GridBlock> block;
    for (const GridCell& cell : cells) {
        // Cells in the header row, past the last row, in the row number column or in a hidden
        // column are skipped instead of failing.
        if (cell.row < 1 || cell.row > grid.last_row()) continue;
        const auto place = std::find(shown.begin(), shown.end(), cell.column);
        if (place == shown.end()) continue;
        // s is the position in shown: with shown {1,3,4}, column 4 gives s 2.
        const auto s = static_cast<std::size_t>(place - shown.begin());
        if (!block) {
            // The first kept cell starts the block and each later one only widens it, so scattered
            // cells give their bounding rectangle.
            block = GridBlock{cell.row, cell.row, s, s};
            continue;
        }
        block->first_row = std::min(block->first_row, cell.row);
        block->last_row = std::max(block->last_row, cell.row);
        block->first_shown = std::min(block->first_shown, s);
        block->last_shown = std::max(block->last_shown, s);
    }
    return block;
}

GridBlock whole_rows(const GridModel& grid, std::size_t first_row, std::size_t last_row) {
    check_rows(grid, first_row);
    check_rows(grid, last_row);
    if (grid.shown_data_columns().empty()) throw std::out_of_range("the grid shows no data column");
    // The rows may come in either order. The columns run from position 0 to the last shown one.
    return {std::min(first_row, last_row), std::max(first_row, last_row), 0,
            grid.shown_data_columns().size() - 1};
}

// Throws when the grid has no data rows, because check_rows then rejects row 1.
GridBlock whole_grid(const GridModel& grid) { return whole_rows(grid, 1, grid.last_row()); }

bool is_whole_rows(const GridModel& grid, const GridBlock& block) {
    // Compares positions, not column numbers.
    return block.first_shown == 0 && block.last_shown + 1 == grid.shown_data_columns().size();
}

GridCell block_first_cell(const GridModel& grid, const GridBlock& block) {
    // at() throws when the block's position lies past the shown columns.
    return {block.first_row, grid.shown_data_columns().at(block.first_shown)};
}

GridCell block_last_cell(const GridModel& grid, const GridBlock& block) {
    return {block.last_row, grid.shown_data_columns().at(block.last_shown)};
}

bool clear_block(GridModel& grid, const GridBlock& block) {
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    check_rows(grid, block.first_row);
    check_rows(grid, block.last_row);
    // Everything is checked before any cell is touched, so a bad block changes nothing.
    if (block.first_shown > block.last_shown || block.last_shown >= shown.size()) {
        throw std::out_of_range("grid block out of range");
    }
    bool changed = false;
    for (std::size_t r = block.first_row; r <= block.last_row; ++r) {
        for (std::size_t s = block.first_shown; s <= block.last_shown; ++s) {
            // Cells that are already empty are left alone, so the result reports only real
            // changes.
            if (grid.cell(r, shown[s]).empty()) continue;
            grid.set_cell(r, shown[s], {});
            changed = true;
        }
    }
    return changed;
}

std::optional<GridCell> find_next_cell(const GridModel& grid, GridCell from, std::string_view text) {
    std::vector<std::size_t> searched;
    for (const std::size_t c : grid.shown_data_columns()) {
        // The searched list keeps the order of the shown columns, minus check box columns.
        if (grid.column(c).editor != CellEditor::CheckBox) searched.push_back(c);
    }
    if (text.empty() || searched.empty() || grid.last_row() < 1) return std::nullopt;
    // The place of `from` in reading order; a cell before the first searched column (the row
    // number) starts the row, one outside the data rows starts the grid.
    std::size_t row = std::clamp<std::size_t>(from.row, 1, grid.last_row());
    // place is the position of the first searched column at or after from.column, so column 0
    // gives 0. A column after the last searched one gives the size, which lands on the next row's
    // first cell.
    std::size_t place = static_cast<std::size_t>(
        std::lower_bound(searched.begin(), searched.end(), from.column) - searched.begin());
    // on_searched holds only when from is itself a searched cell in a data row. The search then
    // starts one past it, so from is tested last.
    const bool on_searched = place < searched.size() && searched[place] == from.column && from.row == row;
    // Start from the cell after `from` (or from the first cell at or after it).
    std::size_t start = (row - 1) * searched.size() + place + (on_searched ? 1 : 0);
    const std::size_t total = grid.last_row() * searched.size();
    for (std::size_t i = 0; i < total; ++i) {
        // The modulo wraps from the last cell back to row 1, and the loop runs total times, so
        // each cell is tested once.
        const std::size_t at = (start + i) % total;
        const GridCell cell{at / searched.size() + 1, searched[at % searched.size()]};
        if (holds_text(grid.cell(cell.row, cell.column), text)) return cell;
    }
    return std::nullopt;
}

}  // namespace tessera
