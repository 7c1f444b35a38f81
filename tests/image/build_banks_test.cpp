/*
 * Checks that Build_Banks turns ParGen.xml and MQTT_Set_Topic.xml into two bank images, and that
 * Save_Banks writes them into the project's bin folder as a pair. BuildBanksTest builds from files
 * in a temporary folder, reads fields from the images as little-endian numbers and takes the text
 * of the ProjectError a failing build throws. SaveBanksTest and BankPairTest save into dir/bin,
 * which must already exist. BankPairTest builds two pairs that differ in every file, then kills or
 * fails the save at each commit step and sorts what is left on disk into the old pair, the new
 * pair, nothing or a mix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/project_error.h"
#include "common/staged_file_set.h"
#include "image/build_banks.h"
#include "image/config_record.h"
#include "mqtt_build_helpers.h"
#include "support/process_faults.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::topic_file;
using testing::write_bytes;

// Reads four bytes little-endian; at() throws if the image is too short. The top byte is cast
// before the shift, because a promoted int shifted left by 24 can overflow. Example: bytes 8A 0D
// 00 00 give 0x0D8A = 3466.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

class BuildBanksTest : public ::testing::Test {
protected:
    // Both paths lie in the temporary folder. Neither file exists until a test writes it.
    fs::path pargen() const { return dir_ / "ParGen.xml"; }
    fs::path topics() const { return dir_ / "MQTT_Set_Topic.xml"; }
    BankImages build() const { return Build_Banks(pargen(), topics()); }

    // Returns the build's error text. A build that does not throw records a failure and returns an
    // empty string, and then every later find check fails as well.
    std::string error_of_build() const {
        try {
            build();
        } catch (const ProjectError& e) {
            return e.what();
        }
        ADD_FAILURE() << "the build did not stop";
        return {};
    }

    TempDir dir_;
};

TEST_F(BuildBanksTest, AProjectWithoutFilesGivesTheDefaultRecordAndThe305ByteImage) {
    const BankImages images = build();
    ASSERT_EQ(images.bank1.size(), 2048u);
    // The same value is checked as bytes below: 3466 = 0x0D8A, stored as 8A then 0D.
    EXPECT_EQ(le32(images.bank1, 0x7FC), 3466u);
    EXPECT_EQ(images.bank1[0x7FC], 0x8A);
    EXPECT_EQ(images.bank1[0x7FD], 0x0D);
    EXPECT_EQ(le32(images.bank1, 0x590), 0x00080000u);
    // Reads a 16-bit little-endian value from two bytes.
    EXPECT_EQ(images.bank1[0x36] | (images.bank1[0x37] << 8), 10001);  // Port_2 keeps its default
    // With no files, bank 2 must match the helper's image built from nothing.
    EXPECT_EQ(images.bank2, testing::build_mqtt(std::nullopt, std::nullopt).image);
    EXPECT_EQ(images.bank2.size(), 305u);
}

TEST_F(BuildBanksTest, BothFilesFeedBothBanksAndTwoBuildsGiveTheSameBytes) {
    write_bytes(pargen(),
                "<Par_Gen><EtherNetIP_IP1>10</EtherNetIP_IP1><MQTT_Server_URL>broker</MQTT_Server_URL>"
                "<MQTT_Client_ID>cli</MQTT_Client_ID></Par_Gen><!--SW_VERSION = 1.003-->");
    const std::string topic_text = topic_file(
        "<row Topic=\"pub\" Retained=\"Y\" QoS=\"0\" Template=\"$VALUE$\" Mnemonic=\"desc\"/>",
        "<row Topic=\"sub\" QoS=\"1\" Template=\"$VALUE$\"/>");
    write_bytes(topics(), topic_text);
    const BankImages first = build();
    EXPECT_EQ(first.bank1[0x28], 10);             // EtherNetIP_IP from ParGen.xml
    // 44818 = 0xAF12, so the low byte stored first is 0x12.
    EXPECT_EQ(first.bank1[0x36], 0x12);           // Port_2 = 44818 once ParGen.xml exists
    EXPECT_EQ(le32(first.bank2, 0), 2u);          // Mode 2
    EXPECT_EQ(first.bank2.size(), 345u);          // the worked example's shape
    // 0x117 is 279 in decimal, the value the comment names.
    EXPECT_EQ(le32(first.bank2, 117), 0x00080117u);  // Publish_Data_Add = 279
    // Given the same file bytes, bank 2 must equal the helper's image byte for byte.
    EXPECT_EQ(first.bank2,
              testing::build_mqtt(read_bytes(pargen()), topic_text).image);

    // An unrelated build in between leaves nothing behind.
    TempDir other;
    write_bytes(other / "ParGen.xml", "<Par_Gen><TLS_Client_Auth_Key>key</TLS_Client_Auth_Key></Par_Gen>");
    Build_Banks(other / "ParGen.xml", other / "MQTT_Set_Topic.xml");
    EXPECT_EQ(build(), first);
}

TEST_F(BuildBanksTest, FileProblemsStopTheBuildNamingTheFile) {
    struct Case {
        // A null topic_text likewise means no topic file. Every entry in words must appear in the
        // error text.
        const char* pargen_text;  // nullptr: no file
        const char* topic_text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"<Par_Gen><MQTT_Server_URL>x</Par_Gen>", nullptr, {"ParGen.xml", "not valid XML"}},
        {nullptr, "<MQTT_Set_Topic><MQTT_Publish>", {"MQTT_Set_Topic.xml", "not valid XML"}},
        {nullptr, "", {"MQTT_Set_Topic.xml", "not valid XML"}},
        {"<Par_Gen/>", "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" Retained=\"N\" Mnemonic=\"\"/>"
                       "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         {"MQTT_Set_Topic.xml", "MQTT_Publish", "row 1", "QoS"}},
        {"<Par_Gen/>", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>",
         {"MQTT_Set_Topic.xml", "MQTT_Subscribe"}},
    };
    for (const Case& c : cases) {
        // Both files are removed before each case, so no file from an earlier case leaks into it.
        // Removing a missing file is not an error.
        fs::remove(pargen());
        fs::remove(topics());
        if (c.pargen_text) write_bytes(pargen(), c.pargen_text);
        if (c.topic_text) write_bytes(topics(), c.topic_text);
        const std::string text = error_of_build();
        for (const auto& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w << " in: " << text;
    }
}

// A folder named like the topic file must fail the build and name the file, not count as a missing
// file.
TEST_F(BuildBanksTest, AFolderInPlaceOfAFileIsAnErrorNotAnAbsence) {
    fs::create_directory(topics());
    EXPECT_NE(error_of_build().find("MQTT_Set_Topic.xml"), std::string::npos);
}

TEST_F(BuildBanksTest, AnImageOfExactly0x80000BytesIsBuiltAndOneByteMoreStopsTheBuild) {
    // Every character of the certificate adds one byte to the image: measure the rest once.
    const auto with_certificate = [&](std::size_t length) {
        write_bytes(pargen(), "<Par_Gen><TLS_Server_Auth_Certificate>" + std::string(length, 'A') +
                                  "</TLS_Server_Auth_Certificate></Par_Gen>");
    };
    // Each certificate character adds one byte, so the image without the certificate measures size
    // - 1000. The largest certificate that fits is then 0x80000 (524288) minus that.
    with_certificate(1000);
    const std::size_t rest = build().bank2.size() - 1000;
    const std::size_t fitting = 0x80000 - rest;

    with_certificate(fitting);
    EXPECT_EQ(build().bank2.size(), 0x80000u);

    with_certificate(fitting + 1);
    const std::string text = error_of_build();
    // One byte over the limit, the error gives the actual length, the limit of 524288 and the bank
    // concerned.
    EXPECT_NE(text.find("524289 bytes long"), std::string::npos) << text;
    EXPECT_NE(text.find("524288"), std::string::npos) << text;
    EXPECT_NE(text.find("bank 2"), std::string::npos) << text;
}

class SaveBanksTest : public ::testing::Test {
protected:
    // Both files are absent, so the images are the default ones.
    SaveBanksTest() { images_ = Build_Banks(dir_ / "none.xml", dir_ / "none2.xml"); }
    TempDir dir_;
    BankImages images_;
};

TEST_F(SaveBanksTest, WritesBothImagesExactlyAndReplacesOldOnes) {
    fs::create_directory(dir_ / "bin");
    // The old files are larger than the new images (2048 and 305 bytes). They must be replaced
    // whole, not overwritten with their tail left behind.
    write_bytes(bank1_path(dir_.path()), std::string(5000, 'x'));
    write_bytes(bank2_path(dir_.path()), std::string(600000, 'x'));
    Save_Banks(images_, dir_.path());
    const std::string bank1 = read_bytes(dir_ / "bin" / "bank1.bin");
    const std::string bank2 = read_bytes(dir_ / "bin" / "bank2.bin");
    EXPECT_EQ(bank1, std::string(images_.bank1.begin(), images_.bank1.end()));
    EXPECT_EQ(bank2, std::string(images_.bank2.begin(), images_.bank2.end()));
    // Only the two bank files may remain in bin afterwards.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "bin"), fs::directory_iterator()), 2);
}

// Without a bin folder the save must fail with an error naming bank1.bin, and must not create the
// folder.
TEST_F(SaveBanksTest, AMissingBinFolderIsReportedAndNotCreated) {
    try {
        Save_Banks(images_, dir_.path());
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("bank1.bin"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir_ / "bin"));
}

// An old pair and a new pair of clearly different images (bank 2 of the new one is 30 KB).
class BankPairTest : public ::testing::Test {
protected:
    // dir_ is declared before old_ and new_, so it exists when they are built here.
    BankPairTest() : old_(images_with_certificate(100, 'o')), new_(images_with_certificate(30000, 'n')) {}

    // Rewrites ParGen.xml with a certificate of the given length and character. The topic file is
    // absent.
    BankImages images_with_certificate(std::size_t length, char c) {
        write_bytes(dir_ / "ParGen.xml", "<Par_Gen><TLS_Server_Auth_Certificate>" + std::string(length, c) +
                                             "</TLS_Server_Auth_Certificate></Par_Gen>");
        return Build_Banks(dir_ / "ParGen.xml", dir_ / "none.xml");
    }
    static std::string bytes_of(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }
    fs::path bin() const { return dir_ / "bin"; }

    // Starts from a bin folder that holds the old pair, or nothing.
    void reset_bin(bool with_old_pair) {
        fs::remove_all(bin());
        fs::create_directory(bin());
        if (with_old_pair) Save_Banks(old_, dir_.path());
    }

    enum class Pair { Old, New, None, Mixed };
    // A single bank file counts as Mixed, and so do two files that match neither pair.
    Pair pair_on_disk() const {
        const bool has1 = fs::exists(bank1_path(dir_.path()));
        const bool has2 = fs::exists(bank2_path(dir_.path()));
        if (!has1 && !has2) return Pair::None;
        if (!has1 || !has2) return Pair::Mixed;
        const std::string b1 = read_bytes(bank1_path(dir_.path()));
        const std::string b2 = read_bytes(bank2_path(dir_.path()));
        if (b1 == bytes_of(old_.bank1) && b2 == bytes_of(old_.bank2)) return Pair::Old;
        if (b1 == bytes_of(new_.bank1) && b2 == bytes_of(new_.bank2)) return Pair::New;
        return Pair::Mixed;
    }
    // Sorted, so the result can be compared with a fixed list.
    std::vector<std::string> bin_entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(bin())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // As error_of_build, but for a save. The hook runs at each commit step.
    std::string error_of_save(const BankImages& images, const CommitStepHook& step_hook = {}) {
        try {
            Save_Banks(images, dir_.path(), step_hook);
        } catch (const ProjectError& e) {
            return e.what();
        }
        ADD_FAILURE() << "the save did not fail";
        return {};
    }

    TempDir dir_;
    BankImages old_;
    BankImages new_;
    const std::vector<std::string> just_the_pair_{"bank1.bin", "bank2.bin"};
};

TEST_F(BankPairTest, KilledAtEveryStepOfTheSaveTheNextReaderFindsAWholePair) {
    for (const bool with_old_pair : {true, false}) {
        SCOPED_TRACE(with_old_pair ? "replacing an old pair" : "first save of a project");
        bool saw_before = false;
        bool saw_after = false;
        int step = 0;
        // Step n kills the save at its nth commit step. The loop ends once a save reaches its end
        // before that step.
        for (;; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            reset_bin(with_old_pair);
            const testing::StepOutcome outcome =
                testing::run_until_commit_step(step, [&](const CommitStepHook& hook) { Save_Banks(new_, dir_.path(), hook); });
            if (outcome == testing::StepOutcome::Finished) break;
            ASSERT_EQ(outcome, testing::StepOutcome::Died);
            // Recovery runs before the pair is read. After it, only the new pair or the state
            // before the save is allowed.
            finish_interrupted_commit(bin());  // what every reader of the pair does first
            const Pair pair = pair_on_disk();
            ASSERT_TRUE(pair == Pair::New || pair == (with_old_pair ? Pair::Old : Pair::None));
            (pair == Pair::New ? saw_after : saw_before) = true;
            // The next save removes whatever the killed one left behind.
            Save_Banks(old_, dir_.path());
            EXPECT_EQ(bin_entries(), just_the_pair_);
            // Stops the loop if the save never finishes.
            ASSERT_LT(step, 100) << "the save never finished";
        }
        EXPECT_GE(step, 7) << "a commit of two files passes at least seven steps";
        EXPECT_TRUE(saw_before && saw_after) << "the steps must reach both sides of the commit";
    }
}

TEST_F(BankPairTest, ASaveThatFailsAtAnyStepOfTheCommitLeavesTheOldPairExactly) {
    for (const bool with_old_pair : {true, false}) {
        SCOPED_TRACE(with_old_pair ? "replacing an old pair" : "first save of a project");
        // Steps 0 and 1 follow the staging of each file; 2 follows the commit marker; 3 to 6
        // follow each move of an old file and each rename of a new one.
        for (int step = 0; step <= 6; ++step) {
            SCOPED_TRACE("failing at step " + std::to_string(step));
            reset_bin(with_old_pair);
            // The hook fails the save at the given step. The error must carry the injected
            // message.
            EXPECT_NE(error_of_save(new_, testing::failing_at_commit_step(step)).find("injected failure"),
                      std::string::npos);
            EXPECT_EQ(pair_on_disk(), with_old_pair ? Pair::Old : Pair::None);
            // No staged, moved or marker file may remain after the failure.
            EXPECT_EQ(bin_entries(), with_old_pair ? just_the_pair_ : std::vector<std::string>{});
        }
    }
}

#ifndef _WIN32
TEST_F(BankPairTest, ADiskFullHalfwayThroughBank2LeavesTheOldPairWhole) {
    reset_bin(true);
    std::string error;
    {
        // The limit holds only inside this scope, so the checks below run without it.
        testing::FileSizeLimit disk_full(8192);  // bank 1 fits, bank 2 does not
        error = error_of_save(new_);
    }
    EXPECT_NE(error.find("bank2.bin"), std::string::npos) << error;
    EXPECT_EQ(pair_on_disk(), Pair::Old);
    EXPECT_EQ(bin_entries(), just_the_pair_);
}

TEST_F(BankPairTest, NewBanksAreForTheOwnerOnlyAndReplacedOnesKeepTheirMode) {
    reset_bin(false);
    Save_Banks(new_, dir_.path());
    // New files get owner read and write only. perms::all masks out bits other than permissions.
    EXPECT_EQ(fs::status(bank1_path(dir_.path())).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(bank2_path(dir_.path())).permissions() & fs::perms::all, fs::perms(0600));
    // Changes the modes, so the next save must carry them over to the replaced files.
    fs::permissions(bank1_path(dir_.path()), fs::perms(0640));
    fs::permissions(bank2_path(dir_.path()), fs::perms(0604));
    Save_Banks(old_, dir_.path());
    EXPECT_EQ(pair_on_disk(), Pair::Old);
    EXPECT_EQ(fs::status(bank1_path(dir_.path())).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(fs::status(bank2_path(dir_.path())).permissions() & fs::perms::all, fs::perms(0604));
}
#endif

TEST_F(BankPairTest, AFolderInPlaceOfBank2FailsTheSaveAndKeepsTheOldBank1) {
    reset_bin(true);
    fs::remove(bank2_path(dir_.path()));
    // A folder in the place of bank2.bin cannot be replaced. The save fails, naming bank2.bin, and
    // the old bank 1 stays.
    fs::create_directory(bank2_path(dir_.path()));
    const std::string error = error_of_save(new_);
    EXPECT_NE(error.find("bank2.bin"), std::string::npos) << error;
    EXPECT_EQ(read_bytes(bank1_path(dir_.path())), bytes_of(old_.bank1));
    EXPECT_TRUE(fs::is_directory(bank2_path(dir_.path())));
    EXPECT_EQ(bin_entries(), just_the_pair_) << "no temporary file stays";
}

TEST_F(BankPairTest, TemporaryFilesOfInterruptedSavesAreRemovedAndOthersKept) {
    reset_bin(true);
    // Files named after a staged file with a 16-hex-digit part and .tmp or .old are removed. A
    // different middle part, as in bank1.bin.mine.tmp, and unrelated files are kept.
    for (const char* name : {"bank1.bin.0123456789abcdef.tmp", "bank2.bin.fedcba9876543210.old",
                             "commit-in-progress.txt.00000000000000ff.tmp", "bank1.bin.mine.tmp",
                             "notes.txt"}) {
        write_bytes(bin() / name, "left over");
    }
    Save_Banks(new_, dir_.path());
    EXPECT_EQ(pair_on_disk(), Pair::New);
    EXPECT_EQ(bin_entries(), (std::vector<std::string>{"bank1.bin", "bank1.bin.mine.tmp", "bank2.bin", "notes.txt"}));
}

TEST_F(BankPairTest, ADamagedCommitRecordStopsTheSaveAndRenamesNothing) {
    // A record naming files that are not ours (here a file outside the staged names) is
    // refused: it must never make the program rename an arbitrary file.
    for (const char* record : {"rubbish", "tessera staged commit 1\nforward\n../ParGen.xml\tx\ty\t1\n",
                               "tessera staged commit 1\nforward\n"}) {
        SCOPED_TRACE(record);
        reset_bin(true);
        write_bytes(bin() / kCommitMarkerName, record);
        const std::string error = error_of_save(new_);
        // The error must name the marker, and the old pair must be left in place.
        EXPECT_NE(error.find(kCommitMarkerName), std::string::npos) << error;
        EXPECT_EQ(pair_on_disk(), Pair::Old);
        fs::remove(bin() / kCommitMarkerName);
    }
}

}  // namespace
}  // namespace tessera
