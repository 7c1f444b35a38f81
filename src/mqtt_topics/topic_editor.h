#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"
#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/grid_model.h"
#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

class MessagePrompter;

// New texts of the topic editor (English defaults in the message table).
namespace topic_editor_message {
// Insert Row while the last row holds data.
inline constexpr int kInsertLosesLastRow = 770;
// Saving while rows after the end of a table hold data: 771 (publish) or 772 (subscribe),
// the first row that would be lost, then 773.
inline constexpr int kRowsLostPublish = 771;
inline constexpr int kRowsLostSubscribe = 772;
inline constexpr int kRowsLostEnd = 773;
// Cancel, Escape or the close box while the tables differ from what was loaded.
inline constexpr int kDiscardChanges = 1200;
// Added to the warning about a topic file that could not be read as it was.
inline constexpr int kDamagedKeptOnOk = 1201;
// OK could not keep the damaged file; %1: the reason.
inline constexpr int kDamagedNotKept = 1202;
// Saving over a topic file that another program changed since the opening ("%1": the file).
inline constexpr int kChangedOnDisk = 1342;
}  // namespace topic_editor_message

// What the topic editor (TFMQTT_Set_Topic) does between its opening and its closing, without
// widgets: the two grids, the row buttons with their questions, which grid the row clipboard
// was filled from during this opening, and the steps of OK. The dialog shows the grids and
// calls these.
class TopicEditor {
public:
    TopicEditor();

    GridModel& grid(TopicTableKind kind) { return kind == TopicTableKind::Publish ? pub_ : sub_; }
    const GridModel& grid(TopicTableKind kind) const {
        return kind == TopicTableKind::Publish ? pub_ : sub_;
    }

    // The opening: both grids numbered and emptied, hidden cells included, then filled from the
    // topic file (publish row k into row k of the publish grid, and so on); the copy flags
    // cleared. Returns the problems met while reading the file (none for a missing file). A
    // file with problems counts as damaged: the warnings end with kDamagedKeptOnOk, and the
    // save keeps the file's bytes beside it first (MQTT_Set_Topic.xml.damaged).
    std::vector<MessageText> open(const std::filesystem::path& topic_file);
    bool file_damaged() const { return file_damaged_; }

    // Whether a data cell of either grid differs from what the opening (or the last save) put
    // there: what Cancel would throw away.
    bool changed() const;
    // Cancel, Escape or the close box: true when the edits may go, after question 1200 when
    // there are any.
    bool confirm_discard(MessagePrompter& prompter) const;

    // Row buttons, on a data row of the grid of the table kind. Each returns true when the
    // grid changed, and Delete, Insert and Paste Row are steps of undo.
    // Delete Row: asks 723 followed by the row number, No the default answer; Yes deletes.
    bool delete_row(TopicTableKind kind, std::size_t row, MessagePrompter& prompter);
    // Insert Row: asks 770 first when the last row holds data (it would be lost).
    bool insert_row(TopicTableKind kind, std::size_t row, MessagePrompter& prompter);
    // Copy Row: fills the clipboard and remembers which grid it came from.
    void copy_row(TopicTableKind kind, std::size_t row, std::vector<std::string>& row_clipboard);
    // Paste Row: only a row copied from the same grid during this opening.
    bool paste_row(TopicTableKind kind, std::size_t row, const std::vector<std::string>& row_clipboard,
                   MessagePrompter& prompter);

    // The edits a user makes in the grids, each one step of undo: a cell typed or ticked, a
    // template from the template dialog, a block pasted from the clipboard, the selected cells
    // cleared, a table imported from a CSV file. Each returns true (the paste: Pasted) when
    // the grid changed; a change that leaves every cell as it was is no step.
    bool edit_cell(TopicTableKind kind, GridCell cell, std::string text);
    GridPasteOutcome paste_block(TopicTableKind kind, GridCell at, std::string_view text,
                                 MessagePrompter& prompter);
    bool clear_cells(TopicTableKind kind, const GridBlock& block);
    void import_table(TopicTableKind kind, const TopicTable& table);

    // Undo and redo of those edits and of the row buttons (Delete, Insert, Paste Row), for
    // both grids in the order they were made; a new edit empties the redo steps, and each
    // opening empties both. The outcome says which grid and rows changed and the cell that
    // was current when the edit was made, for the view to show.
    struct UndoneEdit {
        TopicTableKind kind = TopicTableKind::Publish;
        std::size_t first_row = 1;
        std::size_t last_row = 1;
        GridCell cell;
        bool operator==(const UndoneEdit&) const = default;
    };
    std::optional<UndoneEdit> undo();
    std::optional<UndoneEdit> redo();
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    // The steps kept: the oldest go first beyond this many, or beyond kUndoBytes of cell text.
    static constexpr std::size_t kUndoSteps = 200;
    static constexpr std::size_t kUndoBytes = 64u << 20;

    // Find: the next cell after `from` in the grid of the kind that holds the text
    // (find_next_cell), wrapping from the last row to the first.
    std::optional<GridCell> find(TopicTableKind kind, GridCell from, std::string_view text) const;

    // The clipboard holds a row copied from the publish (Do_Copy_Pub) or subscribe (Do_Copy_Sub)
    // grid during this opening; at most one is true.
    bool Do_Copy_Pub = false;
    bool Do_Copy_Sub = false;

    // Both grids as tables, every data row.
    TopicTables tables() const;

    // OK before saving: runs the checks (Check_Topic_Tables) and shows the first failure as an
    // error; only tables that pass are then asked about rows after the end of a table that hold
    // data and would not be saved (771/772, the row, 773). True when the tables may be saved.
    bool confirm(MessagePrompter& prompter) const;

    // Writes the tables to the topic file (the rows up to each table's end), holding the
    // project's lock (ProjectLock on the file's folder) meanwhile; a damaged file is first kept
    // as its damaged copy. When the file is no longer what the opening (or the last save)
    // found, another program changed it: asks kChangedOnDisk first, and No saves nothing and
    // returns false. Throws ProjectError when the project is locked by another program, or the
    // copy (kDamagedNotKept before the reason) or the file cannot be written; the old file then
    // stays as it was. Afterwards the saved grids are the ones changed() compares with.
    bool save(const std::filesystem::path& topic_file, MessagePrompter& prompter);

    // What a topic file held when it was last seen: nothing, or its size and a hash of its
    // bytes (an unreadable file is seen as such).
    struct FileSeen {
        bool exists = false;
        bool readable = false;
        std::size_t size = 0;
        std::size_t hash = 0;
        bool operator==(const FileSeen&) const = default;
    };
    static FileSeen file_seen(const std::filesystem::path& file);

private:
    // One step of undo: the data cells of rows first_row to last_row of one grid, row by row,
    // before and after the edit.
    struct EditStep {
        UndoneEdit place;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::size_t bytes() const;
    };
    // Runs the change on rows first_row to last_row of the grid and keeps it as a step when it
    // returns true and a cell changed; returns what the change returned.
    bool record(TopicTableKind kind, std::size_t first_row, std::size_t last_row, GridCell cell,
                const std::function<bool(GridModel&)>& change);
    std::optional<UndoneEdit> replay(std::deque<EditStep>& from, std::deque<EditStep>& to, bool forward);
    void clear_history();

    std::deque<EditStep> undo_;
    std::deque<EditStep> redo_;
    std::size_t undo_bytes_ = 0;

    GridModel pub_;
    GridModel sub_;
    GridModel pub_loaded_;
    GridModel sub_loaded_;
    bool file_damaged_ = false;
    FileSeen opened_;
};

}  // namespace tessera
