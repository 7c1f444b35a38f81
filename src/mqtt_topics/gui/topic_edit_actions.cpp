/*
 * Connects the dialog's two grids (publish and subscribe) and a row of corner controls to the one
 * TopicEditor, so cell writes, pastes, clears, undo, redo and find all pass through it. For each
 * grid the constructor installs a cell writer, a clear handler, a GridClipboardKeys object and a
 * context menu, and ties the model's change signals to update_buttons, so Undo and Redo follow the
 * editor's history. Buttons, shortcuts and menu items all run their action inside run_guarded with
 * the prompter and message list. After an undo or redo, show_step brings the affected grid forward
 * and moves to the changed cell.
 */
#include "mqtt_topics/gui/topic_edit_actions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include <algorithm>

#include "app/app_state.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/grid_selection.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_clipboard_keys.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

// Message numbers read through state_.msg; Set_Lang and context_menu look them up each time, so a
// language change gives new texts without rebuilding the widgets.
constexpr int kUndoCaption = 1212;
constexpr int kUndoHint = 1213;
constexpr int kRedoCaption = 1214;
constexpr int kRedoHint = 1215;
constexpr int kFindCaption = 1216;
constexpr int kFindHint = 1217;
constexpr int kNotFound = 1218;
constexpr int kClearCells = 1221;
constexpr int kCopy = 1222;
constexpr int kPaste = 1223;
constexpr int kSelectAll = 1224;
constexpr int kShortcutHint = 1204;  // "%1 (%2)"

// Both grids share one editor history, so undo and redo walk both grids here, not only the page
// shown.
constexpr TopicTableKind kKinds[] = {TopicTableKind::Publish, TopicTableKind::Subscribe};

// NativeText writes the keys the way the platform names them, so tooltips match the platform's
// menus.
QString keys_text(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

}  // namespace

TopicEditActions::TopicEditActions(TFMQTT_Set_Topic& dialog, QTabWidget& pages, AppState& state,
                                   Prompter& prompter)
    : QObject(&dialog), dialog_(dialog), state_(state), prompter_(prompter), asked_(prompter, state.messages) {
    // The lambdas below hold a reference to this editor, so every write and paste from either grid
    // lands in the history that undo and redo step through.
    TopicEditor& editor = dialog_.editor();
    for (const TopicTableKind kind : kKinds) {
        EditGridView& view = dialog_.grid_view(kind);
        GridTableModel& model = view.grid_model();
        // Typed text goes to edit_cell instead of straight into the model, which makes each cell
        // edit an undoable step; the writer returns what edit_cell returns.
        model.set_cell_writer([&editor, kind](GridCell cell, std::string text) {
            return editor.edit_cell(kind, cell, std::move(text));
        });
        // The block the view passes is ignored; clear_selection reads the selection again itself.
        view.on_clear = [this, kind](const GridBlock&) { clear_selection(kind); };
        // Pastes go through paste_block with asked_, so questions the editor raises while pasting
        // come through the translating prompter; the object is kept per kind for clipboard() and
        // the context menu.
        auto* keys = new GridClipboardKeys(
            view, state_.messages, prompter_, [this, &editor, kind](GridCell at, std::string_view text) {
                return editor.paste_block(kind, at, text, asked_);
            });
        (kind == TopicTableKind::Publish ? pub_clipboard_ : sub_clipboard_) = keys;
        // With this policy the view emits customContextMenuRequested with a viewport point, which
        // show_context_menu maps to the screen.
        view.setContextMenuPolicy(Qt::CustomContextMenu);
        connect(&view, &QWidget::customContextMenuRequested, this,
                [this, kind](const QPoint& at) { show_context_menu(kind, at); });
        // Any edit, paste, undo or reset re-reads can_undo and can_redo, keeping the buttons in
        // step with the history.
        connect(&model, &QAbstractItemModel::dataChanged, this, &TopicEditActions::update_buttons);
        connect(&model, &QAbstractItemModel::modelReset, this, &TopicEditActions::update_buttons);
    }

    // Undo, Redo and Find at the right of the pages' tabs, above the grids they act on.
    auto* corner = new QWidget;
    corner->setObjectName(QStringLiteral("P_EditTools"));
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 2);
    undo_ = new QPushButton(corner);
    undo_->setObjectName(QStringLiteral("Btn_Undo"));
    redo_ = new QPushButton(corner);
    redo_->setObjectName(QStringLiteral("Btn_Redo"));
    find_label_ = new QLabel(corner);
    find_ = new QLineEdit(corner);
    find_->setObjectName(QStringLiteral("E_Find"));
    find_->setClearButtonEnabled(true);
    find_->setMinimumWidth(180);
    find_label_->setBuddy(find_);
    find_result_ = new QLabel(corner);
    find_result_->setObjectName(QStringLiteral("L_FindResult"));
    // Without autoDefault a focused Undo or Redo does not become the dialog's default button, so
    // Enter never presses them.
    for (QPushButton* button : {undo_, redo_}) button->setAutoDefault(false);
    // Left to right: find result, label, field, a gap, then Undo and Redo at the far right.
    row->addWidget(find_result_);
    row->addWidget(find_label_);
    row->addWidget(find_);
    row->addSpacing(8);
    row->addWidget(undo_);
    row->addWidget(redo_);
    pages.setCornerWidget(corner, Qt::TopRightCorner);

    // Turns a member action into a slot that runs it inside run_guarded; buttons and shortcuts
    // share this wrapper.
    const auto guarded = [this](void (TopicEditActions::*action)()) {
        return [this, action] { run_guarded(prompter_, state_.messages, [&] { (this->*action)(); }); };
    };
    connect(undo_, &QPushButton::clicked, this, guarded(&TopicEditActions::undo));
    connect(redo_, &QPushButton::clicked, this, guarded(&TopicEditActions::redo));
    // Ctrl+Y and Ctrl+Shift+Z both redo; tooltips and the menu show only Ctrl+Y.
    const std::pair<QKeySequence, void (TopicEditActions::*)()> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), &TopicEditActions::undo},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), &TopicEditActions::redo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TopicEditActions::redo},
    };
    for (const auto& [sequence, action] : keys) {
        auto* shortcut = new QShortcut(sequence, &dialog_);
        // WidgetWithChildrenShortcut: the keys act only while the focus is inside the dialog.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, guarded(action));
    }
    auto* find_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &dialog_);
    find_key->setContext(Qt::WidgetWithChildrenShortcut);
    // Selecting the old text lets the next typing replace it.
    connect(find_key, &QShortcut::activated, this, [this] {
        find_->setFocus(Qt::ShortcutFocusReason);
        find_->selectAll();
    });
    // Each Enter searches on from the cell the last hit made current, so repeated Enter walks
    // through the matches.
    connect(find_, &QLineEdit::returnPressed, this, [this] { find_next(); });
    // Changing the search text wipes an earlier not-found message.
    connect(find_, &QLineEdit::textChanged, find_result_, &QLabel::clear);
    // Escape in the find field goes back to the grid, not to Cancel.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), find_);
    // WidgetShortcut: only while the find field itself has the focus; elsewhere Escape reaches the
    // dialog as usual.
    back->setContext(Qt::WidgetShortcut);
    connect(back, &QShortcut::activated, this,
            [this] { dialog_.grid_view(dialog_.active_table()).setFocus(Qt::OtherFocusReason); });
    // Texts and button states are set once here; later both are repeated on language change and on
    // model signals.
    Set_Lang();
    update_buttons();
}

void TopicEditActions::Set_Lang() {
    undo_->setText(caption_text(state_.msg(kUndoCaption)));
    undo_->setToolTip(to_qstring(
        fill_in_message(state_.msg(kShortcutHint),
                        {state_.msg(kUndoHint), to_utf8(keys_text(QKeySequence(Qt::CTRL | Qt::Key_Z)))})));
    redo_->setText(caption_text(state_.msg(kRedoCaption)));
    redo_->setToolTip(to_qstring(
        fill_in_message(state_.msg(kShortcutHint),
                        {state_.msg(kRedoHint), to_utf8(keys_text(QKeySequence(Qt::CTRL | Qt::Key_Y)))})));
    find_label_->setText(caption_text(state_.msg(kFindCaption)));
    find_->setToolTip(to_qstring(
        fill_in_message(state_.msg(kShortcutHint),
                        {state_.msg(kFindHint), to_utf8(keys_text(QKeySequence(Qt::CTRL | Qt::Key_F)))})));
    find_result_->clear();
}

void TopicEditActions::update_buttons() {
    undo_->setEnabled(dialog_.editor().can_undo());
    redo_->setEnabled(dialog_.editor().can_redo());
}

// Dereferences the pointer the constructor set for each of the two kinds.
GridClipboardKeys& TopicEditActions::clipboard(TopicTableKind kind) const {
    return kind == TopicTableKind::Publish ? *pub_clipboard_ : *sub_clipboard_;
}

void TopicEditActions::undo() {
    // Ends any open cell editor in both grids first, so none stays open while the step changes the
    // cells under it.
    for (const TopicTableKind kind : kKinds) dialog_.grid_view(kind).finish_editing();
    show_step(dialog_.editor().undo());
}

void TopicEditActions::redo() {
    for (const TopicTableKind kind : kKinds) dialog_.grid_view(kind).finish_editing();
    show_step(dialog_.editor().redo());
}

// The grid of the step in front, its rows shown as they are now, and the cell the step was
// made at current (the row's first shown column for a row button's step).
void TopicEditActions::show_step(const std::optional<TopicEditor::UndoneEdit>& step) {
    // Runs before the nullopt check, so the buttons match the history even when there was nothing
    // to step.
    update_buttons();
    if (!step) return;
    dialog_.show_table(step->kind);
    EditGridView& view = dialog_.grid_view(step->kind);
    const GridModel& grid = view.grid_model().grid();
    // Redraws from the step's first row so the rows show their contents after the step.
    view.grid_model().rows_changed(step->first_row);
    GridCell cell = step->cell;
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    // Step's column hidden: keep the current column if it is shown, else the first shown one; e.g.
    // a step at hidden column 5 with the current cell in shown column 2 lands in column 2 of the
    // step's row.
    if (std::find(shown.begin(), shown.end(), cell.column) == shown.end()) {
        const GridCell current = view.current_cell();
        const bool current_shown = std::find(shown.begin(), shown.end(), current.column) != shown.end();
        cell.column = current_shown ? current.column : shown.front();
    }
    view.go_to(cell);
    view.setFocus(Qt::OtherFocusReason);
}

bool TopicEditActions::find_next() {
    const QString text = find_->text();
    find_result_->clear();
    // Empty text: no search and no message.
    if (text.isEmpty()) return false;
    const TopicTableKind kind = dialog_.active_table();
    EditGridView& view = dialog_.grid_view(kind);
    // Ends an open cell editor so the search sees the cell's latest text.
    view.finish_editing();
    const std::optional<GridCell> found = dialog_.editor().find(kind, view.current_cell(), to_utf8(text));
    if (!found) {
        // The not-found text is filled with the searched text.
        find_result_->setText(to_qstring(fill_in_message(state_.msg(kNotFound), {to_utf8(text)})));
        return false;
    }
    view.go_to(*found);
    return true;
}

void TopicEditActions::clear_selection(TopicTableKind kind) {
    EditGridView& view = dialog_.grid_view(kind);
    const std::optional<GridBlock> block = view.selected_block();
    if (!block) return;
    // rows_changed only when clear_cells reports that something changed; an empty selection does
    // nothing.
    if (dialog_.editor().clear_cells(kind, *block)) view.grid_model().rows_changed(block->first_row);
}

QMenu* TopicEditActions::context_menu(TopicTableKind kind, const QPoint& at) {
    EditGridView& view = dialog_.grid_view(kind);
    // A click outside the selection makes the clicked cell the one the menu acts on.
    const QModelIndex index = view.indexAt(at);
    // A click inside the selection keeps it, so the menu acts on the whole block.
    if (index.isValid() && !view.selectionModel()->isSelected(index)) view.setCurrentIndex(index);
    auto* menu = new QMenu(&view);
    menu->setObjectName(QStringLiteral("GridMenu"));
    // Returned unshown so a caller can pop it up; WA_DeleteOnClose deletes it once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Captions come from message numbers; the keys shown beside each item are the ones the grid
    // and dialog already handle.
    const auto add = [&](int caption, const QKeySequence& keys, bool enabled, auto action) {
        QAction* item = menu->addAction(caption_text(state_.msg(caption)));
        item->setShortcut(keys);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this,
                [this, action] { run_guarded(prompter_, state_.messages, [&] { action(); }); });
        return item;
    };
    // Undo and Redo are enabled as the editor stands when the menu is built; the other items are
    // always enabled.
    add(kUndoCaption, QKeySequence(Qt::CTRL | Qt::Key_Z), dialog_.editor().can_undo(), [this] { undo(); });
    add(kRedoCaption, QKeySequence(Qt::CTRL | Qt::Key_Y), dialog_.editor().can_redo(), [this] { redo(); });
    menu->addSeparator();
    add(kCopy, QKeySequence::Copy, true, [this, kind] { clipboard(kind).copy_selection(); });
    add(kPaste, QKeySequence::Paste, true, [this, kind] { clipboard(kind).paste_at_current_cell(); });
    add(kClearCells, QKeySequence(Qt::Key_Delete), true, [this, kind] { clear_selection(kind); });
    menu->addSeparator();
    // The view is the menu's parent, so the reference outlives the menu.
    add(kSelectAll, QKeySequence::SelectAll, true, [&view] { view.selectAll(); });
    return menu;
}

void TopicEditActions::show_context_menu(TopicTableKind kind, const QPoint& at) {
    EditGridView& view = dialog_.grid_view(kind);
    // The point is in viewport coordinates, so it is mapped through the viewport, not the view.
    context_menu(kind, at)->popup(view.viewport()->mapToGlobal(at));
}

}  // namespace tessera::gui
