/*
 * Tests the hand-off to the updater: hand_off_update stores the chosen address and update option
 * in the app state, writes the job file into the program folder, then starts the updater and waits
 * for it. describe_updater_outcome turns the resulting LaunchOutcome into one message. A shell
 * script stands in for the updater, so these tests build only outside Windows, while the
 * update_address test runs on every platform. Each fixture test gets a fresh temporary home that
 * serves as the program folder, with MASTER and PROJECTS below it.
 */
#include "update/updater_handoff.h"

#include <gtest/gtest.h>

#include "lang/message_table.h"

#include "app/app_state.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "support/temp_dir.h"

#ifndef _WIN32

namespace fs = std::filesystem;

namespace tessera {
namespace {

class HandOff : public ::testing::Test {
protected:
    testing::TempDir home;
    AppState state;
    SteadyClock clock;

    void SetUp() override {
        state.Program_Folder = home.path();
        state.Master_Folder = home / "MASTER";
        state.Projects_Folder = home / "PROJECTS";
        state.settings.Project_Name = "Line 1";
        // Project_Folder is assigned directly, so a test can point it at another folder before the
        // hand-off.
        state.Project_Folder = state.Projects_Folder / "Line 1";
    }

    // An updater that keeps a copy of the job it found, counts its arguments and exits 7.
    void install_updater() {
        // The cd makes the script's relative names refer to home, where the job file is written.
        const fs::path updater = updater_program_path(home.path());
        testing::write_bytes(updater,
                             "#!/bin/sh\ncd \"$(dirname \"$0\")\"\ncp Ethernet_Update.xml seen.xml\n"
                             "echo $# > arguments.txt\nexit 7\n");
        // Gives the owner the execute bit; without it the script could not be run as a program.
        fs::permissions(updater, fs::perms::owner_all);
    }
};

TEST_F(HandOff, RemembersTheChoicesWritesTheJobAndWaitsForTheUpdater) {
    install_updater();
    const LaunchOutcome outcome =
        hand_off_update(state, "127.0.0.1", UpdateOption::Configuration, false, clock, {}, 60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::Ended);
    EXPECT_EQ(outcome.end.exit_code, 7);
    EXPECT_EQ(state.settings.Last_IP, "127.0.0.1");
    // The state stores UpdateOption::Configuration as 2, and Read_Back takes the false passed in.
    EXPECT_EQ(state.Update_Option, 2);
    EXPECT_FALSE(state.Read_Back);
    // The job was complete when the updater started, and it got no arguments.
    const std::string job = testing::read_bytes(home / "Ethernet_Update.xml");
    EXPECT_EQ(testing::read_bytes(home / "seen.xml"), job);
    // Builds the same job independently, so any extra or missing content in the written file fails
    // here.
    EXPECT_EQ(job, job_file_text(update_job_for(state, "127.0.0.1", UpdateOption::Configuration, false)));
    EXPECT_EQ(testing::read_bytes(home / "arguments.txt"), "0\n");
    EXPECT_EQ(describe_updater_outcome(outcome).english(), "The updater ended with code 7.");
}

TEST_F(HandOff, AJobFileThatCannotBeWrittenStopsBeforeTheUpdater) {
    install_updater();
    // A folder standing at the job file's path makes the write fail before launch, so neither of
    // the script's output files appears.
    fs::create_directories(home / "Ethernet_Update.xml" / "in the way");
    EXPECT_THROW(hand_off_update(state, "127.0.0.1", UpdateOption::Firmware, true, clock, {}, 60000),
                 ProjectError);
    EXPECT_FALSE(fs::exists(home / "seen.xml"));
    EXPECT_FALSE(fs::exists(home / "arguments.txt"));
}

TEST_F(HandOff, AProjectFolderThatTheJobCannotNameIsShownWithItsMessageAndNothingRuns) {
    install_updater();
    state.messages.Default_Messages();
    // A control byte in the folder name is something the job file cannot express.
    state.Project_Folder = state.Projects_Folder / "Line\x01";
    try {
        hand_off_update(state, "127.0.0.1", UpdateOption::Configuration, true, clock, {}, 60000);
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        // The path argument shows the control byte escaped as the four characters \x01.
        EXPECT_EQ(e.message(), MessageText(kUnwritableJobFolderMessage,
                                           {path_to_utf8(state.Projects_Folder) + "/Line\\x01"}));
    }
    EXPECT_FALSE(fs::exists(home / "Ethernet_Update.xml"));
    EXPECT_FALSE(fs::exists(home / "seen.xml"));
}

TEST_F(HandOff, AMissingUpdaterIsReportedInOneLine) {
    // No updater is installed here, so the launch reports NotStarted instead of throwing.
    const LaunchOutcome outcome =
        hand_off_update(state, "127.0.0.1", UpdateOption::Firmware, true, clock, {}, 60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::NotStarted);
    const std::string line = describe_updater_outcome(outcome).english();
    EXPECT_EQ(line.rfind("The updater could not be started: cannot start \"", 0), 0u) << line;
    EXPECT_NE(line.find("Ethernet_Update"), std::string::npos);
    // The job was written all the same; the updater is what is missing.
    EXPECT_TRUE(fs::exists(home / "Ethernet_Update.xml"));
}

TEST(UpdaterOutcome, OneLinePerWayOfEnding) {
    LaunchOutcome still;
    still.state = LaunchOutcome::State::StillRunning;
    EXPECT_EQ(describe_updater_outcome(still).english(), "The updater is still running after 150 s.");
    // A second argument is elapsed milliseconds shown as seconds with one decimal: 300 gives 0.3
    // and 2500 gives 2.5, while none gives 150.
    EXPECT_EQ(describe_updater_outcome(still, 300).english(), "The updater is still running after 0.3 s.");
    EXPECT_EQ(describe_updater_outcome(still, 2500).english(), "The updater is still running after 2.5 s.");
    LaunchOutcome signalled;
    signalled.state = LaunchOutcome::State::Ended;
    signalled.end.signal = 9;
    EXPECT_EQ(describe_updater_outcome(signalled).english(), "The updater was ended by signal 9.");
    LaunchOutcome ended;
    ended.state = LaunchOutcome::State::Ended;
    ended.end.exit_code = 3;
    // In the user's language, the numbers in the translator's places.
    MessageTable messages;
    messages.Default_Messages();
    // STR1043 places %2 before %1, showing that argument order comes from the translation.
    messages.apply_language_text("STR1042 =Code %1: Ende\nSTR1043 =%2 s hoechstens, %1 s bisher\n");
    EXPECT_EQ(messages.text(describe_updater_outcome(ended)), "Code 3: Ende");
    // 12999 ms is shown as 12 s, so seconds are cut down rather than rounded; 150000 fills %2 as
    // 150.
    EXPECT_EQ(messages.text(updater_running_message(12999, 150000)), "150 s hoechstens, 12 s bisher");
}

}  // namespace
}  // namespace tessera

#endif  // !_WIN32

namespace tessera {
namespace {

TEST(UpdateAddress, ReadsTheOctetsAsSplitIpAddressSeesThem) {
    struct Case {
        const char* typed;
        const char* used;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.000.000.001", "127.0.0.1"},  // leading zeros are decimal, not octal
        {"010.001.002.003", "10.1.2.3"},
        {" 10 . 0 . 0 . 1 ", "10.0.0.1"},
        // Not an address: left as typed, so the error names what the user typed.
        {"a.b.c.d", "a.b.c.d"},
        {"10.1.2.256", "10.1.2.256"},
        {"10.1.2", "10.1.2"},
        {"...", "..."},
    };
    // Streaming the typed text names the failing case.
    for (const Case& c : cases) EXPECT_EQ(update_address(c.typed), c.used) << c.typed;
}

}  // namespace
}  // namespace tessera
