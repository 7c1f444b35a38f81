/*
 * Checks how MQTT topic tables are laid out over a data area of 1440 bytes, where each row's
 * Position and Dimension give a byte range from start to start plus dimension, end exclusive.
 * map_topic_table reads one table against the bytes exchanged with the PLC. It reports ranges past
 * the area, overlaps in subscribe tables, ranges beyond the exchanged bytes, rows with no byte
 * range, repeated topics and topics a broker refuses. build_data_map does this for both tables,
 * with the size for each direction. The findings are then worded through a MessageTable, flagged
 * per row, stacked into lanes and written as JSON; all findings number rows from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/data_map.h"
#include "mqtt_topics/data_map_json.h"

namespace tessera {
namespace {

// Lines of the map as the table words them.
std::vector<std::string> in_words(const std::vector<MessageText>& lines, const MessageTable& messages) {
    // Words each line through the given table, so the default table yields the English texts
    // compared below.
    std::vector<std::string> words;
    for (const MessageText& line : lines) words.push_back(messages.text(line));
    return words;
}


// Cells are kept as typed, so texts that are not whole numbers can be tested.
struct Row {
    const char* topic;
    const char* position;
    const char* dimension;
};

// Publish and subscribe tables keep these cells in different columns, so the indexes are picked by
// kind. The subscribe value is converted to std::size_t so that both arms of each conditional have
// one type.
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
    // Each case gives its rows, the bytes exchanged and the expected findings as 1-based row
    // numbers. An overlap is {first row, second row, start, end}, with end exclusive.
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
    // Position 1436 with dimension 4 ends at 1440, the area's end, so nothing is reported.
    // Position 1437 ends at 1441, past the area and past the 1440 bytes exchanged. [0,4) and [3,5)
    // share byte 3, giving {1, 2, 3, 4}. With 496 exchanged, [492,496) fits and [493,497) does
    // not. "+4" and "01" are read as numbers. A leading blank, a fraction, a negative start, a
    // zero dimension or a start at the largest std::int64_t leaves the row unmapped.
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
        // The area stays 1440 whatever the kind or the bytes exchanged.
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
    // set_cell takes a 0-based row index, so 1 is the row "speed", which the map reports as row 2.
    table.set_cell(1, publish_column::DataType, "Int");
    const AreaMap map = map_topic_table(table, 496);
    // Mapped rows come sorted by start, and the two rows starting at 20 keep their table order.
    // Each row holds its number, topic, data type, start and exclusive end. The row "bad" goes to
    // not_mapped with its cells as typed.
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
    // The first size goes to the publish table and the second to subscribe. [100,104) fits in 104
    // bytes but not in 103, so only the subscribe row lies outside.
    const DataMap map = build_data_map(tables, {104, 103});
    EXPECT_EQ(map.publish.kind, TopicTableKind::Publish);
    EXPECT_EQ(map.publish.exchanged, 104);
    EXPECT_TRUE(map.publish.outside_exchanged.empty());
    EXPECT_EQ(map.subscribe.exchanged, 103);
    EXPECT_EQ(map.subscribe.outside_exchanged, Rows{1});
}

TEST(DataMap, OverlappingRowsGetStackedLanesAndWarningFlags) {
    // Each row takes the lowest lane not held by a row still open. a gets lane 0, b overlaps a and
    // gets 1, e overlaps both and gets 2. c starts after b ends and gets 1, d starts where a ends
    // and gets 0, and f gets 0. Lanes follow the sorted order.
    const AreaMap map = map_topic_table(
        table_of(TopicTableKind::Subscribe,
                 {{"a", "0", "10"}, {"b", "2", "2"}, {"c", "5", "2"}, {"d", "10", "4"}, {"e", "3", "5"}, {"f", "1439", "2"}}),
        496);
    // By start: a [0,10) b [2,4) e [3,8) c [5,7) d [10,14) f [1439,1441).
    EXPECT_EQ(map_lanes(map), (std::vector<std::size_t>{0, 1, 2, 1, 0, 0}));
    // The flags are indexed by row number, with slot 0 unused. a, b, c and e overlap, f runs past
    // the area, and d touches nothing.
    EXPECT_EQ(rows_with_warnings(map), (std::vector<bool>{false, true, true, true, false, true, true}));
}

TEST(DataMap, ExchangedSizesReadAsTheImageBuilderReadsThem) {
    struct Case {
        const char* text;
        std::int64_t bytes;
    };
    // A size is read as a whole number, and leading zeros are accepted. An empty text, trailing
    // letters or a leading blank fall back to 496, a negative value becomes 0, and a value above
    // the area, such as 2000, is kept.
    for (const Case& c : {Case{"496", 496}, Case{"0", 0}, Case{"007", 7}, Case{"", 496}, Case{"12a", 496},
                          Case{" 12", 496}, Case{"-5", 0}, Case{"2000", 2000}}) {
        // The first argument gives input and the second gives output.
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
    // In words, ranges give their last byte inclusive: [1438,1442) reads "bytes 1438 to 1441"
    // against the area's last byte 1439, and the shared [1,2) reads "bytes 1 to 1". A line break
    // in a topic shows as a blank, and publish findings come before subscribe ones.
    EXPECT_EQ(in_words(data_map_warnings(map), messages),
              (std::vector<std::string>{
                  "[MQTT Publish] row 1 \"line 1\": bytes 1438 to 1441 run past the end of the data area "
                  "(last byte 1439)",
                  "[MQTT Subscribe] rows 1 \"a\" and 2 \"b\" both write bytes 1 to 1",
              }));
    // Notes name the bytes exchanged in each direction. With 1 subscribe byte, both [0,2) and
    // [1,3) are noted.
    EXPECT_EQ(in_words(data_map_notes(map), messages),
              (std::vector<std::string>{
                  "[MQTT Publish] row 1 \"line 1\": bytes 1438 to 1441 lie beyond the 496 bytes exchanged "
                  "with the PLC",
                  "[MQTT Publish] row 2 \"p2\": Position \"?\" and Dimension \"4\" give no byte range; the "
                  "row is not mapped",
                  "[MQTT Subscribe] row 1 \"a\": bytes 0 to 1 lie beyond the 1 bytes exchanged with the PLC",
                  "[MQTT Subscribe] row 2 \"b\": bytes 1 to 2 lie beyond the 1 bytes exchanged with the PLC",
              }));
}

TEST(DataMap, TopicsTwiceAndTopicsABrokerRefusesAreWarnings) {
    struct Case {
        const char* name;
        TopicTableKind kind;
        std::vector<Row> rows;
        std::vector<std::pair<std::size_t, std::size_t>> duplicates;  // first row, later row
        std::vector<std::pair<std::size_t, TopicSyntax>> refused;
    };
    const auto P = TopicTableKind::Publish;
    const auto S = TopicTableKind::Subscribe;
    // Topics are compared after trimming blanks, and letter case counts. Each later repeat is
    // paired with the first row of its topic. An unmapped row still counts, but nothing after a
    // blank topic does. A publish topic may hold no + or #. A filter may use + as a whole level
    // and # only as the whole last level, so "#/a" is refused like "a/b#".
    const std::vector<Case> cases = {
        {"different topics", P, {{"a/b", "0", "1"}, {"a/c", "0", "1"}}, {}, {}},
        {"the same topic with blanks around it", P, {{"a/b", "0", "1"}, {" a/b ", "4", "1"}}, {{1, 2}}, {}},
        {"letter case makes another topic", S, {{"a/b", "0", "1"}, {"A/b", "4", "1"}}, {}, {}},
        {"three times: each later row names the first", S,
         {{"x", "0", "1"}, {"y", "2", "1"}, {"x", "4", "1"}, {"x", "6", "1"}}, {{1, 3}, {1, 4}}, {}},
        {"unmapped rows count too", P, {{"x", "?", "1"}, {"x", "", ""}}, {{1, 2}}, {}},
        {"after the end of the table nothing counts", P, {{"x", "0", "1"}, {"", "0", "1"}, {"x", "0", "1"},
                                                           {"a/#", "0", "1"}}, {}, {}},
        {"wildcards in a publish topic", P, {{"a/+", "0", "1"}, {"#", "2", "1"}, {"a/b", "4", "1"}},
         {}, {{1, TopicSyntax::Wildcard}, {2, TopicSyntax::Wildcard}}},
        {"whole-level wildcards in a filter", S, {{"a/+/c", "0", "1"}, {"a/#", "2", "1"}, {"#", "4", "1"}}, {}, {}},
        {"wildcards inside a level of a filter", S, {{"a/b#", "0", "1"}, {"a/+b", "2", "1"}, {"#/a", "4", "1"}},
         {}, {{1, TopicSyntax::WildcardLevel}, {2, TopicSyntax::WildcardLevel}, {3, TopicSyntax::WildcardLevel}}},
        {"a control character", S, {{"a\tb", "0", "1"}}, {}, {{1, TopicSyntax::ControlCharacter}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AreaMap map = map_topic_table(table_of(c.kind, c.rows), 496);
        std::vector<std::pair<std::size_t, std::size_t>> duplicates;
        for (const DuplicateTopic& d : map.duplicates) duplicates.emplace_back(d.first_row, d.row);
        std::vector<std::pair<std::size_t, TopicSyntax>> refused;
        for (const RefusedTopic& t : map.refused_topics) refused.emplace_back(t.row, t.problem);
        EXPECT_EQ(duplicates, c.duplicates);
        EXPECT_EQ(refused, c.refused);
        // Each repeated or refused topic adds one warning.
        EXPECT_EQ(map.warning_count(), c.duplicates.size() + c.refused.size());
    }
}

TEST(DataMap, TopicWarningsInWordsAndFlaggedEvenWhenTheRowIsNotMapped) {
    TopicTables tables;
    tables.publish = table_of(TopicTableKind::Publish, {{"plant/+", "0", "1"}, {"p", "2", "1"}, {" p", "x", "1"}});
    // 79 letters, one two-byte character and 65535 more letters make 65616 bytes, over the
    // 65535-byte limit. The warning shows only the 79 letters followed by "...".
    const std::string long_topic = std::string(79, 'a') + "\xc3\xa4" + std::string(65535, 'b');
    tables.subscribe = table_of(TopicTableKind::Subscribe, {{"s#", "0", "1"}, {"n\x00ul", "2", "1"}, {"", "", ""}});
    tables.subscribe.set_cell(1, kTopicColumn, std::string("n\0ul", 4));
    tables.subscribe.set_cell(2, kTopicColumn, long_topic);
    const DataMap map = build_data_map(tables, {496, 496});
    MessageTable messages;
    messages.Default_Messages();
    // Publish findings come first, with the repeated topic before the refused one. The repeat
    // quotes the later row's topic " p" as typed, and the NUL shows as a blank.
    EXPECT_EQ(in_words(data_map_warnings(map), messages),
              (std::vector<std::string>{
                  "[MQTT Publish] rows 2 and 3 have the same topic \" p\"",
                  "[MQTT Publish] row 1 \"plant/+\": a publish topic must not hold the wildcards + or #; a "
                  "broker refuses it",
                  "[MQTT Subscribe] row 1 \"s#\": a wildcard must be a whole level (+ alone, # alone and last); "
                  "a broker refuses this filter",
                  "[MQTT Subscribe] row 2 \"n ul\": the topic holds a control character (such as NUL); a broker "
                  "refuses it",
                  "[MQTT Subscribe] row 3 \"" + std::string(79, 'a') +
                      "...\": the topic is longer than 65535 bytes; a broker refuses it",
              }));
    // Row 3 is not mapped, yet it is flagged with row 2, the first with its topic.
    EXPECT_EQ(rows_with_warnings(map.publish), (std::vector<bool>{false, true, true, true}));
    // The five warnings are one repeat and four refused topics; no range runs past the area or
    // overlaps.
    EXPECT_EQ(map.warning_count(), 5u);
}

TEST(DataMapJson, OneObjectWithBothTablesAndEscapedTexts) {
    TopicTables tables;
    tables.publish = table_of(TopicTableKind::Publish, {{"q\"\\\x01", "1438", "4"}, {"n", "", "1"}});
    tables.subscribe = table_of(TopicTableKind::Subscribe, {{"a", "0", "2"}, {"b\xff", "1", "2"}});
    EXPECT_EQ(data_map_json(build_data_map(tables, {0, 496})),
              "{\"publish\": {\"area\": 1440, \"exchanged\": 0, \"rows\": [{\"row\": 1, \"topic\": "
              "\"q\\\"\\\\\\u0001\", \"start\": 1438, \"end\": 1442}], \"past_area\": [1], \"overlaps\": [], "
              "\"outside_exchanged\": [1], \"not_mapped\": [2], \"duplicates\": [], "
              "\"refused_topics\": [{\"row\": 1, \"problem\": \"control_character\"}]}, "
              "\"subscribe\": {\"area\": 1440, \"exchanged\": 496, \"rows\": [{\"row\": 1, \"topic\": \"a\", "
              "\"start\": 0, \"end\": 2}, {\"row\": 2, \"topic\": \"b\xef\xbf\xbd\", \"start\": 1, \"end\": 3}], "
              "\"past_area\": [], \"overlaps\": [{\"rows\": [1, 2], \"start\": 1, \"end\": 2}], "
              "\"outside_exchanged\": [], \"not_mapped\": [], \"duplicates\": [], \"refused_topics\": []}}\n");
}

}  // namespace
}  // namespace tessera
