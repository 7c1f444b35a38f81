#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/topic_csv_import.h"
#include "mqtt_topics/topic_grid.h"

namespace tessera {
namespace {

std::vector<std::string> import_errors(std::string_view file, TopicTableKind kind) {
    MessageTable messages;
    messages.Default_Messages();
    const TopicCsvRead r = import_topic_csv(file, kind);
    std::vector<std::string> out;
    for (const TopicCsvError& e : r.errors) out.push_back(messages.text(topic_csv_error_text(e)));
    return out;
}

TEST(TopicCsvImport, EveryRowIsCheckedAsTheEditorChecksItAndEveryErrorIsNamed) {
    const std::string publish =
        "Topic,QoS,DataType,Dimension,Position,Template,OnTimer,Time\r\n"
        "ok/1,0,Int,4,0,$VALUE$,Y,1000\r\n"
        "bad/type,1,,4,0,,,\r\n"
        "bad/float,2,Float,2,0,,,\r\n"
        "ok/2,1,String,20,1419,\"{\"\"a\"\":\r\n$VALUE$}\",N,\r\n"
        "bad/position,1,SInt,1,1440,,,\r\n"
        "bad/template,1,SInt,1,0,$VALUE,,\r\n"
        "bad/timer,1,SInt,1,0,,y,0\r\n"
        ",1,SInt,1,0,,,\r\n"
        "bad/qos,,SInt,1,0,,,\r\n"
        "bad/character,1,SInt,1,0,\"$VALUE$\x07\",,\r\n";
    EXPECT_EQ(import_errors(publish, TopicTableKind::Publish),
              (std::vector<std::string>{
                  "line 3, column DataType: !! [MQTT Publish] Data Type must be selected",
                  "line 4, column Dimension: !! [MQTT Publish] Dimension must be equal to 4 or 8",
                  "line 7, column Position: !! [MQTT Publish] Position must be beetween 0 and 1439",
                  "line 8, column Template: !! [MQTT Publish] Template not Correct, Check the Keywords",
                  "line 9, column Time: !! [MQTT Publish] Time(ms) must be between 1 and 1000000000",
                  "line 10, column Topic: The topic is blank: a blank topic would end the table here",
                  "line 11, column QoS: !! [MQTT Publish] QoS must be 0, 1 or 2",
                  // Named once, by the reader, though the row's checks refuse it too.
                  "line 12, column Template: The text holds the character U+0007, which the topic file cannot hold",
              }));

    const std::string subscribe =
        "Topic;QoS;DataType;Dimension;Position\n"
        "a;0;Int;3;0\n"
        "b;1;String;0;0\n"
        "c;2;Int;8;-1\n"
        "d;0;Float;8;0\n"
        "e;3;Float;8;0\n";
    EXPECT_EQ(import_errors(subscribe, TopicTableKind::Subscribe),
              (std::vector<std::string>{
                  "line 2, column Dimension: !! [MQTT Subscribe] Dimension must be equal to 1 or 2 or 4 or 8",
                  "line 3, column Dimension: !! [MQTT Subscribe] Dimension must be major of 0",
                  "line 4, column Position: !! [MQTT Subscribe] Position must be beetween 0 and 1439",
                  "line 6, column QoS: !! [MQTT Subscribe] QoS must be 0, 1 or 2",
              }));
}

// Files as LibreOffice Calc 7.4 saved an export of this table: Ctrl+S in the CSV format it was
// opened in (comma, nothing quoted that needs no quotes for a comma, so the mnemonic's
// semicolon stands bare), and Save As with semicolons and every text cell quoted. Neither has
// the byte-order mark; both end lines with LF, also inside the template. Exported again, the
// table is the first export but for that LF.
TEST(TopicCsvImport, FilesSavedByLibreOfficeCalcImportAsExported) {
    const std::string saved_with_commas =
        "Topic,Retained,QoS,DataType,Dimension,Position,Template,OnChange,OnCMD,OnTimer,Time,Mnemonic,IPAddress,FormatHex,InputTemplate\n"
        "plant/line1/temperature,N,1,Float,4,0,$VALUE$,Y,N,N,,Temperatur °C,,,\n"
        "plant/line1/förderband/speed,N,1,Int,2,4,\"{\"\"speed\"\": $VALUE$}\",Y,N,Y,1000,Förderband; Geschwindigkeit,,,\n"
        "plant/line1/state,Y,0,String,16,10,\"Zustand:\n"
        "$VALUE$\",Y,N,N,,Maschinenzustand (Größe 16),,,\n"
        "plant/line1/counter,N,2,Int,4,26,$VALUE$,N,N,Y,500,Stückzähler,,,\n";
    const std::string saved_with_semicolons =
        "\"Topic\";\"Retained\";\"QoS\";\"DataType\";\"Dimension\";\"Position\";\"Template\";\"OnChange\";\"OnCMD\";\"OnTimer\";\"Time\";\"Mnemonic\";\"IPAddress\";\"FormatHex\";\"InputTemplate\"\n"
        "\"plant/line1/temperature\";\"N\";1;\"Float\";4;0;\"$VALUE$\";\"Y\";\"N\";\"N\";;\"Temperatur °C\";;;\n"
        "\"plant/line1/förderband/speed\";\"N\";1;\"Int\";2;4;\"{\"\"speed\"\": $VALUE$}\";\"Y\";\"N\";\"Y\";1000;\"Förderband; Geschwindigkeit\";;;\n"
        "\"plant/line1/state\";\"Y\";0;\"String\";16;10;\"Zustand:\n"
        "$VALUE$\";\"Y\";\"N\";\"N\";;\"Maschinenzustand (Größe 16)\";;;\n"
        "\"plant/line1/counter\";\"N\";2;\"Int\";4;26;\"$VALUE$\";\"N\";\"N\";\"Y\";500;\"Stückzähler\";;;\n";
    const std::string exported_again =
        "\xEF\xBB\xBFTopic,Retained,QoS,DataType,Dimension,Position,Template,OnChange,OnCMD,OnTimer,Time,Mnemonic,IPAddress,FormatHex,InputTemplate\r\n"
        "plant/line1/temperature,N,1,Float,4,0,$VALUE$,Y,N,N,,Temperatur °C,,,\r\n"
        "plant/line1/förderband/speed,N,1,Int,2,4,\"{\"\"speed\"\": $VALUE$}\",Y,N,Y,1000,\"Förderband; Geschwindigkeit\",,,\r\n"
        "plant/line1/state,Y,0,String,16,10,\"Zustand:\n"
        "$VALUE$\",Y,N,N,,Maschinenzustand (Größe 16),,,\r\n"
        "plant/line1/counter,N,2,Int,4,26,$VALUE$,N,N,Y,500,Stückzähler,,,\r\n";
    MessageTable messages;
    messages.Default_Messages();
    for (const std::string& file : {saved_with_commas, saved_with_semicolons}) {
        const TopicCsvRead r = import_topic_csv(file, TopicTableKind::Publish);
        EXPECT_TRUE(r.ok()) << messages.text(topic_csv_error_text(r.errors.front()));
        EXPECT_EQ(topic_csv_text(r.table), exported_again);
    }
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// The list of an import's errors: every failing check of a row, each line also naming the
// record (a template with line breaks spans several lines of the file), and the grid cell a
// click on it goes to.
TEST(TopicCsvImportList, EveryFailingCheckOfARowWithItsRecordAndCell) {
    MessageTable messages;
    messages.Default_Messages();
    const std::string file =
        "Topic,QoS,DataType,Dimension,Position,Template,OnTimer,Time,IPAddress\r\n"
        "ok/1,0,String,4,0,\"{\r\n\"\"v\"\": $VALUE$\r\n}\",N,,\r\n"  // lines 2 to 4: record 1
        "bad/many,7,Float,2,1440,$VALUE,Y,0,\r\n"                      // line 5: record 2
        "bad/type,1,,0,0,,,,\r\n"                                      // line 6: record 3
        "bad/hidden,1,Int,4,0,,,,\x01\r\n";                            // line 7: record 4
    const TopicCsvRead read = import_topic_csv(file, TopicTableKind::Publish);
    std::vector<std::string> lines;
    std::vector<std::optional<GridCell>> cells;
    for (const TopicCsvError& e : read.errors) {
        lines.push_back(messages.text(topic_csv_import_error_text(read, e)));
        cells.push_back(topic_csv_error_cell(read, e));
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "line 5 (row 2), column QoS: !! [MQTT Publish] QoS must be 0, 1 or 2",
                  "line 5 (row 2), column Dimension: !! [MQTT Publish] Dimension must be equal to 4 or 8",
                  "line 5 (row 2), column Position: !! [MQTT Publish] Position must be beetween 0 and 1439",
                  "line 5 (row 2), column Template: !! [MQTT Publish] Template not Correct, Check the Keywords",
                  "line 5 (row 2), column Time: !! [MQTT Publish] Time(ms) must be between 1 and 1000000000",
                  // Without a data type the dimension has no rule yet: one line, not two.
                  "line 6 (row 3), column DataType: !! [MQTT Publish] Data Type must be selected",
                  "line 7 (row 4), column IPAddress: The text holds the character U+0001, which the topic file "
                  "cannot hold",
              }));
    const auto at = [](std::size_t row, std::size_t field) {
        return std::optional<GridCell>(GridCell{row, grid_column_of(field)});
    };
    EXPECT_EQ(cells, (std::vector<std::optional<GridCell>>{
                         at(2, publish_column::QoS), at(2, publish_column::Dimension),
                         at(2, publish_column::Position), at(2, publish_column::Template),
                         at(2, publish_column::Time), at(3, publish_column::DataType),
                         // IPAddress is not shown: the row's first shown column.
                         at(4, publish_column::Topic)}));

    // The lines of a record spanning several belong to it; the header line to none.
    EXPECT_EQ(topic_csv_record_of_line(read, 1), 0u);
    EXPECT_EQ(topic_csv_record_of_line(read, 3), 1u);
    EXPECT_EQ(topic_csv_record_of_line(read, 5), 2u);

    // A header's error keeps its words and points at no cell.
    const TopicCsvRead header = import_topic_csv("Topic,Colour\r\na,0\r\n", TopicTableKind::Publish);
    ASSERT_FALSE(header.errors.empty());
    EXPECT_EQ(messages.text(topic_csv_import_error_text(header, header.errors.front())),
              messages.text(topic_csv_error_text(header.errors.front())));
    EXPECT_EQ(topic_csv_error_cell(header, header.errors.front()), std::nullopt);
}

}  // namespace
}  // namespace tessera
