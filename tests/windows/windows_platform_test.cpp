// The Windows parts of the update step and of file writing, run under Windows (or Wine):
// Start_Program through CreateProcess against the stand-in updater, the job file with Windows
// paths, the ICMP helper against 127.0.0.1, and the atomic writer's promises where Windows
// differs from POSIX (attributes, a file another program holds open).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/launcher.h"
#include "common/atomic_file.h"
#include "common/clock.h"
#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "image/build_banks.h"
#include "messages/message_ref.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "update/echo_client.h"
#include "update/job_file.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// A bank-1 image with a correct checksum, as the stand-in checks it.
std::string valid_bank1() {
    std::string bytes(2048, '\0');
    bytes[0] = '\x90';
    bytes[0x592] = '\x08';
    std::uint32_t sum = 0;
    for (int i = 0; i < 0x7FC; ++i) sum += static_cast<unsigned char>(bytes[i]);
    for (int i = 0; i < 4; ++i) bytes[0x7FC + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

// A program folder as a Windows user has one: blanks and letters beyond ASCII in every
// folder name, the stand-in updater copied in.
class UpdaterOnWindows : public ::testing::Test {
protected:
    TempDir root;
    fs::path home = root.path() / utf8_to_path("Programme J\xC3\xB6rg M\xC3\xBCller");
    fs::path program = home / "Ethernet_Update.exe";
    fs::path project = home / "PROJECTS" / utf8_to_path("Linie 1 \xC3\xA4\xE2\x82\xAC");
    // Real time: the updater really runs to its end, and under Wine on a busy machine that
    // can take longer than a fake clock's 15 000 looks.
    SteadyClock clock;

    void SetUp() override {
        fs::create_directories(home);
        fs::copy_file(fs::path(TESSERA_BIN_DIR) / "Ethernet_Update.exe", program);
        write_bytes(home / "MASTER" / "Fwimg2093.sim", std::string(4096, 'F'));
        write_bytes(project / "bin" / "bank1.bin", valid_bank1());
        write_bytes(project / "bin" / "bank2.bin", std::string(305, '\0'));
    }

    void write_job(UpdateOption option) {
        UpdateJob job;
        job.ip_address = "127.0.0.1";
        job.option = option;
        job.master_folder = home / "MASTER";
        job.project_folder = project;
        Compile_XML_Parameter_New_Boot(job, home);
    }

    std::string log() const { return read_bytes(home / "Ethernet_Update.log"); }
};

TEST_F(UpdaterOnWindows, StartProgramSeesTheUpdatersExitCodeForEachJob) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> arguments;
        int exit_code;
    };
    const Case cases[] = {
        {"a valid job of all three images", [&] { write_job(UpdateOption::FirmwareAndConfiguration); }, {}, 0},
        {"no job file", [&] { fs::remove(job_file_path(home)); }, {}, 1},
        {"a bank the job names is missing",
         [&] {
             write_job(UpdateOption::Configuration);
             fs::remove(project / "bin" / "bank2.bin");
         },
         {},
         4},
        // Arguments reach the program one by one, blanks and quotes included.
        {"arguments", [] {}, {"with blank", "quote\"d", "back\\slash\\"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const LaunchOutcome outcome = Start_Program(program, c.arguments, true, clock);
        ASSERT_EQ(outcome.state, LaunchOutcome::State::Ended) << outcome.reason;
        EXPECT_EQ(outcome.end.exit_code, c.exit_code);
        EXPECT_LT(outcome.elapsed_ms, kProgramTimeLimitMs);
    }
}

TEST_F(UpdaterOnWindows, TheJobNamesWindowsPathsThatTheUpdaterFinds) {
    write_job(UpdateOption::FirmwareAndConfiguration);
    const std::string job = read_bytes(job_file_path(home));
    // Drive letter, backslashes, blanks and UTF-8 letters, exactly as the files are named.
    const std::string bank2 = path_to_utf8(project / "bin" / "bank2.bin");
    ASSERT_EQ(bank2.substr(1, 2), ":\\") << bank2;
    EXPECT_NE(job.find("<Ope_FileName>" + bank2 + "</Ope_FileName>"), std::string::npos) << job;
    EXPECT_NE(job.find("J\xC3\xB6rg M\xC3\xBCller\\MASTER\\Fwimg2093.sim"), std::string::npos) << job;

    const LaunchOutcome outcome = Start_Program(program, {}, true, clock);
    ASSERT_EQ(outcome.state, LaunchOutcome::State::Ended) << outcome.reason;
    EXPECT_EQ(outcome.end.exit_code, 0) << log();
    EXPECT_NE(log().find("Operation 3 of 3: write the"), std::string::npos) << log();
    EXPECT_NE(log().find(bank2), std::string::npos) << log();
}

TEST_F(UpdaterOnWindows, AProgramThatCannotBeStartedSaysWhyAtOnce) {
    testing::FakeClock no_time;  // no look at a program, so no time passes
    const LaunchOutcome outcome = Start_Program(home / "Missing.exe", {}, true, no_time);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::NotStarted);
    EXPECT_NE(outcome.reason.find("Missing.exe"), std::string::npos) << outcome.reason;
    EXPECT_EQ(outcome.elapsed_ms, 0u);
}

// The held program: this test program itself, started with HELD_GO_FILE set, waits in this
// test until the go file appears. Run normally it has nothing to do.
TEST(HeldProgram, WaitsForItsGoFile) {
    const char* go = std::getenv("TESSERA_HELD_GO_FILE");
    if (go == nullptr) GTEST_SKIP() << "only run as the held program of the time-limit test";
    // Also ends when the test's folder is gone, so it never outlives the test that started it.
    const fs::path go_file = utf8_to_path(go);
    while (!fs::exists(go_file) && fs::exists(go_file.parent_path())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(StartProgramOnWindows, AProgramOutlivingTheLimitIsLeftRunningAtExactly150Seconds) {
    TempDir dir;
    const fs::path go = dir / "go";
    testing::set_environment("TESSERA_HELD_GO_FILE", path_to_utf8(go).c_str());
    testing::FakeClock clock;
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    ProgramRun run(fs::path(self), {"--gtest_filter=HeldProgram.WaitsForItsGoFile"}, true, clock);
    testing::set_environment("TESSERA_HELD_GO_FILE", nullptr);
    EXPECT_FALSE(run.poll().has_value());
    clock.advance(kProgramTimeLimitMs - 1);
    EXPECT_FALSE(run.poll().has_value()) << "the limit is 150 s, not less";
    clock.advance(1);
    const std::optional<LaunchOutcome> outcome = run.poll();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->state, LaunchOutcome::State::StillRunning);
    EXPECT_EQ(outcome->elapsed_ms, kProgramTimeLimitMs);
    write_bytes(go, "");  // the held program ends by itself
}

TEST(EchoClientOnWindows, TheIcmpHelperGetsAnAnswerFrom127001) {
    const std::unique_ptr<EchoClient> client = make_system_echo_client();
    const EchoOutcome outcome = client->echo("127.0.0.1");
    if (outcome.status == EchoOutcome::Status::NotPermitted || outcome.status == EchoOutcome::Status::Failed) {
        GTEST_SKIP() << "this Windows (or Wine) cannot send an ICMP echo here: " << outcome.reason.english();
    }
    EXPECT_EQ(outcome.status, EchoOutcome::Status::Reply);
    EXPECT_EQ(outcome.bytes_received, 8 + kEchoPayloadBytes);
    EXPECT_EQ(client->echo("not an address").status, EchoOutcome::Status::Failed);
}

DWORD attributes_of(const fs::path& file) { return GetFileAttributesW(file.c_str()); }

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicWriteOnWindows, AReplacedFileKeepsItsAttributes) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    // (Wine does not keep FILE_ATTRIBUTE_NOT_CONTENT_INDEXED at all, so it is not among them.)
    for (const DWORD kept : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                             DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN}}) {
        SCOPED_TRACE(kept);
        write_file_atomically(file, "old");
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), kept));
        write_file_atomically(file, "new");
        EXPECT_EQ(read_bytes(file), "new");
        EXPECT_EQ(attributes_of(file) & (kept | FILE_ATTRIBUTE_READONLY), kept);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    }
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicWriteOnWindows, AReadOnlyFileIsNotReplacedAndTheErrorNamesIt) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    write_file_atomically(file, "old");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        write_file_atomically(file, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find(path_to_utf8(file)), std::string::npos) << e.what();
    }
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_bytes(file), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file is left behind";
}

// Windows refuses to rename over a file that is open without delete sharing, as spreadsheet
// programs and editors keep a file open. The sharing rules belong to the open handle, so a
// handle of this test stands for the other program.
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& file)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

std::string held_open_text(const fs::path& file) {
    return MessageRef{file_message::kHeldOpen, {path_to_utf8(file)}}.english();
}

TEST(AtomicWriteOnWindows, AFileAnotherProgramHoldsOpenIsReportedSoAndKept) {
    TempDir dir;
    const fs::path file = dir / "MQTT_Set_Topic.xml";
    write_file_atomically(file, "old");
    {
        const HeldOpen held(file);
        ASSERT_TRUE(held.is_open());
        try {
            write_file_atomically(file, "new");
            ADD_FAILURE() << "a file held open was replaced";
        } catch (const ProjectError& e) {
            EXPECT_EQ(std::string(e.what()), held_open_text(file));
        }
    }
    EXPECT_EQ(read_bytes(file), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u);
    write_file_atomically(file, "new");  // once the other program lets go
    EXPECT_EQ(read_bytes(file), "new");
}

TEST(BankPairOnWindows, ABankHeldOpenFailsTheSaveWithTheOldPairIntact) {
    TempDir project;
    fs::create_directories(project / "bin");
    BankImages old_pair{std::vector<std::uint8_t>(2048, 1), std::vector<std::uint8_t>(305, 2)};
    BankImages new_pair{std::vector<std::uint8_t>(2048, 3), std::vector<std::uint8_t>(305, 4)};
    Save_Banks(old_pair, project.path());
    const fs::path bin = project / "bin";
    for (const char* held_bank : {"bank1.bin", "bank2.bin"}) {
        SCOPED_TRACE(held_bank);
        {
            const HeldOpen held(bin / held_bank);
            ASSERT_TRUE(held.is_open());
            try {
                Save_Banks(new_pair, project.path());
                ADD_FAILURE() << "the save went through";
            } catch (const ProjectError& e) {
                EXPECT_NE(std::string(e.what()).find(held_open_text(bin / held_bank)), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(read_bytes(bin / "bank1.bin"), std::string(2048, '\1'));
        EXPECT_EQ(read_bytes(bin / "bank2.bin"), std::string(305, '\2'));
        EXPECT_EQ(entries_in(bin), 2u) << "nothing of the failed save is left";
    }
}

}  // namespace
}  // namespace tessera
