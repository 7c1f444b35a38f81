/*
 * Runs the Ethernet_Update program copied from the build as its own process, against a job that
 * Compile_XML_Parameter_New_Boot writes into the program folder. The fixture builds that folder
 * with the program, a MASTER firmware image and a project holding both banks. Each test writes a
 * job, may damage one file, then runs the program and checks its output and its log file. A valid
 * job is listed operation by operation and exits 0. A refused job prints and logs its reason,
 * lists no operation, and exits with a code that depends on which check failed. The tests are
 * built only where _WIN32 is not defined.
 */
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "support/temp_dir.h"
#include "update/job_file.h"

#ifndef _WIN32
#include "run_command.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

// A bank-1 image with a correct checksum and the bank-2 address 0x80000.
std::string valid_bank1() {
    // 2048 zero bytes with the first byte set. The checksum is the plain 32-bit sum of bytes 0 to
    // 0x7FB, stored little-endian in the last four bytes starting at 0x7FC.
    std::string bytes(2048, '\0');
    bytes[0] = '\x90';
    bytes[0x592] = '\x08';  // 0x00080000 little-endian at 0x590
    std::uint32_t sum = 0;
    // The cast to unsigned char keeps a byte such as 0x90 from adding as a negative value. Here
    // the sum is 0x90 + 0x08 = 0x98.
    for (int i = 0; i < 0x7FC; ++i) sum += static_cast<unsigned char>(bytes[i]);
    // Byte i of the stored checksum is bits 8i to 8i+7 of sum, so 0x98 goes to 0x7FC and zeros go
    // to the three bytes after it.
    for (int i = 0; i < 4; ++i) bytes[0x7FC + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

// A program folder holding a copy of the stand-in, a firmware image and a project with both
// banks; the stand-in reads its job beside its own program file.
class EthernetUpdate : public ::testing::Test {
protected:
    testing::TempDir home;
    fs::path program = home / "Ethernet_Update";
    fs::path project = home / "PROJECTS" / "Line 1";

    void SetUp() override {
        // Each test has its own home, so the copy never meets an existing file.
        fs::copy_file(TESSERA_BIN_DIR "/Ethernet_Update", program);
        reset_files();
    }

    // Rewrites a 4096-byte firmware, a valid bank 1 and a 305-byte zero bank 2. The refusal test
    // calls it before each case so that one case's damage does not carry into the next.
    void reset_files() {
        testing::write_bytes(home / "MASTER" / "Fwimg2093.sim", std::string(4096, 'F'));
        testing::write_bytes(project / "bin" / "bank1.bin", valid_bank1());
        testing::write_bytes(project / "bin" / "bank2.bin", std::string(305, '\0'));
    }

    void write_job(UpdateOption option, bool read_back = true) {
        UpdateJob job;
        job.ip_address = "127.0.0.1";
        job.option = option;
        job.read_back = read_back;
        job.master_folder = home / "MASTER";
        job.project_folder = project;
        Compile_XML_Parameter_New_Boot(job, home.path());
    }

    testing::CommandResult run(const std::vector<std::string>& args = {}) {
        // The working folder and TESSERA_HOME do not matter: the job is beside the program.
        return testing::run_command(program, args);
    }

    // The program writes its log beside itself, in home.
    std::string log() { return testing::read_bytes(home / "Ethernet_Update.log"); }
};

TEST_F(EthernetUpdate, AValidJobIsListedOperationByOperationAndLogged) {
    write_job(UpdateOption::FirmwareAndConfiguration);
    const testing::CommandResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string bank1 = path_to_utf8(project / "bin" / "bank1.bin");
    EXPECT_NE(r.output.find("Device: 127.0.0.1"), std::string::npos) << r.output;
    // The firmware goes first, at 0x8000, and stays in the boot loader so that the two bank writes
    // can follow.
    EXPECT_NE(r.output.find("Operation 1 of 3: write the firmware image \"" +
                            path_to_utf8(home / "MASTER" / "Fwimg2093.sim") +
                            "\" (4096 bytes) at 0x8000, read back on, then stay in the boot loader"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Operation 2 of 3: write the bank 1 image \"" + bank1 + "\" (2048 bytes) at 0x07000"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Operation 3 of 3: write the bank 2 image"), std::string::npos);
    // Bank 2 is the last operation and the only one that starts the application.
    EXPECT_NE(r.output.find("(305 bytes) at 0x80000, read back on, then start the application"), std::string::npos);
    EXPECT_NE(log().find("Operation 3 of 3"), std::string::npos);
    EXPECT_NE(log().find("Exit code: 0"), std::string::npos);
}

TEST_F(EthernetUpdate, FirmwareOnlyNeedsNoBanks) {
    // The bin folder is removed entirely; a firmware-only job still succeeds because it names no
    // bank file.
    fs::remove_all(project / "bin");
    write_job(UpdateOption::Firmware, false);
    const testing::CommandResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Operation 1 of 1: write the firmware image"), std::string::npos);
    EXPECT_NE(r.output.find("read back off, then start the application"), std::string::npos);
}

TEST_F(EthernetUpdate, RefusesWithTheReasonAndLogsIt) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        int exit_code;
        const char* reason;
    };
    // Each case damages one thing after a valid job is written and gives the expected exit code
    // and reason: 1 when the job cannot be read, 3 when its content is wrong, 4 when a file it
    // names fails a check.
    const Case cases[] = {
        {"no job", [this] { fs::remove(home / "Ethernet_Update.xml"); }, 1,
         "Cannot read the file"},
        {"damaged job",
         [this] {
             std::string text = testing::read_bytes(home / "Ethernet_Update.xml");
             // Replaces the 15 characters of "<Boot_Port>2008" with the same tag followed by 2009.
             text.replace(text.find("<Boot_Port>2008"), 15, "<Boot_Port>2009");
             testing::write_bytes(home / "Ethernet_Update.xml", text);
         },
         3, "Ethernet_Update/Boot_Port: expected \"2008\", found \"2009\""},
        {"missing bank", [this] { fs::remove(project / "bin" / "bank2.bin"); }, 4,
         "bank2.bin\": does not exist"},
        {"bad checksum",
         [this] {
             std::string b = valid_bank1();
             // Changing one byte after the checksum was computed leaves the stored sum wrong.
             b[5] = 1;
             testing::write_bytes(project / "bin" / "bank1.bin", b);
         },
         4, "bank 1 checksum is"},
    };
    for (const Case& c : cases) {
        reset_files();
        write_job(UpdateOption::FirmwareAndConfiguration);
        c.damage();
        const testing::CommandResult r = run();
        EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.what << "\n" << r.output;
        // A refused job must not reach the first operation.
        EXPECT_EQ(r.output.find("Operation 1 of"), std::string::npos) << c.what;
        EXPECT_NE(log().find(c.reason), std::string::npos) << c.what;
    }
}

TEST_F(EthernetUpdate, TakesNoArguments) {
    write_job(UpdateOption::FirmwareAndConfiguration);
    // Any argument is a usage error with exit 2, even when a valid job is present.
    const testing::CommandResult r = run({"--now"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("Usage: Ethernet_Update"), std::string::npos);
}

}  // namespace
}  // namespace tessera

#endif  // !_WIN32
