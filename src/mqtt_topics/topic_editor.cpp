/*
 * Keeps the publish and subscribe grids, copies of them as the opening or the last save left them,
 * and the undo and redo steps. Every edit, row button and import goes through record, which copies
 * the cell text of the rows it can touch before and after the change into one undo step; undo and
 * redo write those copies back through replay. open empties the history and both grids and refills
 * them, and save writes the tables and makes the saved grids the new base for changed(). Both
 * compare the file on disk with how the opening found it, so a change made by another program is
 * noticed.
 */
#include "mqtt_topics/topic_editor.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_lock.h"
#include "common/prompter.h"
#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/grid_selection.h"
#include "mqtt_topics/topic_checks.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_grid.h"
#include "pargen/damaged_copy.h"

namespace tessera {

namespace {

// Message index of the Delete Row question; the row number is appended to it as plain words.
constexpr int kDeleteRowQuestion = 723;

// Only data cells count: row 0 and column 0 are skipped. The rows compared are those of a.
bool same_data(const GridModel& a, const GridModel& b) {
    for (std::size_t r = 1; r <= a.last_row(); ++r) {
        for (std::size_t c = 1; c < a.column_count(); ++c) {
            if (a.cell(r, c) != b.cell(r, c)) return false;
        }
    }
    return true;
}

}  // namespace

// The base copies start out equal to the empty grids, so changed() is false before any opening.
TopicEditor::TopicEditor()
    : pub_(make_topic_grid(TopicTableKind::Publish)),
      sub_(make_topic_grid(TopicTableKind::Subscribe)),
      pub_loaded_(pub_),
      sub_loaded_(sub_) {}

std::vector<MessageText> TopicEditor::open(const std::filesystem::path& topic_file) {
    pub_.clear_data();
    sub_.clear_data();
    clear_history();
    Do_Copy_Pub = false;
    Do_Copy_Sub = false;
    // Seen before it is read: a change in between is taken for a change after the opening, and
    // asked about, never missed.
    opened_ = file_seen(topic_file);
    TopicFileLoad loaded = load_topic_file(topic_file);
    fill_topic_grid(pub_, loaded.tables.publish);
    fill_topic_grid(sub_, loaded.tables.subscribe);
    pub_loaded_ = pub_;
    sub_loaded_ = sub_;
    // The note is appended to the last problem, so the list of warnings ends with it; the check
    // above makes sure there is a last problem.
    file_damaged_ = !loaded.problems.empty();
    if (file_damaged_) loaded.problems.back() += MessageText(topic_editor_message::kDamagedKeptOnOk);
    return std::move(loaded.problems);
}

bool TopicEditor::changed() const { return !same_data(pub_, pub_loaded_) || !same_data(sub_, sub_loaded_); }

// Asks nothing when no data cell has changed.
bool TopicEditor::confirm_discard(MessagePrompter& prompter) const {
    return !changed() || prompter.question_default_no(MessageText(topic_editor_message::kDiscardChanges));
}

bool TopicEditor::delete_row(TopicTableKind kind, std::size_t row, MessagePrompter& prompter) {
    if (!prompter.question_default_no(MessageText(kDeleteRowQuestion) +
                                       MessageText(words_as_they_stand(std::to_string(row))))) return false;
    // Deleting moves every later row up, so the step covers the rows from this one to the grid's
    // last row.
    record(kind, row, grid(kind).last_row(), {row, 0}, [row](GridModel& g) {
        Grid_Delete_Row(row, g);
        return true;
    });
    return true;
}

bool TopicEditor::insert_row(TopicTableKind kind, std::size_t row, MessagePrompter& prompter) {
    GridModel& g = grid(kind);
    // Inserting pushes the last row out of the grid, so the question comes only when that row
    // holds data.
    if (last_row_holds_data(g) &&
        !prompter.question_default_no(MessageText(topic_editor_message::kInsertLosesLastRow))) {
        return false;
    }
    record(kind, row, g.last_row(), {row, 0}, [row](GridModel& changed) {
        Grid_Insert_Row(row, changed);
        return true;
    });
    return true;
}

void TopicEditor::copy_row(TopicTableKind kind, std::size_t row,
                           std::vector<std::string>& row_clipboard) {
    Grid_Copy_Row(grid(kind), row, row_clipboard);
    // Both flags are set each time, so the other grid's flag is always cleared and at most one is
    // true.
    Do_Copy_Pub = kind == TopicTableKind::Publish;
    Do_Copy_Sub = kind == TopicTableKind::Subscribe;
}

bool TopicEditor::paste_row(TopicTableKind kind, std::size_t row,
                            const std::vector<std::string>& row_clipboard,
                            MessagePrompter& prompter) {
    // The flag says whether the clipboard was filled from this grid; only the pasted row is kept
    // for undo.
    const bool copied = kind == TopicTableKind::Publish ? Do_Copy_Pub : Do_Copy_Sub;
    return record(kind, row, row, {row, 0}, [&](GridModel& g) {
        return Grid_Paste_Row(g, row, copied, row_clipboard, prompter);
    });
}

bool TopicEditor::edit_cell(TopicTableKind kind, GridCell cell, std::string text) {
    GridModel& g = grid(kind);
    // Row 0 and column 0 are not data cells and are refused.
    if (cell.row < 1 || cell.row > g.last_row() || cell.column < 1 || cell.column >= g.column_count()) {
        throw std::out_of_range("not a data cell of the grid");
    }
    // Typing the same text again makes no undo step and leaves the redo steps as they are.
    if (g.cell(cell.row, cell.column) == text) return false;
    return record(kind, cell.row, cell.row, cell, [&](GridModel& changed) {
        changed.set_cell(cell.row, cell.column, std::move(text));
        return true;
    });
}

GridPasteOutcome TopicEditor::paste_block(TopicTableKind kind, GridCell at, std::string_view text,
                                          MessagePrompter& prompter) {
    GridModel& g = grid(kind);
    if (at.row < 1 || at.row > g.last_row()) throw std::out_of_range("paste outside the data cells");
    // Only the rows the block reaches are kept for undo; a block too long is refused unchanged.
    const std::size_t rows = std::max<std::size_t>(parse_tab_separated(text).size(), 1);
    const std::size_t last = std::min(g.last_row(), at.row + rows - 1);
    GridPasteOutcome outcome = GridPasteOutcome::Empty;
    // A step is kept only when the paste gives Pasted; every other outcome is returned unchanged.
    record(kind, at.row, last, at, [&](GridModel& changed) {
        outcome = Grid_Paste_Block(changed, at, text, prompter);
        return outcome == GridPasteOutcome::Pasted;
    });
    return outcome;
}

bool TopicEditor::clear_cells(TopicTableKind kind, const GridBlock& block) {
    const GridModel& g = grid(kind);
    if (block.first_row < 1 || block.first_row > block.last_row || block.last_row > g.last_row()) {
        throw std::out_of_range("grid block out of range");
    }
    return record(kind, block.first_row, block.last_row, block_first_cell(g, block),
                  [&](GridModel& changed) { return clear_block(changed, block); });
}

void TopicEditor::import_table(TopicTableKind kind, const TopicTable& table) {
    GridModel& g = grid(kind);
    // The whole table is replaced, so every row is kept; the current cell becomes the first shown
    // data column of row 1.
    record(kind, 1, g.last_row(), {1, g.shown_data_columns().front()}, [&](GridModel& changed) {
        fill_topic_grid(changed, table);
        return true;
    });
}

// An estimate of the step's size: the struct plus a string object and the text length for each
// cell, without spare capacity.
std::size_t TopicEditor::EditStep::bytes() const {
    std::size_t total = sizeof(EditStep);
    for (const auto* cells : {&before, &after}) {
        for (const std::string& text : *cells) total += sizeof(std::string) + text.size();
    }
    return total;
}

namespace {

std::vector<std::string> rows_of(const GridModel& grid, std::size_t first_row, std::size_t last_row) {
    std::vector<std::string> cells;
    // One entry per data cell: rows times columns, column 0 left out.
    cells.reserve((last_row - first_row + 1) * (grid.column_count() - 1));
    for (std::size_t r = first_row; r <= last_row; ++r) {
        for (std::size_t c = 1; c < grid.column_count(); ++c) cells.push_back(grid.cell(r, c));
    }
    return cells;
}

void put_rows(GridModel& grid, std::size_t first_row, const std::vector<std::string>& cells) {
    const std::size_t columns = grid.column_count() - 1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The copies are laid out row by row. Example: with 4 data columns, entry 5 goes to row
        // first_row + 1, column 2.
        grid.set_cell(first_row + i / columns, 1 + i % columns, cells[i]);
    }
}

}  // namespace

bool TopicEditor::record(TopicTableKind kind, std::size_t first_row, std::size_t last_row, GridCell cell,
                         const std::function<bool(GridModel&)>& change) {
    GridModel& g = grid(kind);
    // The copy is taken before the change runs; when the change returns false nothing is kept.
    EditStep step{{kind, first_row, last_row, cell}, rows_of(g, first_row, last_row), {}};
    if (!change(g)) return false;
    step.after = rows_of(g, first_row, last_row);
    // A change that leaves every cell as it was returns true but keeps no step, and the redo steps
    // stay.
    if (step.after == step.before) return true;
    redo_.clear();
    undo_bytes_ += step.bytes();
    undo_.push_back(std::move(step));
    // The oldest steps are dropped beyond kUndoSteps or kUndoBytes, but the newest is always kept,
    // even when it alone is larger than kUndoBytes.
    while (undo_.size() > 1 && (undo_.size() > kUndoSteps || undo_bytes_ > kUndoBytes)) {
        undo_bytes_ -= undo_.front().bytes();
        undo_.pop_front();
    }
    return true;
}

// Takes the newest step from `from`, writes its after (redo) or before (undo) copy back into its
// grid, and moves it onto `to`.
std::optional<TopicEditor::UndoneEdit> TopicEditor::replay(std::deque<EditStep>& from, std::deque<EditStep>& to,
                                                           bool forward) {
    if (from.empty()) return std::nullopt;
    EditStep step = std::move(from.back());
    from.pop_back();
    put_rows(grid(step.place.kind), step.place.first_row, forward ? step.after : step.before);
    const UndoneEdit place = step.place;
    const std::size_t bytes = step.bytes();
    // undo_bytes_ counts only the steps in undo_, so it grows when a step moves into undo_ and
    // shrinks when one leaves.
    if (forward) undo_bytes_ += bytes;
    else undo_bytes_ -= bytes;
    to.push_back(std::move(step));
    return place;
}

std::optional<TopicEditor::UndoneEdit> TopicEditor::undo() { return replay(undo_, redo_, false); }

std::optional<TopicEditor::UndoneEdit> TopicEditor::redo() { return replay(redo_, undo_, true); }

void TopicEditor::clear_history() {
    undo_.clear();
    redo_.clear();
    undo_bytes_ = 0;
}

std::optional<GridCell> TopicEditor::find(TopicTableKind kind, GridCell from, std::string_view text) const {
    return find_next_cell(grid(kind), from, text);
}

TopicTables TopicEditor::tables() const {
    TopicTables t;
    t.publish = topic_table_of_grid(pub_, TopicTableKind::Publish);
    t.subscribe = topic_table_of_grid(sub_, TopicTableKind::Subscribe);
    return t;
}

bool TopicEditor::confirm(MessagePrompter& prompter) const {
    using namespace topic_editor_message;
    // The first failing check is shown as an error and nothing is asked.
    const TopicCheckResult result = Check_Topic_Tables(tables());
    if (!result.ok()) {
        prompter.error(result.text());
        return false;
    }
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        // 0 means that no row after the end of this table holds data. A No to either question
        // stops OK.
        const std::size_t lost = first_row_lost_on_save(grid(kind));
        if (lost == 0) continue;
        const int start = kind == TopicTableKind::Publish ? kRowsLostPublish : kRowsLostSubscribe;
        if (!prompter.question_default_no(MessageText(start) + MessageText(words_as_they_stand(std::to_string(lost))) +
                                          MessageText(kRowsLostEnd))) {
            return false;
        }
    }
    return true;
}

TopicEditor::FileSeen TopicEditor::file_seen(const std::filesystem::path& file) {
    std::error_code ec;
    FileSeen seen;
    // symlink_status does not follow a link, so a broken link counts as existing; an error while
    // asking counts as a missing file.
    seen.exists = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (!seen.exists) return seen;
    try {
        const std::string bytes = read_file_bytes(file);
        seen.readable = true;
        seen.size = bytes.size();
        // A file that cannot be read keeps readable false, size 0 and hash 0.
        seen.hash = std::hash<std::string_view>{}(bytes);
    } catch (const ProjectError&) {
    }
    return seen;
}

bool TopicEditor::save(const std::filesystem::path& topic_file, MessagePrompter& prompter) {
    // The lock is held until the method returns, over the question and the writing too.
    const ProjectLock lock(topic_file.parent_path());
    // A file missing both at the opening and now compares equal, so nothing is asked.
    if (file_seen(topic_file) != opened_ &&
        !prompter.question_default_no(
            MessageText(topic_editor_message::kChangedOnDisk, {path_to_utf8(topic_file)}))) {
        return false;
    }
    if (file_damaged_) {
        try {
            // The damaged bytes are kept before the file is overwritten; if keeping them fails,
            // the error is thrown before anything is written.
            keep_damaged_copy(topic_file);
        } catch (const ProjectError& e) {
            throw ProjectError(MessageText(topic_editor_message::kDamagedNotKept) + e.message());
        }
    }
    save_topic_file(topic_file, tables());
    // The file is seen again after writing, so the next save only asks when the file changes after
    // this one.
    opened_ = file_seen(topic_file);
    file_damaged_ = false;
    pub_loaded_ = pub_;
    sub_loaded_ = sub_;
    return true;
}

}  // namespace tessera
