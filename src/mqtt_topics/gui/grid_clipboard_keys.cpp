/*
 * Watches the grid view's key events for the platform's Copy and Paste shortcuts and runs them
 * through run_guarded with the prompter and messages. Copy puts the text of the selected block on
 * the system clipboard. Paste hands the current cell and the clipboard text to paste_, which by
 * default is Grid_Paste_Block on the view's grid asking its questions through asked_; after a
 * Pasted outcome the table model is told that the rows from that cell's row on changed.
 */
#include "mqtt_topics/gui/grid_clipboard_keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <optional>
#include <utility>

#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

GridClipboardKeys::GridClipboardKeys(EditGridView& view, const MessageTable& messages, Prompter& prompter,
                                     Paste paste)
    : QObject(&view), view_(view), messages_(messages), prompter_(prompter), asked_(prompter, messages),
      paste_(std::move(paste)) {
    // With no paste given, the default writes straight into the grid that the view's model shows.
    if (!paste_) {
        paste_ = [this](GridCell at, std::string_view text) {
            return Grid_Paste_Block(view_.grid_model().grid(), at, text, asked_);
        };
    }
    view_.installEventFilter(this);
}

bool GridClipboardKeys::eventFilter(QObject* watched, QEvent* event) {
    // The ShortcutOverride is accepted as well, so the key reaches the view as a key press rather
    // than as a shortcut elsewhere; the work runs only on the KeyPress, once per key.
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
    const std::optional<GridBlock> block = view_.selected_block();
    if (!block) return;  // the row number and hidden columns are not copied
    QGuiApplication::clipboard()->setText(to_qstring(grid_block_text(view_.grid_model().grid(), *block)));
}

void GridClipboardKeys::paste_at_current_cell() {
    const GridCell at = view_.current_cell();
    // Row 0 is the caption row, and also what current_cell returns with no current cell: nothing
    // is pasted there.
    if (at.row < 1) return;
    const QString text = QGuiApplication::clipboard()->text();
    GridTableModel& model = view_.grid_model();
    // Only a Pasted outcome refreshes; the refresh runs from the pasted row to the last row,
    // because the block may span several rows below it.
    if (paste_(at, to_utf8(text)) == GridPasteOutcome::Pasted) {
        model.rows_changed(at.row);
    }
}

}  // namespace tessera::gui
