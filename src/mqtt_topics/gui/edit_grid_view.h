#pragma once

#include <QTableView>

#include <functional>
#include <optional>

class QTimer;

#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera::gui {

class GridTableModel;

// The view of an editing grid. It shows the grid's shown columns at their widths
// (user-resizable) with the row numbers fixed at the left, and applies the grid routines:
// Enter moves to the next cell when the jump option is set (Grid_Enter_Next_Cell), a double
// click on a column header fits the column when the auto-size option is set
// (Grid_Header_Auto_Size), and a double click on a data cell goes to the owner first, which
// may take it (the topic editor opens the template dialog for Template cells). Enter moves
// once, whether or not a cell editor was open, and never confirms the dialog around the grid.
// Tab and Shift+Tab move along the row and leave the grid at the row's ends; Ctrl+Tab and
// Ctrl+Shift+Tab, and Escape while no cell editor is open, go to the widgets around the grid
// (the pages, the dialog's Cancel). A click on the cell that is already current opens its
// editor once the double-click time has passed, unless a key comes first: then the key opens
// it, and every typed character reaches the cell. Typing never searches the grid or moves the
// current cell. Cells are selected as blocks: by dragging, Shift+click, Shift+arrows, Ctrl+A,
// and whole rows by a click (Shift+click, drag) on their numbers; Delete and Backspace, while
// no cell editor is open, go to on_clear with the selected block.
class EditGridView : public QTableView {
    Q_OBJECT
public:
    struct Options {
        std::function<bool()> jump_field;  // Opt_Jump_Field
        std::function<bool()> auto_size;   // Opt_Auto_Size
    };

    EditGridView(GridTableModel& model, Options options, QWidget* parent = nullptr);

    GridTableModel& grid_model() const { return model_; }

    // The current cell in grid terms (row 0 / column 0 when there is none).
    GridCell current_cell() const;
    // Makes a grid cell current and shows it.
    void go_to(GridCell cell);

    // Called with the clicked cell on a double click on a data cell, and with the current cell
    // on Ctrl+Enter (the keyboard's way to the same action); returns true when it handled it
    // (the cell then opens no editor of its own).
    std::function<bool(GridCell)> on_cell_double_click;

    // Whether a cell editor is open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // Commits and closes a cell editor that is open.
    void finish_editing();

    // Sets the widths of the shown columns to the grid's column widths, widened where a header
    // caption needs more (header_fit_width), and hides the others.
    void apply_columns();

    // The block of the selected cells (the current cell when none is selected); none when
    // neither lies in a shown data column.
    std::optional<GridBlock> selected_block() const;

    // Delete or Backspace with no cell editor open, with the selected block.
    std::function<void(const GridBlock&)> on_clear;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool jump_from_current();
    // Tab (forward) or Shift+Tab: the next or previous shown column of the row; false at the
    // row's end, where the key leaves the grid.
    bool tab_within_row(bool forward);
    void header_double_clicked(int section);

    GridTableModel& model_;
    Options options_;
    QWidget* corner_ = nullptr;
    QTimer* delayed_edit_ = nullptr;  // a click on the current cell, waiting for a double click
    bool pressed_on_current_ = false;
};

}  // namespace tessera::gui
