#pragma once

#include <QStyledItemDelegate>

namespace tessera {

class GridModel;

namespace gui {

// The cell editors of an editing grid, chosen by the column's editor kind: a line edit for
// text, a drop-down with fixed items for a list, an editable drop-down for a list with
// typing, and for a check box no editor at all: a click anywhere in the cell, or the space
// bar, toggles the tick. Ticks are drawn in the middle of their cells.
class GridCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridCellDelegate(const GridModel& grid, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    const GridModel& grid_;
};

}  // namespace gui
}  // namespace tessera
