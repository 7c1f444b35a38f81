/*
 * Runs the cfg2093 check command as a separate process against project folders written with the
 * project's own save functions, then compares its exit status, standard output and standard error.
 * Each test writes ParGen.xml, and sometimes MQTT_Set_Topic.xml, into a fresh project folder. The
 * expected statuses are 0 when everything passes, 1 when a check fails or a warning meets
 * --strict, and 2 when a file, folder or command line cannot be read. With a single folder, stdout
 * stays empty and every message goes to stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pargen/pargen_file.h"
#include "run_command.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Prepends the subcommand name, so each test passes only the folders and options it checks.
testing::SplitOutput run_check(const TempDir& scratch, const std::string& arguments) {
    return testing::run_cfg2093(scratch.path(), "check " + arguments);
}

// New-project values alone fail the NTP poll-time check, as
// AProjectWithoutParGenIsCheckedWithTheNewProjectValues shows, so 3600 is set to give a baseline
// that passes; each failing case changes one key from here.
TParGenSettings valid_settings() {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("NTP_Poll_Time", "3600");
    return s;
}

class CheckCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;
    // Double quotes keep a temporary path that holds spaces as one argument of the command line
    // string.
    std::string project_arg() const { return "\"" + project.path().string() + "\""; }
};

TEST_F(CheckCommand, PassingSettingsExitZeroAndPrintNothing) {
    save_pargen_file(project / "ParGen.xml", valid_settings());
    const testing::SplitOutput run = run_check(scratch, project_arg());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckCommand, FirstFailurePrintsItsMessageOnOneLineAndExitsOne) {
    struct Case {
        const char* key;
        const char* text;
        const char* line;
    };
    // Each case breaks one settings key: 497 is one past the 496 limit for EtherNet/IP input
    // bytes, and an empty IP part falls outside its 0 to 255 range; the message must be exactly
    // one line on stderr.
    for (const Case& c : {
             Case{"EtherNetIP_NB_Input", "497", "Error EtherNet/IP!! Number Byte Input must be between 0 and 496\n"},
             Case{"Ethernet_IP3", "", "Error Ethernet!! IP Address 3 must be between 0 and 255\n"},
         }) {
        // Starts from the passing baseline each round, so only this case's key fails; the file is
        // overwritten in place.
        TParGenSettings s = valid_settings();
        s.set_text(c.key, c.text);
        save_pargen_file(project / "ParGen.xml", s);
        const testing::SplitOutput run = run_check(scratch, project_arg());
        EXPECT_EQ(run.exit_code, 1) << c.key;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.line);
    }
}

TEST_F(CheckCommand, TopicTablesAreCheckedAfterTheSettingsAndWordedAsTheEditorsErrorBox) {
    // A row that passes every editor check; the cases reuse it so the failing row is the second in
    // its table, numbered from 1 in the message.
    const std::string good_row = "<row Topic=\"a\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" Position=\"0\"/>";
    struct Case {
        std::string topics;
        int exit_code;
        const char* err_start;
    };
    // Position 1440 is one past the last valid 1439; a row with an empty Topic ends its table, so
    // the rows after it are never checked; a cut-off file exits 2 with text starting "The file";
    // QoS 7 and an empty QoS both break the 0, 1 or 2 rule, and the row number counts within its
    // own table.
    for (const Case& c : {
             Case{"<MQTT_Set_Topic><MQTT_Publish>" + good_row + "</MQTT_Publish><MQTT_Subscribe>" +
                      good_row + "<row Topic=\"b\" QoS=\"2\" DataType=\"Int\" Dimension=\"4\" Position=\"1440\"/>"
                      "</MQTT_Subscribe></MQTT_Set_Topic>",
                  1, "Error row 2!! [MQTT Subscribe] Position must be beetween 0 and 1439\n"},
             Case{"<MQTT_Set_Topic><MQTT_Publish>" + good_row + "<row Topic=\"\"/><row Topic=\"x\"/>"
                      "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
                  0, ""},  // rows after the end of a table are not checked
             Case{"<MQTT_Set_Topic><MQTT_Publish>", 2, "The file"},
             Case{"<MQTT_Set_Topic><MQTT_Publish>" + good_row + "<row Topic=\"q\" QoS=\"7\" DataType=\"Int\" "
                      "Dimension=\"4\" Position=\"8\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
                  1, "Error row 2!! [MQTT Publish] QoS must be 0, 1 or 2\n"},
             Case{"<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe><row Topic=\"q\" QoS=\"\" DataType=\"Int\" "
                      "Dimension=\"4\" Position=\"8\"/></MQTT_Subscribe></MQTT_Set_Topic>",
                  1, "Error row 1!! [MQTT Subscribe] QoS must be 0, 1 or 2\n"},
         }) {
        // ParGen.xml is rewritten valid each round, so only the topic file decides the outcome.
        save_pargen_file(project / "ParGen.xml", valid_settings());
        write_bytes(project / "MQTT_Set_Topic.xml", c.topics);
        const testing::SplitOutput run = run_check(scratch, project_arg());
        EXPECT_EQ(run.exit_code, c.exit_code) << c.topics;
        // rfind at position 0 tests that stderr starts with err_start; the empty err_start of the
        // passing case matches anything, so that case is judged by its exit status alone.
        EXPECT_EQ(run.err.rfind(c.err_start, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }

    // A settings failure is reported first, the topic tables unchecked: with both failing, only
    // the settings failure is reported.
    TParGenSettings s = valid_settings();
    // Breaks the settings while the topic file written below holds a row with Dimension 3, so both
    // parts would fail.
    s.set_text("Ethernet_IP3", "");
    save_pargen_file(project / "ParGen.xml", s);
    write_bytes(project / "MQTT_Set_Topic.xml",
                "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" QoS=\"0\" DataType=\"Int\" Dimension=\"3\" "
                "Position=\"0\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
    const testing::SplitOutput both = run_check(scratch, project_arg());
    EXPECT_EQ(both.exit_code, 1);
    EXPECT_EQ(both.err, "Error Ethernet!! IP Address 3 must be between 0 and 255\n");
}

// Topics a broker refuses and topics given twice are warnings: printed naming the row, failing
// the check only with --strict.
TEST_F(CheckCommand, TopicWarningsArePrintedAndFailOnlyWhenStrict) {
    // The settings are valid for every case, so the topic warning is the only output.
    save_pargen_file(project / "ParGen.xml", valid_settings());
    struct Case {
        const char* publish_topics[2];
        const char* warning;
    };
    // The first case shows that a leading space does not make a topic distinct, and the warning
    // quotes row 2's text as written; the second puts the # wildcard into a publish topic.
    for (const Case& c : {
             Case{{"plant/a", " plant/a"}, "warning: [MQTT Publish] rows 1 and 2 have the same topic \" plant/a\"\n"},
             Case{{"plant/a", "plant/#"},
                  "warning: [MQTT Publish] row 2 \"plant/#\": a publish topic must not hold the wildcards + or #; "
                  "a broker refuses it\n"},
         }) {
        std::string rows;
        for (int i = 0; i < 2; ++i) {
            // Positions 0 and 4 with Dimension 4 give bytes 0 to 3 and 4 to 7, so the rows do not
            // overlap and no byte-map warning joins the expected one.
            rows += "<row Topic=\"" + std::string(c.publish_topics[i]) + "\" QoS=\"1\" DataType=\"Int\" Dimension=\"4\" "
                    "Position=\"" + std::to_string(4 * i) + "\"/>";
        }
        write_bytes(project / "MQTT_Set_Topic.xml",
                    "<MQTT_Set_Topic><MQTT_Publish>" + rows + "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
        const testing::SplitOutput run = run_check(scratch, project_arg());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, c.warning);
        // Under --strict the warning text is unchanged; only the exit status turns to 1.
        const testing::SplitOutput strict = run_check(scratch, project_arg() + " --strict");
        EXPECT_EQ(strict.exit_code, 1);
        EXPECT_EQ(strict.err, c.warning);
    }
}

TEST_F(CheckCommand, AProjectWithoutParGenIsCheckedWithTheNewProjectValues) {
    // No ParGen.xml is written, so the check falls back to new-project values, whose NTP poll time
    // fails; the last expectation shows that the check does not save those values.
    const testing::SplitOutput run = run_check(scratch, project_arg());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Error NTP!! Poll Time must be between 0 and 10000000 seconds\n");
    EXPECT_FALSE(std::filesystem::exists(project / "ParGen.xml")) << "checking writes nothing";
}

TEST_F(CheckCommand, SeveralFoldersReportEachAndExitWithTheWorst) {
    TempDir second;
    save_pargen_file(project / "ParGen.xml", valid_settings());
    TParGenSettings failing = valid_settings();
    failing.set_text("Ethernet_IP3", "");
    save_pargen_file(second / "ParGen.xml", failing);
    // A path inside project that is never created, so it cannot be read.
    const std::string missing = (project / "missing").string();
    testing::SplitOutput run =
        run_check(scratch, project_arg() + " \"" + second.path().string() + "\" --jobs 2");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, project.path().string() + ": ok\n" + second.path().string() + ": failed\n");
    EXPECT_EQ(run.err, second.path().string() + ": Error Ethernet!! IP Address 3 must be between 0 and 255\n");
    // The arguments come in another order and without --jobs; the unreadable folder is listed as
    // failed, and it raises the exit status to 2 above second's 1.
    run = run_check(scratch, "\"" + second.path().string() + "\" \"" + missing + "\" " + project_arg());
    EXPECT_EQ(run.exit_code, 2) << "a folder that cannot be read is the worst";
    EXPECT_EQ(run.out, second.path().string() + ": failed\n" + missing + ": failed\n" + project.path().string() + ": ok\n");
}

TEST_F(CheckCommand, UnreadableSettingsExitTwoWithTheErrorText) {
    // The Par_Gen element closes before NTP_Poll_Time does, so the file is not well-formed XML;
    // the message must name the file and the XML problem.
    write_bytes(project / "ParGen.xml", "<Par_Gen><NTP_Poll_Time>5</Par_Gen>");
    testing::SplitOutput run = run_check(scratch, project_arg());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("ParGen.xml"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not valid XML"), std::string::npos) << run.err;

    run = run_check(scratch, "\"" + (project / "no such project").string() + "\"");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("no such project"), std::string::npos) << run.err;

    // Giving no folder at all is a command-line error, answered with usage text.
    run = run_check(scratch, "");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("Usage"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tessera
