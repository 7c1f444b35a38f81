#include "mqtt_topics/gui/grid_clipboard_keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>
#include <limits>

#include "common/gui/guarded.h"
#include "common/gui/qt_text.h"
#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"

namespace tessera::gui {

GridClipboardKeys::GridClipboardKeys(EditGridView& view, const MessageTable& messages, Prompter& prompter)
    : QObject(&view), view_(view), messages_(messages), prompter_(prompter) {
    view_.installEventFilter(this);
}

bool GridClipboardKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        const bool paste = key->matches(QKeySequence::Paste);
        if (copy || paste) {  // an open cell editor gets its keys itself, not through the view
            if (event->type() == QEvent::KeyPress) {
                run_guarded(prompter_, messages_, [&] { copy ? copy_selection() : paste_at_current_cell(); });
            }
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GridClipboardKeys::copy_selection() {
    const GridModel& grid = view_.grid_model().grid();
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    QModelIndexList cells = view_.selectionModel()->selectedIndexes();
    if (cells.isEmpty() && view_.currentIndex().isValid()) cells.push_back(view_.currentIndex());
    GridBlock block{std::numeric_limits<std::size_t>::max(), 0, std::numeric_limits<std::size_t>::max(), 0};
    bool any = false;
    for (const QModelIndex& index : cells) {
        const auto place = std::find(shown.begin(), shown.end(), static_cast<std::size_t>(index.column()));
        if (place == shown.end()) continue;  // the row number and hidden columns are not copied
        const std::size_t row = GridTableModel::grid_row(index);
        const auto s = static_cast<std::size_t>(place - shown.begin());
        block.first_row = std::min(block.first_row, row);
        block.last_row = std::max(block.last_row, row);
        block.first_shown = std::min(block.first_shown, s);
        block.last_shown = std::max(block.last_shown, s);
        any = true;
    }
    if (!any) return;
    QGuiApplication::clipboard()->setText(to_qstring(grid_block_text(grid, block)));
}

void GridClipboardKeys::paste_at_current_cell() {
    const GridCell at = view_.current_cell();
    if (at.row < 1) return;
    const QString text = QGuiApplication::clipboard()->text();
    GridTableModel& model = view_.grid_model();
    if (Grid_Paste_Block(model.grid(), at, to_utf8(text), messages_, prompter_) == GridPasteOutcome::Pasted) {
        model.rows_changed(at.row);
    }
}

}  // namespace tessera::gui
