/*
 * Drives the MQTT topic file through build_mqtt and checks the record it produces. It covers how
 * each publish and subscribe row attribute is converted, and what Mode 0 (no ParGen) leaves out
 * compared with Mode 2. It also covers what empty tables and a missing file give, and that the
 * builder and the editor's loader agree on hand-written files. Further tests cover how the
 * editor's 1024-row grid limit differs from the builder, and that every bad row stops the build
 * with one line naming the file, table, row and attribute.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/project_error.h"
#include "mqtt_build_helpers.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_file_structure.h"

namespace tessera {
namespace {

using testing::build_mqtt;
using testing::topic_file;

constexpr const char* kPargen = "<Par_Gen/>";  // present: Mode 2

// Carries the four attributes a publish row must have, as the stop cases below require, so each
// case adds only the attributes it is about.
std::string publish_row(const std::string& extra) {
    return "<row Topic=\"t\" Retained=\"N\" QoS=\"1\" Mnemonic=\"m\" " + extra + "/>";
}

// The name becomes the test's suffix, so it must be a valid test-name identifier.
struct PublishCase {
    const char* name;
    bool mode2;
    std::string row;
    TMQTT_Publish_Data expected;  // addresses ignored
};

// The texts are string literals, so the expected rows' views stay valid.
TMQTT_Publish_Data publish(const char* topic, std::uint8_t retained, std::int32_t qos,
                           const char* output, std::uint32_t position, std::uint16_t length,
                           std::uint16_t type, std::uint32_t timer, std::uint32_t options,
                           const char* description) {
    // Expected rows leave every address field at its default; the test compares converted fields
    // one by one and never the addresses.
    TMQTT_Publish_Data p;
    p.Publish_Topic.CString = topic;
    p.Retained = retained;
    p.QoS = qos;
    p.Output_Template = output;
    p.Position = position;
    p.Length = length;
    p.Type_Data = type;
    p.Timer = timer;
    p.Options = options;
    p.Description = description;
    return p;
}

class PublishRowRules : public ::testing::TestWithParam<PublishCase> {};

// Index 0 is read only after the size assertion. Input_Template and Source_IP_Address are not part
// of a case, because a publish row is expected to leave them empty and zero whatever its
// attributes.
TEST_P(PublishRowRules, ConvertsTheRowAttributes) {
    const PublishCase& c = GetParam();
    auto built = build_mqtt(c.mode2 ? std::optional<std::string>(kPargen) : std::nullopt,
                            topic_file(c.row, ""));
    ASSERT_EQ(built.record.Publish_Data.size(), 1u);
    TMQTT_Publish_Data got = built.record.Publish_Data[0];
    got.Desc_Add = got.Input_Template_Add = got.Output_Template_Add = 0;
    got.Publish_Topic.Address = 0;
    got.Publish_Topic.Len = 0;
    EXPECT_EQ(got.Publish_Topic.CString, c.expected.Publish_Topic.CString);
    EXPECT_EQ(got.Retained, c.expected.Retained);
    EXPECT_EQ(got.QoS, c.expected.QoS);
    EXPECT_EQ(got.Output_Template, c.expected.Output_Template);
    EXPECT_EQ(got.Input_Template, "");
    EXPECT_EQ(got.Source_IP_Address, 0u);
    EXPECT_EQ(got.Position, c.expected.Position);
    EXPECT_EQ(got.Length, c.expected.Length);
    EXPECT_EQ(got.Type_Data, c.expected.Type_Data);
    EXPECT_EQ(got.Timer, c.expected.Timer);
    EXPECT_EQ(got.Options, c.expected.Options);
    EXPECT_EQ(got.Description, c.expected.Description);
}

// OnTimer alone sets Options 4 and copies the trimmed Time (" 250 " gives 250; "soon" gives 0 but
// keeps 4); adding OnChange and OnCMD makes 7. DataType is trimmed and case-blind: Float 2, BASE64
// 3, sint 4, anything unknown 0. A missing or non-numeric Dimension gives 4, and 70000 keeps 70000
// - 65536 = 4464. A non-numeric Position gives 0. A missing Template gives $VALUE$, but an empty
// one stays empty. Line breaks leave the topic and template, while the mnemonic keeps its spaces.
// Retained accepts y or Y.
INSTANTIATE_TEST_SUITE_P(
    Rows, PublishRowRules,
    ::testing::Values(
        PublishCase{"TimerFromTrimmedTimeWithLowerCaseY", true,
                    publish_row("OnTimer=\"y\" Time=\" 250 \""),
                    publish("t", 0, 1, "$VALUE$", 0, 4, 0, 250, 4, "m")},
        PublishCase{"TimeIgnoredWithoutOnTimer", true, publish_row("OnTimer=\"N\" Time=\"250\""),
                    publish("t", 0, 1, "$VALUE$", 0, 4, 0, 0, 0, "m")},
        PublishCase{"TimeNotANumberGivesZero", true, publish_row("OnTimer=\"Y\" Time=\"soon\""),
                    publish("t", 0, 1, "$VALUE$", 0, 4, 0, 0, 4, "m")},
        PublishCase{"AllThreeOptions", true,
                    publish_row("OnChange=\"Y\" OnCMD=\"y\" OnTimer=\"Y\" Time=\"1\""),
                    publish("t", 0, 1, "$VALUE$", 0, 4, 0, 1, 7, "m")},
        PublishCase{"FloatWithSpacesIsCode2", true,
                    publish_row("DataType=\" Float \" Dimension=\"8\" Position=\"1439\""),
                    publish("t", 0, 1, "$VALUE$", 1439, 8, 2, 0, 0, "m")},
        PublishCase{"UnknownTypeIsCode0", true, publish_row("DataType=\"Double\""),
                    publish("t", 0, 1, "$VALUE$", 0, 4, 0, 0, 0, "m")},
        PublishCase{"SIntAndBase64", true, publish_row("DataType=\"sint\" Dimension=\"abc\""),
                    publish("t", 0, 1, "$VALUE$", 0, 4, 4, 0, 0, "m")},
        PublishCase{"DimensionKeepsItsLow16Bits", true,
                    publish_row("DataType=\"BASE64\" Dimension=\"70000\" Position=\"x\""),
                    publish("t", 0, 1, "$VALUE$", 0, 4464, 3, 0, 0, "m")},
        PublishCase{"TopicAndTemplateLoseLineBreaks", true,
                    "<row Topic=\"a&#13;&#10;b&#10;\" Retained=\"Y\" QoS=\"2\" "
                    "Template=\"{&#13;&#10;$VALUE$}\" Mnemonic=\" two  words \"/>",
                    publish("ab", 1, 2, "{$VALUE$}", 0, 4, 0, 0, 0, " two  words ")},
        PublishCase{"EmptyTemplateStaysEmpty", true, publish_row("Template=\"\""),
                    publish("t", 0, 1, "", 0, 4, 0, 0, 0, "m")},
        PublishCase{"AttributesInAnotherOrderAndUnknownOnes", true,
                    "<row Colour=\"red\" Mnemonic=\"m\" Time=\"9\" OnTimer=\"Y\" QoS=\"1\" "
                    "Position=\"3\" Template=\"x\" Retained=\"y\" Topic=\"t\" Dimension=\"8\" "
                    "DataType=\"Float\"/>",
                    publish("t", 1, 1, "x", 3, 8, 2, 9, 4, "m")},
        PublishCase{"Mode0LeavesOutTypeLengthAndPosition", false,
                    publish_row("DataType=\"Int\" Dimension=\"2\" Position=\"7\" Template=\"x\""),
                    publish("t", 0, 1, "x", 0, 0, 0, 0, 0, "m")}),
    [](const auto& info) { return std::string(info.param.name); });

// In Mode 2 the subscribe topic loses its line break (a, break, b gives ab), while the input
// template keeps CR LF. Int is type 1. The second row, with no Dimension or Template, gets length
// 4 and $VALUE$ like a publish row. Output_Template stays empty for subscribe rows.
TEST(SubscribeRowRules, Mode2ReadsEveryRowAndKeepsTemplateLineBreaks) {
    const auto built = build_mqtt(
        kPargen, topic_file("", "<row Topic=\"a&#10;b\" QoS=\"2\" DataType=\"Int\" Dimension=\"2\" "
                                "Position=\"9\" Template=\"x&#13;&#10;y\" Port=\"502\"/>"
                                "<row Topic=\"c\" QoS=\"0\" Retained=\"Y\"/>"));
    const TMQTT& r = built.record;
    ASSERT_EQ(r.Topic_Filter_Count, 2);
    EXPECT_EQ(r.Topic_Filters[0].CString, "ab");
    EXPECT_EQ(r.Topic_Filter_QoS[0], 2);
    EXPECT_EQ(r.Subscribe_Data[0].Type_SubData, 1u);
    EXPECT_EQ(r.Subscribe_Data[0].Length, 2u);
    EXPECT_EQ(r.Subscribe_Data[0].Position, 9u);
    EXPECT_EQ(r.Subscribe_Data[0].Input_Template, "x\r\ny");
    EXPECT_EQ(r.Subscribe_Data[0].Output_Template, "");
    EXPECT_EQ(r.Subscribe_Data[0].Port, 0u);  // the Port attribute is not read
    EXPECT_EQ(r.Topic_Filters[1].CString, "c");
    EXPECT_EQ(r.Subscribe_Data[1].Input_Template, "$VALUE$");
    EXPECT_EQ(r.Subscribe_Data[1].Length, 4u);
}

// Mode 0 reads only the first subscribe row, and it leaves type, length and position at zero even
// though that row sets them; the template still defaults to $VALUE$.
TEST(SubscribeRowRules, Mode0KeepsOnlyTheFirstRowWithoutDataFields) {
    const auto built = build_mqtt(
        std::nullopt, topic_file("", "<row Topic=\"a\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"9\"/>"
                                     "<row Topic=\"b\" QoS=\"1\"/>"
                                     "<row Topic=\"c\"/>"));  // not read, so its missing QoS is no error
    const TMQTT& r = built.record;
    ASSERT_EQ(r.Topic_Filter_Count, 1);
    ASSERT_EQ(r.Topic_Filter_QoS.size(), 1u);
    ASSERT_EQ(r.Subscribe_Data.size(), 1u);
    EXPECT_EQ(r.Topic_Filters[0].CString, "a");
    EXPECT_EQ(r.Subscribe_Data[0].Type_SubData, 0u);
    EXPECT_EQ(r.Subscribe_Data[0].Length, 0u);
    EXPECT_EQ(r.Subscribe_Data[0].Position, 0u);
    EXPECT_EQ(r.Subscribe_Data[0].Input_Template, "$VALUE$");
}

// Empty MQTT_Publish and MQTT_Subscribe elements give zero counts and empty lists. No file at all
// gives one publish row and one topic filter with QoS 0. Apart from its three text addresses, that
// publish row equals a value-initialized TMQTT_Publish_Data.
TEST(TopicTablesInTheRecord, EmptyTableElementsGiveEmptyListsAndAMissingFileOneEmptyEntry) {
    const auto empty = build_mqtt(kPargen, topic_file("", ""));
    EXPECT_EQ(empty.record.Publish_Topic_Count, 0);
    EXPECT_TRUE(empty.record.Publish_Data.empty());
    EXPECT_EQ(empty.record.Topic_Filter_Count, 0);
    EXPECT_TRUE(empty.record.Subscribe_Data.empty());

    const auto missing = build_mqtt(kPargen, std::nullopt);
    EXPECT_EQ(missing.record.Publish_Topic_Count, 1);
    EXPECT_EQ(missing.record.Topic_Filter_Count, 1);
    TMQTT_Publish_Data row = missing.record.Publish_Data[0];
    EXPECT_EQ(row.Desc_Add, 212u);  // the empty texts point at the shared empty text
    row.Desc_Add = row.Input_Template_Add = row.Output_Template_Add = 0;
    EXPECT_EQ(row, TMQTT_Publish_Data{});
    EXPECT_EQ(missing.record.Topic_Filter_QoS[0], 0);
}

// The file has a declaration, comments, stray text and an element not named row; the test does not
// fix how many rows that makes, only that the builder's lists match the editor's tables row for
// row.
TEST(TopicTablesInTheRecord, FilesNotWrittenByTheSystemAreReadLikeTheEditorReadsThem) {
    const std::string file =
        "<?xml version=\"1.0\"?>\n<!-- by hand -->\n<Topics>\n <MQTT_Publish>\n"
        "  <row Topic=\"a\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>\n  <!-- gap -->\n"
        "  <other Topic=\"b\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>\n </MQTT_Publish>\n"
        " <MQTT_Subscribe>\n  text <row Topic=\"s\" QoS=\"1\"/>\n </MQTT_Subscribe>\n</Topics>";
    const auto built = build_mqtt(kPargen, file);
    // load_topic_text is the editor's reader; it must report no problems, or the comparison would
    // be against a partly read table.
    const TopicFileLoad editor = load_topic_text(file, "MQTT_Set_Topic.xml");
    ASSERT_TRUE(editor.problems.empty());

    ASSERT_EQ(built.record.Publish_Data.size(), editor.tables.publish.row_count());
    for (std::size_t r = 0; r < built.record.Publish_Data.size(); ++r) {
        EXPECT_EQ(built.record.Publish_Data[r].Publish_Topic.CString,
                  editor.tables.publish.cell(r, kTopicColumn));
    }
    ASSERT_EQ(built.record.Topic_Filters.size(), editor.tables.subscribe.row_count());
    EXPECT_EQ(built.record.Topic_Filters[0].CString, editor.tables.subscribe.cell(0, kTopicColumn));
}

// One fixture, both row limits: 1030 publish rows, row 3 with a blank topic. The editor's
// grids take the first 1024 rows and say that the rest are left out; the image builder takes
// all of them. Neither ends the table at the blank topic while reading.
TEST(TopicRowLimits, TheEditorTakesItsGridRowsAndTheBuilderEveryRowOfOneFile) {
    std::string rows;
    for (int i = 1; i <= 1030; ++i) {
        const std::string topic = i == 3 ? " " : "t" + std::to_string(i);
        rows += "<row Topic=\"" + topic + "\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>";
    }
    const std::string file = topic_file(rows, "");
    pugi::xml_document doc;
    // A true result from load_text is a failure, so an unparsed file stops the test here.
    ASSERT_FALSE(xml::load_text(doc, file, "MQTT_Set_Topic.xml"));
    const pugi::xml_node publish = xml::child_element(topic_file_root(doc), "MQTT_Publish");

    for (const TopicRowLimit limit : {TopicRowLimit::GridRows, TopicRowLimit::AllRows}) {
        std::vector<std::string> topics;
        // The callback gets each row with its 1-based number and returns true to keep reading. The
        // return value counts every row in the table, 1030 here, even when GridRows hands over
        // only the first 1024.
        const std::size_t in_file = read_topic_rows(publish, limit, [&](pugi::xml_node row, std::size_t n) {
            EXPECT_EQ(n, topics.size() + 1);
            topics.emplace_back(row.attribute("Topic").value());
            return true;
        });
        EXPECT_EQ(in_file, 1030u);
        EXPECT_EQ(topics.size(), limit == TopicRowLimit::GridRows ? 1024u : 1030u);
        EXPECT_EQ(topics[2], " ");
        EXPECT_EQ(topics.back(), limit == TopicRowLimit::GridRows ? "t1024" : "t1030");
    }

    // The editor's reader (GridRows) and the builder (AllRows) on the same file.
    const TopicFileLoad editor = load_topic_text(file, "MQTT_Set_Topic.xml");
    ASSERT_EQ(editor.tables.publish.row_count(), 1024u);
    EXPECT_EQ(editor.tables.publish.cell(2, kTopicColumn), " ");
    // Dropping rows 1025 to 1030 is reported as a single problem whose English text gives the
    // file's total of 1030 rows.
    ASSERT_EQ(editor.problems.size(), 1u);
    EXPECT_NE(editor.problems[0].english().find("1030 rows"), std::string::npos);

    const auto built = build_mqtt(kPargen, file);
    ASSERT_EQ(built.record.Publish_Topic_Count, 1030);
    EXPECT_EQ(built.record.Publish_Data[2].Publish_Topic.CString, " ");
    EXPECT_EQ(built.record.Publish_Data[1029].Publish_Topic.CString, "t1030");
    // The builder's first 1024 topics must match the editor's grid cell for cell, so the two
    // readers differ only in where they stop.
    for (std::size_t r = 0; r < 1024; ++r) {
        ASSERT_EQ(built.record.Publish_Data[r].Publish_Topic.CString,
                  editor.tables.publish.cell(r, kTopicColumn));
    }
}

// One input that must stop the build; every entry in words has to appear in the error text.
struct StopCase {
    const char* name;
    bool mode2;
    std::string topics;
    std::vector<std::string> words;  // all must appear in the message
};

class BuildStops : public ::testing::TestWithParam<StopCase> {};

// A throw other than ProjectError escapes the catch and fails the test. The message must also name
// the topic file and fit on one line.
TEST_P(BuildStops, NamesFileTableRowAndAttribute) {
    const StopCase& c = GetParam();
    try {
        build_mqtt(c.mode2 ? std::optional<std::string>(kPargen) : std::nullopt, c.topics);
        FAIL() << "the build did not stop";
    } catch (const ProjectError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("MQTT_Set_Topic.xml"), std::string::npos) << text;
        for (const auto& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w << " in: " << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
}

// A complete publish row and a complete subscribe row, so a case can put a bad row after good ones
// and check the row number the error reports.
const std::string kGoodPub = "<row Topic=\"p\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\"/>";
const std::string kGoodSub = "<row Topic=\"s\" QoS=\"0\"/>";

// Row numbers are 1-based and count rows within their own table: one good publish row puts the bad
// one at row 2, and two good subscribe rows put it at row 3. Mode 0 still demands the Mnemonic and
// the subscribe Topic. An empty Retained does not stop the build ahead of the missing Mnemonic. A
// missing QoS and an empty QoS are told apart, a non-integer QoS is quoted, 99999999999 is
// rejected, and the lone byte 0xE9 fails as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildStops,
    ::testing::Values(
        StopCase{"PublishTopicMissing", true,
                 topic_file(kGoodPub + "<row Retained=\"N\" QoS=\"0\" Mnemonic=\"m\"/>", ""),
                 {"MQTT_Publish", "row 2", "Topic", "missing"}},
        StopCase{"PublishRetainedMissing", true,
                 topic_file("<row Topic=\"p\" QoS=\"0\" Mnemonic=\"m\"/>", ""),
                 {"MQTT_Publish", "row 1", "Retained", "missing"}},
        StopCase{"PublishMnemonicMissing", false,
                 topic_file("<row Topic=\"p\" Retained=\"\" QoS=\"0\"/>", ""),
                 {"MQTT_Publish", "row 1", "Mnemonic", "missing"}},
        StopCase{"PublishQoSMissing", true,
                 topic_file("<row Topic=\"p\" Retained=\"N\" Mnemonic=\"m\"/>", ""),
                 {"MQTT_Publish", "row 1", "QoS", "missing"}},
        StopCase{"PublishQoSEmpty", true,
                 topic_file("<row Topic=\"p\" Retained=\"N\" QoS=\"\" Mnemonic=\"m\"/>", ""),
                 {"MQTT_Publish", "row 1", "QoS", "empty"}},
        StopCase{"SubscribeQoSNotAWholeNumber", true,
                 topic_file(kGoodPub, kGoodSub + kGoodSub + "<row Topic=\"s\" QoS=\"1.0\"/>"),
                 {"MQTT_Subscribe", "row 3", "QoS", "\"1.0\""}},
        StopCase{"SubscribeQoSTooLarge", true,
                 topic_file("", "<row Topic=\"s\" QoS=\"99999999999\"/>"),
                 {"MQTT_Subscribe", "row 1", "QoS"}},
        StopCase{"SubscribeTopicMissing", false, topic_file("", "<row QoS=\"0\"/>"),
                 {"MQTT_Subscribe", "row 1", "Topic", "missing"}},
        StopCase{"TopicNotUtf8", true,
                 topic_file("", "<row Topic=\"caf\xE9\" QoS=\"0\"/>"),
                 {"MQTT_Subscribe", "row 1", "Topic", "UTF-8"}},
        StopCase{"PublishTableMissing", true,
                 "<MQTT_Set_Topic><MQTT_Subscribe/></MQTT_Set_Topic>", {"MQTT_Publish", "missing"}},
        StopCase{"SubscribeTableMissing", false,
                 "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>", {"MQTT_Subscribe", "missing"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera
