#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/data_map.h"
#include "mqtt_topics/data_map_json.h"

namespace tessera {
namespace {

struct Row {
    const char* topic;
    const char* position;
    const char* dimension;
};

TopicTable table_of(TopicTableKind kind, const std::vector<Row>& rows) {
    TopicTable table(kind);
    const bool pub = kind == TopicTableKind::Publish;
    const std::size_t data_type = pub ? publish_column::DataType : std::size_t{subscribe_column::DataType};
    const std::size_t position = pub ? publish_column::Position : std::size_t{subscribe_column::Position};
    const std::size_t dimension = pub ? publish_column::Dimension : std::size_t{subscribe_column::Dimension};
    for (const Row& r : rows) {
        TopicRow row = table.empty_row();
        row[kTopicColumn] = r.topic;
        row[data_type] = "SInt";
        row[position] = r.position;
        row[dimension] = r.dimension;
        table.append_row(std::move(row));
    }
    return table;
}

using Rows = std::vector<std::size_t>;
using Pairs = std::vector<ByteOverlap>;

Rows numbers(const std::vector<UnmappedRow>& rows) {
    Rows out;
    for (const UnmappedRow& r : rows) out.push_back(r.row);
    return out;
}

TEST(DataMap, FindingsOfOneTable) {
    struct Case {
        const char* name;
        TopicTableKind kind;
        std::vector<Row> rows;
        std::int64_t exchanged;
        Rows past_area;
        Pairs overlaps;
        Rows outside;
        Rows not_mapped;
    };
    const auto P = TopicTableKind::Publish;
    const auto S = TopicTableKind::Subscribe;
    const std::vector<Case> cases = {
        {"ends exactly at the area's end", S, {{"a", "1436", "4"}}, 1440, {}, {}, {}, {}},
        {"ends one byte past the area", S, {{"a", "1437", "4"}}, 1440, {1}, {}, {1}, {}},
        {"starts beyond the area", P, {{"a", "5000", "1"}}, 1440, {1}, {}, {1}, {}},
        {"two subscribe rows sharing one byte", S, {{"a", "0", "4"}, {"b", "3", "2"}}, 496, {},
         {{1, 2, 3, 4}}, {}, {}},
        {"adjacent subscribe rows", S, {{"a", "0", "4"}, {"b", "4", "4"}}, 496, {}, {}, {}, {}},
        {"three rows sharing bytes, listed by row", S,
         {{"c", "10", "8"}, {"a", "8", "4"}, {"b", "11", "1"}}, 496, {},
         {{1, 2, 10, 12}, {1, 3, 11, 12}, {2, 3, 11, 12}}, {}, {}},
        {"same range twice", S, {{"a", "100", "2"}, {"b", "100", "2"}}, 496, {}, {{1, 2, 100, 102}}, {}, {}},
        {"one row inside a longer one", S, {{"long", "0", "100"}, {"in", "50", "1"}}, 496, {},
         {{1, 2, 50, 51}}, {}, {}},
        {"publish rows may read the same bytes", P, {{"a", "0", "4"}, {"b", "0", "8"}}, 496, {}, {}, {}, {}},
        {"nothing exchanged puts every row outside", P, {{"a", "0", "1"}, {"b", "7", "2"}}, 0, {}, {},
         {1, 2}, {}},
        {"exchanged limit is exclusive", S, {{"a", "492", "4"}, {"b", "493", "4"}}, 496, {}, {{1, 2, 493, 496}},
         {2}, {}},
        {"rows after a blank topic belong to no table", S,
         {{"a", "0", "4"}, {"  ", "0", "4"}, {"c", "0", "4"}, {"d", "x", "1"}}, 496, {}, {}, {}, {}},
        {"not whole numbers or no byte range", P,
         {{"a", "", "4"}, {"b", "1.5", "4"}, {"c", "4", "abc"}, {"d", "-1", "4"}, {"e", "4", "0"},
          {"f", " 4", "1"}, {"g", "9223372036854775807", "1"}, {"h", "+4", "01"}},
         496, {}, {}, {}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AreaMap map = map_topic_table(table_of(c.kind, c.rows), c.exchanged);
        EXPECT_EQ(map.area, 1440);
        EXPECT_EQ(map.exchanged, c.exchanged);
        EXPECT_EQ(map.past_area, c.past_area);
        EXPECT_EQ(map.overlaps, c.overlaps);
        EXPECT_EQ(map.outside_exchanged, c.outside);
        EXPECT_EQ(numbers(map.not_mapped), c.not_mapped);
        EXPECT_EQ(map.warning_count(), c.past_area.size() + c.overlaps.size());
    }
}

TEST(DataMap, RowsAreSortedByPositionWithTheirTopicTypeAndBytes) {
    TopicTable table = table_of(TopicTableKind::Publish, {{"temp", "20", "4"}, {"speed", "0", "2"},
                                                          {"bad", "x", "1"}, {"level", "20", "1"}});
    table.set_cell(1, publish_column::DataType, "Int");
    const AreaMap map = map_topic_table(table, 496);
    const std::vector<MappedRow> expected = {
        {2, "speed", "Int", 0, 2}, {1, "temp", "SInt", 20, 24}, {4, "level", "SInt", 20, 21}};
    EXPECT_EQ(map.rows, expected);
    ASSERT_EQ(map.not_mapped.size(), 1u);
    EXPECT_EQ(map.not_mapped[0], (UnmappedRow{3, "bad", "x", "1"}));
}

TEST(DataMap, BothTablesTakeTheSizesOfTheirDirection) {
    TopicTables tables;
    tables.publish = table_of(TopicTableKind::Publish, {{"p", "100", "4"}});
    tables.subscribe = table_of(TopicTableKind::Subscribe, {{"s", "100", "4"}});
    const DataMap map = build_data_map(tables, {104, 103});
    EXPECT_EQ(map.publish.kind, TopicTableKind::Publish);
    EXPECT_EQ(map.publish.exchanged, 104);
    EXPECT_TRUE(map.publish.outside_exchanged.empty());
    EXPECT_EQ(map.subscribe.exchanged, 103);
    EXPECT_EQ(map.subscribe.outside_exchanged, Rows{1});
}

TEST(DataMap, OverlappingRowsGetStackedLanesAndWarningFlags) {
    const AreaMap map = map_topic_table(
        table_of(TopicTableKind::Subscribe,
                 {{"a", "0", "10"}, {"b", "2", "2"}, {"c", "5", "2"}, {"d", "10", "4"}, {"e", "3", "5"}, {"f", "1439", "2"}}),
        496);
    // By start: a [0,10) b [2,4) e [3,8) c [5,7) d [10,14) f [1439,1441).
    EXPECT_EQ(map_lanes(map), (std::vector<std::size_t>{0, 1, 2, 1, 0, 0}));
    EXPECT_EQ(rows_with_warnings(map), (std::vector<bool>{false, true, true, true, false, true, true}));
}

TEST(DataMap, ExchangedSizesReadAsTheImageBuilderReadsThem) {
    struct Case {
        const char* text;
        std::int64_t bytes;
    };
    for (const Case& c : {Case{"496", 496}, Case{"0", 0}, Case{"007", 7}, Case{"", 496}, Case{"12a", 496},
                          Case{" 12", 496}, Case{"-5", 0}, Case{"2000", 2000}}) {
        EXPECT_EQ(exchanged_bytes(c.text, "1").input, c.bytes) << c.text;
        EXPECT_EQ(exchanged_bytes("1", c.text).output, c.bytes) << c.text;
    }
}

TEST(DataMap, WarningsAndNotesInWordsOnOneLineEach) {
    TopicTables tables;
    tables.publish = table_of(TopicTableKind::Publish, {{"line\n1", "1438", "4"}, {"p2", "?", "4"}});
    tables.subscribe = table_of(TopicTableKind::Subscribe, {{"a", "0", "2"}, {"b", "1", "2"}});
    const DataMap map = build_data_map(tables, {496, 1});
    MessageTable messages;
    messages.Default_Messages();
    EXPECT_EQ(data_map_warnings(map, messages),
              (std::vector<std::string>{
                  "[MQTT Publish] row 1 \"line 1\": bytes 1438 to 1441 run past the end of the data area "
                  "(last byte 1439)",
                  "[MQTT Subscribe] rows 1 \"a\" and 2 \"b\" both write bytes 1 to 1",
              }));
    EXPECT_EQ(data_map_notes(map, messages),
              (std::vector<std::string>{
                  "[MQTT Publish] row 1 \"line 1\": bytes 1438 to 1441 lie beyond the 496 bytes exchanged "
                  "with the PLC",
                  "[MQTT Publish] row 2 \"p2\": Position \"?\" and Dimension \"4\" give no byte range; the "
                  "row is not mapped",
                  "[MQTT Subscribe] row 1 \"a\": bytes 0 to 1 lie beyond the 1 bytes exchanged with the PLC",
                  "[MQTT Subscribe] row 2 \"b\": bytes 1 to 2 lie beyond the 1 bytes exchanged with the PLC",
              }));
}

TEST(DataMapJson, OneObjectWithBothTablesAndEscapedTexts) {
    TopicTables tables;
    tables.publish = table_of(TopicTableKind::Publish, {{"q\"\\\x01", "1438", "4"}, {"n", "", "1"}});
    tables.subscribe = table_of(TopicTableKind::Subscribe, {{"a", "0", "2"}, {"b\xff", "1", "2"}});
    EXPECT_EQ(data_map_json(build_data_map(tables, {0, 496})),
              "{\"publish\": {\"area\": 1440, \"exchanged\": 0, \"rows\": [{\"row\": 1, \"topic\": "
              "\"q\\\"\\\\\\u0001\", \"start\": 1438, \"end\": 1442}], \"past_area\": [1], \"overlaps\": [], "
              "\"outside_exchanged\": [1], \"not_mapped\": [2]}, "
              "\"subscribe\": {\"area\": 1440, \"exchanged\": 496, \"rows\": [{\"row\": 1, \"topic\": \"a\", "
              "\"start\": 0, \"end\": 2}, {\"row\": 2, \"topic\": \"b\xef\xbf\xbd\", \"start\": 1, \"end\": 3}], "
              "\"past_area\": [], \"overlaps\": [{\"rows\": [1, 2], \"start\": 1, \"end\": 2}], "
              "\"outside_exchanged\": [], \"not_mapped\": []}}\n");
}

}  // namespace
}  // namespace tessera
