#include "mqtt_topics/topic_table.h"

#include <array>
#include <stdexcept>

#include "common/text.h"

namespace tessera {

namespace {

constexpr std::array<TopicColumn, publish_column::Count> kPublishColumns{{
    {"Topic", 715, true},
    {"Retained", 716, true},
    {"QoS", 717, true},
    {"DataType", 737, true},
    {"Dimension", 738, true},
    {"Position", 739, true},
    {"IPAddress", 762, false},
    {"FormatHex", 5000, false},
    {"InputTemplate", 763, false},
    {"Template", 735, true},
    {"OnChange", 781, true},
    {"OnCMD", 783, true},
    {"OnTimer", 784, true},
    {"Time", 785, true},
    {"Mnemonic", 718, true},
}};

constexpr std::array<TopicColumn, subscribe_column::Count> kSubscribeColumns{{
    {"Topic", 725, true},
    {"Retained", 726, false},
    {"QoS", 727, true},
    {"DataType", 743, true},
    {"Dimension", 744, true},
    {"Position", 745, true},
    {"IPAddress", 766, false},
    {"Port", 767, false},
    {"EthType", 768, false},
    {"InputTemplate", 769, false},
    {"FormatHex", 5001, false},
    {"Template", 746, true},
    {"Mnemonic", 728, true},
}};

}  // namespace

bool is_checked(std::string_view check_box_text) {
    return check_box_text.size() == 1 && (check_box_text[0] == 'Y' || check_box_text[0] == 'y');
}

std::span<const TopicColumn> topic_columns(TopicTableKind kind) {
    if (kind == TopicTableKind::Publish) return kPublishColumns;
    return kSubscribeColumns;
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
