#pragma once

#include <QObject>

#include <functional>
#include <string_view>

#include "lang/translating_prompter.h"
#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera {

class MessageTable;
class Prompter;

namespace gui {

class EditGridView;

// The system clipboard in an editing grid: Ctrl+C copies the selected cells (a block, or whole
// rows) of the shown columns as tab-separated text, what spreadsheets paste; Ctrl+V pastes such
// text at the current cell (Grid_Paste_Block: one question before data are overwritten, a
// block that does not fit is refused). While a cell editor is open, the keys belong to it.
class GridClipboardKeys final : public QObject {
    Q_OBJECT
public:
    // How a paste is written; by default Grid_Paste_Block straight into the grid (the topic
    // editor passes it through TopicEditor, which keeps it for undo).
    using Paste = std::function<GridPasteOutcome(GridCell at, std::string_view text)>;

    GridClipboardKeys(EditGridView& view, const MessageTable& messages, Prompter& prompter, Paste paste = {});

    void copy_selection();
    void paste_at_current_cell();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditGridView& view_;
    const MessageTable& messages_;
    Prompter& prompter_;
    TranslatingPrompter asked_;
    Paste paste_;
};

}  // namespace gui
}  // namespace tessera
