/*
 * Stores a grid's cells as one flat row-major vector of strings, sized once at construction. Every
 * accessor converts (row, column) through at, which checks both indexes and throws
 * std::out_of_range. The list of shown data columns is computed once from the column definitions.
 */
#include "mqtt_topics/grid_model.h"

#include <stdexcept>
#include <utility>

namespace tessera {

GridModel::GridModel(std::vector<GridColumn> columns, std::size_t row_count)
    : columns_(std::move(columns)), row_count_(row_count) {
    if (columns_.empty() || row_count_ == 0) {
        throw std::invalid_argument("a grid needs its row number column and its header row");
    }
    // The grid cannot change size after this, and every index checked by at lands inside cells_.
    cells_.resize(row_count_ * columns_.size());
    for (std::size_t c = 1; c < columns_.size(); ++c) {
        // Column 0 is skipped, so the row number column is never listed as a shown data column.
        if (columns_[c].shown) shown_.push_back(c);
    }
    clear_data();
}

std::size_t GridModel::at(std::size_t row, std::size_t column) const {
    if (row >= row_count_ || column >= columns_.size()) {
        throw std::out_of_range("grid cell out of range");
    }
    // Row-major order: with 3 columns, row 2 column 1 is element 7.
    return row * columns_.size() + column;
}

const std::string& GridModel::cell(std::size_t row, std::size_t column) const {
    return cells_[at(row, column)];
}

void GridModel::set_cell(std::size_t row, std::size_t column, std::string text) {
    cells_[at(row, column)] = std::move(text);
}

std::string GridModel::take_cell(std::size_t row, std::size_t column) {
    return std::exchange(cells_[at(row, column)], std::string());
}

void GridModel::clear_data() {
    // Starts at row 1, so the header row is left unchanged; column 0 receives the row number as
    // decimal text.
    for (std::size_t r = 1; r < row_count_; ++r) {
        cells_[at(r, 0)] = std::to_string(r);
        for (std::size_t c = 1; c < columns_.size(); ++c) cells_[at(r, c)].clear();
    }
}

}  // namespace tessera
