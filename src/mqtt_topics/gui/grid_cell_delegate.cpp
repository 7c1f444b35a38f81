/*
 * Creates, fills and reads back the cell editor for each cell according to the editor kind of its
 * column, and handles check-box columns without any editor. createEditor gives a combo box to both
 * list kinds, nothing to row numbers and check boxes, and the stock editor to text; setEditorData
 * and setModelData move the text between that editor and the model's EditRole. For check boxes,
 * paint draws the tick centred in the cell, and editorEvent flips it through the model's
 * CheckStateRole on a left-button release inside the cell or on Space or Select.
 */
#include "mqtt_topics/gui/grid_cell_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "mqtt_topics/grid_model.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

// The view's column number is used directly as the grid's column number, so column 0 of the view
// is grid column 0.
const GridColumn& column_of(const GridModel& grid, const QModelIndex& index) {
    return grid.column(static_cast<std::size_t>(index.column()));
}

// Writes the opposite of the current tick; any state other than Checked, including no value at
// all, counts as unchecked, so such a cell becomes Checked.
void toggle(QAbstractItemModel* model, const QModelIndex& index) {
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace

GridCellDelegate::GridCellDelegate(const GridModel& grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid) {}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const GridColumn& column = column_of(grid_, index);
    // Row numbers and check boxes get no editor, so the view opens nothing for them; a check box
    // changes only through editorEvent below.
    switch (column.editor) {
    case CellEditor::RowNumber:
    case CellEditor::CheckBox:
        return nullptr;
    case CellEditor::List:
    case CellEditor::ListWithTyping: {
        // Both list kinds share a combo box; NoInsert keeps text typed into a ListWithTyping box
        // out of its item list, so the items stay those of the column.
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("Cell_Editor"));
        box->setEditable(column.editor == CellEditor::ListWithTyping);
        box->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& item : column.items) box->addItem(to_qstring(item));
        return box;
    }
    case CellEditor::Text:
        break;
    }
    // Text cells fall through to the stock editor, named like the combo boxes.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) editor->setObjectName(QStringLiteral("Cell_Editor"));
    return editor;
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        if (box->isEditable()) {
            box->setCurrentText(text);
        } else {
            // findText gives -1 for text that is not one of the items, which leaves the box with
            // no choice; setModelData then keeps the cell as it was.
            box->setCurrentIndex(box->findText(text));  // an empty cell chooses nothing
        }
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // An editable box always writes what it shows, even empty text; a fixed list writes only
        // when an item is chosen.
        if (!box->isEditable() && box->currentIndex() < 0) return;  // nothing chosen: unchanged
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (column_of(grid_, index).editor != CellEditor::CheckBox) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection are drawn first with the built-in indicator and the text
    // removed, so only the centred tick below appears.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const Qt::CheckState state = cell.checkState;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionViewItem tick = option;
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget));
    // Centres the indicator: for a 13 by 13 indicator in a cell whose centre is at x 40, the
    // tick's left edge is 40 - 6 = 34.
    tick.rect = QRect(option.rect.center() - QPoint(box.width() / 2, box.height() / 2), box);
    // The focus flag is dropped so the tick gets no focus frame of its own; On or Off comes from
    // the state read above.
    tick.state = option.state & ~QStyle::State_HasFocus;
    tick.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, widget);
}

bool GridCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (column_of(grid_, index).editor != CellEditor::CheckBox) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons, and releases outside the cell, return false so the view handles them as
        // usual.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) {
            return false;
        }
        toggle(model, index);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;  // the first click already toggled; a double click is not a second toggle
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        toggle(model, index);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace tessera::gui
