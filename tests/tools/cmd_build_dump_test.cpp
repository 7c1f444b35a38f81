/*
 * Runs the cfg2093 build and dump commands end to end on temporary project folders. BuildCommand
 * writes fixed ParGen.xml and MQTT_Set_Topic.xml texts, runs build, and inspects the bank 1 and
 * bank 2 images under bin. DumpCommand builds once in SetUp and then reads those images back. The
 * tests pin one stderr line per failure, exit codes, byte-identical rebuilds, that a failed build
 * leaves earlier images untouched, and that dump completes a build stopped between its two
 * renames. Some cases need POSIX: mkfifo, /dev/zero, ulimit and the wait status macros.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/bounded_read.h"
#include "common/project_files.h"
#include "image/build_banks.h"
#include "run_command.h"
#include "support/process_faults.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

testing::SplitOutput cfg2093(const TempDir& scratch, const std::string& arguments) {
    return testing::run_cfg2093(scratch.path(), arguments);
}

// Wraps the path in double quotes, so a folder with spaces reaches the command as one argument.
std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// True only for text with exactly one newline, at its end: "a\n" passes, while "a\nb\n" and ""
// fail.
bool is_one_line(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// These values come back in the dump tests: server "broker", client ID "cli" (3 bytes), and 10 as
// the first part of EtherNetIP_IP.
const char* const kPargen =
    "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL><MQTT_Client_ID>cli</MQTT_Client_ID>"
    "<EtherNetIP_IP1>10</EtherNetIP_IP1></Par_Gen><!--SW_VERSION = 1.003-->";
// One publish row (retained, QoS 0, Int of 2 bytes at position 100, description "desc") and one
// subscribe row "sub" with QoS 1; the dump tests look for each of these at its address.
const char* const kTopics =
    "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"pub\" Retained=\"Y\" QoS=\"0\" DataType=\"Int\" "
    "Dimension=\"2\" Position=\"100\" Template=\"$VALUE$\" Mnemonic=\"desc\"/></MQTT_Publish>"
    "<MQTT_Subscribe><row Topic=\"sub\" QoS=\"1\" Template=\"$VALUE$\"/></MQTT_Subscribe>"
    "</MQTT_Set_Topic><!--SW_VERSION = 1.003-->";

class BuildCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;
    fs::path bank1() const { return project_files(project.path()).bank1; }
    fs::path bank2() const { return project_files(project.path()).bank2; }
    testing::SplitOutput build() const { return cfg2093(scratch, "build " + quoted(project.path())); }
    // The project's two files: the settings and topic tables of kPargen and kTopics.
    void write_project() const {
        write_bytes(project_files(project.path()).pargen, kPargen);
        write_bytes(project_files(project.path()).topics, kTopics);
    }
};

TEST_F(BuildCommand, SeveralFoldersAreEachBuiltAndReportedInTheirOrderWithTheWorstStatus) {
    TempDir root;
    for (const char* name : {"A", "B", "C"}) fs::create_directories(root / name);
    // B's topic file is cut-off XML, so only B fails; A and C have no files at all and build from
    // defaults.
    write_bytes(root / "B" / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>");
    // Run once serially and once with three jobs: either way, lines come in argument order and the
    // exit code is the worst status, 1.
    for (const char* jobs : {"", "--jobs 3"}) {
        const testing::SplitOutput run =
            cfg2093(scratch, std::string("build ") + jobs + " " + quoted(root / "A") + " " + quoted(root / "B") + " " +
                                 quoted(root / "C"));
        EXPECT_EQ(run.exit_code, 1) << jobs;
        const std::string a = (root / "A").string();
        const std::string b = (root / "B").string();
        const std::string c = (root / "C").string();
        EXPECT_EQ(run.out, a + ": ok\n" + b + ": failed\n" + c + ": ok\n") << jobs;
        // rfind at position 0 returns 0 only when stderr starts with B's folder and the command
        // prefix.
        EXPECT_EQ(run.err.rfind(b + ": cfg2093 build: ", 0), 0u) << run.err;
        EXPECT_TRUE(is_one_line(run.err)) << run.err;
        // C is still built after B failed, and B gets no image.
        EXPECT_EQ(read_bytes(root / "C" / "bin" / "bank1.bin").size(), 2048u);
        EXPECT_FALSE(fs::exists(root / "B" / "bin" / "bank1.bin"));
    }
    // A zero, non-numeric or missing job count is refused with exit 1.
    for (const char* wrong : {"--jobs 0", "--jobs x", "--jobs"}) {
        EXPECT_EQ(cfg2093(scratch, std::string("build ") + quoted(root / "A") + " " + wrong).exit_code, 1) << wrong;
    }
}

// Missing project files are not an error: build uses defaults, makes bin, and writes both images.
TEST_F(BuildCommand, AProjectWithoutFilesBuildsSilentlyAndCreatesBin) {
    const testing::SplitOutput run = build();
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string b1 = read_bytes(bank1());
    ASSERT_EQ(b1.size(), 2048u);
    EXPECT_EQ(b1.substr(0x7FC), std::string("\x8A\x0D\x00\x00", 4));  // checksum 3466
    EXPECT_EQ(read_bytes(bank2()).size(), 305u);
}

TEST_F(BuildCommand, TwoBuildsGiveIdenticalBytes) {
    write_project();
    ASSERT_EQ(build().exit_code, 0);
    const std::string first1 = read_bytes(bank1());
    const std::string first2 = read_bytes(bank2());
    // 345 bytes with kPargen and kTopics, against 305 for a project without files.
    EXPECT_EQ(first2.size(), 345u);
    ASSERT_EQ(build().exit_code, 0);
    EXPECT_EQ(read_bytes(bank1()), first1);
    EXPECT_EQ(read_bytes(bank2()), first2);
}

TEST_F(BuildCommand, AFailedBuildPrintsOneLineAndLeavesTheOldImagesAlone) {
    write_project();
    ASSERT_EQ(build().exit_code, 0);
    const std::string old1 = read_bytes(bank1());
    const std::string old2 = read_bytes(bank2());

    struct Case {
        const char* file;
        std::string text;
        const char* word;
    };
    // One case per source of failure: a topic row with empty QoS is reported as "row 1"; a
    // ParGen.xml without a closing tag is reported by file name; a certificate of 0x80000 bytes
    // (512 KiB) is reported against bank 2.
    const Case cases[] = {
        {"MQTT_Set_Topic.xml",
         "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" Retained=\"N\" QoS=\"\" Mnemonic=\"\"/>"
         "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         "row 1"},
        {"ParGen.xml", "<Par_Gen>", "ParGen.xml"},
        {"ParGen.xml",
         "<Par_Gen><TLS_Server_Auth_Certificate>" + std::string(0x80000, 'A') +
             "</TLS_Server_Auth_Certificate></Par_Gen>",
         "bank 2"},
    };
    for (const Case& c : cases) {
        // Restores both good files before breaking one, so each case has exactly one fault.
        write_project();
        write_bytes(project / c.file, c.text);
        const testing::SplitOutput run = build();
        EXPECT_EQ(run.exit_code, 1) << c.word;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(is_one_line(run.err)) << run.err;
        EXPECT_NE(run.err.find(c.word), std::string::npos) << run.err;
        // The images from the first good build are unchanged, and bin still holds exactly two
        // entries, so no staged or backup file is left behind.
        EXPECT_EQ(read_bytes(bank1()), old1);
        EXPECT_EQ(read_bytes(bank2()), old2);
        EXPECT_EQ(std::distance(fs::directory_iterator(project / "bin"), fs::directory_iterator()), 2);
    }
}

// A project file in place of which stands a device, a pipe or a file beyond the size limit is
// refused at once, in one line naming it: no endless read, no wait, no abort.
TEST_F(BuildCommand, ProjectFilesThatAreNotRegularOrTooLargeAreRefusedInOneLine) {
    // Each kind is tried on both project files in turn.
    for (const char* kind : {"device", "pipe", "too large"}) {
        SCOPED_TRACE(kind);
        for (const char* file : {"ParGen.xml", "MQTT_Set_Topic.xml"}) {
            fs::remove_all(project / file);
            // A symlink to /dev/zero puts an endless device where the file should be.
            if (std::string(kind) == "device") fs::create_symlink("/dev/zero", project / file);
            else if (std::string(kind) == "pipe") ASSERT_EQ(::mkfifo((project / file).c_str(), 0600), 0);
            else {
                write_bytes(project / file, "");
                // One byte over kMaxReadBytes, so a size check must refuse it before reading.
                fs::resize_file(project / file, kMaxReadBytes + 1);  // sparse: no disk used
            }
            const testing::SplitOutput run = build();
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_TRUE(is_one_line(run.err)) << run.err;
            EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
            // check is run only against ParGen.xml here; it exits 2 where build exits 1, still
            // with one line naming the file.
            if (std::string(file) == "ParGen.xml") {
                const testing::SplitOutput check = cfg2093(scratch, "check " + quoted(project.path()));
                EXPECT_EQ(check.exit_code, 2);
                EXPECT_TRUE(is_one_line(check.err)) << check.err;
                EXPECT_NE(check.err.find(file), std::string::npos) << check.err;
            }
            // Removes the symlink, pipe or large file, so the next kind starts from an empty
            // place.
            fs::remove(project / file);
        }
    }
}

// Under a sanitizer the address-space limit is the sanitizer's own (GCC says so with macros,
// Clang with __has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSERA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESSERA_UNDER_SANITIZER 1
#endif
#endif

#ifndef TESSERA_UNDER_SANITIZER
// Memory runs out while reading a large, valid file: one error line and the command's failure
// status, not an abort.
TEST_F(BuildCommand, RunningOutOfMemoryEndsInOneErrorLine) {
    // Repeats a 32-character valid element until the text reaches 40 MiB, so reading it in memory
    // goes past the limit set below.
    std::string many = "<Par_Gen>";
    many.reserve(40u * 1024 * 1024);
    while (many.size() < 40u * 1024 * 1024) many += "<NTP_Poll_Time>1</NTP_Poll_Time>";
    write_bytes(project / "ParGen.xml", many + "</Par_Gen>");
    for (const auto& [command, status] : {std::pair{"check", 2}, std::pair{"build", 1}}) {
        // ulimit -v 150000 caps virtual memory (in kilobytes) for the shell and cfg2093. stderr
        // goes to a file, because std::system returns only the status.
        const std::string line = "ulimit -v 150000; " + testing::shell_quoted(TESSERA_BIN_DIR "/cfg2093") + " " +
                                 command + " " + quoted(project.path()) + " 2>" +
                                 testing::shell_quoted((scratch / "err.txt").string());
        const int raw = std::system(("sh -c " + testing::shell_quoted(line)).c_str());
        // WIFEXITED is false when a signal, such as the one from abort, ended the process.
        ASSERT_TRUE(WIFEXITED(raw)) << command << " was ended by a signal";
        EXPECT_EQ(WEXITSTATUS(raw), status) << command;
        const std::string err = read_bytes(scratch / "err.txt");
        EXPECT_TRUE(is_one_line(err)) << err;
    }
}
#endif

TEST_F(BuildCommand, NeitherFileIsWrittenWhenTheBuildStops) {
    // The topic file has no MQTT_Subscribe part; the build stops with that name before writing, so
    // neither bank exists.
    write_bytes(project / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>");
    const testing::SplitOutput run = build();
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("MQTT_Subscribe"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(bank1()));
    EXPECT_FALSE(fs::exists(bank2()));
}

TEST_F(BuildCommand, RefusesAMissingProjectFolderABlockedBinAndBadArguments) {
    const testing::SplitOutput missing = cfg2093(scratch, "build " + quoted(project / "nowhere"));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(is_one_line(missing.err)) << missing.err;
    // A missing project folder is reported, not created.
    EXPECT_FALSE(fs::exists(project / "nowhere"));

    // A plain file named bin stands where the output folder goes, so the images cannot be written;
    // the message names bin.
    write_bytes(project / "bin", "a file where the folder belongs");
    const testing::SplitOutput blocked = build();
    EXPECT_EQ(blocked.exit_code, 1);
    EXPECT_TRUE(is_one_line(blocked.err)) << blocked.err;
    EXPECT_NE(blocked.err.find("bin"), std::string::npos) << blocked.err;

    // Neither a call with no folder nor one naming two folders that do not exist succeeds.
    EXPECT_EQ(cfg2093(scratch, "build").exit_code, 1);
    EXPECT_EQ(cfg2093(scratch, "build a b").exit_code, 1);
}

// A build killed after bank 1 was replaced and before bank 2 was: dump shows and leaves the
// whole new pair, never the new bank 1 beside the old bank 2.
TEST_F(BuildCommand, DumpFinishesABuildThatWasKilledBetweenTheTwoRenames) {
    // The first build has no project files, so its bank 2 holds defaults and differs from the one
    // built next.
    ASSERT_EQ(build().exit_code, 0);
    const std::string old2 = read_bytes(bank2());
    write_project();
    // Builds the new images in-process, so Save_Banks can be stopped at a chosen commit step.
    const BankImages images = Build_Banks(project / "ParGen.xml", project / "MQTT_Set_Topic.xml");
    const std::string new1(images.bank1.begin(), images.bank1.end());
    const std::string new2(images.bank2.begin(), images.bank2.end());
    // Steps: 0 and 1 staged, 2 marker, 3 and 4 old files aside, 5 bank 1 in place.
    ASSERT_EQ(testing::run_until_commit_step(5, [&](const CommitStepHook& hook) { Save_Banks(images, project.path(), hook); }),
              testing::StepOutcome::Died);
    // The child died after step 5: bank 1 is already the new image, and bank 2 is not in its
    // place.
    ASSERT_EQ(read_bytes(bank1()), new1);
    ASSERT_FALSE(fs::exists(bank2())) << "bank 2 waits beside, as a backup";

    // Dump is given the path of the absent bank 2, finishes the commit first, and then shows the
    // new image.
    const testing::SplitOutput run = cfg2093(scratch, "dump " + quoted(bank2()));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("broker"), std::string::npos) << "the new bank 2 is shown";
    EXPECT_EQ(read_bytes(bank1()), new1);
    EXPECT_EQ(read_bytes(bank2()), new2);
    // Checks that the old and new bank 2 differ, so the check above cannot pass on the old image.
    EXPECT_NE(new2, old2);
    EXPECT_EQ(std::distance(fs::directory_iterator(project / "bin"), fs::directory_iterator()), 2);
}

class DumpCommand : public BuildCommand {
protected:
    // Each dump test starts from images built from kPargen and kTopics.
    void SetUp() override {
        write_project();
        ASSERT_EQ(build().exit_code, 0);
    }
};

TEST_F(DumpCommand, Bank2ShowsEveryTextAndTableEntryWithItsAddress) {
    const testing::SplitOutput run = cfg2093(scratch, "dump " + quoted(bank2()));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Pointer fields are followed to their text: Server_Address_Add holds 0x000800D5, and the next
    // line shows "broker" at that same address.
    for (const char* line : {
             "bank: 2\nsize: 345\n",
             "Mode: 2  @0x00000000\n",
             "Server_Address_Add: 0x000800D5  @0x00000008\n",
             "Server_Address: \"broker\"  @0x000800D5\n",
             "Connect_Data.ClientID: 0x000800DC, 3 bytes  @0x00000017\n",
             "Connect_Data.ClientID.CString: \"cli\"  @0x000800DC\n",
             "TLS_Server_Cert: \"\"  @0x000800D4\n",
             "Topic_Filters[0].CString: \"sub\"  @0x000800EC\n",
             "Topic_Filter_QoS[0]: 1  @0x000800F0\n",
             "Subscribe_Data[0].Input_Template: \"$VALUE$\"  @0x0008010F\n",
             "Publish_Data[0].Description: \"desc\"  @0x00080148\n",
             "Publish_Data[0].Publish_Topic.CString: \"pub\"  @0x0008014D\n",
             "Publish_Data[0].Position: 100  @0x00080138\n",
             "Publish_Data[0].Output_Template: \"$VALUE$\"  @0x00080151\n",
         }) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
}

TEST_F(DumpCommand, Bank1IsToldApartBySizeAndJsonCarriesTheSameFields) {
    const testing::SplitOutput text = cfg2093(scratch, "dump " + quoted(bank1()));
    EXPECT_EQ(text.exit_code, 0) << text.err;
    // The bank is told apart by its 2048-byte size; no --bank option is given.
    EXPECT_EQ(text.out.rfind("bank: 1\nsize: 2048\n", 0), 0u);
    // The 10 from kPargen's EtherNetIP_IP1 appears as the first part of the address.
    EXPECT_NE(text.out.find("EtherNetIP_IP: 10.168.0.5"), std::string::npos) << text.out;

    const testing::SplitOutput json = cfg2093(scratch, "dump --json " + quoted(bank1()));
    EXPECT_EQ(json.exit_code, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"bank\": 1, \"size\": 2048, \"fields\": [", 0), 0u);
    EXPECT_NE(json.out.find("{\"name\": \"EtherNetIP_IP\", \"address\": 40, \"value\": \"10.168.0.5\"}"),
              std::string::npos) << json.out;
    // one JSON object per text line
    const auto count = [](const std::string& s, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    };
    // Each text line with an address must have exactly one matching JSON object.
    EXPECT_EQ(count(json.out, "{\"name\": "), count(text.out, "  @0x"));

    const testing::SplitOutput json2 = cfg2093(scratch, "dump " + quoted(bank2()) + " --json --bank 2");
    EXPECT_EQ(json2.exit_code, 0) << json2.err;
    // 524501 is 0x000800D5 in decimal, and the value keeps the quotes of the text form, escaped.
    EXPECT_NE(json2.out.find("{\"name\": \"Server_Address\", \"address\": 524501, \"value\": \"\\\"broker\\\"\"}"),
              std::string::npos) << json2.out;
}

TEST_F(DumpCommand, DamagedOrUnknownFilesAreReportedNotMisread) {
    // Neither size nor content tells the bank.
    write_bytes(scratch / "odd.bin", std::string(100, '\x01'));
    // 100 bytes matches neither known size, so dump refuses it with one line.
    const testing::SplitOutput odd = cfg2093(scratch, "dump " + quoted(scratch / "odd.bin"));
    EXPECT_EQ(odd.exit_code, 1);
    EXPECT_TRUE(is_one_line(odd.err)) << odd.err;
    // Also refused with exit 1: --bank 1 on a bank 2 image, a missing file, bank 3, and no file at
    // all.
    EXPECT_EQ(cfg2093(scratch, "dump --bank 1 " + quoted(bank2())).exit_code, 1);
    EXPECT_EQ(cfg2093(scratch, "dump " + quoted(scratch / "missing.bin")).exit_code, 1);
    EXPECT_EQ(cfg2093(scratch, "dump --bank 3 " + quoted(bank2())).exit_code, 1);
    EXPECT_EQ(cfg2093(scratch, "dump").exit_code, 1);

    // A bank 2 image cut short: the references past its end are named, nothing is invented.
    const std::string image = read_bytes(bank2());
    write_bytes(scratch / "cut.bin", image.substr(0, 275));  // inside the "$VALUE$" at 271
    const testing::SplitOutput cut = cfg2093(scratch, "dump " + quoted(scratch / "cut.bin"));
    EXPECT_EQ(cut.exit_code, 0) << cut.err;
    // A reference past the cut shows as empty text, while the publish table and the unterminated
    // input template are reported as damage; the exit code stays 0.
    EXPECT_NE(cut.out.find("Subscribe_Data[0].Output_Template: \"\"  @0x000800D4"), std::string::npos);
    EXPECT_NE(cut.out.find("Publish_Data: <1 entries at 0x00080117 run past the end of the image>"),
              std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("Subscribe_Data[0].Input_Template: <the text has no terminating zero byte>  @0x0008010F"),
              std::string::npos) << cut.out;
}

}  // namespace
}  // namespace tessera
