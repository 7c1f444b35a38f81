/*
 * Tests for the topic file functions. topic_file_text turns TopicTables into the exact XML text,
 * and load_topic_text parses text, using the given name in its problems. save_topic_file and
 * load_topic_file do the same through a file on disk. A load returns tables plus a list of
 * problems: it keeps what it can read and names what it cannot, and a missing file gives empty
 * tables and no problem.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/project_error.h"
#include "mqtt_topics/topic_file.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Only the Topic is set; every other column stays empty.
TopicRow publish_row(const char* topic) {
    TopicRow row(publish_column::Count);
    row[publish_column::Topic] = topic;
    return row;
}

TopicRow subscribe_row(const char* topic) {
    TopicRow row(subscribe_column::Count);
    row[subscribe_column::Topic] = topic;
    return row;
}

// The text has no whitespace between elements, writes every column as an attribute in column
// order, empty ones as "", and puts the version comment after the root.
TEST(TopicFileWrite, WritesRootThenCommentAndEveryAttributeInColumnOrder) {
    TopicTables t;
    TopicRow p = publish_row("plant/temp");
    p[publish_column::Retained] = "Y";
    p[publish_column::QoS] = "1";
    p[publish_column::DataType] = "Int";
    p[publish_column::Dimension] = "2";
    p[publish_column::Position] = "10";
    p[publish_column::IPAddress] = "10.0.0.1";
    p[publish_column::FormatHex] = "N";
    p[publish_column::InputTemplate] = "in";
    p[publish_column::Template] = "$VALUE$";
    p[publish_column::OnChange] = "Y";
    p[publish_column::OnCMD] = "N";
    p[publish_column::OnTimer] = "Y";
    p[publish_column::Time] = "500";
    p[publish_column::Mnemonic] = "Boiler";
    t.publish.append_row(p);
    t.subscribe.append_row(subscribe_row("plant/set"));

    // Subscribe columns come in their own order: Port and EthType follow IPAddress, and FormatHex
    // comes after InputTemplate.
    EXPECT_EQ(topic_file_text(t),
              "<MQTT_Set_Topic><MQTT_Publish>"
              "<row Topic=\"plant/temp\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
              "Position=\"10\" IPAddress=\"10.0.0.1\" FormatHex=\"N\" InputTemplate=\"in\" "
              "Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"Y\" Time=\"500\" "
              "Mnemonic=\"Boiler\"/>"
              "</MQTT_Publish><MQTT_Subscribe>"
              "<row Topic=\"plant/set\" Retained=\"\" QoS=\"\" DataType=\"\" Dimension=\"\" "
              "Position=\"\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" "
              "FormatHex=\"\" Template=\"\" Mnemonic=\"\"/>"
              "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->");
}

TEST(TopicFileWrite, EmptyTablesGiveTwoEmptyTableElements) {
    EXPECT_EQ(topic_file_text(TopicTables{}),
              "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>"
              "<!--SW_VERSION = 1.003-->");
}

struct EndCase {
    const char* name;
    std::vector<const char*> topics;
    // Each topic goes into both tables; written lists the Topic values read back.
    std::vector<std::string> written;  // topics found in the file after the round trip
};

class TopicFileTableEnd : public ::testing::TestWithParam<EndCase> {};

// Writing stops at the first row whose Topic is empty or only whitespace; rows after it are
// dropped even if filled.
TEST_P(TopicFileTableEnd, OnlyRowsBeforeTheFirstBlankTopicAreWritten) {
    const EndCase& c = GetParam();
    TopicTables t;
    for (const char* topic : c.topics) {
        t.publish.append_row(publish_row(topic));
        t.subscribe.append_row(subscribe_row(topic));
    }
    // "mem" is only the name used in problems.
    const TopicFileLoad back = load_topic_text(topic_file_text(t), "mem");
    EXPECT_TRUE(back.problems.empty());
    for (const TopicTable* table : {&back.tables.publish, &back.tables.subscribe}) {
        ASSERT_EQ(table->row_count(), c.written.size());
        for (std::size_t i = 0; i < c.written.size(); ++i) {
            EXPECT_EQ(table->cell(i, kTopicColumn), c.written[i]);
        }
    }
}

// A blank first row drops everything, "   " counts as blank, and spaces or tabs around a Topic are
// kept as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopicFileTableEnd,
    ::testing::Values(
        EndCase{"BlankFirstRowLosesTheRest", {"", "second"}, {}},
        EndCase{"BlanksOnlyEndTheTable", {"a", "   ", "c"}, {"a"}},
        EndCase{"SurroundingBlanksAreKept", {"  a  ", "b\t"}, {"  a  ", "b\t"}},
        EndCase{"AllRowsFilled", {"a", "b", "c"}, {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field of three rows per table must come back equal, including text XML must escape, line
// breaks and tabs.
TEST(TopicFileRoundTrip, GivesBackEveryFieldHiddenOnesIncluded) {
    TopicTables t;
    for (int r = 0; r < 3; ++r) {
        TopicRow p(publish_column::Count);
        for (std::size_t c = 0; c < p.size(); ++c) p[c] = "p" + std::to_string(r) + "." + std::to_string(c);
        t.publish.append_row(p);
        TopicRow s(subscribe_column::Count);
        for (std::size_t c = 0; c < s.size(); ++c) s[c] = "s" + std::to_string(r) + "." + std::to_string(c);
        t.subscribe.append_row(s);
    }
    // Texts that XML must escape, line breaks, tabs, non-ASCII text and empty fields.
    t.publish.set_cell(0, publish_column::Template, "{\"v\":$VALUE$,\r\n\"u\":\"<&'>\"}\tend");
    t.publish.set_cell(1, publish_column::Topic, "Temperatur \xC2\xB0" "C");
    t.publish.set_cell(2, publish_column::Retained, "");
    t.subscribe.set_cell(1, subscribe_column::Template, "line1\nline2\rline3");
    t.subscribe.set_cell(2, subscribe_column::EthType, "UDP");

    TempDir dir;
    save_topic_file(dir / "MQTT_Set_Topic.xml", t);
    const TopicFileLoad back = load_topic_file(dir / "MQTT_Set_Topic.xml");
    EXPECT_TRUE(back.problems.empty());
    // Equal tables means every field of every row matches.
    EXPECT_EQ(back.tables, t);
}

// A missing file is no problem, just empty tables.
TEST(TopicFileRead, MissingFileGivesEmptyTablesWithoutProblems) {
    TempDir dir;
    const TopicFileLoad loaded = load_topic_file(dir / "MQTT_Set_Topic.xml");
    EXPECT_TRUE(loaded.problems.empty());
    EXPECT_EQ(loaded.tables, TopicTables{});
}

// n self-closing elements named element, with Topics t1 to tn.
std::string rows(int n, const char* element = "row") {
    std::string out;
    for (int i = 1; i <= n; ++i) {
        out += "<" + std::string(element) + " Topic=\"t" + std::to_string(i) + "\"/>";
    }
    return out;
}

// A table with more than 1024 rows keeps the first 1024, t1 to t1024, and gives one problem naming
// the count and the file; a table of exactly 1024 rows gives no problem.
TEST(TopicFileRead, KeepsTheFirst1024RowsOfALongerTableAndSaysSo) {
    const std::string xml = "<MQTT_Set_Topic><MQTT_Publish>" + rows(1100) +
                            "</MQTT_Publish><MQTT_Subscribe>" + rows(1024) +
                            "</MQTT_Subscribe></MQTT_Set_Topic>";
    const TopicFileLoad loaded = load_topic_text(xml, "big.xml");
    ASSERT_EQ(loaded.tables.publish.row_count(), 1024u);
    EXPECT_EQ(loaded.tables.publish.cell(1023, kTopicColumn), "t1024");
    EXPECT_EQ(loaded.tables.subscribe.row_count(), 1024u);
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].english().find("1100 rows in MQTT_Publish"), std::string::npos);
    EXPECT_NE(loaded.problems[0].english().find("big.xml"), std::string::npos);

    // Writing the trimmed tables and reading them back gives 1024 rows and no problem.
    const TopicFileLoad again = load_topic_text(topic_file_text(loaded.tables), "again");
    EXPECT_EQ(again.tables.publish.row_count(), 1024u);
    EXPECT_TRUE(again.problems.empty());
}

struct ForeignCase {
    const char* name;
    std::string xml;
    std::vector<std::string> publish_topics;
    std::vector<std::string> subscribe_topics;
    // Problem i must hold problem_words[i] and the file name.
    std::vector<std::string> problem_words;  // one entry per expected problem: a word it holds
};

class TopicFileForeign : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(TopicFileForeign, LoadsWhatItCanAndNamesWhatItCannot) {
    const ForeignCase& c = GetParam();
    const TopicFileLoad loaded = load_topic_text(c.xml, "foreign.xml");
    ASSERT_EQ(loaded.tables.publish.row_count(), c.publish_topics.size());
    for (std::size_t i = 0; i < c.publish_topics.size(); ++i) {
        EXPECT_EQ(loaded.tables.publish.cell(i, kTopicColumn), c.publish_topics[i]);
    }
    ASSERT_EQ(loaded.tables.subscribe.row_count(), c.subscribe_topics.size());
    for (std::size_t i = 0; i < c.subscribe_topics.size(); ++i) {
        EXPECT_EQ(loaded.tables.subscribe.cell(i, kTopicColumn), c.subscribe_topics[i]);
    }
    ASSERT_EQ(loaded.problems.size(), c.problem_words.size());
    for (std::size_t i = 0; i < c.problem_words.size(); ++i) {
        EXPECT_NE(loaded.problems[i].english().find(c.problem_words[i]), std::string::npos) << loaded.problems[i].english();
        EXPECT_NE(loaded.problems[i].english().find("foreign.xml"), std::string::npos) << loaded.problems[i].english();
    }
}

// The root's name is not checked, comments, processing instructions and whitespace are skipped, a
// child of any name counts as a row, and tables must be direct children of the root. A missing
// table is named, and text that does not parse gives "not valid XML".
INSTANTIATE_TEST_SUITE_P(
    Files, TopicFileForeign,
    ::testing::Values(
        ForeignCase{"DeclarationAndCommentBeforeTheRoot",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- hand made -->\n"
                    "<Topics><MQTT_Publish>" + rows(2) + "</MQTT_Publish>"
                    "<MQTT_Subscribe>" + rows(1) + "</MQTT_Subscribe></Topics>",
                    {"t1", "t2"}, {"t1"}, {}},
        ForeignCase{"IndentedWithCommentsBetweenRows",
                    "<MQTT_Set_Topic>\n  <MQTT_Publish>\n    <row Topic=\"a\"/>\n    <!-- x -->\n"
                    "    <?pi x?>\n    <row Topic=\"b\"/>\n  </MQTT_Publish>\n"
                    "  <MQTT_Subscribe>\n  </MQTT_Subscribe>\n</MQTT_Set_Topic>",
                    {"a", "b"}, {}, {}},
        ForeignCase{"RowsWithOtherNamesCount",
                    "<r><MQTT_Publish>" + rows(1, "entry") + rows(1) +
                    "</MQTT_Publish><MQTT_Subscribe/></r>",
                    {"t1", "t1"}, {}, {}},
        ForeignCase{"MissingSubscribeTableKeepsThePublishRows",
                    "<MQTT_Set_Topic><MQTT_Publish>" + rows(3) + "</MQTT_Publish></MQTT_Set_Topic>",
                    {"t1", "t2", "t3"}, {}, {"MQTT_Subscribe"}},
        ForeignCase{"TablesNotUnderTheRootAreNotFound",
                    "<a><b><MQTT_Publish>" + rows(1) + "</MQTT_Publish></b></a>",
                    {}, {}, {"MQTT_Publish", "MQTT_Subscribe"}},
        ForeignCase{"NotWellFormed",
                    "<MQTT_Set_Topic><MQTT_Publish>" + rows(1) + "</MQTT_Set_Topic>",
                    {}, {}, {"not valid XML"}},
        // Bytes that are not UTF-8 (Windows-1252 text, a cut sequence): shown as marks, so
        // each table's rows are named.
        ForeignCase{"BytesThatAreNotUtf8",
                    "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"ok\"/><row Topic=\"caf\xE9\"/>"
                    "<row Topic=\"t\" Mnemonic=\"\xC3\"/></MQTT_Publish>"
                    "<MQTT_Subscribe><row Topic=\"s\" InputTemplate=\"\xFF\"/></MQTT_Subscribe></MQTT_Set_Topic>",
                    {"ok", "caf\xE9", "t"}, {"s"}, {"MQTT_Publish, rows 2, 3;", "MQTT_Subscribe, rows 1;"}},
        ForeignCase{"EmptyFile", "", {}, {}, {"not valid XML"}},
        ForeignCase{"OnlyAComment", "<!-- nothing -->", {}, {}, {"not valid XML"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only Topic and QoS get values; unknown attributes such as Colour are dropped and are not written
// back.
TEST(TopicFileRead, MissingAttributesGiveEmptyFieldsAndUnknownOnesAreDropped) {
    const TopicFileLoad loaded = load_topic_text(
        "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" QoS=\"2\" Colour=\"red\"/></MQTT_Publish>"
        "<MQTT_Subscribe/></MQTT_Set_Topic>",
        "mem");
    ASSERT_EQ(loaded.tables.publish.row_count(), 1u);
    const TopicRow& row = loaded.tables.publish.row(0);
    EXPECT_EQ(row[publish_column::QoS], "2");
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c != publish_column::Topic && c != publish_column::QoS) {
            EXPECT_EQ(row[c], "") << c;
        }
    }
    EXPECT_EQ(topic_file_text(loaded.tables).find("Colour"), std::string::npos);
}

TEST(TopicFileWrite, AFileThatCannotBeWrittenIsReportedAndTheOldFileStays) {
    TempDir dir;
    // A missing parent folder makes save_topic_file throw ProjectError.
    EXPECT_THROW(save_topic_file(dir / "missing" / "MQTT_Set_Topic.xml", TopicTables{}), ProjectError);

    // A folder in the way of the file: the rename fails and the folder is untouched.
    std::filesystem::create_directory(dir / "MQTT_Set_Topic.xml");
    // The error names the file, the folder stays, and the directory holds exactly one entry, so no
    // temporary file is left.
    try {
        save_topic_file(dir / "MQTT_Set_Topic.xml", TopicTables{});
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("MQTT_Set_Topic.xml"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "MQTT_Set_Topic.xml"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()), 1);  // no temporary left
}

// A folder at the file's path gives empty tables and one problem naming the path instead of an
// exception.
TEST(TopicFileRead, UnreadablePathIsAProblemNotACrash) {
    TempDir dir;
    std::filesystem::create_directory(dir / "MQTT_Set_Topic.xml");
    const TopicFileLoad loaded = load_topic_file(dir / "MQTT_Set_Topic.xml");
    EXPECT_EQ(loaded.tables, TopicTables{});
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].english().find("MQTT_Set_Topic.xml"), std::string::npos);
}

}  // namespace
}  // namespace tessera
