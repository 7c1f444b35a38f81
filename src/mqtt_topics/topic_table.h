#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The two topic tables of a project: what the converter publishes from its input data area
// and what it subscribes to for its output data area. Every field is text, exactly as the
// user entered or chose it; conversion and range checks belong to the editor's validation and
// to the image builder.
enum class TopicTableKind { Publish, Subscribe };

// A table holds at most this many rows (the editor's grids have one more, the header row).
inline constexpr std::size_t kMaxTopicRows = 1024;

// Sizes of the converter's data areas that Position indexes: a publish row reads from the
// input area, a subscribe row writes into the output area.
inline constexpr int kInputAreaBytes = 1440;   // Byte_IN
inline constexpr int kOutputAreaBytes = 1440;  // Byte_OUT

// Check box texts: "Y" checked, "N" cleared; a cell never clicked is empty.
inline constexpr std::string_view kCheckedText = "Y";
inline constexpr std::string_view kClearedText = "N";
// A check box field counts as set when its text, in upper case, is "Y".
bool is_checked(std::string_view check_box_text);

// One column of a table: the row attribute in MQTT_Set_Topic.xml, the message-table index of
// its grid header, and whether the editor's grid shows it in this build. Hidden columns are
// carried from file to file unchanged.
struct TopicColumn {
    const char* attribute;
    int header_message;
    bool shown;
};

// Column indexes, in the order the attributes are written.
namespace publish_column {
enum : std::size_t {
    Topic, Retained, QoS, DataType, Dimension, Position, IPAddress, FormatHex, InputTemplate,
    Template, OnChange, OnCMD, OnTimer, Time, Mnemonic, Count
};
}  // namespace publish_column
namespace subscribe_column {
enum : std::size_t {
    Topic, Retained, QoS, DataType, Dimension, Position, IPAddress, Port, EthType, InputTemplate,
    FormatHex, Template, Mnemonic, Count
};
}  // namespace subscribe_column

// The row attributes of MQTT_Set_Topic.xml, each named once; the column tables below put
// them in each kind's file order.
namespace topic_attribute {
inline constexpr const char* kTopic = "Topic";
inline constexpr const char* kRetained = "Retained";
inline constexpr const char* kQoS = "QoS";
inline constexpr const char* kDataType = "DataType";
inline constexpr const char* kDimension = "Dimension";
inline constexpr const char* kPosition = "Position";
inline constexpr const char* kIPAddress = "IPAddress";
inline constexpr const char* kFormatHex = "FormatHex";
inline constexpr const char* kInputTemplate = "InputTemplate";
inline constexpr const char* kTemplate = "Template";
inline constexpr const char* kOnChange = "OnChange";
inline constexpr const char* kOnCMD = "OnCMD";
inline constexpr const char* kOnTimer = "OnTimer";
inline constexpr const char* kTime = "Time";
inline constexpr const char* kMnemonic = "Mnemonic";
inline constexpr const char* kPort = "Port";
inline constexpr const char* kEthType = "EthType";
}  // namespace topic_attribute

// The columns of each table kind, in file order (fifteen for publish, thirteen for subscribe):
// the one place that orders the row attributes of MQTT_Set_Topic.xml.
inline constexpr std::array<TopicColumn, publish_column::Count> kPublishColumns{{
    {topic_attribute::kTopic, 715, true},
    {topic_attribute::kRetained, 716, true},
    {topic_attribute::kQoS, 717, true},
    {topic_attribute::kDataType, 737, true},
    {topic_attribute::kDimension, 738, true},
    {topic_attribute::kPosition, 739, true},
    {topic_attribute::kIPAddress, 762, false},
    {topic_attribute::kFormatHex, 5000, false},
    {topic_attribute::kInputTemplate, 763, false},
    {topic_attribute::kTemplate, 735, true},
    {topic_attribute::kOnChange, 781, true},
    {topic_attribute::kOnCMD, 783, true},
    {topic_attribute::kOnTimer, 784, true},
    {topic_attribute::kTime, 785, true},
    {topic_attribute::kMnemonic, 718, true},
}};

inline constexpr std::array<TopicColumn, subscribe_column::Count> kSubscribeColumns{{
    {topic_attribute::kTopic, 725, true},
    {topic_attribute::kRetained, 726, false},
    {topic_attribute::kQoS, 727, true},
    {topic_attribute::kDataType, 743, true},
    {topic_attribute::kDimension, 744, true},
    {topic_attribute::kPosition, 745, true},
    {topic_attribute::kIPAddress, 766, false},
    {topic_attribute::kPort, 767, false},
    {topic_attribute::kEthType, 768, false},
    {topic_attribute::kInputTemplate, 769, false},
    {topic_attribute::kFormatHex, 5001, false},
    {topic_attribute::kTemplate, 746, true},
    {topic_attribute::kMnemonic, 728, true},
}};

std::span<const TopicColumn> topic_columns(TopicTableKind kind);

// The column of an attribute, found while compiling: a name that is not a column of the kind
// does not compile.
consteval std::size_t topic_column(TopicTableKind kind, std::string_view attribute) {
    const auto find = [&](const auto& columns) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (std::string_view(columns[i].attribute) == attribute) return i;
        }
        throw std::invalid_argument("not a topic column");
    };
    return kind == TopicTableKind::Publish ? find(kPublishColumns) : find(kSubscribeColumns);
}
static_assert(topic_column(TopicTableKind::Publish, topic_attribute::kMnemonic) == publish_column::Mnemonic &&
              topic_column(TopicTableKind::Subscribe, topic_attribute::kMnemonic) ==
                  subscribe_column::Mnemonic &&
              kPublishColumns.size() == publish_column::Count &&
              kSubscribeColumns.size() == subscribe_column::Count);

// The data types a DataType cell names, in the order the editor's list offers them, with the
// code the device image carries for each. Any other text is carried as a string (code 0).
struct TopicDataType {
    std::string_view name;
    std::uint16_t image_code;
};
inline constexpr std::array<TopicDataType, 5> kTopicDataTypes{{
    {"Int", 1},
    {"SInt", 4},
    {"Float", 2},
    {"String", 0},
    {"Base64", 3},
}};
// The data type a DataType cell names (blanks at either end and letter case ignored), or
// nullptr.
const TopicDataType* find_topic_data_type(std::string_view cell);
// A data type by its name, found while compiling.
consteval const TopicDataType* topic_data_type(std::string_view name) {
    for (const TopicDataType& type : kTopicDataTypes) {
        if (type.name == name) return &type;
    }
    throw std::invalid_argument("not a topic data type");
}
// "MQTT_Publish" or "MQTT_Subscribe": the table's element in the file.
const char* topic_table_element(TopicTableKind kind);
// Index of the column of the Topic field (0 in both kinds).
inline constexpr std::size_t kTopicColumn = 0;

using TopicRow = std::vector<std::string>;  // one text per column, in column order

// One table as rows of column texts. Rows are numbered from 0 here; the user's row number is
// index + 1. The table may hold rows after a row with a blank topic (as the editor's grid
// does); those belong to no table and are neither validated nor written (see length()).
class TopicTable {
public:
    explicit TopicTable(TopicTableKind kind) : kind_(kind) {}

    TopicTableKind kind() const { return kind_; }
    std::span<const TopicColumn> columns() const { return topic_columns(kind_); }
    std::size_t column_count() const { return columns().size(); }
    std::optional<std::size_t> column_of(std::string_view attribute) const;

    std::size_t row_count() const { return rows_.size(); }
    const TopicRow& row(std::size_t index) const { return rows_.at(index); }
    const std::string& cell(std::size_t row, std::size_t column) const;
    void set_cell(std::size_t row, std::size_t column, std::string text);

    // A row with every field empty.
    TopicRow empty_row() const { return TopicRow(column_count()); }
    // Adding or inserting a row: it must have exactly column_count() texts, and the table
    // must have room (kMaxTopicRows); otherwise std::invalid_argument / std::length_error.
    void append_row(TopicRow row);
    void insert_row(std::size_t index, TopicRow row);
    void erase_row(std::size_t index);
    void clear() { rows_.clear(); }

    // The number of rows that form the table: the rows before the first one whose Topic,
    // trimmed, is empty (never more than kMaxTopicRows).
    std::size_t length() const;

    bool operator==(const TopicTable&) const = default;

private:
    void check_row(const TopicRow& row) const;

    TopicTableKind kind_;
    std::vector<TopicRow> rows_;
};

struct TopicTables {
    TopicTable publish{TopicTableKind::Publish};
    TopicTable subscribe{TopicTableKind::Subscribe};

    TopicTable& table(TopicTableKind kind) {
        return kind == TopicTableKind::Publish ? publish : subscribe;
    }
    const TopicTable& table(TopicTableKind kind) const {
        return kind == TopicTableKind::Publish ? publish : subscribe;
    }
    bool operator==(const TopicTables&) const = default;
};

}  // namespace tessera
