#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "support/temp_dir.h"
#include "update/job_file.h"

#ifndef _WIN32
#include "run_command.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using Result = testing::CommandResult;

// The binary path comes from TESSERA_BIN_DIR at build time; the arguments go to run_command as a
// list, so no quoting is needed.
Result cfg2093(const fs::path& home, const std::vector<std::string>& args) {
    return testing::run_command(TESSERA_BIN_DIR "/cfg2093", args, home);
}

class CmdJob : public ::testing::Test {
protected:
    testing::TempDir home;
    fs::path project = home / "PROJECTS" / "Line 1";
    void SetUp() override { fs::create_directories(project / "bin"); }

    UpdateJob expected(const std::string& ip, UpdateOption option, bool read_back) const {
        UpdateJob job;
        job.ip_address = ip;
        job.option = option;
        job.read_back = read_back;
        job.master_folder = home / "MASTER";
        job.project_folder = project;
        return job;
    }
};

TEST_F(CmdJob, WritesTheSameJobAsTheDialog) {
    struct Case {
        std::vector<std::string> args;
        UpdateOption option;
        bool read_back;
    };
    // With only --ip, the job defaults to firmware and configuration with read-back on; options 1
    // and 2 pick firmware or configuration alone, and the third case shows the options may come in
    // any order.
    const Case cases[] = {
        {{"--ip", "127.0.0.1"}, UpdateOption::FirmwareAndConfiguration, true},
        {{"--ip", "127.0.0.1", "--option", "1", "--read-back", "0"}, UpdateOption::Firmware, false},
        {{"--read-back", "1", "--option", "2", "--ip", "127.0.0.1"}, UpdateOption::Configuration, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"job", project.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = cfg2093(home.path(), args);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(r.output, "");
        // The job file must match byte for byte, and a successful run prints nothing.
        EXPECT_EQ(testing::read_bytes(home / "Ethernet_Update.xml"),
                  job_file_text(expected("127.0.0.1", c.option, c.read_back)));
    }
}

TEST_F(CmdJob, ARelativeProjectFolderWithATrailingSeparatorIsMadeAbsolute) {
    const fs::path old = fs::current_path();
    // The working folder is restored before the ASSERT, so a failing run cannot leave later tests
    // inside PROJECTS.
    fs::current_path(home / "PROJECTS");
    const Result r = cfg2093(home.path(), {"job", "Line 1/", "--ip", " 10 . 0 . 0 . 1 "});
    fs::current_path(old);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The address is written exactly as given.
    EXPECT_EQ(testing::read_bytes(home / "Ethernet_Update.xml"),
              job_file_text(expected(" 10 . 0 . 0 . 1 ", UpdateOption::FirmwareAndConfiguration, true)));
}

TEST_F(CmdJob, RefusesWhatTheDialogWouldNeverWrite) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    };
    const std::string p = project.string();
    // Usage errors exit 2, while a well-formed command naming a folder that does not exist exits
    // 1; "01" is refused though it reads as 1, and each message is matched as a substring.
    const Case cases[] = {
        {{"job"}, 2, "PROJECT_DIR is missing"},
        {{"job", p}, 2, "--ip is missing"},
        {{"job", p, "--ip"}, 2, "--ip needs a value"},
        {{"job", p, "--ip", "1.2.3.4", "--ip", "1.2.3.4"}, 2, "--ip is given twice"},
        {{"job", p, "--ip", "1.2.3.256"}, 2, "\"1.2.3.256\" is not an IPv4 address"},
        {{"job", p, "--ip", "1.2.3.4", "--option", "3"}, 2, "--option must be 0"},
        {{"job", p, "--ip", "1.2.3.4", "--option", "01"}, 2, "--option must be 0"},
        {{"job", p, "--ip", "1.2.3.4", "--read-back", "yes"}, 2, "--read-back must be 0 or 1"},
        {{"job", p, "--ip", "1.2.3.4", "--force"}, 2, "unknown option --force"},
        {{"job", p, "extra", "--ip", "1.2.3.4"}, 2, "unexpected argument \"extra\""},
        {{"job", (home / "PROJECTS" / "Nope").string(), "--ip", "1.2.3.4"}, 1, "does not exist"},
    };
    for (const Case& c : cases) {
        const Result r = cfg2093(home.path(), c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // No case may leave a job file behind.
        EXPECT_FALSE(fs::exists(home / "Ethernet_Update.xml"));
    }
}

TEST_F(CmdJob, AProjectFolderThatXmlCannotHoldIsRefusedAndNoJobIsWritten) {
    // Both names get the same control-character refusal, with exit 1 and no job file written.
    for (const char* name : {"Line\x01", "Line\xFF"}) {
        const fs::path odd = home / "PROJECTS" / name;
        fs::create_directories(odd / "bin");
        const Result r = cfg2093(home.path(), {"job", odd.string(), "--ip", "127.0.0.1"});
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_NE(r.output.find("control character"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(home / "Ethernet_Update.xml"));
    }
}

TEST_F(CmdJob, AJobFileThatCannotBeWrittenIsReported) {
    // A folder standing at the job file's path makes the write fail; the message must name the
    // file.
    fs::create_directories(home / "Ethernet_Update.xml" / "in the way");
    const Result r = cfg2093(home.path(), {"job", project.string(), "--ip", "127.0.0.1"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("Ethernet_Update.xml"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace tessera

#endif  // !_WIN32
