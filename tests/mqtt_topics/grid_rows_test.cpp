/*
 * Tests row-level edits of a GridModel: deleting and inserting rows, copying a row to a
 * string-vector clipboard and pasting it back, and telling whether a row counts as used. They also
 * cover moving on with the Enter key and sizing a column from a header double-click. Row moves
 * shift every column, hidden ones too, and keep column 0 numbered. A delete empties the last row
 * and an insert drops it. A paste is refused with one error when the row was not copied or the
 * clipboard has another number of cells, and it asks once, defaulting to No, before overwriting a
 * used row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/topic_grid.h"
#include "support/english_messages.h"
#include "support/recording_prompter.h"

namespace tessera {
namespace {

using testing::english_messages;
using testing::RecordingPrompter;
using Kind = RecordingPrompter::Shown::Kind;

// A small grid: N, Name (text), Flag (check box), Secret (hidden text); rows 1 to 4.
GridColumn column(const char* name, CellEditor editor, bool shown) {
    // Only name, editor and shown are set; every other GridColumn field keeps its default.
    GridColumn c;
    c.name = name;
    c.editor = editor;
    c.shown = shown;
    return c;
}

// Five rows: row 0 is the header and rows 1 to 4 hold data, so the last data row is 4.
GridModel small_grid() {
    return GridModel({column("N", CellEditor::RowNumber, true), column("Name", CellEditor::Text, true),
                      column("Flag", CellEditor::CheckBox, true),
                      column("Secret", CellEditor::Text, false)},
                     5);
}

// Fills every data column, the hidden Secret included, so the move tests can see hidden cells
// travel with their row.
void fill_row(GridModel& g, std::size_t row, const std::string& tag) {
    g.set_cell(row, 1, tag);
    g.set_cell(row, 2, "Y");
    g.set_cell(row, 3, "hidden " + tag);
}

// Rows 1 to last as "name|flag|secret", with the row numbers of column 0 checked on the way.
std::vector<std::string> rows_of(const GridModel& g) {
    std::vector<std::string> out;
    for (std::size_t r = 1; r < g.row_count(); ++r) {
        EXPECT_EQ(g.cell(r, 0), std::to_string(r));
        // Joining with '|' makes an emptied row read '||', which the expectations use for blank
        // rows.
        out.push_back(g.cell(r, 1) + "|" + g.cell(r, 2) + "|" + g.cell(r, 3));
    }
    return out;
}

using Rows = std::vector<std::string>;

TEST(GridRowMoves, DeleteMovesRowsUpWithHiddenColumnsAndEmptiesTheLastRow) {
    GridModel g = small_grid();
    fill_row(g, 1, "a");
    fill_row(g, 2, "b");
    fill_row(g, 3, "c");
    fill_row(g, 4, "d");
    // Deleting row 1 shifts rows 2 to 4 up one place, Secret included, and leaves row 4 empty.
    Grid_Delete_Row(1, g);
    EXPECT_EQ(rows_of(g), (Rows{"b|Y|hidden b", "c|Y|hidden c", "d|Y|hidden d", "||"}));
    Grid_Delete_Row(4, g);  // the last row is only emptied
    EXPECT_EQ(rows_of(g), (Rows{"b|Y|hidden b", "c|Y|hidden c", "d|Y|hidden d", "||"}));
    // Deleting row 3 drops d and moves the empty row 4 up, so two empty rows end the grid.
    Grid_Delete_Row(3, g);
    EXPECT_EQ(rows_of(g), (Rows{"b|Y|hidden b", "c|Y|hidden c", "||", "||"}));
}

TEST(GridRowMoves, InsertMovesRowsDownWithHiddenColumnsAndLosesTheLastRow) {
    GridModel g = small_grid();
    // Rows 1 to 4 get the tags a to d through 'a' + r - 1, so the grid is full and its last row
    // holds data.
    for (std::size_t r = 1; r <= 4; ++r) fill_row(g, r, std::string(1, static_cast<char>('a' + r - 1)));
    EXPECT_TRUE(last_row_holds_data(g));
    // Inserting at row 2 empties row 2 and pushes b and c down, while d on the last row is lost.
    Grid_Insert_Row(2, g);
    EXPECT_EQ(rows_of(g), (Rows{"a|Y|hidden a", "||", "b|Y|hidden b", "c|Y|hidden c"}));
    Grid_Insert_Row(4, g);  // at the last row: empties it and moves nothing
    EXPECT_EQ(rows_of(g), (Rows{"a|Y|hidden a", "||", "b|Y|hidden b", "||"}));
    // The second insert emptied row 4, so the last row no longer holds data.
    EXPECT_FALSE(last_row_holds_data(g));
}

TEST(GridRowMoves, TopicGridsMoveAll1024RowsAndEveryColumn) {
    GridModel g = make_topic_grid(TopicTableKind::Publish);
    // Each cell gets r * 100 + c, so a moved cell shows where it came from: '108' is row 1, column
    // 8.
    for (std::size_t r = 1; r <= 1024; ++r) {
        for (std::size_t c = 1; c < g.column_count(); ++c) g.set_cell(r, c, std::to_string(r * 100 + c));
    }
    // Inserting at row 1 moves every row down one place. Row 1024, column 15 now holds the former
    // row 1023's 1023 * 100 + 15 = 102315, and column 0 keeps its row number.
    Grid_Insert_Row(1, g);
    EXPECT_EQ(g.cell(1, 8), "");                  // hidden FormatHex emptied
    EXPECT_EQ(g.cell(2, 8), "108");               // and moved
    EXPECT_EQ(g.cell(1024, 15), "102315");        // former row 1023; former 1024 is gone
    EXPECT_EQ(g.cell(1024, 0), "1024");
    // Deleting the empty row 1 undoes the shift. Row 1 gets row 1's original values back, row 1023
    // gets the former row 1024, and row 1024 is emptied.
    Grid_Delete_Row(1, g);
    EXPECT_EQ(g.cell(1, 7), "107");
    EXPECT_EQ(g.cell(1023, 15), "102315");
    EXPECT_EQ(g.cell(1024, 15), "");
    // Row 0 and row 1025 lie outside the data rows 1 to 1024, and both calls throw
    // std::out_of_range.
    EXPECT_THROW(Grid_Delete_Row(0, g), std::out_of_range);  // the header row is no data row
    EXPECT_THROW(Grid_Insert_Row(1025, g), std::out_of_range);
}

TEST(GridRowClipboard, CopyTakesEveryDataColumnAndPasteWritesThemBack) {
    GridModel g = small_grid();
    fill_row(g, 1, "a");
    // The stale entry shows that Grid_Copy_Row replaces the clipboard rather than appending to it;
    // the copy holds data columns 1 to 3, not the row number.
    std::vector<std::string> clipboard{"old"};
    Grid_Copy_Row(g, 1, clipboard);
    EXPECT_EQ(clipboard, (std::vector<std::string>{"a", "Y", "hidden a"}));

    RecordingPrompter prompter;
    // With copied set and a clipboard of the right size, pasting into the empty row 3 writes all
    // three cells and shows nothing.
    EXPECT_TRUE(Grid_Paste_Row(g, 3, true, clipboard, prompter.in(english_messages())));
    EXPECT_EQ(rows_of(g)[2], "a|Y|hidden a");
    EXPECT_TRUE(prompter.shown().empty());
}

// One refused paste: whether the row was copied, how many cells the clipboard holds, and the
// message the single error must show.
struct PasteRefusal {
    const char* name;
    bool copied;
    std::size_t clipboard_size;
    int message;
};

class GridPasteRefused : public ::testing::TestWithParam<PasteRefusal> {};

TEST_P(GridPasteRefused, ShowsItsErrorAndChangesNothing) {
    const PasteRefusal& c = GetParam();
    GridModel g = small_grid();
    fill_row(g, 2, "b");
    // Every clipboard cell is "x", so any write to row 2 would change rows_of and fail the
    // comparison.
    const std::vector<std::string> clipboard(c.clipboard_size, "x");
    const Rows before = rows_of(g);
    RecordingPrompter prompter;
    EXPECT_FALSE(Grid_Paste_Row(g, 2, c.copied, clipboard, prompter.in(english_messages())));
    EXPECT_EQ(rows_of(g), before);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, Kind::Error);
    EXPECT_EQ(prompter.shown()[0].text, english_messages()[c.message]);
}

// The small grid has three data columns, so 3 cells fit and 5 or 0 do not. A row that was not
// copied gives message 1102 even when the size is also wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridPasteRefused,
    ::testing::Values(PasteRefusal{"NotCopiedFromThisGrid", false, 3, 1102},
                      PasteRefusal{"NotCopiedAndWrongSizeSaysNotCopied", false, 5, 1102},
                      PasteRefusal{"ClipboardOfAnotherShape", true, 5, 1101},
                      PasteRefusal{"EmptyClipboard", true, 0, 1101}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridRowClipboard, PasteFromPublishIntoSubscribeGridIsASizeMismatch) {
    GridModel pub = make_topic_grid(TopicTableKind::Publish);
    GridModel sub = make_topic_grid(TopicTableKind::Subscribe);
    std::vector<std::string> clipboard;
    // A publish row fills 15 cells, one for each data column of the publish grid.
    Grid_Copy_Row(pub, 1, clipboard);
    ASSERT_EQ(clipboard.size(), 15u);
    RecordingPrompter prompter;
    // The subscribe grid takes a different count, so the paste is refused with 1101, the same
    // message as any clipboard of another shape.
    EXPECT_FALSE(Grid_Paste_Row(sub, 1, true, clipboard, prompter.in(english_messages())));
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{english_messages()[1101]});
}

TEST(GridRowClipboard, AUsedRowIsOverwrittenOnlyAfterYes) {
    GridModel g = small_grid();
    fill_row(g, 1, "new");
    std::vector<std::string> clipboard;
    Grid_Copy_Row(g, 1, clipboard);
    g.set_cell(2, 3, " kept ");  // a hidden text column counts as used

    RecordingPrompter prompter;
    // A No leaves the row as it was and returns false. The Yes that follows overwrites every
    // column, the hidden one too, and each attempt asks message 1100 once.
    prompter.answer_next(false);
    EXPECT_FALSE(Grid_Paste_Row(g, 2, true, clipboard, prompter.in(english_messages())));
    EXPECT_EQ(g.cell(2, 3), " kept ");
    prompter.answer_next(true);
    EXPECT_TRUE(Grid_Paste_Row(g, 2, true, clipboard, prompter.in(english_messages())));
    EXPECT_EQ(g.cell(2, 3), "hidden new");
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{english_messages()[1100], english_messages()[1100]}));
    EXPECT_TRUE(prompter.shown()[0].default_no) << "Return keeps the row";
}

TEST(GridRowUse, CheckBoxesAndBlanksLeaveARowFreeButTicksAreData) {
    GridModel g = small_grid();
    // Only a tick and a blank-only text, the case where row_is_used and row_holds_data disagree.
    g.set_cell(1, 2, "Y");
    g.set_cell(1, 1, "   ");
    EXPECT_FALSE(row_is_used(g, 1));  // pasting over ticks asks nothing
    EXPECT_TRUE(row_holds_data(g, 1));  // but a tick is not lost silently
    // "N" in the check box is no data, so the row is now free by both tests.
    g.set_cell(1, 2, "N");
    EXPECT_FALSE(row_holds_data(g, 1));
    // Any non-blank text makes the row both used and holding data.
    g.set_cell(1, 1, "x");
    EXPECT_TRUE(row_is_used(g, 1));
    EXPECT_TRUE(row_holds_data(g, 1));

    // The clipboard's empty check-box cell replaces the tick, so a paste over a row holding only a
    // tick writes without asking.
    std::vector<std::string> clipboard{"p", "", ""};
    GridModel ticks = small_grid();
    ticks.set_cell(4, 2, "Y");
    RecordingPrompter prompter;  // no answer queued: a question would fail the test
    EXPECT_TRUE(Grid_Paste_Row(ticks, 4, true, clipboard, prompter.in(english_messages())));
    EXPECT_EQ(ticks.cell(4, 2), "");
}

// One Enter-key case: whether the option is set, the key, the cell it is pressed in, and the
// expected outcome. The outcome says whether the key is swallowed and which cell, if any, to move
// to.
struct EnterCase {
    const char* name;
    bool option;
    int key;
    GridCell from;
    GridKeyOutcome expected;
};

class GridEnterKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(GridEnterKey, MovesOverShownColumnsAndWraps) {
    const EnterCase& c = GetParam();
    // Publish: shown data columns 1-6 and 10-15; 7, 8 and 9 are hidden.
    const GridModel g = make_topic_grid(TopicTableKind::Publish);
    // Enter goes to the next shown column of the row. After column 15 it goes to column 1 of the
    // next row, and after row 1024 back to row 1.
    EXPECT_EQ(Grid_Enter_Next_Cell(g, c.from, c.key, c.option), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridEnterKey,
    ::testing::Values(
        EnterCase{"OptionOffPassesTheKey", false, kEnterKey, {5, 2}, {false, std::nullopt}},
        EnterCase{"OtherKeysPass", true, 'a', {5, 2}, {false, std::nullopt}},
        EnterCase{"NextColumn", true, kEnterKey, {5, 2}, {true, GridCell{5, 3}}},
        EnterCase{"SkipsHiddenColumns", true, kEnterKey, {5, 6}, {true, GridCell{5, 10}}},
        EnterCase{"LastShownColumnGoesToTheNextRow", true, kEnterKey, {5, 15}, {true, GridCell{6, 1}}},
        EnterCase{"LastRowWrapsToRowOne", true, kEnterKey, {1024, 15}, {true, GridCell{1, 1}}},
        EnterCase{"HeaderRowSwallowsWithoutMoving", true, kEnterKey, {0, 3}, {true, std::nullopt}},
        EnterCase{"RowNumberColumnSwallowsWithoutMoving", true, kEnterKey, {4, 0}, {true, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridHeaderAutoSize, FitsTheWidestTextOfAHeaderDoubleClickWhenTheOptionIsSet) {
    GridModel g = small_grid();
    g.set_cell(0, 1, "Name");
    g.set_cell(0, 2, "Flag");
    g.set_cell(3, 1, "a much longer name");
    g.set_cell(3, 2, "Y-but-long");
    // Each byte counts 7 pixels, so "a much longer name" (18 bytes) gives 126 plus
    // kAutoSizeMargin, wider than the caption "Name".
    const auto width = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    EXPECT_EQ(Grid_Header_Auto_Size(g, {0, 1}, true, width), 18 * 7 + kAutoSizeMargin);
    EXPECT_EQ(Grid_Header_Auto_Size(g, {0, 2}, true, width), 4 * 7 + kAutoSizeMargin);  // ticks show no text
    // Without the option, on a data cell, or on a hidden column, no width is returned.
    EXPECT_EQ(Grid_Header_Auto_Size(g, {0, 1}, false, width), std::nullopt);
    EXPECT_EQ(Grid_Header_Auto_Size(g, {3, 1}, true, width), std::nullopt);  // a data cell
    EXPECT_EQ(Grid_Header_Auto_Size(g, {0, 3}, true, width), std::nullopt);  // hidden column
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// A column opens at its own width, wider only when its caption needs more.
TEST(GridHeaderFitWidth, TheColumnsWidthIsTheLeastAndALongerCaptionWidensIt) {
    // Column 0 is the row number, and columns 1 and 2 set their own widths of 60 and 300; the grid
    // holds the header and one data row.
    std::vector<GridColumn> columns(3);
    columns[0].editor = CellEditor::RowNumber;
    columns[1].width = 60;
    columns[2].width = 300;
    GridModel g(columns, 2);
    const auto chars = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    g.set_cell(0, 1, "Bei Änderung");  // 13 bytes: 91 + 10
    g.set_cell(0, 2, "Topic");
    // The caption needs 13 * 7 + 10 = 101, more than 60, so it wins. "Topic" needs 5 * 7 + 10 =
    // 45, less than 300, so that column keeps 300.
    EXPECT_EQ(header_fit_width(g, 1, chars, 10), 101);
    EXPECT_EQ(header_fit_width(g, 2, chars, 10), 300);
    // With no caption the width falls back to the column's own 60.
    g.set_cell(0, 1, "");
    EXPECT_EQ(header_fit_width(g, 1, chars, 10), 60);
}

}  // namespace
}  // namespace tessera
