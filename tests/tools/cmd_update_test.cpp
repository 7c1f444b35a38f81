// cfg2093 update against 127.0.0.1 with the stand-in updater: one line per step, exit 0 only
// after the updater's success, and the images sent kept for the next review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/project_files.h"
#include "project/sent_images.h"
#include "run_command.h"
#include "support/temp_dir.h"
#include "update/echo_client.h"
#include "update/updater_handoff.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::SplitOutput;
using testing::TempDir;
using testing::write_bytes;

// Per-test fixture. scratch is the working folder of each command and home is the program folder
// that TESSERA_HOME points at. The project sits under home's PROJECTS folder, and the space in its
// name passes through shell_quoted in update.
class UpdateCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir home;
    fs::path project = home / "PROJECTS" / "Line 1";

    void SetUp() override {
        // The update command checks the device with an echo first. Where the system echo client
        // reports NotPermitted for this user, the test is skipped instead of failing.
        if (make_system_echo_client()->echo("127.0.0.1").status == EchoOutcome::Status::NotPermitted) {
            GTEST_SKIP() << "ICMP echo is not permitted for this user";
        }
        fs::create_directories(project / "bin");
        // Poll time 60. The first test later writes 90, so that the next update reports exactly
        // one changed setting.
        write_bytes(project / "ParGen.xml", "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
        // A 1000-byte firmware image in MASTER; the second test removes it so that the updater
        // refuses the job.
        write_bytes(home / "MASTER" / "Fwimg2093.sim", std::string(1000, '\x5A'));
        // The updater is copied to the place updater_program_path gives under this home, so the
        // second test can delete its own copy.
        fs::copy_file(TESSERA_BIN_DIR "/Ethernet_Update", updater_program_path(home.path()));
        ::setenv("TESSERA_HOME", home.path().c_str(), 1);  // the program folder of the commands run
    }
    // Unset so that later tests do not inherit this test's program folder.
    void TearDown() override { ::unsetenv("TESSERA_HOME"); }
    // Runs cfg2093 in scratch with "update", the quoted project path and the options, and returns
    // exit code, stdout and stderr separately.
    SplitOutput update(const std::string& options) const {
        return testing::run_cfg2093(scratch.path(),
                                    "update " + testing::shell_quoted(project.string()) + " " + options);
    }
};

TEST_F(UpdateCommand, EachStepOnItsLineAndTheImagesSentKept) {
    // The address is given with leading zeros; the output and the job file must show it as
    // 127.0.0.1. Read-back 0 turns read-back off.
    const SplitOutput run = update("--ip 127.000.000.001 --option 2 --read-back 0");
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // rfind with start 0 checks that stdout begins with these lines. The last line stops at "("
    // because what follows varies from run to run.
    EXPECT_EQ(run.out.rfind("build: bin/bank1.bin and bin/bank2.bin written\n"
                            "changes: This project has not been sent to this device yet\n"
                            "check: Checking whether the device at 127.0.0.1 answers (up to 5 s)...\n"
                            "check: the device answered (",
                            0),
              0u)
        << run.out;
    // These lines come later in the output, so each is only searched for.
    for (const char* line :
         {"\njob: Ethernet_Update.xml written\n", "\nupdater: The updater ended with code 0. (",
          "\nsent: the images sent are kept in bin/sent\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    // The job file is written into home, beside the updater, and must carry the normalised
    // address.
    EXPECT_NE(read_bytes(home / "Ethernet_Update.xml").find("127.0.0.1"), std::string::npos);
    const ProjectFiles files = project_files(project);
    // The copies kept in the sent folder must match the banks just built, byte for byte.
    EXPECT_EQ(read_bytes(sent_images_folder(project) / "bank1.bin"), read_bytes(files.bank1));
    EXPECT_EQ(read_bytes(sent_images_folder(project) / "bank2.bin"), read_bytes(files.bank2));

    // The next update says what it changes against what was sent.
    write_bytes(project / "ParGen.xml", "<Par_Gen><NTP_Poll_Time>90</NTP_Poll_Time></Par_Gen>");
    // The changes line now compares against the kept images: only the poll time differs, and no
    // topic row does.
    const SplitOutput next = update("--ip 127.0.0.1 --option 2");
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_NE(next.out.find("\nchanges: 1 settings and 0 topic rows change\n"), std::string::npos) << next.out;
}

TEST_F(UpdateCommand, AFailingStepEndsWithItsLineAndKeepsNothing) {
    // The stand-in updater refuses a job whose firmware image is missing, and logs why.
    fs::remove(home / "MASTER" / "Fwimg2093.sim");
    // With the firmware gone, the updater ends with a nonzero code. The command exits 1, names the
    // code, echoes the updater's log, and creates no sent folder.
    SplitOutput run = update("--ip 127.0.0.1 --option 0");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("updater: The updater ended with code "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("updater log:\nEthernet_Update stand-in"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(sent_images_folder(project)));

    // Without the updater program the start itself fails, again with exit 1.
    fs::remove(updater_program_path(home.path()));
    run = update("--ip 127.0.0.1 --option 2");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("updater: The updater could not be started"), std::string::npos) << run.err;

    // A truncated topic file makes the build fail. Nothing reaches stdout and stderr begins with
    // "build: ", so no later step ran.
    write_bytes(project / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>");
    run = update("--ip 127.0.0.1 --option 2");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind("build: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");

    // A short address, option 3 and a missing --ip are each usage errors, with exit 2.
    for (const char* options : {"--ip 127.0.0", "--ip 127.0.0.1 --option 3", "--option 2"}) {
        EXPECT_EQ(update(options).exit_code, 2) << options;
    }
    // After every one of these failures, the sent folder still does not exist.
    EXPECT_FALSE(fs::exists(sent_images_folder(project)));
}

}  // namespace
}  // namespace tessera
