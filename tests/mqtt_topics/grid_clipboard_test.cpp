/*
 * Tests copying a block of grid cells as tab-separated text and pasting such text back into a
 * topic grid. grid_block_text writes a block over the shown columns only. It wraps in quotes any
 * cell holding a tab, a quote or a line break, and doubles the quotes inside. parse_tab_separated
 * reads that text, and spreadsheet-style text, back into rows. Grid_Paste_Block writes over shown
 * columns from a start cell and asks the prompter once if any target cell holds data. It refuses,
 * leaving the grid untouched, a block that would run past the last row or the last shown column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/topic_grid.h"
#include "support/english_messages.h"
#include "support/recording_prompter.h"

namespace tessera {
namespace {

using testing::english_messages;
using testing::RecordingPrompter;
using Rows = std::vector<std::vector<std::string>>;

// Compares every cell over the dimensions of a only, so it suits a grid and a copy of that same
// grid taken before an operation, as the tests below use it.
bool same_cells(const GridModel& a, const GridModel& b) {
    for (std::size_t r = 0; r < a.row_count(); ++r) {
        for (std::size_t c = 0; c < a.column_count(); ++c) {
            if (a.cell(r, c) != b.cell(r, c)) return false;
        }
    }
    return true;
}

// Maps a topic-table column index to its grid column through grid_column_of, so cells can be named
// by the publish_column and subscribe_column constants.
constexpr std::size_t col(std::size_t table_column) { return grid_column_of(table_column); }

// Rows of cells over the shown columns from the first one, as a user sees them.
Rows shown_rows(const GridModel& grid, std::size_t first, std::size_t last, std::size_t width) {
    Rows out;
    for (std::size_t r = first; r <= last; ++r) {
        std::vector<std::string> row;
        // shown_data_columns()[s] turns shown place s into its grid column, so hidden columns
        // never appear here, just as grid_block_text leaves them out.
        for (std::size_t s = 0; s < width; ++s) row.push_back(grid.cell(r, grid.shown_data_columns()[s]));
        out.push_back(row);
    }
    return out;
}

TEST(GridClipboard, BlockTextIsTabSeparatedAndReadsBackWithAnyText) {
    GridModel grid = make_topic_grid(TopicTableKind::Publish);
    // These cells are chosen to need quoting: a tab, quotes and a CRLF inside a cell. IPAddress is
    // a hidden column, so its text must not reach the copied block.
    grid.set_cell(2, col(publish_column::Topic), "a\tb");
    grid.set_cell(2, col(publish_column::Retained), "Y");
    grid.set_cell(3, col(publish_column::Topic), "say \"hi\"");
    grid.set_cell(3, col(publish_column::Retained), "two\r\nlines");
    grid.set_cell(4, col(publish_column::Topic), "\"q");
    grid.set_cell(4, col(publish_column::IPAddress), "hidden columns are not copied");
    // Block {2, 4, 0, 2} covers rows 2 to 4 and shown places 0 to 2. Each row ends in CRLF, an
    // empty third place still gives its tab, and quotes inside a quoted cell are doubled.
    const std::string text = grid_block_text(grid, {2, 4, 0, 2});
    EXPECT_EQ(text, "\"a\tb\"\tY\t\r\n\"say \"\"hi\"\"\"\t\"two\r\nlines\"\t\r\n\"\"\"q\"\t\t\r\n");
    // Reading the text back must give exactly the shown cells, so the quoting round-trips tabs,
    // quotes and line breaks.
    EXPECT_EQ(parse_tab_separated(text), shown_rows(grid, 2, 4, 3));

    // As spreadsheets write it: LF only, no final line break, a quote inside a cell.
    EXPECT_EQ(parse_tab_separated("a\tb\nc \"d\"\t"), (Rows{{"a", "b"}, {"c \"d\"", ""}}));
    // A single final line break ends the last row without adding an empty one, and empty text
    // gives no rows at all.
    EXPECT_EQ(parse_tab_separated("x\r\n"), (Rows{{"x"}}));
    EXPECT_EQ(parse_tab_separated(""), Rows{});
}

TEST(GridClipboard, PasteOverDataAsksOnceAndGoesOverShownColumnsOnly) {
    GridModel grid = make_topic_grid(TopicTableKind::Publish);
    // Rows 10 to 12 get a topic and row 11 a hidden IPAddress, so the first paste, onto Position
    // and Template, meets only empty cells while the second meets data.
    for (std::size_t r = 10; r <= 12; ++r) grid.set_cell(r, col(publish_column::Topic), "old " + std::to_string(r));
    grid.set_cell(11, col(publish_column::IPAddress), "1.2.3.4");
    const GridModel before = grid;
    // Three rows from Position on: Position, Template (the hidden columns between are skipped).
    const std::string block = "1\t$A$\r\n2\t$B$\r\n3\t$C$\r\n";
    const GridCell at{10, col(publish_column::Position)};

    RecordingPrompter prompter;
    // Every target cell is empty, so no question is asked and the paste goes through; the hidden
    // IPAddress of row 11 is not touched.
    EXPECT_EQ(Grid_Paste_Block(grid, at, block, prompter.in(english_messages())), GridPasteOutcome::Pasted)
        << "only empty cells are written: nothing to ask";
    EXPECT_TRUE(prompter.texts().empty());
    EXPECT_EQ(grid.cell(12, col(publish_column::Template)), "$C$");
    EXPECT_EQ(grid.cell(11, col(publish_column::IPAddress)), "1.2.3.4");

    // The whole rows again, from column 0: the topics hold data.
    const std::string rows = "new 10\r\nnew 11\r\nnew 12\r\n";
    // A queued No declines the whole paste and the old topics remain; the one question asked must
    // be message 1100.
    prompter.answer_next(false);
    EXPECT_EQ(Grid_Paste_Block(grid, {10, 0}, rows, prompter.in(english_messages())), GridPasteOutcome::Declined);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{english_messages()[1100]});
    EXPECT_TRUE(prompter.shown()[0].default_no) << "Return keeps the cells";
    EXPECT_EQ(grid.cell(10, col(publish_column::Topic)), "old 10");

    // clear() drops the recorded texts so the count below covers only this paste; a single Yes
    // lets all three rows be written.
    prompter.clear();
    prompter.answer_next(true);
    EXPECT_EQ(Grid_Paste_Block(grid, {10, 0}, rows, prompter.in(english_messages())), GridPasteOutcome::Pasted);
    EXPECT_EQ(prompter.texts().size(), 1u) << "one question for the whole paste";
    EXPECT_EQ(grid.cell(12, col(publish_column::Topic)), "new 12");
    EXPECT_FALSE(same_cells(grid, before));
}

TEST(GridClipboard, APasteThatDoesNotFitIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        GridCell at;
        std::string text;
        int message;
    };
    // Two ways to overflow. Three rows from row 1023 run past row 1024. Three values from Template
    // need more shown columns than remain. Each case has its own message.
    const std::vector<Case> cases = {
        {"past row 1024", {1023, col(subscribe_column::Topic)}, "a\r\nb\r\nc\r\n", 1188},
        {"past the last shown column", {5, col(subscribe_column::Template)}, "a\tb\tc", 1189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridModel grid = make_topic_grid(TopicTableKind::Subscribe);
        // The copy taken first lets same_cells prove a refused block writes nothing, not even the
        // cells that would have fit.
        const GridModel before = grid;
        RecordingPrompter prompter;
        EXPECT_EQ(Grid_Paste_Block(grid, c.at, c.text, prompter.in(english_messages())), GridPasteOutcome::Refused);
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{english_messages()[c.message]});
        EXPECT_TRUE(same_cells(grid, before));
    }
    // The boundary: two rows from row 1023 end exactly on row 1024, so this paste is accepted.
    GridModel grid = make_topic_grid(TopicTableKind::Subscribe);
    RecordingPrompter prompter;
    EXPECT_EQ(Grid_Paste_Block(grid, {1023, 1}, "a\r\nb\r\n", prompter.in(english_messages())), GridPasteOutcome::Pasted)
        << "the last two rows fit";
    EXPECT_EQ(grid.cell(1024, 1), "b");
}

}  // namespace
}  // namespace tessera
