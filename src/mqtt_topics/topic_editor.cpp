#include "mqtt_topics/topic_editor.h"

#include <functional>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_lock.h"
#include "common/prompter.h"
#include "messages/message_fill_in.h"
#include "lang/message_table.h"
#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/topic_checks.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_grid.h"
#include "pargen/damaged_copy.h"

namespace tessera {

namespace {

constexpr int kDeleteRowQuestion = 723;

bool same_data(const GridModel& a, const GridModel& b) {
    for (std::size_t r = 1; r <= a.last_row(); ++r) {
        for (std::size_t c = 1; c < a.column_count(); ++c) {
            if (a.cell(r, c) != b.cell(r, c)) return false;
        }
    }
    return true;
}

}  // namespace

TopicEditor::TopicEditor()
    : pub_(make_topic_grid(TopicTableKind::Publish)),
      sub_(make_topic_grid(TopicTableKind::Subscribe)),
      pub_loaded_(pub_),
      sub_loaded_(sub_) {}

void TopicEditor::set_headers(const MessageTable& messages) {
    set_topic_grid_headers(pub_, messages);
    set_topic_grid_headers(sub_, messages);
}

std::vector<MessageText> TopicEditor::open(const std::filesystem::path& topic_file) {
    pub_.clear_data();
    sub_.clear_data();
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
    file_damaged_ = !loaded.problems.empty();
    if (file_damaged_) loaded.problems.back() += MessageText(topic_editor_message::kDamagedKeptOnOk);
    return std::move(loaded.problems);
}

bool TopicEditor::changed() const { return !same_data(pub_, pub_loaded_) || !same_data(sub_, sub_loaded_); }

bool TopicEditor::confirm_discard(const MessageTable& messages, Prompter& prompter) const {
    return !changed() || prompter.question(messages[topic_editor_message::kDiscardChanges]);
}

bool TopicEditor::delete_row(TopicTableKind kind, std::size_t row, const MessageTable& messages,
                             Prompter& prompter) {
    if (!prompter.question_default_no(messages[kDeleteRowQuestion] + std::to_string(row))) return false;
    Grid_Delete_Row(row, grid(kind));
    return true;
}

bool TopicEditor::insert_row(TopicTableKind kind, std::size_t row, const MessageTable& messages,
                             Prompter& prompter) {
    GridModel& g = grid(kind);
    if (last_row_holds_data(g) &&
        !prompter.question(messages[topic_editor_message::kInsertLosesLastRow])) {
        return false;
    }
    Grid_Insert_Row(row, g);
    return true;
}

void TopicEditor::copy_row(TopicTableKind kind, std::size_t row,
                           std::vector<std::string>& row_clipboard) {
    Grid_Copy_Row(grid(kind), row, row_clipboard);
    Do_Copy_Pub = kind == TopicTableKind::Publish;
    Do_Copy_Sub = kind == TopicTableKind::Subscribe;
}

bool TopicEditor::paste_row(TopicTableKind kind, std::size_t row,
                            const std::vector<std::string>& row_clipboard,
                            const MessageTable& messages, Prompter& prompter) {
    const bool copied = kind == TopicTableKind::Publish ? Do_Copy_Pub : Do_Copy_Sub;
    return Grid_Paste_Row(grid(kind), row, copied, row_clipboard, messages, prompter);
}

TopicTables TopicEditor::tables() const {
    TopicTables t;
    t.publish = topic_table_of_grid(pub_, TopicTableKind::Publish);
    t.subscribe = topic_table_of_grid(sub_, TopicTableKind::Subscribe);
    return t;
}

bool TopicEditor::confirm(const MessageTable& messages, Prompter& prompter) const {
    using namespace topic_editor_message;
    const TopicCheckResult result = Check_Topic_Tables(tables());
    if (!result.ok()) {
        prompter.error(result.text(messages));
        return false;
    }
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        const std::size_t lost = first_row_lost_on_save(grid(kind));
        if (lost == 0) continue;
        const int start = kind == TopicTableKind::Publish ? kRowsLostPublish : kRowsLostSubscribe;
        if (!prompter.question(messages[start] + std::to_string(lost) + messages[kRowsLostEnd])) {
            return false;
        }
    }
    return true;
}

TopicEditor::FileSeen TopicEditor::file_seen(const std::filesystem::path& file) {
    std::error_code ec;
    FileSeen seen;
    seen.exists = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (!seen.exists) return seen;
    try {
        const std::string bytes = read_file_bytes(file);
        seen.readable = true;
        seen.size = bytes.size();
        seen.hash = std::hash<std::string_view>{}(bytes);
    } catch (const ProjectError&) {
    }
    return seen;
}

bool TopicEditor::save(const std::filesystem::path& topic_file, const MessageTable& messages, Prompter& prompter) {
    const ProjectLock lock(topic_file.parent_path());
    if (file_seen(topic_file) != opened_ &&
        !prompter.question(fill_in_message(messages[topic_editor_message::kChangedOnDisk], {path_to_utf8(topic_file)}))) {
        return false;
    }
    if (file_damaged_) {
        try {
            keep_damaged_copy(topic_file);
        } catch (const ProjectError& e) {
            throw ProjectError(MessageText(topic_editor_message::kDamagedNotKept) + e.message());
        }
    }
    save_topic_file(topic_file, tables());
    opened_ = file_seen(topic_file);
    file_damaged_ = false;
    pub_loaded_ = pub_;
    sub_loaded_ = sub_;
    return true;
}

}  // namespace tessera
