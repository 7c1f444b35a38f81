#include <gtest/gtest.h>

#include <string>

#include "lang/message_table.h"
#include "mqtt_topics/topic_csv.h"
#include "mqtt_topics/topic_file.h"
#include "run_command.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TopicRow row_of(const TopicTable& table, std::vector<std::pair<const char*, std::string>> fields) {
    TopicRow row = table.empty_row();
    for (const auto& [name, text] : fields) row[*table.column_of(name)] = text;
    return row;
}

class TopicsCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;
    TopicTables tables;

    std::string quoted(const std::filesystem::path& p) const { return "\"" + p.string() + "\""; }
    testing::SplitOutput run(const std::string& arguments) {
        return testing::run_cfg2093(scratch.path(), "topics " + arguments);
    }
    void save_tables() {
        tables.publish.append_row(row_of(tables.publish, {{"Topic", "plant/temp"}, {"DataType", "Float"},
                                                          {"Dimension", "4"}, {"Position", "0"},
                                                          {"Template", "{\"t\": $VALUE$}"}, {"IPAddress", "1.2.3.4"}}));
        tables.subscribe.append_row(row_of(tables.subscribe, {{"Topic", "plant/valve"}, {"DataType", "Int"},
                                                              {"Dimension", "2"}, {"Position", "8"},
                                                              {"Mnemonic", "Grüße; zwei\nZeilen"}}));
        save_topic_file(project / "MQTT_Set_Topic.xml", tables);
    }
};

TEST_F(TopicsCommand, ExportWritesTheTableToStandardOutputOrAFile) {
    save_tables();
    testing::SplitOutput r = run("export " + quoted(project.path()) + " --table subscribe");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, topic_csv_text(tables.subscribe));

    r = run("export " + quoted(project.path()) + " --out " + quoted(scratch / "pub.csv") + " --table publish");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_bytes(scratch / "pub.csv"), topic_csv_text(tables.publish));

    // A project without a topic file exports an empty table: the header alone.
    TempDir empty;
    r = run("export " + quoted(empty.path()) + " --table publish");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, topic_csv_text(TopicTable(TopicTableKind::Publish)));
}

TEST_F(TopicsCommand, WrongArgumentsOrAnUnreadableProjectExitTwo) {
    write_bytes(project / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish/>");
    for (const std::string& arguments : {
             "export " + quoted(project.path()) + " --table publish",
             "export " + quoted(project / "missing") + " --table publish",
             "export " + quoted(project.path()) + " --table both",
             "export " + quoted(project.path()),
             "merge " + quoted(project.path()) + " --table publish",
             "import " + quoted(project.path()) + " --table publish",
         }) {
        const testing::SplitOutput r = run(arguments);
        EXPECT_EQ(r.exit_code, 2) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_NE(r.err, "") << arguments;
    }
}

}  // namespace
}  // namespace tessera
