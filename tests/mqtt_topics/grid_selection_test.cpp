/*
 * Tests turning selected cells into a GridBlock, copying and clearing such blocks, and finding
 * text in a grid. A block is a first and last data row plus a first and last shown place. Shown
 * places count only shown data columns, so hidden columns, the row-number column and the header
 * row never enter a block. Every test uses the same small grid, whose five columns are described
 * above it, with data rows 1 to 5.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mqtt_topics/grid_selection.h"

namespace tessera {
namespace {

// Columns 1 and 3 shown as text, 2 hidden, 4 a shown check box: shown places 0, 1 and 2.
GridModel small_grid() {
    std::vector<GridColumn> columns(5);
    columns[0].editor = CellEditor::RowNumber;
    columns[2].shown = false;
    columns[4].editor = CellEditor::CheckBox;
    return GridModel(columns, 6);  // data rows 1..5
}

TEST(GridSelectionBlock, TheRectangleOfTheSelectedCellsOverShownColumnsOnly) {
    const GridModel g = small_grid();
    struct Case {
        const char* what;
        std::vector<GridCell> cells;
        std::optional<GridBlock> block;
    };
    // Cell {2, 3} is shown place 1. Cells {4, 4} and {2, 1} give rows 2 to 4 and places 0 to 2,
    // whichever is selected first.
    const Case cases[] = {
        {"one cell", {{2, 3}}, GridBlock{2, 2, 1, 1}},
        {"dragged up and left (either corner first)", {{4, 4}, {2, 1}}, GridBlock{2, 4, 0, 2}},
        {"a hidden column and the row number add nothing", {{3, 2}, {5, 0}, {3, 3}}, GridBlock{3, 3, 1, 1}},
        {"the header row and rows past the grid add nothing",
         {{0, 1}, {6, 1}, {1, 4}},
         GridBlock{1, 1, 2, 2}},
        {"nothing selectable", {{2, 2}, {0, 3}}, std::nullopt},
        {"no cells", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto block = block_of_cells(g, c.cells);
        // A case that expects no block must get none; otherwise the four fields are compared one
        // by one.
        ASSERT_EQ(block.has_value(), c.block.has_value());
        if (!block) continue;
        EXPECT_EQ(block->first_row, c.block->first_row);
        EXPECT_EQ(block->last_row, c.block->last_row);
        EXPECT_EQ(block->first_shown, c.block->first_shown);
        EXPECT_EQ(block->last_shown, c.block->last_shown);
    }
}

TEST(GridSelectionBlock, WholeRowsSpanEveryShownColumnAndCopyAsTabSeparatedText) {
    GridModel g = small_grid();
    g.set_cell(2, 1, "a");
    g.set_cell(2, 2, "hidden");
    g.set_cell(2, 3, "b\tc");
    g.set_cell(2, 4, "Y");
    g.set_cell(3, 1, "d");
    const GridBlock rows = whole_rows(g, 3, 2);  // a row number clicked, then Shift and another
    // whole_rows takes the two clicked rows in either order and spans places 0 to 2. Its first
    // cell is {2, 1} and its last {3, 4}, the check-box column.
    EXPECT_TRUE(is_whole_rows(g, rows));
    EXPECT_EQ(block_first_cell(g, rows), (GridCell{2, 1}));
    EXPECT_EQ(block_last_cell(g, rows), (GridCell{3, 4}));
    // The hidden cell is left out, "b\tc" is quoted for its tab, and row 3's empty cells still
    // give their tabs.
    EXPECT_EQ(grid_block_text(g, rows), "a\t\"b\tc\"\tY\r\nd\t\t\r\n");
    const GridBlock all = whole_grid(g);
    EXPECT_EQ(all.first_row, 1u);
    EXPECT_EQ(all.last_row, 5u);
    // A block that misses the last shown place is not whole rows. Rows 0 and 6 lie outside data
    // rows 1 to 5, so whole_rows throws for them.
    EXPECT_FALSE(is_whole_rows(g, GridBlock{1, 5, 0, 1}));
    EXPECT_THROW(whole_rows(g, 0, 2), std::out_of_range);
    EXPECT_THROW(whole_rows(g, 1, 6), std::out_of_range);
}

TEST(GridSelectionClear, EmptiesTheBlocksShownCellsAndLeavesHiddenOnesAndTheRest) {
    GridModel g = small_grid();
    for (std::size_t r = 1; r <= 5; ++r) {
        // Each cell gets "x" followed by its row and column, e.g. "x23", so a cell cleared by
        // mistake shows.
        for (std::size_t c = 1; c <= 4; ++c) g.set_cell(r, c, "x" + std::to_string(r) + std::to_string(c));
    }
    // Rows 2 and 3 at places 0 to 2 empty columns 1, 3 and 4, and the call returns true because
    // something changed.
    EXPECT_TRUE(clear_block(g, GridBlock{2, 3, 0, 2}));
    for (std::size_t r = 1; r <= 5; ++r) {
        const bool in_rows = r == 2 || r == 3;
        EXPECT_EQ(g.cell(r, 1).empty(), in_rows) << r;
        EXPECT_EQ(g.cell(r, 2), "x" + std::to_string(r) + "2") << "hidden cells stay, row " << r;
        EXPECT_EQ(g.cell(r, 4).empty(), in_rows) << r;
        EXPECT_EQ(g.cell(r, 0), std::to_string(r)) << "row numbers stay";
    }
    EXPECT_FALSE(clear_block(g, GridBlock{2, 3, 0, 2}));  // already empty: no change
    // Row 6 is past the data rows and place 3 is past the three shown places, so both blocks
    // throw.
    EXPECT_THROW(clear_block(g, GridBlock{5, 6, 0, 0}), std::out_of_range);
    EXPECT_THROW(clear_block(g, GridBlock{1, 1, 0, 3}), std::out_of_range);
}

TEST(GridFind, NextCellHoldingTheTextAlongTheRowsWrappingAtTheEnd) {
    GridModel g = small_grid();
    g.set_cell(1, 3, "Plant/Line1");
    g.set_cell(2, 2, "plant hidden");  // hidden: never found
    g.set_cell(3, 4, "plant");         // a check box shows no text: never found
    g.set_cell(4, 1, "my PLANT");
    g.set_cell(5, 3, "Grüne Anlage");
    struct Case {
        const char* what;
        GridCell from;
        const char* text;
        std::optional<GridCell> found;
    };
    // The search starts at the cell after from, walks along the row and then down, and wraps at
    // the end. It ignores letter case and skips hidden and check-box cells.
    const Case cases[] = {
        {"on from the cell after the current one, any letter case", {1, 3}, "plant", GridCell{4, 1}},
        {"from the last match back to the first (wrapping)", {4, 1}, "plant", GridCell{1, 3}},
        {"the current cell itself is found last", {1, 1}, "line1", GridCell{1, 3}},
        {"the only match is the current cell", {1, 3}, "line1", GridCell{1, 3}},
        {"from the row number column: the row's first cell counts", {4, 0}, "my", GridCell{4, 1}},
        {"from outside the data rows: from the top", {0, 0}, "plant", GridCell{1, 3}},
        {"UTF-8 text is found as typed", {1, 1}, "Grüne", GridCell{5, 3}},
        {"not held anywhere", {1, 1}, "boiler", std::nullopt},
        {"an empty text finds nothing", {1, 1}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find_next_cell(g, c.from, c.text), c.found);
    }
}

}  // namespace
}  // namespace tessera
