/*
 * Tests the checks run over the publish and subscribe topic tables and how their results reach the
 * user. Check_Topic_Tables walks the publish table first, then the subscribe table, and stops each
 * at a row whose topic is blank. It returns the first failure as a TopicCheckResult of message
 * number, table, row counted from 1, column and suffix, and text() joins these into the error
 * line. check_topic_row gives a row's first failure and check_topic_row_failures all of them in
 * check order. The CSV import lists those same failures under the column each check named.
 * check_topic_file reads a topic file and reports passed, failed or unreadable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/topic_checks.h"
#include "mqtt_topics/topic_csv.h"
#include "mqtt_topics/topic_csv_import.h"
#include "support/english_messages.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::english_messages;
using testing::TempDir;
using testing::write_bytes;

// The defaults make a row that passes every check: QoS 1, an Int of dimension 2 at position 0, and
// a template with two dollar signs. Each case changes only what it tests.
struct Fields {
    std::string qos = "1";
    std::string data_type = "Int";
    std::string dimension = "2";
    std::string position = "0";
    std::string template_text = "$VALUE$";
    std::string on_timer;
    std::string time;
};

// Builds a publish row from Fields and leaves the other columns empty. The topic defaults to
// non-blank text, so the row is never taken as the table's end.
TopicRow publish_row(const Fields& f, const std::string& topic = "plant/t") {
    TopicRow row(publish_column::Count);
    row[publish_column::Topic] = topic;
    row[publish_column::QoS] = f.qos;
    row[publish_column::DataType] = f.data_type;
    row[publish_column::Dimension] = f.dimension;
    row[publish_column::Position] = f.position;
    row[publish_column::Template] = f.template_text;
    row[publish_column::OnTimer] = f.on_timer;
    row[publish_column::Time] = f.time;
    return row;
}

// The subscribe table has no OnTimer or Time column, so those fields are not used here.
TopicRow subscribe_row(const Fields& f, const std::string& topic = "plant/s") {
    TopicRow row(subscribe_column::Count);
    row[subscribe_column::Topic] = topic;
    row[subscribe_column::QoS] = f.qos;
    row[subscribe_column::DataType] = f.data_type;
    row[subscribe_column::Dimension] = f.dimension;
    row[subscribe_column::Position] = f.position;
    row[subscribe_column::Template] = f.template_text;
    return row;
}

// Applies one change to the default Fields, so each case in the list reads as a single edit.
Fields with(void (*change)(Fields&)) {
    Fields f;
    change(f);
    return f;
}

// One row case, checked in both tables. The suffix is the text appended to the message, such as
// 1439 for a position out of range.
struct RowCase {
    const char* name;
    Fields fields;
    int publish_message;    // -1: passes
    int subscribe_message;  // -1: passes (the subscribe table has no timer)
    const char* suffix;
    const char* column;  // the attribute of the cell the failing check finds wrong; "": passes
};

class TopicRowChecks : public ::testing::TestWithParam<RowCase> {};

TEST_P(TopicRowChecks, FailWithTheMessageOfTheFirstFailingCheck) {
    const RowCase& c = GetParam();
    TopicTables pub;
    // A passing row comes first, so the case row is row 2, which shows that reported rows are
    // counted from 1.
    pub.publish.append_row(publish_row(Fields{}));
    pub.publish.append_row(publish_row(c.fields));
    const TopicCheckResult p = Check_Topic_Tables(pub);
    EXPECT_EQ(p.message, c.publish_message);
    if (!p.ok()) {
        EXPECT_EQ(p.table, TopicTableKind::Publish);
        EXPECT_EQ(p.row, 2u);
        EXPECT_EQ(p.suffix, c.suffix);
    }

    TopicTables sub;
    // Alone in the subscribe table, the case row is row 1.
    sub.subscribe.append_row(subscribe_row(c.fields));
    const TopicCheckResult s = Check_Topic_Tables(sub);
    EXPECT_EQ(s.message, c.subscribe_message);
    if (!s.ok()) {
        EXPECT_EQ(s.table, TopicTableKind::Subscribe);
        EXPECT_EQ(s.row, 1u);
        EXPECT_EQ(s.suffix, c.suffix);
    }
}

// A CSV import names the column of a failing row from the check's own result, so every check
// (a new one too) points the user at the cell it found wrong; the row's first failure comes first.
TEST_P(TopicRowChecks, TheImportNamesTheColumnTheCheckLookedAt) {
    const RowCase& c = GetParam();
    const MessageTable& messages = english_messages();
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        SCOPED_TRACE(topic_table_element(kind));
        const bool publish = kind == TopicTableKind::Publish;
        const int message = publish ? c.publish_message : c.subscribe_message;
        TopicTable table(kind);
        table.append_row(publish ? publish_row(c.fields) : subscribe_row(c.fields));
        // The row goes out as CSV text through topic_csv_text and comes back through
        // import_topic_csv, so the import runs its checks on exported data.
        const TopicCsvRead imported = import_topic_csv(topic_csv_text(table), kind);
        // A passing case must import without errors; the first error's text is printed if one
        // appears.
        if (message < 0) {
            EXPECT_TRUE(imported.ok()) << messages.text(topic_csv_error_text(imported.errors.front()));
            continue;
        }
        // The check's column indexes table.columns(), and that column's attribute must be the
        // expected name.
        EXPECT_EQ(std::string(table.columns()[check_topic_row(table, 0).column].attribute), c.column);
        // Every failing check is listed, the first one first.
        ASSERT_EQ(imported.errors.size(), check_topic_row_failures(table, 0).size());
        EXPECT_EQ(imported.errors[0].line, 2u);
        EXPECT_EQ(imported.errors[0].column, c.column);
        // The import's text is the message of that number with the suffix appended, e.g. message
        // 756 followed by "1439".
        EXPECT_EQ(messages.text(imported.errors[0].message), messages[message] + c.suffix);
    }
}

// Each case pairs a publish and a subscribe message number for the same failure, and -1 means the
// row passes. Cases named "A Before B" break two cells to show which check runs first. QoS,
// Dimension and Position must be bare numbers: blanks around them fail. The data type matches with
// blanks around it and in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopicRowChecks,
    ::testing::Values(
        RowCase{"AllGood", Fields{}, -1, -1, "", ""},
        RowCase{"NoDataType", with([](Fields& f) { f.data_type = "  "; }), 752, 757, "", "DataType"},
        RowCase{"QoS0", with([](Fields& f) { f.qos = "0"; }), -1, -1, "", ""},
        RowCase{"QoS2", with([](Fields& f) { f.qos = "2"; }), -1, -1, "", ""},
        RowCase{"QoS3", with([](Fields& f) { f.qos = "3"; }), 1240, 1241, "", "QoS"},
        RowCase{"QoS1000", with([](Fields& f) { f.qos = "1000"; }), 1240, 1241, "", "QoS"},
        RowCase{"QoSMinus1", with([](Fields& f) { f.qos = "-1"; }), 1240, 1241, "", "QoS"},
        RowCase{"QoSEmpty", with([](Fields& f) { f.qos = ""; }), 1240, 1241, "", "QoS"},
        RowCase{"QoSWithBlanks", with([](Fields& f) { f.qos = " 1"; }), 1240, 1241, "", "QoS"},
        RowCase{"DataTypeBeforeQoS", with([](Fields& f) { f.data_type = ""; f.qos = ""; }), 752, 757, "", "DataType"},
        RowCase{"QoSBeforeDimension", with([](Fields& f) { f.qos = "7"; f.dimension = "3"; }), 1240, 1241, "", "QoS"},
        RowCase{"FloatWith2", with([](Fields& f) { f.data_type = "Float"; }), 754, 759, "", "Dimension"},
        RowCase{"FloatWith8", with([](Fields& f) { f.data_type = " float "; f.dimension = "8"; }), -1, -1, "", ""},
        RowCase{"IntWith3", with([](Fields& f) { f.dimension = "3"; }), 753, 758, "", "Dimension"},
        RowCase{"IntWithAbc", with([](Fields& f) { f.dimension = "abc"; }), 753, 758, "", "Dimension"},
        RowCase{"IntWithBlanksAroundTheNumber", with([](Fields& f) { f.dimension = " 4"; }), 753, 758, "", "Dimension"},
        RowCase{"StringWith0", with([](Fields& f) { f.data_type = "String"; f.dimension = "0"; }), 755, 760, "", "Dimension"},
        RowCase{"Base64With1000", with([](Fields& f) { f.data_type = "Base64"; f.dimension = "1000"; }), -1, -1, "", ""},
        RowCase{"Position1440", with([](Fields& f) { f.position = "1440"; }), 756, 761, "1439", "Position"},
        RowCase{"Position1439", with([](Fields& f) { f.position = "1439"; }), -1, -1, "", ""},
        RowCase{"PositionMinus1", with([](Fields& f) { f.position = "-1"; }), 756, 761, "1439", "Position"},
        RowCase{"PositionEmpty", with([](Fields& f) { f.position = ""; }), 756, 761, "1439", "Position"},
        RowCase{"DimensionBeforePosition", with([](Fields& f) { f.dimension = "3"; f.position = "x"; }), 753, 758, "", "Dimension"},
        RowCase{"OneDollar", with([](Fields& f) { f.template_text = "$VALUE"; }), 778, 780, "", "Template"},
        RowCase{"ThreeDollars", with([](Fields& f) { f.template_text = "$A$ $"; }), 778, 780, "", "Template"},
        RowCase{"NoDollar", with([](Fields& f) { f.template_text = "plain"; }), -1, -1, "", ""},
        RowCase{"EmptyTemplate", with([](Fields& f) { f.template_text = ""; }), -1, -1, "", ""},
        RowCase{"OnTimerWithoutTime", with([](Fields& f) { f.on_timer = " y "; }), 789, -1, "", "Time"},
        RowCase{"OnTimerWithTime0", with([](Fields& f) { f.on_timer = "Y"; f.time = "0"; }), 789, -1, "", "Time"},
        RowCase{"OnTimerAtTheLimit", with([](Fields& f) { f.on_timer = "Y"; f.time = "999999999"; }), -1, -1, "", ""},
        RowCase{"OnTimerAboveTheLimit", with([](Fields& f) { f.on_timer = "Y"; f.time = "1000000000"; }), 789, -1, "", "Time"},
        RowCase{"NoTimerNoTime", with([](Fields& f) { f.on_timer = "N"; }), -1, -1, "", ""},
        RowCase{"TemplateBeforeTimer", with([](Fields& f) { f.template_text = "$"; f.on_timer = "Y"; }), 778, 780, "", "Template"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TopicTableChecks, TheErrorTextJoinsRowNumberMessageAndSuffix) {
    TopicTables t;
    // Two good rows and then a bad position make row 3. The text joins "Error row 3!!", the table
    // name, message 756 and the suffix 1439.
    for (int i = 0; i < 2; ++i) t.publish.append_row(publish_row(Fields{}));
    t.publish.append_row(publish_row(with([](Fields& f) { f.position = "1440"; })));
    EXPECT_EQ(english_messages().text(Check_Topic_Tables(t).text()),
              "Error row 3!! [MQTT Publish] Position must be beetween 0 and 1439");
    // A default TopicCheckResult is a pass, and its text renders as an empty string.
    EXPECT_EQ(english_messages().text(TopicCheckResult{}.text()), "");
}

TEST(TopicTableChecks, PublishFirstAndNothingAfterTheEndOfATable) {
    TopicTables t;
    t.publish.append_row(publish_row(Fields{}));
    // A topic of blanks only ends the publish table, so neither that row nor the bad row after it
    // is checked, and the subscribe table's failure is reported instead.
    t.publish.append_row(publish_row(with([](Fields& f) { f.data_type = ""; }), "   "));  // the end
    t.publish.append_row(publish_row(with([](Fields& f) { f.data_type = ""; })));        // not checked
    t.subscribe.append_row(subscribe_row(with([](Fields& f) { f.dimension = "0"; })));
    const TopicCheckResult r = Check_Topic_Tables(t);
    EXPECT_EQ(r, (TopicCheckResult{758, TopicTableKind::Subscribe, 1, subscribe_column::Dimension, ""}));
    EXPECT_EQ(english_messages().text(r.text()),
              "Error row 1!! [MQTT Subscribe] Dimension must be equal to 1 or 2 or 4 or 8");

    // Blanking the subscribe topic ends that table before its bad row, and empty tables pass too.
    t.subscribe.set_cell(0, subscribe_column::Topic, "");
    EXPECT_TRUE(Check_Topic_Tables(t).ok());
    EXPECT_TRUE(Check_Topic_Tables(TopicTables{}).ok());
}

TEST(TopicTableChecks, ACharacterTheFileCannotHoldIsRefusedFirstWithItsColumnAndName) {
    struct Case {
        TopicTableKind kind;
        std::size_t column;
        std::string text;
        std::string error;  // "": passes
    };
    // Each refused character is named by column and code point, as the expected texts show; tabs
    // and line breaks in a template pass.
    const std::vector<Case> cases = {
        {TopicTableKind::Publish, publish_column::Mnemonic, "a\x1b[2Jb",
         "Error row 1!! [MQTT Publish] A cell holds a character the topic file cannot hold: Mnemonic, U+001B"},
        {TopicTableKind::Subscribe, subscribe_column::Template, "$VALUE$\xEF\xBF\xBF",
         "Error row 1!! [MQTT Subscribe] A cell holds a character the topic file cannot hold: Template, U+FFFF"},
        {TopicTableKind::Publish, publish_column::Topic, std::string("t\0", 2),
         "Error row 1!! [MQTT Publish] A cell holds a character the topic file cannot hold: Topic, U+0000"},
        {TopicTableKind::Publish, publish_column::Template, "{\r\n\t$VALUE$\n}", ""},  // several lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TopicTables t;
        TopicTable& table = c.kind == TopicTableKind::Publish ? t.publish : t.subscribe;
        table.append_row(c.kind == TopicTableKind::Publish ? publish_row(Fields{}) : subscribe_row(Fields{}));
        table.set_cell(0, c.column, c.text);
        // The data type is missing too: the character is named first.
        if (!c.error.empty()) table.set_cell(0, *table.column_of("DataType"), "");
        const TopicCheckResult r = Check_Topic_Tables(t);
        EXPECT_EQ(english_messages().text(r.text()), c.error);
        if (!r.ok()) {
            EXPECT_EQ(r.column, c.column);
        }
    }
}

TEST(TopicTemplateKeywords, AnOddNumberOfDollarSignsIsWrong) {
    // Only the count of dollar signs matters: an even count passes whatever the keyword, and an
    // odd count fails.
    EXPECT_FALSE(Error_In_Topic_Template(""));
    EXPECT_FALSE(Error_In_Topic_Template("{\"t\":\"$TIME$\",\"v\":$VALUE$}"));
    EXPECT_TRUE(Error_In_Topic_Template("$VALUE"));
    EXPECT_TRUE(Error_In_Topic_Template("$$$"));
    EXPECT_FALSE(Error_In_Topic_Template("$NOT_A_KEYWORD$"));
}

TEST(TopicFileChecks, ReadTheFileAsTheEditorAndWordTheFailureAsItsErrorBox) {
    TempDir dir;
    const auto file = dir / "MQTT_Set_Topic.xml";
    // A missing file counts as passed.
    EXPECT_EQ(check_topic_file(file).status, TopicFileCheck::Status::Passed);  // no file

    // Row 2 is a Float of dimension 2; the publish text for that failure allows only 4 or 8.
    write_bytes(file, "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" "
                      "Position=\"0\"/><row Topic=\"b\" QoS=\"0\" DataType=\"Float\" Dimension=\"2\" "
                      "Position=\"0\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
    const TopicFileCheck failed = check_topic_file(file);
    EXPECT_EQ(failed.status, TopicFileCheck::Status::Failed);
    EXPECT_EQ(failed.text.english(), "Error row 2!! [MQTT Publish] Dimension must be equal to 4 or 8");

    // A cut-off document cannot be parsed, so the status is Unreadable and the text names the
    // file.
    write_bytes(file, "<MQTT_Set_Topic><MQTT_Publish>");
    const TopicFileCheck damaged = check_topic_file(file);
    EXPECT_EQ(damaged.status, TopicFileCheck::Status::Unreadable);
    EXPECT_NE(damaged.text.english().find("MQTT_Set_Topic.xml"), std::string::npos) << damaged.text.english();
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// The import's list names every failing check of a row; the editor's box only the first.
TEST(TopicRowFailures, EveryFailingCheckInTheOrderOfTheChecks) {
    TopicTable table(TopicTableKind::Publish);
    // empty_row gives a row with the publish column count. Each filled cell below breaks a
    // different check, and Time is left empty while OnTimer is Y.
    TopicRow row = table.empty_row();
    row[publish_column::Topic] = "t";
    row[publish_column::Mnemonic] = "bell\x07";
    row[publish_column::QoS] = "5";
    row[publish_column::DataType] = "Int";
    row[publish_column::Dimension] = "3";
    row[publish_column::Position] = "-1";
    row[publish_column::Template] = "$";
    row[publish_column::OnTimer] = "Y";
    table.append_row(row);
    std::vector<int> messages;
    std::vector<std::size_t> columns;
    for (const TopicCheckResult& r : check_topic_row_failures(table, 0)) {
        messages.push_back(r.message);
        columns.push_back(r.column);
        EXPECT_EQ(r.row, 1u);
    }
    // Six failures come in check order with the bad character first; check_topic_row reports only
    // that first one, message 1350.
    EXPECT_EQ(messages, (std::vector<int>{1350, 1240, 753, 756, 778, 789}));
    EXPECT_EQ(columns, (std::vector<std::size_t>{publish_column::Mnemonic, publish_column::QoS,
                                                 publish_column::Dimension, publish_column::Position,
                                                 publish_column::Template, publish_column::Time}));
    EXPECT_EQ(check_topic_row(table, 0).message, 1350);
}

}  // namespace
}  // namespace tessera
