/*
 * Builds and fills the topic editor's grids. make_topic_grid lays out a row-number column, then
 * one column per table field, taking each field's editor, width and hint from the look tables,
 * matched by column index. fill_topic_grid and topic_table_of_grid copy texts between a TopicTable
 * and a grid, with a column offset of one and data rows starting at grid row 1. Before a save,
 * first_row_lost_on_save tells the editor which grid row past the table's end would be dropped.
 */
#include "mqtt_topics/topic_grid.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/text.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera {

namespace {

// How the editor shows a field: its editor, width and header hint. Fields not listed here
// are hidden and edited as text.
struct FieldLook {
    std::size_t column;  // publish_column or subscribe_column
    CellEditor editor;
    int width;
    int hint_message;
};

// Only shown fields need an entry here. make_topic_grid throws std::logic_error when a shown
// column has none, so marking a column shown in kPublishColumns needs a row here as well.
constexpr FieldLook kPublishLook[] = {
    {publish_column::Topic, CellEditor::Text, 300, 719},
    {publish_column::Retained, CellEditor::CheckBox, 60, 720},
    {publish_column::QoS, CellEditor::List, 80, 721},
    {publish_column::DataType, CellEditor::List, 80, 740},
    {publish_column::Dimension, CellEditor::Text, 80, 741},
    {publish_column::Position, CellEditor::Text, 80, 742},
    {publish_column::Template, CellEditor::ListWithTyping, 130, 736},
    {publish_column::OnChange, CellEditor::CheckBox, 75, 782},
    {publish_column::OnCMD, CellEditor::CheckBox, 55, 786},
    {publish_column::OnTimer, CellEditor::CheckBox, 64, 787},
    {publish_column::Time, CellEditor::Text, 70, 788},
    {publish_column::Mnemonic, CellEditor::Text, 170, 722},
};

constexpr FieldLook kSubscribeLook[] = {
    {subscribe_column::Topic, CellEditor::Text, 300, 729},
    {subscribe_column::QoS, CellEditor::List, 80, 731},
    {subscribe_column::DataType, CellEditor::List, 80, 747},
    {subscribe_column::Dimension, CellEditor::Text, 80, 748},
    {subscribe_column::Position, CellEditor::Text, 80, 749},
    {subscribe_column::Template, CellEditor::ListWithTyping, 130, 750},
    {subscribe_column::Mnemonic, CellEditor::Text, 220, 732},
};

// Hidden fields that are check boxes in the file (edited as such if ever shown).
bool hidden_check_box(TopicTableKind kind, std::size_t column) {
    // Reached only for fields without a look entry. For subscribe, Retained is hidden and comes
    // here, so it gets a CheckBox editor.
    if (kind == TopicTableKind::Publish) {
        return column == publish_column::Retained || column == publish_column::FormatHex;
    }
    return column == subscribe_column::Retained || column == subscribe_column::FormatHex;
}

std::vector<std::string> items_of(TopicTableKind kind, std::size_t column) {
    const bool publish = kind == TopicTableKind::Publish;
    if (column == (publish ? std::size_t{publish_column::QoS} : std::size_t{subscribe_column::QoS})) {
        return {"0", "1", "2"};
    }
    if (column == (publish ? std::size_t{publish_column::DataType} : std::size_t{subscribe_column::DataType})) {
        std::vector<std::string> names;
        for (const TopicDataType& type : kTopicDataTypes) names.emplace_back(type.name);
        return names;
    }
    // template_grid_column(kind) - 1 is the Template table column: 9 for publish, 11 for
    // subscribe.
    if (column == template_grid_column(kind) - 1) return {"$VALUE$"};
    return {};
}

}  // namespace

GridModel make_topic_grid(TopicTableKind kind) {
    const bool publish = kind == TopicTableKind::Publish;
    std::vector<GridColumn> columns;
    // Grid column 0, the row number, has no table field; each table field k then goes to grid
    // column k + 1 in the loop below.
    columns.push_back(GridColumn{"N", CellEditor::RowNumber, true, 40, publish ? 714 : 724, -1, {}});
    const std::span<const FieldLook> looks = publish ? std::span<const FieldLook>(kPublishLook)
                                                     : std::span<const FieldLook>(kSubscribeLook);
    const std::span<const TopicColumn> fields = topic_columns(kind);
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const TopicColumn& field = fields[index];
        GridColumn column;
        column.name = field.attribute;
        column.header_message = field.header_message;
        column.shown = field.shown;
        const auto look = std::find_if(looks.begin(), looks.end(), [&](const FieldLook& l) {
            return l.column == index;
        });
        if (field.shown && look == looks.end()) {
            throw std::logic_error("a shown topic column has no look");
        }
        if (look != looks.end()) {
            column.editor = look->editor;
            column.width = look->width;
            column.hint_message = look->hint_message;
        } else {
            column.editor = hidden_check_box(kind, index) ? CellEditor::CheckBox : CellEditor::Text;
        }
        column.items = items_of(kind, index);
        columns.push_back(std::move(column));
    }
    return GridModel(std::move(columns), kTopicGridRows);
}

void fill_topic_grid(GridModel& grid, const TopicTable& table) {
    grid.clear_data();
    // Both counts are clamped to what the grid holds, and the grid's column count less one leaves
    // out the row-number column. Example: table row 0, column 3 (DataType) lands in grid row 1,
    // column 4.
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
    // The grid must have exactly one column per field plus the row-number column; otherwise cells
    // would be read into the wrong fields.
    if (grid.column_count() != columns + 1) {
        throw std::invalid_argument("the grid's columns are not those of the topic table");
    }
    // Capped at kMaxTopicRows because append_row throws std::length_error on the 1025th row. Every
    // row up to the cap is taken, blank or not, and row 0, the header, is skipped.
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
    // First skips the rows that form the table, stopping at the first row whose trimmed Topic is
    // empty; that row and every row after it are what a save drops. Example: with Topics in rows 1
    // to 3 and a blank Topic in row 4, the search starts at row 4 and returns the first row from
    // there on that row_holds_data accepts.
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
