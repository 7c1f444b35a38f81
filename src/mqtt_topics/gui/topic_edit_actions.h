#pragma once

#include <QObject>

#include <optional>

#include "lang/translating_prompter.h"
#include "mqtt_topics/topic_editor.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QTabWidget;

namespace tessera {

struct AppState;
class Prompter;
class TFMQTT_Set_Topic;

namespace gui {

class EditGridView;
class GridClipboardKeys;

// The topic editor's grids as a spreadsheet: every edit goes through TopicEditor, so it can
// be undone. Undo (Btn_Undo; Ctrl+Z) and Redo (Btn_Redo; Ctrl+Y, Ctrl+Shift+Z) for both grids,
// showing the grid and the cell of the step; Delete and Backspace clear the selected cells;
// Ctrl+C and Ctrl+V copy and paste blocks (GridClipboardKeys); Find (E_Find; Ctrl+F) moves the
// current cell of the page shown to the next cell holding the text, Enter to the one after,
// and L_FindResult says when none does. The buttons and the find field stand at the right of
// the pages' tabs; a grid's context menu offers the same. A cell editor that is open keeps its
// own keys (its own undo, copy and paste).
class TopicEditActions final : public QObject {
    Q_OBJECT
public:
    // `pages` is the dialog's page control, whose tab row takes the buttons and the find field.
    TopicEditActions(TFMQTT_Set_Topic& dialog, QTabWidget& pages, AppState& state, Prompter& prompter);

    void Set_Lang();
    void undo();
    void redo();
    // The next cell holding the find field's text on the page shown; false when none does.
    bool find_next();
    void clear_selection(TopicTableKind kind);
    // After an opening or any edit: which of Undo and Redo can be pressed.
    void update_buttons();

    GridClipboardKeys& clipboard(TopicTableKind kind) const;
    QMenu* context_menu(TopicTableKind kind, const QPoint& at);

private:
    void show_step(const std::optional<TopicEditor::UndoneEdit>& step);
    void show_context_menu(TopicTableKind kind, const QPoint& at);

    TFMQTT_Set_Topic& dialog_;
    AppState& state_;
    Prompter& prompter_;
    TranslatingPrompter asked_;  // the editor's questions, in the user's language
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    QLabel* find_label_ = nullptr;
    QLineEdit* find_ = nullptr;
    QLabel* find_result_ = nullptr;
    GridClipboardKeys* pub_clipboard_ = nullptr;
    GridClipboardKeys* sub_clipboard_ = nullptr;
};

}  // namespace gui
}  // namespace tessera
