/*
 * Checks how check-box and QoS values are mapped or refused when they come in by a grid paste or a
 * CSV import of publish topics. kValueCases lists, for one publish column, a text and either the
 * value the cell stores or nothing when it is refused. A paste is judged cell by cell; any refusal
 * refuses the whole block and shows one box through the RecordingPrompter. An import reports each
 * refused value as a TopicCsvError by line and column and also runs the row's own checks on the
 * mapped values.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/topic_csv_import.h"
#include "mqtt_topics/topic_grid.h"
#include "mqtt_topics/topic_values.h"
#include "support/english_messages.h"
#include "support/recording_prompter.h"

namespace tessera {
namespace {

using testing::english_messages;
using testing::RecordingPrompter;

// A value as pasted into, or imported for, a check box or QoS cell, and what the cell takes.
struct ValueCase {
    // Looked up by its attribute name through TopicTable::column_of, so it must be a publish
    // attribute.
    const char* column;  // publish attribute
    const char* text;
    std::optional<const char*> stored;  // nothing: refused
};

// clang-format off
const std::vector<ValueCase> kValueCases = {
    {"OnChange", "Y", "Y"},       {"OnChange", "n", "N"},       {"OnCMD", "TRUE", "Y"},
    {"OnCMD", "false", "N"},      {"OnTimer", "1", "Y"},        {"OnTimer", "0", "N"},
    {"Retained", "Yes", "Y"},     {"Retained", "NO", "N"},      {"OnChange", " y ", "Y"},
    {"OnChange", "", ""},         {"OnChange", "x", {}},        {"OnChange", "2", {}},
    {"OnChange", "ja", {}},       {"OnChange", "T", {}},        {"Retained", "Y N", {}},
    {"QoS", "0", "0"},            {"QoS", "2", "2"},            {"QoS", "", ""},
    {"QoS", "1000", {}},          {"QoS", "3", {}},             {"QoS", "-1", {}},
    {"QoS", " 1", {}},            {"QoS", "one", {}},
    {"DataType", "int", "int"},   {"Template", "any $X$ text", "any $X$ text"},
};
// clang-format on

std::string refusal(const ValueCase& c) {
    // A QoS refusal uses message 1248 and a check-box refusal 1247; the %1 in that text is
    // replaced by the refused value as given, untrimmed.
    const int message = std::string(c.column) == "QoS" ? 1248 : 1247;
    std::string text = english_messages()[message];
    return text.replace(text.find("%1"), 2, c.text);
}

TEST(TopicValues, APasteMapsOrRefusesCheckBoxAndQoSValues) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(std::string(c.column) + " \"" + c.text + "\"");
        GridModel grid = make_topic_grid(TopicTableKind::Publish);
        // column_of gives the table's column index, and grid_column_of turns it into the grid's
        // own column index used by the paste and by grid.cell.
        const std::size_t column = grid_column_of(*TopicTable(TopicTableKind::Publish).column_of(c.column));
        const GridModel before = grid;
        RecordingPrompter prompter;
        const GridPasteOutcome outcome =
            Grid_Paste_Block(grid, {3, column}, std::string(c.text) + "\r\n", prompter.in(english_messages()));
        if (c.stored) {
            EXPECT_EQ(outcome, GridPasteOutcome::Pasted);
            EXPECT_EQ(grid.cell(3, column), *c.stored);
            EXPECT_TRUE(prompter.texts().empty());
        } else {
            EXPECT_EQ(outcome, GridPasteOutcome::Refused);
            // The box starts with message 1249, then one line "row 3, column <caption>" where the
            // caption comes from the grid column's header_message, then the refusal text.
            EXPECT_EQ(prompter.texts(),
                      std::vector<std::string>{english_messages()[1249] + "\nrow 3, column " +
                                               english_messages()[grid.column(column).header_message] + ": " +
                                               refusal(c)});
            // A refused paste leaves every cell of the grid as it was before, not just the target
            // cell.
            for (std::size_t r = 0; r < grid.row_count(); ++r) {
                for (std::size_t k = 0; k < grid.column_count(); ++k)
                    ASSERT_EQ(grid.cell(r, k), before.cell(r, k));
            }
        }
    }
}

TEST(TopicValues, AnImportMapsOrRefusesCheckBoxAndQoSValues) {
    const MessageTable& messages = english_messages();
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(std::string(c.column) + " \"" + c.text + "\"");
        // A row that passes the checks whatever the value of the column tried.
        std::string header = "Topic,DataType,Dimension,Position,Time";
        std::string row = "a/b,Int,4,0,100";
        // QoS is added as 1 unless QoS itself is the column being tried.
        if (std::string(c.column) != "QoS") {
            header += ",QoS";
            row += ",1";
        }
        if (std::string(c.column) != "DataType") {
            header += std::string(",") + c.column;
            // The value is quoted so that texts with spaces or an empty value stay one CSV field.
            row += std::string(",\"") + c.text + "\"";
        } else {
            // "a/b," is four characters long, so replace(4, 3, ...) swaps the "Int" of DataType
            // for the tested text.
            row.replace(4, 3, c.text);
        }
        const TopicCsvRead read =
            import_topic_csv(header + "\r\n" + row + "\r\n", TopicTableKind::Publish);
        const std::size_t column = *read.table.column_of(c.column);
        const bool qos = std::string(c.column) == "QoS";
        if (qos && (!c.stored || std::string(c.text).empty())) {
            // Worded by the row's checks, as OK in the editor and cfg2093 check word it.
            ASSERT_EQ(read.errors.size(), 1u);
            EXPECT_EQ(read.errors[0], (TopicCsvError{2, "QoS", MessageText(1240)}));
        } else if (!c.stored) {
            ASSERT_EQ(read.errors.size(), 1u);
            EXPECT_EQ(read.errors[0].line, 2u);
            EXPECT_EQ(read.errors[0].column, c.column);
            EXPECT_EQ(messages.text(read.errors[0].message), refusal(c));
        } else {
            // On failure the first error is printed in words to show why the row was not accepted.
            EXPECT_TRUE(read.ok()) << messages.text(topic_csv_error_text(read.errors.front()));
            EXPECT_EQ(read.table.cell(0, column), *c.stored);
        }
    }
}

// Every refused cell of a paste is listed, by the row and the column a user sees; a long list
// ends with how many more there are.
TEST(TopicValues, APasteListsEveryRefusedCellInOneBox) {
    GridModel grid = make_topic_grid(TopicTableKind::Publish);
    RecordingPrompter prompter;
    // From QoS on: QoS, Data Type, Dimension, Position, Template, OnChange.
    const std::string block = "1000\tInt\t4\t0\t\tTRUE\r\n1\tInt\t4\t4\t\tx\r\n";
    EXPECT_EQ(
        Grid_Paste_Block(grid, {7, grid_column_of(publish_column::QoS)}, block, prompter.in(english_messages())),
        GridPasteOutcome::Refused);
    EXPECT_EQ(prompter.texts(),
              std::vector<std::string>{english_messages()[1249] +
                                       "\nrow 7, column QoS: QoS takes 0, 1 or 2, not \"1000\""
                                       "\nrow 8, column OnChange: " +
                                       refusal({"OnChange", "x", {}})});

    std::string many;
    // Twelve rows of "maybe" pasted from row 1 give twelve refusals; the box lists rows 1 to 10
    // and ends with "... and 2 more".
    for (int r = 0; r < 12; ++r) many += "maybe\r\n";
    prompter.clear();
    EXPECT_EQ(Grid_Paste_Block(grid, {1, grid_column_of(publish_column::OnCMD)}, many, prompter.in(english_messages())),
              GridPasteOutcome::Refused);
    ASSERT_EQ(prompter.texts().size(), 1u);
    const std::string text = prompter.texts()[0];
    EXPECT_NE(text.find("\nrow 10, column OnCMD: "), std::string::npos) << text;
    EXPECT_EQ(text.find("\nrow 11, column OnCMD: "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n... and 2 more")) << text;

    // In another language the whole box is in it, the column's caption too.
    MessageTable german;
    // Defaults first, then the German file laid over them, so every message the box uses comes
    // from the German table.
    german.Default_Messages();
    german.Read_Language_File(std::filesystem::path(TESSERA_SOURCE_DIR) / "share/LANGUAGE/Deutsch.lng");
    const std::size_t retained = grid_column_of(publish_column::Retained);
    ASSERT_EQ(german[grid.column(retained).header_message], "Retain");
    prompter.clear();
    EXPECT_EQ(Grid_Paste_Block(grid, {7, retained}, "maybe\r\n", prompter.in(german)), GridPasteOutcome::Refused);
    // The words for row and column in each line are taken from the language as well.
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{german[1249] + "\nZeile 7, Spalte Retain: " +
                                                         fill_in_message(german[1247], {"maybe"})});
}

// A check box mapped on import counts as the editor's own tick: a ticked OnTimer asks for a
// Time. A refused check box and a failing check of the same row are both listed.
TEST(TopicValues, AnImportChecksTheRowWithTheMappedValues) {
    const MessageTable& messages = english_messages();
    const TopicCsvRead read = import_topic_csv(
        "Topic,QoS,DataType,Dimension,Position,OnTimer,Time\r\n"
        "a,1,Int,4,0,true,\r\n"
        "b,9,Int,4,0,no,\r\n"
        "c,1,,4,0,?,\r\n",
        TopicTableKind::Publish);
    std::vector<std::string> errors;
    for (const TopicCsvError& e : read.errors) errors.push_back(messages.text(topic_csv_error_text(e)));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "line 2, column Time: !! [MQTT Publish] Time(ms) must be between 1 and 1000000000",
                          "line 3, column QoS: !! [MQTT Publish] QoS must be 0, 1 or 2",
                          "line 4, column OnTimer: " + refusal({"OnTimer", "?", {}}),
                          "line 4, column DataType: !! [MQTT Publish] Data Type must be selected",
                      }));
}

}  // namespace
}  // namespace tessera
