#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/grid_model.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera {

// What a selection in an editing grid acts on. A user selects cells by dragging, with
// Shift+click or Shift+arrows, all of them with Ctrl+A, and whole rows by their numbers; the
// keys (copy, clear) then act on one block: the rectangle of data rows and shown columns that
// holds every selected cell. The row number column and hidden columns are never part of it.

// The block holding the cells; none when no cell lies in a data row and a shown column.
std::optional<GridBlock> block_of_cells(const GridModel& grid, const std::vector<GridCell>& cells);
// Data rows first to last (either order), every shown column.
GridBlock whole_rows(const GridModel& grid, std::size_t first_row, std::size_t last_row);
// Every data row and shown column (Ctrl+A).
GridBlock whole_grid(const GridModel& grid);
// Whether the block spans every shown column.
bool is_whole_rows(const GridModel& grid, const GridBlock& block);
// The grid cell of the block's top left corner, and of its bottom right one.
GridCell block_first_cell(const GridModel& grid, const GridBlock& block);
GridCell block_last_cell(const GridModel& grid, const GridBlock& block);

// Empties the cells of the block (a check box loses its tick); true when any cell changed.
bool clear_block(GridModel& grid, const GridBlock& block);

// Find: the next cell after `from` whose text holds `text` (letters A-Z in either case),
// going along the row over the shown columns, then on to the next rows, from the last row
// back to row 1, and ending with `from` itself. Check box cells show no text and are not
// searched. None when no cell holds it, or the text is empty.
std::optional<GridCell> find_next_cell(const GridModel& grid, GridCell from, std::string_view text);

}  // namespace tessera
