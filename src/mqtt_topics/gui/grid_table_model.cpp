/*
 * Presents a GridModel to Qt views as a flat table: grid row 0 holds the column captions and is
 * served as the horizontal header, grid rows 1 to last_row become model rows 0 to last_row - 1,
 * and grid column 0 feeds the vertical header. data and setData map cells to the display, edit and
 * check-state roles by the column's editor kind; writes go through write_cell_ when it is set, and
 * otherwise straight into the grid. The model reads the grid on each call, so whoever changes the
 * grid outside setData calls reload, rows_changed or headers_changed.
 */
#include "mqtt_topics/gui/grid_table_model.h"

#include "common/text.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_table.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

GridTableModel::GridTableModel(GridModel& grid, const MessageTable& messages, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), messages_(messages) {}

QModelIndex GridTableModel::index_of(std::size_t grid_row, std::size_t grid_column) const {
    // With last_row 5, grid rows 1 to 5 give model rows 0 to 4; grid row 0, grid row 6 or a column
    // past the end give an invalid index.
    if (grid_row < 1 || grid_row > grid_.last_row() || grid_column >= grid_.column_count()) return {};
    return index(static_cast<int>(grid_row - 1), static_cast<int>(grid_column));
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.last_row());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.column_count());
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const std::size_t column = static_cast<std::size_t>(index.column());
    const std::string& text = grid_.cell(grid_row(index), column);
    const CellEditor editor = grid_.column(column).editor;
    switch (role) {
    case Qt::DisplayRole:
        // Check-box cells show no text, only the tick that CheckStateRole supplies.
        if (editor == CellEditor::CheckBox) return {};
        return to_qstring(text);
    case Qt::EditRole:
        return to_qstring(text);
    case Qt::CheckStateRole:
        if (editor != CellEditor::CheckBox) return {};
        // The text is trimmed first, so surrounding spaces do not change whether the box is
        // ticked.
        return is_checked(trim(text)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (editor == CellEditor::RowNumber || editor == CellEditor::CheckBox) {
            return int(Qt::AlignCenter);
        }
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const std::size_t column = static_cast<std::size_t>(index.column());
    const CellEditor editor = grid_.column(column).editor;
    // Row numbers are never written, whatever the role.
    if (editor == CellEditor::RowNumber) return false;
    std::string text;
    if (role == Qt::CheckStateRole && editor == CellEditor::CheckBox) {
        // A tick is stored as the grid's kCheckedText or kClearedText, not as a Qt state.
        text = std::string(value.value<Qt::CheckState>() == Qt::Checked ? kCheckedText : kClearedText);
    } else if (role == Qt::EditRole) {
        text = to_utf8(value.toString());
    } else {
        return false;
    }
    const GridCell cell{grid_row(index), column};
    if (write_cell_) {
        // When write_cell_ reports that nothing changed, no dataChanged is sent, yet the write
        // still counts as handled.
        if (!write_cell_(cell, std::move(text))) return true;  // the same text: nothing changed
    } else {
        grid_.set_cell(cell.row, cell.column, std::move(text));
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (grid_.column(static_cast<std::size_t>(index.column())).editor) {
    case CellEditor::RowNumber:
        return base;
    case CellEditor::CheckBox:
        // Check-box cells are not editable, so the view opens no editor; they are toggled through
        // CheckStateRole.
        return base | Qt::ItemIsUserCheckable;
    default:
        return base | Qt::ItemIsEditable;
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section < 0) return {};
    const std::size_t s = static_cast<std::size_t>(section);
    if (orientation == Qt::Vertical) {
        // Vertical section s shows column 0 of grid row s + 1, the row-number text.
        if (role == Qt::DisplayRole && s < grid_.last_row()) return to_qstring(grid_.cell(s + 1, 0));
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    if (s >= grid_.column_count()) return {};
    if (role == Qt::DisplayRole) return to_qstring(grid_.cell(0, s));
    if (role == Qt::ToolTipRole) {
        const int hint = grid_.column(s).hint_message;
        // A negative hint_message means the column has no tooltip.
        if (hint >= 0) return to_qstring(messages_[hint]);
    }
    return {};
}

void GridTableModel::reload() {
    // An empty reset makes every view re-read row and column counts, cells and headers.
    beginResetModel();
    endResetModel();
}

void GridTableModel::rows_changed(std::size_t first_row) {
    // With no data rows there is no range to report.
    if (grid_.last_row() < 1) return;
    // A first_row of 0 is raised to 1; with first_row 3, last_row 7 and 5 columns the range is
    // model cell (2, 0) to (6, 4).
    const QModelIndex from = index_of(std::max<std::size_t>(first_row, 1), 0);
    const QModelIndex to = index_of(grid_.last_row(), grid_.column_count() - 1);
    if (from.isValid() && to.isValid()) emit dataChanged(from, to);
}

void GridTableModel::headers_changed() {
    // Covers every horizontal section, so changed captions and tooltips are all re-read.
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(grid_.column_count()) - 1);
}

}  // namespace tessera::gui
