#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <functional>
#include <string>

#include "mqtt_topics/grid_model.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera {

class MessageTable;

namespace gui {

// The Qt face of an editing grid: model row r is data row r + 1 of the core grid, model
// column c its column c (column 0, the row number, and the hidden columns included; the view
// hides them). The header row's texts are the horizontal header, the row numbers the vertical
// header, and each column's hint message its header tooltip. Check box cells show a tick for
// "Y" (any case, blanks around it allowed) and none otherwise; ticking writes "Y", unticking "N".
// No widget exists per cell, so a grid of 1024 full rows opens at once.
class GridTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    GridTableModel(GridModel& grid, const MessageTable& messages, QObject* parent = nullptr);

    GridModel& grid() const { return grid_; }

    // What a cell typed or ticked is written with: by default straight into the grid; the
    // topic editor passes its edits through TopicEditor, which keeps them for undo. Returns
    // whether the cell changed.
    using CellWriter = std::function<bool(GridCell cell, std::string text)>;
    void set_cell_writer(CellWriter writer) { write_cell_ = std::move(writer); }
    // The core cell of a model index, and back.
    static std::size_t grid_row(const QModelIndex& index) { return static_cast<std::size_t>(index.row()) + 1; }
    QModelIndex index_of(std::size_t grid_row, std::size_t grid_column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the core grid changed behind the model's back: every cell, or data rows from
    // first_row to the last row, or the header row.
    void reload();
    void rows_changed(std::size_t first_row);
    void headers_changed();

private:
    GridModel& grid_;
    const MessageTable& messages_;
    CellWriter write_cell_;
};

}  // namespace gui
}  // namespace tessera
