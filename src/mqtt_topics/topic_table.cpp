/*
 * Implements the topic table and its lookups over the constant column and data-type tables. Every
 * added row passes through check_row, which keeps each row at column_count() texts and the table
 * at 1024 rows at most; length() then marks where the checked and saved table ends.
 */
#include "mqtt_topics/topic_table.h"

#include <array>
#include <stdexcept>

#include "common/text.h"

namespace tessera {

bool is_checked(std::string_view check_box_text) {
    // Only a single Y or y counts as checked: "YES", "N" and an empty cell are all cleared.
    return check_box_text.size() == 1 && (check_box_text[0] == 'Y' || check_box_text[0] == 'y');
}

std::span<const TopicColumn> topic_columns(TopicTableKind kind) {
    if (kind == TopicTableKind::Publish) return kPublishColumns;
    return kSubscribeColumns;
}

const TopicDataType* find_topic_data_type(std::string_view cell) {
    // Trimmed as trim() trims, compared without regard to ASCII case; no copies.
    while (!cell.empty() && static_cast<unsigned char>(cell.front()) <= 0x20) cell.remove_prefix(1);
    while (!cell.empty() && static_cast<unsigned char>(cell.back()) <= 0x20) cell.remove_suffix(1);
    // The returned pointer points into kTopicDataTypes, which lasts for the whole program; " float
    // " finds the Float entry.
    for (const TopicDataType& type : kTopicDataTypes) {
        if (equals_ignore_case(cell, type.name)) return &type;
    }
    return nullptr;
}

const char* topic_table_element(TopicTableKind kind) {
    return kind == TopicTableKind::Publish ? "MQTT_Publish" : "MQTT_Subscribe";
}

std::optional<std::size_t> TopicTable::column_of(std::string_view attribute) const {
    const auto cols = columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (attribute == cols[i].attribute) return i;
    }
    return std::nullopt;
}

const std::string& TopicTable::cell(std::size_t row, std::size_t column) const {
    return rows_.at(row).at(column);
}

void TopicTable::set_cell(std::size_t row, std::size_t column, std::string text) {
    rows_.at(row).at(column) = std::move(text);
}

void TopicTable::check_row(const TopicRow& row) const {
    // Width is checked before room, so a row of the wrong size raises std::invalid_argument even
    // when the table is full.
    if (row.size() != column_count()) {
        throw std::invalid_argument("a topic row needs one text per column");
    }
    if (rows_.size() >= kMaxTopicRows) {
        throw std::length_error("a topic table holds at most 1024 rows");
    }
}

void TopicTable::append_row(TopicRow row) {
    check_row(row);
    rows_.push_back(std::move(row));
}

void TopicTable::insert_row(std::size_t index, TopicRow row) {
    // An index equal to row_count() appends the row at the end.
    if (index > rows_.size()) throw std::out_of_range("topic row index out of range");
    check_row(row);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
}

void TopicTable::erase_row(std::size_t index) {
    if (index >= rows_.size()) throw std::out_of_range("topic row index out of range");
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t TopicTable::length() const {
    std::size_t n = 0;
    while (n < rows_.size() && n < kMaxTopicRows && !trim(rows_[n][kTopicColumn]).empty()) ++n;
    return n;
}

}  // namespace tessera
