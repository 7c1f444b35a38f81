#include "mqtt_topics/topic_grid.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/text.h"
#include "lang/message_table.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera {

namespace {

// How the editor shows a field: its editor, width and header hint. Fields not listed here
// are hidden and edited as text.
struct FieldLook {
    std::string_view attribute;
    CellEditor editor;
    int width;
    int hint_message;
};

constexpr FieldLook kPublishLook[] = {
    {"Topic", CellEditor::Text, 300, 719},
    {"Retained", CellEditor::CheckBox, 60, 720},
    {"QoS", CellEditor::List, 80, 721},
    {"DataType", CellEditor::List, 80, 740},
    {"Dimension", CellEditor::Text, 80, 741},
    {"Position", CellEditor::Text, 80, 742},
    {"Template", CellEditor::ListWithTyping, 130, 736},
    {"OnChange", CellEditor::CheckBox, 75, 782},
    {"OnCMD", CellEditor::CheckBox, 55, 786},
    {"OnTimer", CellEditor::CheckBox, 64, 787},
    {"Time", CellEditor::Text, 70, 788},
    {"Mnemonic", CellEditor::Text, 170, 722},
};

constexpr FieldLook kSubscribeLook[] = {
    {"Topic", CellEditor::Text, 300, 729},
    {"QoS", CellEditor::List, 80, 731},
    {"DataType", CellEditor::List, 80, 747},
    {"Dimension", CellEditor::Text, 80, 748},
    {"Position", CellEditor::Text, 80, 749},
    {"Template", CellEditor::ListWithTyping, 130, 750},
    {"Mnemonic", CellEditor::Text, 220, 732},
};

// Hidden fields that are check boxes in the file (edited as such if ever shown).
bool hidden_check_box(std::string_view attribute) {
    return attribute == "Retained" || attribute == "FormatHex";
}

std::vector<std::string> items_of(std::string_view attribute) {
    if (attribute == "QoS") return {"0", "1", "2"};
    if (attribute == "DataType") return {"Int", "SInt", "Float", "String", "Base64"};
    if (attribute == "Template") return {"$VALUE$"};
    return {};
}

}  // namespace

GridModel make_topic_grid(TopicTableKind kind) {
    const bool publish = kind == TopicTableKind::Publish;
    std::vector<GridColumn> columns;
    columns.push_back(GridColumn{"N", CellEditor::RowNumber, true, 40, publish ? 714 : 724, -1, {}});
    const std::span<const FieldLook> looks = publish ? std::span<const FieldLook>(kPublishLook)
                                                     : std::span<const FieldLook>(kSubscribeLook);
    for (const TopicColumn& field : topic_columns(kind)) {
        GridColumn column;
        column.name = field.attribute;
        column.header_message = field.header_message;
        column.shown = field.shown;
        const auto look = std::find_if(looks.begin(), looks.end(), [&](const FieldLook& l) {
            return l.attribute == field.attribute;
        });
        if (field.shown && look == looks.end()) {
            throw std::logic_error("a shown topic column has no look");
        }
        if (look != looks.end()) {
            column.editor = look->editor;
            column.width = look->width;
            column.hint_message = look->hint_message;
        } else {
            column.editor = hidden_check_box(field.attribute) ? CellEditor::CheckBox : CellEditor::Text;
        }
        column.items = items_of(field.attribute);
        columns.push_back(std::move(column));
    }
    return GridModel(std::move(columns), kTopicGridRows);
}

void set_topic_grid_headers(GridModel& grid, const MessageTable& messages) {
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
        const int message = grid.column(c).header_message;
        grid.set_cell(0, c, message >= 0 ? messages[message] : std::string());
    }
}

void fill_topic_grid(GridModel& grid, const TopicTable& table) {
    grid.clear_data();
    const std::size_t rows = std::min(table.row_count(), grid.last_row());
    const std::size_t columns = std::min(table.column_count(), grid.column_count() - 1);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            grid.set_cell(r + 1, grid_column_of(c), table.cell(r, c));
        }
    }
}

TopicTable topic_table_of_grid(const GridModel& grid, TopicTableKind kind) {
    TopicTable table(kind);
    const std::size_t columns = table.column_count();
    if (grid.column_count() != columns + 1) {
        throw std::invalid_argument("the grid's columns are not those of the topic table");
    }
    const std::size_t rows = std::min(grid.last_row(), kMaxTopicRows);
    for (std::size_t r = 1; r <= rows; ++r) {
        TopicRow row(columns);
        for (std::size_t c = 0; c < columns; ++c) row[c] = grid.cell(r, grid_column_of(c));
        table.append_row(std::move(row));
    }
    return table;
}

std::size_t first_row_lost_on_save(const GridModel& grid) {
    const std::size_t topic = grid_column_of(kTopicColumn);
    std::size_t row = 1;
    while (row <= grid.last_row() && !trim(grid.cell(row, topic)).empty()) ++row;
    for (; row <= grid.last_row(); ++row) {
        if (row_holds_data(grid, row)) return row;
    }
    return 0;
}

std::size_t template_grid_column(TopicTableKind kind) {
    const std::size_t field = kind == TopicTableKind::Publish
                                  ? std::size_t{publish_column::Template}
                                  : std::size_t{subscribe_column::Template};
    return grid_column_of(field);
}

}  // namespace tessera
