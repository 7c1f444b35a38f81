/*
 * Runs cfg2093 map, and check on the same project, against a topic file whose rows are placed to
 * raise each kind of byte-map finding. save_project_with_warnings writes the tables with rows from
 * mapped_row, whose two numbers are Position and Dimension. It also writes settings with a valid
 * NTP poll time and 100 output bytes. The tests compare the text listing, pick fragments from the
 * JSON form, and fix the exit status: 0 for findings without --strict, 1 for warnings under
 * --strict or a failed check, and 2 for anything unreadable.
 */
#include <gtest/gtest.h>

#include <string>

#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_file.h"
#include "run_command.h"
#include "support/temp_dir.h"
#include "support/topic_rows.h"

namespace tessera {
namespace {

using testing::mapped_row;
using testing::TempDir;
using testing::write_bytes;

class MapCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;

    std::string project_arg() const { return "\"" + project.path().string() + "\""; }
    // options is appended right after the quoted folder, so it must start with a space.
    testing::SplitOutput run(const std::string& command, const std::string& options = "") {
        return testing::run_cfg2093(scratch.path(), command + " " + project_arg() + options);
    }

    // Publish: rows reading the same bytes and one past the area. Subscribe: two rows
    // writing the same bytes, one beyond the exchanged bytes, one not mapped.
    void save_project_with_warnings() {
        TopicTables tables;
        // Position 8 with Dimension 4 covers bytes 8 to 11, and row 2 covers 8 to 9; shared bytes
        // that are only read draw no warning. Row 3's bytes 1438 to 1441 run past the last byte,
        // 1439.
        tables.publish.append_row(mapped_row(tables.publish, "pub/b", "8", "4"));
        tables.publish.append_row(mapped_row(tables.publish, "pub/a", "8", "2"));
        tables.publish.append_row(mapped_row(tables.publish, "pub/end", "1438", "4"));
        // sub/x covers bytes 0 to 3 and sub/y bytes 2 to 3, so both write bytes 2 and 3; sub/far's
        // 200 to 207 lie past the 100 exchanged bytes; sub/bad has no Position and cannot be
        // mapped.
        tables.subscribe.append_row(mapped_row(tables.subscribe, "sub/x", "0", "4"));
        tables.subscribe.append_row(mapped_row(tables.subscribe, "sub/y", "2", "2"));
        tables.subscribe.append_row(mapped_row(tables.subscribe, "sub/far", "200", "8"));
        tables.subscribe.append_row(mapped_row(tables.subscribe, "sub/bad", "", "8"));
        save_topic_file(project / "MQTT_Set_Topic.xml", tables);
        TParGenSettings settings = TParGenSettings::new_project();
        settings.set_text("NTP_Poll_Time", "3600");
        // The output side exchanges 100 bytes, while the input side keeps the new-project count,
        // shown as 496 in the listing.
        settings.set_text("EtherNetIP_NB_Output", "100");
        save_pargen_file(project / "ParGen.xml", settings);
    }
};

TEST_F(MapCommand, TextListsRowsByPositionThenWarningsAndNotes) {
    save_project_with_warnings();
    const testing::SplitOutput r = run("map");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Each section lists its rows with first and last byte (first plus dimension minus one), then
    // its warnings, then its notes.
    EXPECT_EQ(r.out,
              "Input data area (MQTT Publish): 1440 bytes, 496 bytes exchanged with the PLC\n"
              "   row  first   last  topic\n"
              "     1      8     11  pub/b\n"
              "     2      8      9  pub/a\n"
              "     3   1438   1441  pub/end\n"
              "warning: [MQTT Publish] row 3 \"pub/end\": bytes 1438 to 1441 run past the end of the data area "
              "(last byte 1439)\n"
              "note: [MQTT Publish] row 3 \"pub/end\": bytes 1438 to 1441 lie beyond the 496 bytes exchanged "
              "with the PLC\n"
              "\n"
              "Output data area (MQTT Subscribe): 1440 bytes, 100 bytes exchanged with the PLC\n"
              "   row  first   last  topic\n"
              "     1      0      3  sub/x\n"
              "     2      2      3  sub/y\n"
              "     3    200    207  sub/far\n"
              "warning: [MQTT Subscribe] rows 1 \"sub/x\" and 2 \"sub/y\" both write bytes 2 to 3\n"
              "note: [MQTT Subscribe] row 3 \"sub/far\": bytes 200 to 207 lie beyond the 100 bytes exchanged "
              "with the PLC\n"
              "note: [MQTT Subscribe] row 4 \"sub/bad\": Position \"\" and Dimension \"8\" give no byte range; "
              "the row is not mapped\n");
}

TEST_F(MapCommand, JsonAndStrictExitStatus) {
    save_project_with_warnings();
    testing::SplitOutput r = run("map", " --json --strict");
    EXPECT_EQ(r.exit_code, 1) << "warnings fail only with --strict";
    EXPECT_EQ(r.err, "");
    // JSON ranges end one past the last byte, so the overlap on bytes 2 to 3 reads start 2, end 4.
    EXPECT_NE(r.out.find("\"subscribe\": {\"area\": 1440, \"exchanged\": 100, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"overlaps\": [{\"rows\": [1, 2], \"start\": 2, \"end\": 4}]"), std::string::npos);
    // not_mapped lists row numbers counted from 1.
    EXPECT_NE(r.out.find("\"not_mapped\": [4], "), std::string::npos);

    // A topic twice and a topic a broker refuses are warnings too.
    TopicTables twice;
    twice.publish.append_row(mapped_row(twice.publish, "pub/a", "0", "1"));
    twice.publish.append_row(mapped_row(twice.publish, "pub/a", "4", "1"));
    // A + that shares its level with other characters is refused, and the JSON names the problem
    // wildcard_level.
    twice.subscribe.append_row(mapped_row(twice.subscribe, "sub/a+", "0", "1"));
    save_topic_file(project / "MQTT_Set_Topic.xml", twice);
    r = run("map", " --json --strict");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("\"duplicates\": [{\"rows\": [1, 2]}], \"refused_topics\": []}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"duplicates\": [], \"refused_topics\": [{\"row\": 1, \"problem\": \"wildcard_level\"}]}}"),
              std::string::npos) << r.out;
    // Without --strict, the same warnings print in the text form and the exit status stays 0.
    r = run("map");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("\nwarning: [MQTT Publish] rows 1 and 2 have the same topic \"pub/a\"\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nwarning: [MQTT Subscribe] row 1 \"sub/a+\": a wildcard must be a whole level"),
              std::string::npos) << r.out;

    // Notes alone (a row beyond the exchanged bytes) are no warning, even with --strict.
    TopicTables tables;
    tables.subscribe.append_row(mapped_row(tables.subscribe, "sub/far", "200", "8"));
    save_topic_file(project / "MQTT_Set_Topic.xml", tables);
    // Bytes beyond the exchanged count are only a note, so --strict still exits 0.
    r = run("map", " --strict");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("note: "), std::string::npos);
}

TEST_F(MapCommand, ProjectThatCannotBeReadExitsTwo) {
    struct Case {
        const char* file;
        const char* bytes;
        const char* options;
        const char* said;
    };
    // A cut-off topic file, a topic file without its MQTT_Subscribe table, a cut-off ParGen.xml
    // and an unknown option each exit 2; said is text the error must contain.
    for (const Case& c : {
             Case{"MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>", "", "MQTT_Set_Topic.xml"},
             Case{"MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>", "", "MQTT_Subscribe"},
             Case{"ParGen.xml", "<Par_Gen>", "", "ParGen.xml"},
             Case{nullptr, nullptr, " --jsn", "--jsn"},
         }) {
        TempDir folder;
        // The option case writes nothing, leaving the misspelled option as the error that is
        // named.
        if (c.file != nullptr) write_bytes(folder / c.file, c.bytes);
        const testing::SplitOutput r =
            testing::run_cfg2093(scratch.path(), "map \"" + folder.path().string() + "\"" + c.options);
        EXPECT_EQ(r.exit_code, 2) << c.said;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    // A folder that does not exist exits 2 as well.
    const testing::SplitOutput r = testing::run_cfg2093(scratch.path(), "map \"" + (project / "none").string() + "\"");
    EXPECT_EQ(r.exit_code, 2);
}

TEST_F(MapCommand, CheckPrintsTheMapWarningsAfterItsChecks) {
    save_project_with_warnings();
    // The check runs the topic editor's checks too, which refuse the row without a Position.
    testing::SplitOutput r = run("check");
    EXPECT_EQ(r.exit_code, 1);
    // Only the first stderr line is compared: the editor's error on row 4 leads, and the map
    // warnings still follow it.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "Error row 4!! [MQTT Subscribe] Position must be beetween 0 and 1439");
    EXPECT_NE(r.err.find("\nwarning: [MQTT Subscribe] rows 1"), std::string::npos) << r.err;
    TopicTables tables = load_topic_file(project / "MQTT_Set_Topic.xml").tables;
    // erase_row takes a zero-based index, so 3 removes row 4, sub/bad.
    tables.subscribe.erase_row(3);
    save_topic_file(project / "MQTT_Set_Topic.xml", tables);

    r = run("check");
    EXPECT_EQ(r.exit_code, 0) << "warnings alone do not fail the check";
    EXPECT_EQ(r.out, "");
    // check prints the warnings but not the notes. Row 3's Position 1438 passes the editor's 0 to
    // 1439 rule, so only the byte map sees it run past the end.
    EXPECT_EQ(r.err,
              "warning: [MQTT Publish] row 3 \"pub/end\": bytes 1438 to 1441 run past the end of the data area "
              "(last byte 1439)\n"
              "warning: [MQTT Subscribe] rows 1 \"sub/x\" and 2 \"sub/y\" both write bytes 2 to 3\n");
    r = run("check", " --strict");
    EXPECT_EQ(r.exit_code, 1);

    TParGenSettings settings = TParGenSettings::new_project();
    // The empty poll time fails the settings, yet the map warnings are still printed after the
    // settings error.
    settings.set_text("NTP_Poll_Time", "");
    save_pargen_file(project / "ParGen.xml", settings);
    r = run("check");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "Error NTP!! Poll Time must be between 0 and 10000000 seconds");
    EXPECT_NE(r.err.find("\nwarning: [MQTT Subscribe] rows 1"), std::string::npos) << r.err;

    // The settings pass again and the topic file is cut off after its root tag, so the unreadable
    // topic file alone gives exit 2.
    write_bytes(project / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic>");
    settings.set_text("NTP_Poll_Time", "1");
    save_pargen_file(project / "ParGen.xml", settings);
    r = run("check");  // a topic file that cannot be read as the editor reads it
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("MQTT_Set_Topic.xml"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tessera
