#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/project_error.h"
#include "image/build_banks.h"
#include "image/config_record.h"
#include "mqtt_build_helpers.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::topic_file;
using testing::write_bytes;

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

class BuildBanksTest : public ::testing::Test {
protected:
    fs::path pargen() const { return dir_ / "ParGen.xml"; }
    fs::path topics() const { return dir_ / "MQTT_Set_Topic.xml"; }
    BankImages build() const { return Build_Banks(pargen(), topics()); }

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
    EXPECT_EQ(le32(images.bank1, 0x7FC), 3466u);
    EXPECT_EQ(images.bank1[0x7FC], 0x8A);
    EXPECT_EQ(images.bank1[0x7FD], 0x0D);
    EXPECT_EQ(le32(images.bank1, 0x590), 0x00080000u);
    EXPECT_EQ(images.bank1[0x36] | (images.bank1[0x37] << 8), 10001);  // Port_2 keeps its default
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
    EXPECT_EQ(first.bank1[0x36], 0x12);           // Port_2 = 44818 once ParGen.xml exists
    EXPECT_EQ(le32(first.bank2, 0), 2u);          // Mode 2
    EXPECT_EQ(first.bank2.size(), 345u);          // the worked example's shape
    EXPECT_EQ(le32(first.bank2, 117), 0x00080117u);  // Publish_Data_Add = 279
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
        fs::remove(pargen());
        fs::remove(topics());
        if (c.pargen_text) write_bytes(pargen(), c.pargen_text);
        if (c.topic_text) write_bytes(topics(), c.topic_text);
        const std::string text = error_of_build();
        for (const auto& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w << " in: " << text;
    }
}

TEST_F(BuildBanksTest, AFolderInPlaceOfAFileIsAnErrorNotAnAbsence) {
    fs::create_directory(topics());
    EXPECT_NE(error_of_build().find("MQTT_Set_Topic.xml"), std::string::npos);
}

TEST_F(BuildBanksTest, AnImageBeyond0x80000BytesStopsTheBuild) {
    // Three 200 KB certificates: 600 KB of texts.
    const std::string cert(200 * 1024, 'A');
    write_bytes(pargen(), "<Par_Gen><TLS_Server_Auth_Certificate>" + cert +
                              "</TLS_Server_Auth_Certificate><TLS_Client_Auth_Certificate>" + cert +
                              "</TLS_Client_Auth_Certificate><TLS_Client_Auth_Key>" + cert +
                              "</TLS_Client_Auth_Key></Par_Gen>");
    const std::string text = error_of_build();
    EXPECT_NE(text.find("524288"), std::string::npos) << text;
    EXPECT_NE(text.find("bank 2"), std::string::npos) << text;
}

class SaveBanksTest : public ::testing::Test {
protected:
    SaveBanksTest() { images_ = Build_Banks(dir_ / "none.xml", dir_ / "none2.xml"); }
    TempDir dir_;
    BankImages images_;
};

TEST_F(SaveBanksTest, WritesBothImagesExactlyAndReplacesOldOnes) {
    fs::create_directory(dir_ / "bin");
    write_bytes(bank1_path(dir_.path()), std::string(5000, 'x'));
    write_bytes(bank2_path(dir_.path()), std::string(600000, 'x'));
    Save_Banks(images_, dir_.path());
    const std::string bank1 = read_bytes(dir_ / "bin" / "bank1.bin");
    const std::string bank2 = read_bytes(dir_ / "bin" / "bank2.bin");
    EXPECT_EQ(bank1, std::string(images_.bank1.begin(), images_.bank1.end()));
    EXPECT_EQ(bank2, std::string(images_.bank2.begin(), images_.bank2.end()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "bin"), fs::directory_iterator()), 2);
}

TEST_F(SaveBanksTest, AMissingBinFolderIsReportedAndNotCreated) {
    try {
        Save_Banks(images_, dir_.path());
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("bank1.bin"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir_ / "bin"));
}

TEST_F(SaveBanksTest, WhenBank2CannotBeReplacedTheErrorNamesItAndNoTemporaryFileStays) {
    fs::create_directory(dir_ / "bin");
    fs::create_directory(bank2_path(dir_.path()));  // a folder in the way of bank2.bin
    try {
        Save_Banks(images_, dir_.path());
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("bank2.bin"), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "bin"), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace tessera
