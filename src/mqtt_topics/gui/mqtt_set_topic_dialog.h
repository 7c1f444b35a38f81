#pragma once

#include <QString>

#include <cstddef>
#include <functional>

#include "lang/translating_prompter.h"
#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/topic_editor.h"
#include "widgets/dialog_frame.h"

class QHBoxLayout;
class QKeySequence;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tessera {

struct AppState;
class Prompter;
class TFTopicTemplate;

namespace gui {
class EditGridView;
class GridTableModel;
class TopicEditActions;
class TopicEditorTools;
}  // namespace gui

// The topic editor (Step 3 "MQTT Set Topic"): the publish table on page TS_MQTT_Publish (grid
// ACG_Pub) and the subscribe table on page TS_MQTT_Subscribe (grid ACG_Sub) of PageControl1,
// and the buttons Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow and Btn_PasteRow.
// Created once; every opening reloads both tables from the project's MQTT_Set_Topic.xml, so
// Cancel discards every edit: Cancel, Escape and the close box ask first when the tables
// differ from what was loaded. OK checks the tables (the first failure in one error box, the
// dialog stays open) and then saves them. The row buttons have keys (shown in their hints)
// that act on the current row without leaving the grid. Every edit can be undone
// (TopicEditActions: undo, redo, find, block copy, paste and clear). The rules live in
// TopicEditor; this is its view.
class TFMQTT_Set_Topic final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 1100;
    static constexpr int kClientHeight = 337;

    TFMQTT_Set_Topic(AppState& state, Prompter& prompter, TFTopicTemplate& template_dialog,
                     QWidget* parent = nullptr);
    ~TFMQTT_Set_Topic() override;

    void Set_Lang();
    void FormShow() override;

    // The row buttons, on the current row of the grid of the active page; that cell stays
    // current and the grid gets the focus back.
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // A double click on a data cell: the template dialog for a Template cell (true), nothing
    // else (false: the cell opens its own editor).
    bool ACG_DblClickCell(TopicTableKind kind, GridCell cell);

    // Adds a button at the right end of the button panel (after Btn_PasteRow), named.
    QPushButton* add_panel_button(const QString& object_name);

    TopicEditor& editor() { return editor_; }
    gui::EditGridView& grid_view(TopicTableKind kind) const;
    TopicTableKind active_table() const;
    // Brings the page of the table in front.
    void show_table(TopicTableKind kind);
    gui::TopicEditActions& edit_actions() const { return *edit_actions_; }

    // Cancel, Escape and the close box: question 1200 first when there are edits to lose.
    void reject() override;

protected:
    void Btn_OKClick() override;

private:
    QPushButton* make_row_button(const char* name, const QKeySequence& keys, void (TFMQTT_Set_Topic::*click)());
    void on_current_row(const std::function<bool(TopicTableKind, std::size_t)>& operation);
    void show_load_problems(std::vector<std::string> problems);

    AppState& state_;
    Prompter& prompter_;
    TranslatingPrompter asked_;  // the editor's questions, in the user's language
    TFTopicTemplate& template_dialog_;
    TopicEditor editor_;

    QTabWidget* pages_ = nullptr;
    QWidget* ts_publish_ = nullptr;
    QWidget* ts_subscribe_ = nullptr;
    gui::GridTableModel* pub_model_ = nullptr;
    gui::GridTableModel* sub_model_ = nullptr;
    gui::EditGridView* acg_pub_ = nullptr;
    gui::EditGridView* acg_sub_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    QPushButton* btn_del_row_ = nullptr;
    QPushButton* btn_ins_row_ = nullptr;
    QPushButton* btn_copy_row_ = nullptr;
    QPushButton* btn_paste_row_ = nullptr;
    gui::TopicEditActions* edit_actions_ = nullptr;  // undo, redo, find, clipboard, clear
    gui::TopicEditorTools* tools_ = nullptr;         // Data Map, CSV export and import
};

}  // namespace tessera
