/*
 * Tests for TopicEditor, which keeps a publish grid and a subscribe grid of 1025 rows each and
 * runs the open, edit, confirm, save, discard, undo and find steps on them. Row 0 of each grid is
 * a header and column 0 holds the row number, so grid_column_of maps a file column to its grid
 * column. open fills the grids from the file through the topic_file functions, clears both copy
 * flags and the undo history, and remembers what it loaded. That loaded state is what changed()
 * compares against and what save uses to notice a file changed by another program. Every question
 * or error goes through a RecordingPrompter, which records what is shown and answers with the
 * replies queued by answer_next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/project_error.h"
#include "common/project_lock.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_editor.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_grid.h"
#include "support/english_messages.h"
#include "support/recording_prompter.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::english_messages;
using testing::read_bytes;
using testing::RecordingPrompter;
using testing::TempDir;
using testing::write_bytes;
using Kind = RecordingPrompter::Shown::Kind;
// Short names for the two table kinds, which pick the grid in every editor call.
constexpr auto Pub = TopicTableKind::Publish;
constexpr auto Sub = TopicTableKind::Subscribe;

// A save with no other program in between: no question may come.
bool save_quietly(TopicEditor& editor, const std::filesystem::path& file) {
    // No answers are queued, so this helper is only for saves where the editor asks nothing.
    RecordingPrompter none;
    return editor.save(file, none.in(english_messages()));
}

// A valid publish row whose every field, hidden ones included, is filled.
TopicRow full_publish_row(int n) {
    // Each cell first gets "p<n>.<c>", so a round trip shows which field landed where: n=1, c=7
    // gives "p1.7". The fields that must hold valid values are then overwritten so the row passes
    // confirm. Position is set to n so that the rows differ.
    TopicRow row(publish_column::Count);
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = "p" + std::to_string(n) + "." + std::to_string(c);
    row[publish_column::QoS] = "1";
    row[publish_column::DataType] = "Int";
    row[publish_column::Dimension] = "4";
    row[publish_column::Position] = std::to_string(n);
    row[publish_column::Template] = "$VALUE$";
    row[publish_column::OnTimer] = "N";
    return row;
}

// The subscribe version of full_publish_row; its Template holds CR LF line breaks, which must
// survive a save.
TopicRow full_subscribe_row(int n) {
    TopicRow row(subscribe_column::Count);
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = "s" + std::to_string(n) + "." + std::to_string(c);
    row[subscribe_column::QoS] = "2";
    row[subscribe_column::DataType] = "String";
    row[subscribe_column::Dimension] = "10";
    row[subscribe_column::Position] = "0";
    row[subscribe_column::Template] = "{\r\n$VALUE$\r\n}";
    return row;
}

// The leftover cell and the set copy flag show that opening a missing file resets both grids and
// both flags, not only the grid it reads.
TEST(TopicEditorOpen, WithoutAFileShowsTwoEmptyNumberedTables) {
    TempDir dir;
    TopicEditor editor;
    editor.grid(Pub).set_cell(7, 3, "left over");
    editor.Do_Copy_Pub = true;
    // open returns the problems found in the file; a missing file is not a problem.
    EXPECT_TRUE(editor.open(dir / "MQTT_Set_Topic.xml").empty());
    for (const auto kind : {Pub, Sub}) {
        const GridModel& g = editor.grid(kind);
        // 1025 rows: the header row 0 plus 1024 data rows, each numbered in column 0 and otherwise
        // empty.
        ASSERT_EQ(g.row_count(), 1025u);
        for (std::size_t r = 1; r < g.row_count(); ++r) {
            ASSERT_EQ(g.cell(r, 0), std::to_string(r));
            for (std::size_t c = 1; c < g.column_count(); ++c) ASSERT_EQ(g.cell(r, c), "") << r << "," << c;
        }
    }
    EXPECT_FALSE(editor.Do_Copy_Pub);
    EXPECT_FALSE(editor.Do_Copy_Sub);
}

// A file written by save_topic_file must come back byte for byte after an open, a confirm and a
// save.
TEST(TopicEditorOpen, LoadThenSaveKeepsEveryFieldHiddenOnesIncluded) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    TopicTables t;
    for (int n = 0; n < 3; ++n) t.publish.append_row(full_publish_row(n));
    for (int n = 0; n < 2; ++n) t.subscribe.append_row(full_subscribe_row(n));
    save_topic_file(file, t);
    const std::string before = read_bytes(file);

    TopicEditor editor;
    EXPECT_TRUE(editor.open(file).empty());
    // Grid row 2 holds table row 1 (n=1), and FormatHex is publish column 7, so the cell reads
    // "p1.7", a field the grid keeps even though it is hidden.
    EXPECT_EQ(editor.grid(Pub).cell(2, grid_column_of(publish_column::FormatHex)), "p1.7");
    RecordingPrompter prompter;
    // Valid rows with no data past the table end pass confirm without any question.
    ASSERT_TRUE(editor.confirm(prompter.in(english_messages())));
    EXPECT_TRUE(prompter.shown().empty());
    ASSERT_TRUE(editor.save(file, prompter.in(english_messages())));
    EXPECT_EQ(read_bytes(file), before);
}

// Copy flags tie the clipboard to the grid it came from, and only until the next open.
TEST(TopicEditorRows, CopyAndPasteOnlyWithinTheGridCopiedFromDuringThisOpening) {
    TempDir dir;
    TopicEditor editor;
    editor.open(dir / "none.xml");
    // fill_topic_grid writes the table's rows into the grid from row 1.
    fill_topic_grid(editor.grid(Pub), [] {
        TopicTable t(Pub);
        t.append_row(full_publish_row(1));
        return t;
    }());
    std::vector<std::string> clipboard;
    RecordingPrompter prompter;

    // copy_row fills the caller's clipboard and sets only the flag of the source grid.
    editor.copy_row(Pub, 1, clipboard);
    EXPECT_TRUE(editor.Do_Copy_Pub);
    EXPECT_FALSE(editor.Do_Copy_Sub);
    // Refused because only Do_Copy_Pub is set; this shows message 1102 once.
    EXPECT_FALSE(editor.paste_row(Sub, 1, clipboard, prompter.in(english_messages())));
    // Row 2 is empty, so the paste asks nothing.
    EXPECT_TRUE(editor.paste_row(Pub, 2, clipboard, prompter.in(english_messages())));
    // IPAddress is publish column 6, so the copy of row n=1 holds "p1.6".
    EXPECT_EQ(editor.grid(Pub).cell(2, grid_column_of(publish_column::IPAddress)), "p1.6");

    editor.open(dir / "none.xml");  // a new opening: the clipboard stays, the flags do not
    // 15 entries, one per publish column, hidden ones included.
    EXPECT_EQ(clipboard.size(), 15u);
    EXPECT_FALSE(editor.paste_row(Pub, 3, clipboard, prompter.in(english_messages())));
    // Two refusals, each showing message 1102; the accepted paste showed nothing.
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{english_messages()[1102], english_messages()[1102]}));
}

// delete_row always asks; insert_row asks only when row 1024 holds data that the shift would push
// out.
TEST(TopicEditorRows, DeleteAsksWithTheRowNumberAndInsertAsksOnlyWhenTheLastRowWouldBeLost) {
    TopicEditor editor;
    GridModel& g = editor.grid(Sub);
    g.set_cell(5, 1, "five");
    RecordingPrompter prompter;

    // answer_next queues the reply to the next question.
    prompter.answer_next(false);
    // No leaves the grid untouched and returns false.
    EXPECT_FALSE(editor.delete_row(Sub, 5, prompter.in(english_messages())));
    EXPECT_EQ(g.cell(5, 1), "five");
    prompter.answer_next(true);
    // Deleting row 4 moves row 5 up, so "five" is now in row 4.
    EXPECT_TRUE(editor.delete_row(Sub, 4, prompter.in(english_messages())));
    EXPECT_EQ(g.cell(4, 1), "five");
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Are you sure to delete the Row number 5",
                                                          "Are you sure to delete the Row number 4"}));
    EXPECT_TRUE(prompter.shown()[0].default_no);  // Return keeps the row

    prompter.clear();
    // Row 1024 is empty, so insert at row 1 shifts everything down without a question and "five"
    // moves from row 4 to row 5.
    EXPECT_TRUE(editor.insert_row(Sub, 1, prompter.in(english_messages())));  // nothing to lose: no question
    EXPECT_EQ(g.cell(5, 1), "five");
    // Row 1024 is the row an insert would drop; a value in a hidden column such as Port is enough
    // to make the editor ask.
    g.set_cell(1024, grid_column_of(subscribe_column::Port), "502");  // hidden data count too
    prompter.answer_next(false);
    EXPECT_FALSE(editor.insert_row(Sub, 1, prompter.in(english_messages())));
    EXPECT_EQ(g.cell(5, 1), "five");
    prompter.answer_next(true);
    // Yes shifts every row down one: "five" moves to row 6 and row 1024's Port value is lost.
    EXPECT_TRUE(editor.insert_row(Sub, 1, prompter.in(english_messages())));
    EXPECT_EQ(g.cell(6, 1), "five");
    EXPECT_EQ(g.cell(1024, grid_column_of(subscribe_column::Port)), "");
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_TRUE(prompter.shown()[0].default_no && prompter.shown()[1].default_no) << "Return keeps the last row";
    // The question text is message 770 and is shown as a Question, not an Error.
    EXPECT_EQ(prompter.shown()[0].text, english_messages()[770]);
    EXPECT_EQ(prompter.shown()[0].kind, Kind::Question);
}

// first_row_lost_on_save finds the first row, at or after the table end, that holds data; confirm
// asks about it before the rows are dropped.
TEST(TopicEditorConfirm, AsksBeforeRowsAfterTheTableEndAreDroppedNamingTheFirstOne) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    TopicEditor editor;
    GridModel& g = editor.grid(Pub);
    TopicTable t(Pub);
    t.append_row(full_publish_row(1));
    fill_topic_grid(g, t);
    // A lone "N" tick does not count as data.
    g.set_cell(3, grid_column_of(publish_column::OnChange), "N");   // not data
    g.set_cell(4, grid_column_of(publish_column::Mnemonic), "lost");  // row 2 is the end
    // Row 2 has an empty Topic, so the table ends there; row 4 is the first row from there on with
    // data.
    EXPECT_EQ(first_row_lost_on_save(g), 4u);
    g.set_cell(2, grid_column_of(publish_column::OnCMD), "Y");  // the end row itself holds a tick
    // A "Y" tick counts as data, so the end row itself is now the first one lost.
    EXPECT_EQ(first_row_lost_on_save(g), 2u);

    RecordingPrompter prompter;
    prompter.answer_next(false);
    EXPECT_FALSE(editor.confirm(prompter.in(english_messages())));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.shown()[0].default_no) << "Return keeps the rows";
    // The question names the table and the first lost row, 2.
    EXPECT_EQ(prompter.texts(),
              std::vector<std::string>{
                  "[MQTT Publish] The table ends at the first row with an empty Topic, and the rows "
                  "from there on are not saved. Row 2 holds data that would be lost. Save anyway?"});

    prompter.clear();
    prompter.answer_next(true);
    // After Yes, save writes only the one row before the end; rows 2 and 4 are dropped and the
    // subscribe table stays empty.
    ASSERT_TRUE(editor.confirm(prompter.in(english_messages())));
    ASSERT_TRUE(editor.save(file, prompter.in(english_messages())));
    const TopicFileLoad back = load_topic_file(file);
    EXPECT_EQ(back.tables.publish.row_count(), 1u);
    EXPECT_EQ(back.tables.subscribe.row_count(), 0u);
}

// Only one error is shown, and empty tables still give a full file.
TEST(TopicEditorConfirm, AFailingRowShowsExactlyOneErrorAndEmptyTablesSaveTwoEmptyElements) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    TopicEditor editor;
    editor.open(file);
    RecordingPrompter prompter;
    ASSERT_TRUE(editor.confirm(prompter.in(english_messages())));
    ASSERT_TRUE(editor.save(file, prompter.in(english_messages())));
    // Empty tables give a root with two self-closing table elements, followed by the version
    // comment after the root.
    EXPECT_EQ(read_bytes(file),
              "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic><!--SW_VERSION = 1.003-->");

    // Row 1 has a Topic but no Data Type; row 2 has a Data Type.
    editor.grid(Sub).set_cell(1, 1, "s");
    editor.grid(Sub).set_cell(2, 1, "t");
    editor.grid(Sub).set_cell(2, grid_column_of(subscribe_column::DataType), "Int");
    EXPECT_FALSE(editor.confirm(prompter.in(english_messages())));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, Kind::Error);
    // A single Error message, naming row 1 and the subscribe table.
    EXPECT_EQ(prompter.shown()[0].text, "Error row 1!! [MQTT Subscribe] Data Type must be selected");
}

// The row checks run first; the question about rows past the end comes only for a table whose rows
// pass them.
TEST(TopicEditorConfirm, ChecksRunFirstAndOnlyTablesThatPassAreAskedAboutDroppedRows) {
    TopicEditor editor;
    GridModel& g = editor.grid(Pub);
    // Row 1 has a Topic but no Data Type, and row 3 holds data past the end.
    g.set_cell(1, 1, "t");  // no Data Type: fails
    g.set_cell(3, grid_column_of(publish_column::Mnemonic), "after the end");
    RecordingPrompter prompter;
    EXPECT_FALSE(editor.confirm(prompter.in(english_messages())));
    // Only the error is shown, "Error row 1" followed by message 752; there is no question about
    // row 3.
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Error row 1" + english_messages()[752]});

    // After the refill row 3 is set again, so the table passes its checks and still has data past
    // its end.
    fill_topic_grid(g, [] {
        TopicTable t(Pub);
        t.append_row(full_publish_row(1));
        return t;
    }());
    g.set_cell(3, grid_column_of(publish_column::Mnemonic), "after the end");
    prompter.clear();
    prompter.answer_next(false);
    // Now the only thing shown is the question about dropped rows, answered No.
    EXPECT_FALSE(editor.confirm(prompter.in(english_messages())));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, Kind::Question);
}

// changed() compares every cell with the loaded or saved state, not with the edit history.
TEST(TopicEditorDiscard, AsksOnlyWhenACellDiffersFromWhatWasLoadedOrSaved) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    TopicTables t;
    t.publish.append_row(full_publish_row(1));
    save_topic_file(file, t);
    TopicEditor editor;
    editor.open(file);
    RecordingPrompter prompter;
    EXPECT_FALSE(editor.changed());
    // Nothing changed: confirm_discard returns true without asking.
    EXPECT_TRUE(editor.confirm_discard(prompter.in(english_messages())));
    EXPECT_TRUE(prompter.shown().empty());

    // Typed and typed back: nothing to lose.
    const std::size_t topic = grid_column_of(publish_column::Topic);
    // Typing a value and then typing the original back leaves changed() false.
    editor.grid(Pub).set_cell(1, topic, "other");
    editor.grid(Pub).set_cell(1, topic, "p1.0");
    EXPECT_FALSE(editor.changed());

    struct Case {
        TopicTableKind kind;
        std::size_t row, column;
    };
    // A hidden publish field and the last subscribe row show that the comparison covers every cell
    // of both grids.
    for (const Case& c : {Case{Pub, 1, grid_column_of(publish_column::IPAddress)},  // a hidden field
                          Case{Sub, 1024, grid_column_of(subscribe_column::Mnemonic)}}) {
        // Reopening makes the file the baseline again, which drops the previous case's edit.
        editor.open(file);
        editor.grid(c.kind).set_cell(c.row, c.column, "edited");
        EXPECT_TRUE(editor.changed());
        prompter.clear();
        prompter.answer_next(false);
        // No keeps the edits and returns false; the next Yes returns true.
        EXPECT_FALSE(editor.confirm_discard(prompter.in(english_messages())));
        prompter.answer_next(true);
        EXPECT_TRUE(editor.confirm_discard(prompter.in(english_messages())));
        EXPECT_EQ(prompter.texts(), (std::vector<std::string>(2, "Discard the changes to the topic tables?")));
        EXPECT_TRUE(prompter.shown()[0].default_no) << "Return keeps the changes";
    }

    // Saved edits are what the next Cancel compares with.
    editor.open(file);
    // After a save the saved text is the baseline, so changed() is false even though it differs
    // from the text that was opened.
    editor.grid(Pub).set_cell(1, topic, "saved");
    EXPECT_TRUE(save_quietly(editor, file));
    EXPECT_FALSE(editor.changed());
}

// The file of the report: two readable rows, then cut off.
constexpr const char* kDamagedFile =
    "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a/1\" DataType=\"Int\"/><row Topic=\"a/2\"/></MQTT_Pub";

// Opening a damaged file marks it; the next save first keeps the old bytes in a ".damaged" copy
// beside the file.
TEST(TopicEditorDamagedFile, OkKeepsTheDamagedFileBesideTheNewOneAndTheWarningSaysSo) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    const auto copy = dir / "MQTT_Set_Topic.xml.damaged";
    write_bytes(file, kDamagedFile);
    TopicEditor editor;
    // The truncated file gives problems, and the last of them names the copy that a save will
    // write.
    const std::vector<MessageText> problems = editor.open(file);
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(editor.file_damaged());
    const std::string last = english_messages().text(problems.back());
    EXPECT_NE(last.find("MQTT_Set_Topic.xml.damaged"), std::string::npos) << last;

    // The save writes the copy with the damaged bytes and then a sound file, and clears
    // file_damaged().
    EXPECT_TRUE(save_quietly(editor, file));
    EXPECT_EQ(read_bytes(copy), kDamagedFile);
    EXPECT_TRUE(load_topic_file(file).problems.empty());
    EXPECT_FALSE(editor.file_damaged());

    // A sound file keeps no copy, and leaves an older copy alone.
    write_bytes(copy, "older");
    // The file written above opens with no problems, so the next save writes no copy.
    EXPECT_TRUE(editor.open(file).empty());
    EXPECT_FALSE(editor.file_damaged());
    EXPECT_TRUE(save_quietly(editor, file));
    EXPECT_EQ(read_bytes(copy), "older");
}

// If the copy cannot be written, save throws and leaves the damaged file as it was.
TEST(TopicEditorDamagedFile, ACopyThatCannotBeWrittenSavesNothing) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    write_bytes(file, kDamagedFile);
    // A non-empty folder at the copy's path makes writing the copy fail.
    std::filesystem::create_directories(dir / "MQTT_Set_Topic.xml.damaged" / "in the way");
    TopicEditor editor;
    editor.open(file);
    try {
        // The ProjectError carries kDamagedNotKept; the original bytes and the damaged flag both
        // stay.
        save_quietly(editor, file);
        FAIL() << "saved over a damaged file without its copy";
    } catch (const ProjectError& e) {
        EXPECT_EQ(e.message().parts.front().index, topic_editor_message::kDamagedNotKept);
    }
    EXPECT_EQ(read_bytes(file), kDamagedFile);
    EXPECT_TRUE(editor.file_damaged());
}

// A file that changed on disk since the open is overwritten only after the user says Yes to a
// question.
TEST(TopicEditorSave, AFileChangedByAnotherProgramSinceTheOpeningIsOverwrittenOnlyAfterAsking) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    // The file either existed at the open or was first created after it; both count as changed by
    // another program.
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "the file existed at the opening" : "the file was created after the opening");
        std::filesystem::remove(file);
        TopicTables mine;
        mine.publish.append_row(full_publish_row(1));
        if (existed) save_topic_file(file, mine);
        TopicEditor editor;
        editor.open(file);
        editor.grid(Pub).set_cell(1, grid_column_of(publish_column::Topic), "mine");
        editor.grid(Pub).set_cell(1, grid_column_of(publish_column::Mnemonic), "edited here");

        TopicTables theirs;  // what a command-line import wrote meanwhile
        theirs.subscribe.append_row(full_subscribe_row(7));
        // Another writer replaces the file after the open and before the editor saves.
        save_topic_file(file, theirs);
        const std::string imported = read_bytes(file);

        RecordingPrompter prompter;
        prompter.answer_next(false);
        // No: save returns false and the other program's bytes stay.
        EXPECT_FALSE(editor.save(file, prompter.in(english_messages())));
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.shown()[0].default_no) << "Return keeps the other program's changes";
        EXPECT_EQ(prompter.texts(), std::vector<std::string>{
                                        "The file \"" + file.string() +
                                        "\" was changed by another program since the topic editor opened it. Saving "
                                        "replaces those changes with the tables shown here. Save anyway?"});
        EXPECT_EQ(read_bytes(file), imported);

        prompter.clear();
        prompter.answer_next(true);
        // Yes: the editor's tables replace the file, so the imported subscribe row is gone.
        EXPECT_TRUE(editor.save(file, prompter.in(english_messages())));
        const TopicFileLoad saved = load_topic_file(file);
        EXPECT_EQ(saved.tables.publish.cell(0, publish_column::Mnemonic), "edited here");
        EXPECT_EQ(saved.tables.subscribe.row_count(), 0u);
        // Saved by this editor, the file is the editor's again: no question next time.
        prompter.clear();
        // After its own save the editor treats the file as its own and asks nothing the next time.
        EXPECT_TRUE(editor.save(file, prompter.in(english_messages())));
        EXPECT_TRUE(prompter.shown().empty());
    }
}

TEST(TopicEditorSave, AnotherProgramHoldingTheProjectMakesTheSaveFailWithoutWriting) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    TopicEditor editor;
    editor.open(file);
    // A ProjectLock on the folder stands for another program; save throws ProjectError and creates
    // no file.
    const ProjectLock other_program(dir.path());
    RecordingPrompter prompter;
    EXPECT_THROW(editor.save(file, prompter.in(english_messages())), ProjectError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// Every data cell of a grid, to compare a grid with an earlier one.
std::vector<std::string> data_of(const GridModel& g) {
    // Collects rows 1 to g.last_row() and skips column 0, so only cell data, not row numbers, is
    // compared.
    std::vector<std::string> out;
    for (std::size_t r = 1; r <= g.last_row(); ++r) {
        for (std::size_t c = 1; c < g.column_count(); ++c) out.push_back(g.cell(r, c));
    }
    return out;
}

// Publish rows numbered first to first+count-1; publish_rows(3) gives n=1, 2, 3.
TopicTable publish_rows(int count, int first = 1) {
    TopicTable t(Pub);
    for (int n = first; n < first + count; ++n) t.append_row(full_publish_row(n));
    return t;
}

// Each kind of edit undone and redone in turn, the grids compared as a whole after each step;
// the steps of both grids in the order they were made.
TEST(TopicEditorUndo, EveryEditIsOneStepThatUndoAndRedoReplayExactly) {
    TempDir dir;
    TopicEditor editor;
    editor.open(dir / "none.xml");
    RecordingPrompter prompter;
    const auto& m = english_messages();
    const std::size_t topic = grid_column_of(publish_column::Topic);
    const std::size_t mnemonic = grid_column_of(publish_column::Mnemonic);
    const std::size_t time = grid_column_of(publish_column::Time);

    // Snapshot 0 is the state at the opening; keep adds snapshot i after step i.
    std::vector<std::vector<std::string>> pub_states{data_of(editor.grid(Pub))};
    std::vector<std::vector<std::string>> sub_states{data_of(editor.grid(Sub))};
    const auto keep = [&] {
        pub_states.push_back(data_of(editor.grid(Pub)));
        sub_states.push_back(data_of(editor.grid(Sub)));
    };

    // An import of five rows is a single step.
    editor.import_table(Pub, publish_rows(5));
    keep();
    EXPECT_TRUE(editor.edit_cell(Pub, {2, topic}, "typed"));
    keep();
    EXPECT_TRUE(editor.edit_cell(Sub, {1, grid_column_of(subscribe_column::Topic)}, "sub/typed"));
    keep();
    prompter.answer_next(true);
    // Delete asks, and the queued Yes lets it run.
    EXPECT_TRUE(editor.delete_row(Pub, 1, prompter.in(m)));
    keep();
    // Row 1024 is empty, so this insert asks nothing.
    EXPECT_TRUE(editor.insert_row(Pub, 3, prompter.in(m)));
    keep();
    std::vector<std::string> clipboard;
    editor.copy_row(Pub, 1, clipboard);  // no step: nothing changed
    prompter.answer_next(true);          // row 4 holds data
    EXPECT_TRUE(editor.paste_row(Pub, 4, clipboard, prompter.in(m)));
    keep();
    prompter.answer_next(true);
    // Tab separates cells and CR LF ends a line, so "a\tb\r\nc\r\n" is a two-row block, "a b" over
    // "c", placed from row 3 at the Time column.
    EXPECT_EQ(editor.paste_block(Pub, {3, time}, "a\tb\r\nc\r\n", prompter.in(m)), GridPasteOutcome::Pasted);
    keep();
    // Clears a block whose undo report below gives rows 1 to 2.
    EXPECT_TRUE(editor.clear_cells(Pub, GridBlock{1, 2, 0, 11}));
    keep();
    // Nine snapshots: the opening plus the eight steps made above.
    ASSERT_EQ(pub_states.size(), 9u);

    // Undone one by one back to the opening, then redone to the end.
    for (std::size_t i = pub_states.size() - 1; i > 0; --i) {
        SCOPED_TRACE("undo to state " + std::to_string(i - 1));
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(data_of(editor.grid(Pub)), pub_states[i - 1]);
        EXPECT_EQ(data_of(editor.grid(Sub)), sub_states[i - 1]);
    }
    EXPECT_FALSE(editor.can_undo());
    EXPECT_FALSE(editor.undo());
    for (std::size_t i = 1; i < pub_states.size(); ++i) {
        SCOPED_TRACE("redo to state " + std::to_string(i));
        ASSERT_TRUE(editor.redo());
        EXPECT_EQ(data_of(editor.grid(Pub)), pub_states[i]);
        EXPECT_EQ(data_of(editor.grid(Sub)), sub_states[i]);
    }
    EXPECT_FALSE(editor.redo());

    // What an undo reports: the grid, the rows changed and the cell current at the edit.
    const auto cleared = editor.undo();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, (TopicEditor::UndoneEdit{Pub, 1, 2, {1, topic}}));
    editor.undo();  // the paste
    editor.undo();  // Paste Row
    // An insert at row 3 shifts every row down to the end, so it reports rows 3 to 1024.
    const auto inserted = editor.undo();
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->first_row, 3u);
    EXPECT_EQ(inserted->last_row, 1024u);
    editor.undo();  // Delete Row
    const auto sub_edit = editor.undo();
    ASSERT_TRUE(sub_edit);
    EXPECT_EQ(sub_edit->kind, Sub);

    // A new edit drops the steps undone; the mnemonic is untouched by the steps before.
    EXPECT_TRUE(editor.can_redo());
    // After six undos a new edit drops all steps still waiting to be redone.
    EXPECT_TRUE(editor.edit_cell(Pub, {5, mnemonic}, "new"));
    EXPECT_FALSE(editor.can_redo());
}

// Edits that are refused, answered No or leave the text as it was add no step.
TEST(TopicEditorUndo, RefusedOrUnchangedEditsAreNoStepsAndEachOpeningStartsWithout) {
    TempDir dir;
    TopicEditor editor;
    editor.open(dir / "none.xml");
    RecordingPrompter prompter;
    const auto& m = english_messages();
    const std::size_t topic = grid_column_of(publish_column::Topic);

    // Row 1 is empty, so writing "" changes nothing.
    EXPECT_FALSE(editor.edit_cell(Pub, {1, topic}, ""));  // the same text
    EXPECT_FALSE(editor.clear_cells(Pub, GridBlock{1, 3, 0, 2}));  // already empty
    prompter.answer_next(false);
    EXPECT_FALSE(editor.delete_row(Pub, 1, prompter.in(m)));  // No
    EXPECT_FALSE(editor.paste_row(Pub, 1, {}, prompter.in(m)));  // nothing copied: refused
    // A two-line block starting at the last row, 1024, is Refused; empty text gives Empty. Neither
    // adds a step.
    EXPECT_EQ(editor.paste_block(Pub, {1024, topic}, "a\r\nb\r\n", prompter.in(m)), GridPasteOutcome::Refused);
    EXPECT_EQ(editor.paste_block(Pub, {1, topic}, "", prompter.in(m)), GridPasteOutcome::Empty);
    EXPECT_FALSE(editor.can_undo());
    // Row 0 is the header and column 0 the row number; editing either throws std::out_of_range.
    EXPECT_THROW(editor.edit_cell(Pub, {0, topic}, "header"), std::out_of_range);
    EXPECT_THROW(editor.edit_cell(Pub, {1, 0}, "7"), std::out_of_range);

    EXPECT_TRUE(editor.edit_cell(Pub, {1, topic}, "a"));
    EXPECT_TRUE(editor.can_undo());
    // Opening clears both the undo and the redo history.
    editor.open(dir / "none.xml");
    EXPECT_FALSE(editor.can_undo());
    EXPECT_FALSE(editor.can_redo());
}

// Undoing back to the opening state makes changed() false again, and redo makes it true.
TEST(TopicEditorUndo, AnUndoneEditCountsAsNoChangeForCancel) {
    TempDir dir;
    TopicEditor editor;
    editor.open(dir / "none.xml");
    editor.import_table(Pub, publish_rows(3));
    EXPECT_TRUE(editor.changed());
    editor.undo();
    EXPECT_FALSE(editor.changed());
    editor.redo();
    EXPECT_TRUE(editor.changed());
}

TEST(TopicEditorUndo, OldStepsGoFirstBeyondTheLimit) {
    TopicEditor editor;
    const std::size_t topic = grid_column_of(publish_column::Topic);
    // Edits set v0 to v(kUndoSteps+4); only the last kUndoSteps, those that set v5 onward, are
    // kept. Undoing the one that set v5 restores v4.
    for (std::size_t i = 0; i < TopicEditor::kUndoSteps + 5; ++i) {
        editor.edit_cell(Pub, {1, topic}, "v" + std::to_string(i));
    }
    std::size_t steps = 0;
    while (editor.undo()) ++steps;
    EXPECT_EQ(steps, TopicEditor::kUndoSteps);
    EXPECT_EQ(editor.grid(Pub).cell(1, topic), "v4");  // the value before the oldest step kept
}

TEST(TopicEditorFind, FindsOnTheGridOfTheKindOnly) {
    TopicEditor editor;
    editor.grid(Sub).set_cell(700, grid_column_of(subscribe_column::Mnemonic), "Pump 7");
    // "pump" matches "Pump 7", so the match ignores case; the publish grid is not searched.
    EXPECT_EQ(editor.find(Pub, {1, 1}, "pump"), std::nullopt);
    EXPECT_EQ(editor.find(Sub, {1, 1}, "pump"), (GridCell{700, grid_column_of(subscribe_column::Mnemonic)}));
}

}  // namespace
}  // namespace tessera
