/*
 * Each test builds the MQTT record and bank-2 image from in-memory ParGen.xml and
 * MQTT_Set_Topic.xml texts with build_mqtt, then compares the image byte for byte with an
 * ExpectedImage that starts as zeros and gets only the fields set at their offsets. Every layout
 * traced here has the same shape: a header, a zero byte at 212 that empty descriptions, templates
 * and header texts point at, and then tables, records and terminated texts from 213 on. The record
 * holds image offsets, and the image stores each one plus the base B.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/project_error.h"
#include "common/text.h"
#include "image/mqtt_layout.h"
#include "mqtt_build_helpers.h"

namespace tessera {
namespace {

using testing::build_mqtt;
using testing::ExpectedImage;
using testing::first_difference;
using testing::topic_file;
using testing::with_fixed_header;

// The base added to every stored address. Offset 213 is written as 0x000800D5, and the shared
// empty text at 212 is written as 0x000800D4.
constexpr std::uint32_t B = 0x00080000;

// Mode 2: a six-character broker, a three-character client id, all other header texts empty;
// one subscribe row and one publish row.
const char* const kWorkedPargen =
    "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL><MQTT_Server_Port>8883</MQTT_Server_Port>"
    "<MQTT_Client_ID>cli</MQTT_Client_ID><MQTT_Keep_Alive>60</MQTT_Keep_Alive>"
    "<MQTT_Clean_Session>1</MQTT_Clean_Session><MQTT_WillFlag>0</MQTT_WillFlag>"
    "<MQTT_Will_Retained>1</MQTT_Will_Retained><MQTT_Will_QoS>2</MQTT_Will_QoS>"
    "<MQTT_Connection_Retained>1</MQTT_Connection_Retained><TLS_Enable>1</TLS_Enable>"
    "<TLS_En_Client_Auth>1</TLS_En_Client_Auth><NTP_Poll_Time>3600</NTP_Poll_Time>"
    "</Par_Gen><!--SW_VERSION = 1.003-->";

// The subscribe row's Template lands in its input template, while the publish row's Template lands
// in its output template. Attributes left empty add no text bytes.
const std::string kWorkedTopics = topic_file(
    "<row Topic=\"pub\" Retained=\"Y\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" Position=\"100\" "
    "IPAddress=\"\" FormatHex=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" "
    "OnCMD=\"N\" OnTimer=\"Y\" Time=\"250\" Mnemonic=\"desc\"/>",
    "<row Topic=\"sub\" Retained=\"\" QoS=\"1\" DataType=\"Float\" Dimension=\"4\" Position=\"20\" "
    "IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" FormatHex=\"\" Template=\"$VALUE$\" "
    "Mnemonic=\"s\"/>");

// Offsets add up from 213. "broker" with its terminator takes 7 bytes to 220, "cli" takes 4 to
// 224, and one 12-byte triple reaches 236. "sub" takes 4 to 240 and one QoS word reaches 244. The
// 27-byte subscribe record reaches 271 and "$VALUE$" takes 8 to 279. The 49-byte publish record
// reaches 328, and then "desc" (5), "pub" (4) and "$VALUE$" (8) end the image at 345.
TEST(MqttImage, WorkedExampleIs345BytesWithEveryAddressInPlace) {
    const auto built = build_mqtt(kWorkedPargen, kWorkedTopics);
    const TMQTT& r = built.record;
    EXPECT_EQ(r.Server_Address_Add, 213u);
    EXPECT_EQ(r.Connect_Data.ClientID.Address, 220u);
    EXPECT_EQ(r.Connect_Data.ClientID.Len, 3);
    EXPECT_EQ(r.Topic_Filters_Add, 224u);
    EXPECT_EQ(r.Topic_Filters[0].Address, 236u);
    EXPECT_EQ(r.Topic_Filter_QoS_Add, 240u);
    EXPECT_EQ(r.Subscribe_Data_Add, 244u);
    EXPECT_EQ(r.Subscribe_Data[0].Input_Template_Add, 271u);
    EXPECT_EQ(r.Subscribe_Data[0].Output_Template_Add, 212u);
    EXPECT_EQ(r.Publish_Data_Add, 279u);
    EXPECT_EQ(r.Publish_Data[0].Desc_Add, 328u);
    EXPECT_EQ(r.Publish_Data[0].Publish_Topic.Address, 333u);
    EXPECT_EQ(r.Publish_Data[0].Input_Template_Add, 212u);
    EXPECT_EQ(r.Publish_Data[0].Output_Template_Add, 337u);

    // Will.QoS is written as 2 even though MQTT_WillFlag is 0. The 5 at 324 is 1 for OnChange,
    // matching the next test's OnChange row, plus 4 for OnTimer.
    ExpectedImage e(345);
    with_fixed_header(e)
        .u32(0, 2)             // Mode
        .u32(4, 10)            // Time_Poll: MQTT_ASync_Send_Time missing
        .u32(8, 0x000800D5)    // Server_Address
        .u16(12, 8883)
        .triple(23, B + 220, 3)
        .u16(35, 60)
        .u8(37, 1)             // CleanSession
        .u8(71, 1).u8(72, 2)   // Will.Retained, Will.QoS
        .u32(97, 1).u32(101, B + 224).u32(105, B + 240).u32(109, B + 244)
        .u32(113, 1).u32(117, B + 279)
        .u32(121, 1)           // TLS_Flag
        .u32(129, 0x000800D4)  // empty server certificate
        .u32(137, 1)           // TLS_Client_Authentication
        .u32(141, 0x000800D4).u32(149, 0x000800D4)
        .u32(161, 0x000800D4)  // key password
        .u32(165, 0x000800D4)  // time server
        .u32(169, 3600)
        .u8(198, 1)            // onconnect.reteined
        .text(213, "broker")
        .text(220, "cli")
        .triple(224, B + 236, 3)
        .text(236, "sub")
        .u32(240, 1)           // subscribed QoS
        // subscribe record
        .u32(244, 20).u32(248, 4).u32(252, 2).u32(256, B + 271).u32(260, B + 212)
        .text(271, "$VALUE$")
        // publish record
        .u32(279, B + 328)
        .triple(283, B + 333, 3)
        .u8(295, 1)            // Retained
        .u32(296, 0)           // QoS
        .u32(300, B + 212).u32(304, B + 337)
        .u32(312, 100)         // Position
        .u16(316, 2).u16(318, 1)
        .u32(320, 250)         // Timer
        .u32(324, 5)           // OnChange + OnTimer
        .text(328, "desc")
        .text(333, "pub")
        .text(337, "$VALUE$");
    EXPECT_EQ(built.image, e.bytes()) << first_difference(built.image, e.bytes());
}

// Two rows per table: each row's texts follow its own record order (subscribe: input then
// output template; publish: description, topic, input template, output template), row after
// row, not grouped by field. Every offset below was counted by hand.
TEST(MqttImage, TwoRowsPerTablePlaceTheirTextsRowByRow) {
    // Traced layout: the triples sit at 213 and 225, "s1" at 237 and "s22" at 240, and two QoS
    // words run to 252. Two 27-byte subscribe records run to 306, and row one's template fills 306
    // to 314. Two 49-byte publish records run to 412, followed by d1, p1, p1's output template and
    // p2, which ends at 429. The empty Template and Mnemonic texts point at 212.
    const std::string topics = topic_file(
        "<row Topic=\"p1\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"0\" "
        "Template=\"$VALUE$\" OnChange=\"Y\" Mnemonic=\"d1\"/>"
        "<row Topic=\"p2\" Retained=\"Y\" QoS=\"2\" DataType=\"String\" Dimension=\"10\" Position=\"2\" "
        "Template=\"\" OnCMD=\"Y\" Mnemonic=\"\"/>",
        "<row Topic=\"s1\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" Position=\"0\" Template=\"$VALUE$\"/>"
        "<row Topic=\"s22\" QoS=\"2\" DataType=\"SInt\" Dimension=\"3\" Position=\"4\" Template=\"\"/>");
    // An empty Par_Gen still sets Mode 2 and the fallbacks: port 1883, Time_Poll 10 and an NTP
    // poll of 1000.
    const auto built = build_mqtt("<Par_Gen/>", topics);

    ExpectedImage e(429);
    with_fixed_header(e)
        .u32(0, 2).u32(4, 10).u32(8, B + 212).u16(12, 1883)
        .u32(97, 2).u32(101, B + 213).u32(105, B + 244).u32(109, B + 252)
        .u32(113, 2).u32(117, B + 314)
        .u32(129, B + 212).u32(141, B + 212).u32(149, B + 212).u32(161, B + 212).u32(165, B + 212)
        .u32(169, 1000)
        // subscribed topics: two triples, then both texts, then both QoS values
        .triple(213, B + 237, 2).triple(225, B + 240, 3)
        .text(237, "s1").text(240, "s22")
        .u32(244, 0).u32(248, 2)
        // subscribe records at 252 and 279
        .u32(252, 0).u32(256, 4).u32(260, 2).u32(264, B + 306).u32(268, B + 212)
        .u32(279, 4).u32(283, 3).u32(287, 4).u32(291, B + 212).u32(295, B + 212)
        .text(306, "$VALUE$")
        // publish records at 314 and 363
        .u32(314, B + 412).triple(318, B + 415, 2).u8(330, 0).u32(331, 1)
        .u32(335, B + 212).u32(339, B + 418).u32(347, 0).u16(351, 2).u16(353, 1).u32(359, 1)
        .u32(363, B + 212).triple(367, B + 426, 2).u8(379, 1).u32(380, 2)
        .u32(384, B + 212).u32(388, B + 212).u32(396, 2).u16(400, 10).u16(402, 0).u32(408, 2)
        // row 1: description, topic, output template; row 2: its topic only
        .text(412, "d1").text(415, "p1").text(418, "$VALUE$").text(426, "p2");
    EXPECT_EQ(built.image, e.bytes()) << first_difference(built.image, e.bytes());
}

// With neither file the record keeps Mode 0, and the one empty row per table left by
// Reset_MQTT_Record is still written. That gives 213 + 12 + 4 + 27 + 49 = 305 bytes, with no text
// bytes.
TEST(MqttImage, WithoutEitherFileIs305BytesWithOneEmptyRowPerTable) {
    const auto built = build_mqtt(std::nullopt, std::nullopt);
    ExpectedImage e(305);
    with_fixed_header(e)
        .u32(8, B + 212)
        .u32(97, 1).u32(101, B + 213).u32(105, B + 225).u32(109, B + 229)
        .u32(113, 1).u32(117, B + 256)
        .u32(129, B + 212).u32(141, B + 212).u32(149, B + 212).u32(161, B + 212).u32(165, B + 212)
        // the empty subscribed topic is a triple of zeros at 213; its QoS at 225 is 0
        .u32(229 + 12, B + 212).u32(229 + 16, B + 212)
        .u32(256, B + 212)     // empty description
        .u32(256 + 21, B + 212).u32(256 + 25, B + 212);
    EXPECT_EQ(built.image, e.bytes()) << first_difference(built.image, e.bytes());
}

// A topic file with no rows gives counts of 0, whereas a missing file keeps one empty row per
// table. So the image ends right after byte 212, and the four table references hold B itself.
TEST(MqttImage, EmptyTablesGive213BytesAndTableReferencesAtTheBase) {
    const auto built = build_mqtt(std::nullopt, topic_file("", ""));
    ExpectedImage e(213);
    with_fixed_header(e)
        .u32(8, B + 212)
        .u32(97, 0).u32(101, B).u32(105, B).u32(109, B)
        .u32(113, 0).u32(117, B)
        .u32(129, B + 212).u32(141, B + 212).u32(149, B + 212).u32(161, B + 212).u32(165, B + 212);
    EXPECT_EQ(built.image, e.bytes()) << first_difference(built.image, e.bytes());
}

TEST(MqttImage, ADegreeSignCountsTwoBytes) {
    const std::string topic = "Temp \xC2\xB0" "C/hall1";  // 13 characters, 14 bytes
    // This pins the premise: the degree sign is one UTF-16 unit but two UTF-8 bytes, so 13
    // characters give a Len of 14.
    ASSERT_EQ(utf16_length(topic), 13u);
    const auto built = build_mqtt(std::nullopt, topic_file("", "<row Topic=\"" + topic + "\" QoS=\"0\"/>"));
    ASSERT_EQ(built.record.Topic_Filters.size(), 1u);
    EXPECT_EQ(built.record.Topic_Filters[0].Len, 14);
    // Mode 0: the triple table at 213, the topic, its QoS, the record, then the subscribe
    // template, "$VALUE$" since the row has no Template attribute.
    ExpectedImage full(213 + 12 + 15 + 4 + 27 + 8);
    // The topic with its terminator takes 15 bytes, which puts the QoS table at 225 + 15 = 240.
    // Lengths and offsets therefore count bytes, not characters.
    with_fixed_header(full)
        .u32(8, B + 212)
        .u32(97, 1).u32(101, B + 213).u32(105, B + 240).u32(109, B + 244)
        .u32(113, 0).u32(117, B)
        .u32(129, B + 212).u32(141, B + 212).u32(149, B + 212).u32(161, B + 212).u32(165, B + 212)
        .triple(213, B + 225, 14)
        .text(225, topic)
        .u32(244 + 12, B + 271).u32(244 + 16, B + 212)
        .text(271, "$VALUE$");
    EXPECT_EQ(built.image, full.bytes()) << first_difference(built.image, full.bytes());
}

TEST(MqttImage, EmptyPublishTopicIsThreeZeroWordsWhileEmptyDescriptionPointsAt212) {
    const auto built = build_mqtt(
        "<Par_Gen/>",
        topic_file("<row Topic=\"\" Retained=\"\" QoS=\"0\" Template=\"\" Mnemonic=\"\"/>", ""));
    ASSERT_EQ(built.image.size(), 213u + 49u);
    const std::vector<std::uint8_t> record(built.image.begin() + 213, built.image.end());
    // The topic triple at 4 to 15 stays zero, while the description at 0 and both templates at 21
    // and 25 point at 212. With no subscribe rows, this record starts at 213.
    ExpectedImage e(49);
    e.u32(0, B + 212).u32(21, B + 212).u32(25, B + 212).u16(37, 4);  // Length falls back to 4
    EXPECT_EQ(record, e.bytes()) << first_difference(record, e.bytes());
}

TEST(MqttImage, TheImageFillsBank2ExactlyAndOneByteMoreStopsTheBuild) {
    // Without a topic file: 213 + certificate + 1 + 12 + 4 + 27 + 49 bytes.
    const std::size_t fits = kBank2BufferSize - 213 - 1 - 92;
    // The 92 bytes are 12 + 4 + 27 + 49, the empty rows kept without a topic file. The
    // certificate's n bytes plus its terminator then fill the buffer exactly.
    const auto pargen = [](std::size_t n) {
        return "<Par_Gen><TLS_Server_Auth_Certificate>" + std::string(n, 'c') +
               "</TLS_Server_Auth_Certificate></Par_Gen>";
    };
    EXPECT_EQ(build_mqtt(pargen(fits), std::nullopt).image.size(), kBank2BufferSize);
    try {
        // One byte more must throw ProjectError instead of returning an image, and the message
        // must name 524289 bytes.
        build_mqtt(pargen(fits + 1), std::nullopt);
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("524289 bytes"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tessera
