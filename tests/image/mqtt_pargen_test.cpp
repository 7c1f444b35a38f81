/*
 * Checks how Read_ParGen_MQTT, reached through build_mqtt with no topic file, fills a TMQTT from
 * ParGen.xml keys. The tests pin what Reset_MQTT_Record leaves behind, and that the fallbacks and
 * Mode 2 come only from an existing file. They also cover where each key lands, how numbers are
 * cut to their field width or fall back, and how the reader reports errors and picks its root.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/project_error.h"
#include "mqtt_build_helpers.h"
#include "mqtt_settings_expect.h"

namespace tessera {
namespace {

using testing::build_mqtt;

// The whole image is built too, so a failing text or an oversized image throws here; only the
// record is returned.
TMQTT record_from(const std::string& keys) {
    return build_mqtt("<Par_Gen>" + keys + "</Par_Gen>", std::nullopt).record;
}

TEST(MqttRecordReset, HoldsTheIdentifiersAndOneEmptyEntryPerList) {
    TMQTT r;
    r.Mode = 2;
    r.Server_Address = "x";
    r.Publish_Data.resize(5);
    // Reset must drop the earlier Mode, Server_Address and five publish rows. What remains equals
    // a default TMQTT with one entry in each list.
    Reset_MQTT_Record(r);
    TMQTT expected;
    expected.Topic_Filters.resize(1);
    expected.Topic_Filter_QoS.resize(1);
    expected.Subscribe_Data.resize(1);
    expected.Publish_Data.resize(1);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(std::string(r.Connect_Data.Struct_ID.data(), 4), "MQTC");
    EXPECT_EQ(std::string(r.Connect_Data.Will.Struct_ID.data(), 4), "MQTW");
    EXPECT_EQ(r.Connect_Data.MQTTVersion, 4);
}

TEST(MqttRecordFromParGen, WithoutKeysTakesTheFallbacksAndMode2) {
    const TMQTT r = record_from("");
    EXPECT_EQ(r.Mode, 2u);
    EXPECT_EQ(r.Server_Port, 1883);
    EXPECT_EQ(r.Time_Poll, 10u);
    EXPECT_EQ(r.NTP_Server_Poll, 1000u);
    EXPECT_EQ(r.Connect_Data.KeepAliveInterval, 0);
    EXPECT_EQ(r.Server_Address, "");
    EXPECT_EQ(r.TLS_Client_Key_Password, 0u);
}

// With no file nothing is read, so no fallback is applied and the numbers stay at 0.
TEST(MqttRecordFromParGen, WithoutTheFileStaysMode0) {
    const TMQTT r = build_mqtt(std::nullopt, std::nullopt).record;
    EXPECT_EQ(r.Mode, 0u);
    EXPECT_EQ(r.Server_Port, 0);
    EXPECT_EQ(r.Time_Poll, 0u);
}

TEST(MqttRecordFromParGen, ReadsEveryKeyIntoItsField) {
    // The server keeps its surrounding spaces, and the password comes back with its entities
    // decoded and its newline kept.
    const TMQTT r = record_from(
        "<MQTT_Server_URL> broker.local </MQTT_Server_URL><MQTT_Server_Port>8883</MQTT_Server_Port>"
        "<MQTT_Client_ID>id</MQTT_Client_ID><MQTT_Keep_Alive>60</MQTT_Keep_Alive>"
        "<MQTT_Clean_Session>1</MQTT_Clean_Session><MQTT_WillFlag>1</MQTT_WillFlag>"
        "<MQTT_Will_Topic_Name>will/t</MQTT_Will_Topic_Name><MQTT_Will_Message>bye</MQTT_Will_Message>"
        "<MQTT_Will_Retained>1</MQTT_Will_Retained><MQTT_Will_QoS>2</MQTT_Will_QoS>"
        "<MQTT_PublishTopicConnection>1</MQTT_PublishTopicConnection>"
        "<MQTT_Connection_Topic_Name>hello/t</MQTT_Connection_Topic_Name>"
        "<MQTT_Connection_Message>hi</MQTT_Connection_Message>"
        "<MQTT_Connection_Retained>1</MQTT_Connection_Retained><MQTT_Username>u</MQTT_Username>"
        "<MQTT_Password>p&lt;&amp;\nq</MQTT_Password><MQTT_ASync_Send_Time>5</MQTT_ASync_Send_Time>"
        "<TLS_Enable>1</TLS_Enable><TLS_En_Server_Auth>1</TLS_En_Server_Auth>"
        "<TLS_Server_Auth_Certificate>-----BEGIN-----\nAAA\n-----END-----\n</TLS_Server_Auth_Certificate>"
        "<TLS_En_Client_Auth>1</TLS_En_Client_Auth><TLS_Client_Auth_Certificate>cc</TLS_Client_Auth_Certificate>"
        "<TLS_Client_Auth_Key>kk</TLS_Client_Auth_Key>"
        "<TLS_Client_Auth_Key_Password>kp</TLS_Client_Auth_Key_Password>"
        "<NTP_Server_URL>pool.ntp.org</NTP_Server_URL><NTP_Poll_Time>3600</NTP_Poll_Time>"
        "<MQTT_Topic_DALI_Answer>dali</MQTT_Topic_DALI_Answer>");
    testing::expect_mqtt_settings(r, {
        .server = " broker.local ", .port = 8883, .client_id = "id", .keep_alive = 60, .clean_session = 1,
        .will_flag = 1, .will_topic = "will/t", .will_message = "bye", .will_retained = 1, .will_qos = 2,
        .connection_flag = 1, .connection_topic = "hello/t", .connection_message = "hi",
        .connection_retained = 1, .user = "u", .password = "p<&\nq", .time_poll = 5, .tls = 1,
        .server_auth = 1, .server_cert = "-----BEGIN-----\nAAA\n-----END-----\n", .client_auth = 1,
        .client_cert = "cc", .client_key = "kk", .client_key_password = "kp", .ntp_server = "pool.ntp.org",
        .ntp_poll = 3600});
    // No key among these sets onconnect.qos, so it stays 0.
    EXPECT_EQ(r.onconnect.qos, 0);
    EXPECT_EQ(r.topic_answer_dali, TMQTTString{});  // the DALI answer topic is not read
}

struct IntegerCase {
    const char* keys;
    std::uint32_t server_port;
    std::uint32_t will_qos;
    std::uint32_t time_poll;
};

class MqttParGenIntegers : public ::testing::TestWithParam<IntegerCase> {};

// Each field keeps only the low bits its width holds: 70000 − 65536 = 4464 for the port, 300 − 256
// = 44 for the Will QoS, and 4294967297 − 2^32 = 1 for Time_Poll.
TEST_P(MqttParGenIntegers, KeepLowOrderBitsOrFallBack) {
    const TMQTT r = record_from(GetParam().keys);
    EXPECT_EQ(r.Server_Port, GetParam().server_port) << GetParam().keys;
    EXPECT_EQ(r.Connect_Data.Will.QoS, GetParam().will_qos) << GetParam().keys;
    EXPECT_EQ(r.Time_Poll, GetParam().time_poll) << GetParam().keys;
}

// -1 wraps to 65535. A leading space, a hex prefix, a fraction or an empty text falls back to
// 1883, 0 or 10. "0010" gives 10, which is also the fallback.
INSTANTIATE_TEST_SUITE_P(
    Keys, MqttParGenIntegers,
    ::testing::Values(
        IntegerCase{"<MQTT_Server_Port>70000</MQTT_Server_Port><MQTT_Will_QoS>300</MQTT_Will_QoS>", 4464, 44, 10},
        IntegerCase{"<MQTT_Server_Port>-1</MQTT_Server_Port><MQTT_ASync_Send_Time>0010</MQTT_ASync_Send_Time>", 65535, 0, 10},
        IntegerCase{"<MQTT_Server_Port> 80</MQTT_Server_Port><MQTT_ASync_Send_Time></MQTT_ASync_Send_Time>", 1883, 0, 10},
        IntegerCase{"<MQTT_Server_Port>0x50</MQTT_Server_Port><MQTT_Will_QoS>1.5</MQTT_Will_QoS>", 1883, 0, 10},
        IntegerCase{"<MQTT_ASync_Send_Time>4294967297</MQTT_ASync_Send_Time>", 1883, 0, 1}));

// MQTT_Clean_Session is a check box in the settings (set only by "1"), but the MQTT record
// reads it as a whole number: "01" gives the same image as "1", and a number other than 0 or
// 1 goes into the record as it is.
TEST(MqttRecordFromParGen, CleanSessionIsReadAsAWholeNumber) {
    const auto image_with = [](const std::string& value) {
        return build_mqtt("<Par_Gen><MQTT_Clean_Session>" + value + "</MQTT_Clean_Session></Par_Gen>", std::nullopt);
    };
    const struct {
        const char* value;
        std::uint8_t clean_session;
    } cases[] = {{"1", 1}, {"01", 1}, {"0", 0}, {"", 0}, {"true", 0}, {"2", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(image_with(c.value).record.Connect_Data.CleanSession, c.clean_session) << c.value;
    }
    // Comparing whole images shows that "01" and "1" build identical bytes.
    EXPECT_EQ(image_with("01").image, image_with("1").image);
    EXPECT_NE(image_with("0").image, image_with("1").image);
}

TEST(MqttRecordFromParGen, ATextThatIsNotUtf8StopsTheBuildNamingTheKey) {
    try {
        // A lone 0xE9 byte is not valid UTF-8, and the error must name both the file and the key.
        record_from("<MQTT_Client_ID>caf\xE9</MQTT_Client_ID>");
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("ParGen.xml"), std::string::npos) << text;
        EXPECT_NE(text.find("MQTT_Client_ID"), std::string::npos) << text;
    }
}

TEST(MqttRecordFromParGen, TheRootIsTheFirstNodeWhateverItsName) {
    // Keys come from the first node, so a root named Settings still gives port 1.
    EXPECT_EQ(build_mqtt("<Settings><MQTT_Server_Port>1</MQTT_Server_Port></Settings>", std::nullopt)
                  .record.Server_Port, 1);
    // A declaration first: it is the root and has no keys, so every key falls back.
    EXPECT_EQ(build_mqtt("<?xml version=\"1.0\"?><Par_Gen><MQTT_Server_Port>1</MQTT_Server_Port></Par_Gen>",
                         std::nullopt).record.Server_Port, 1883);
}

}  // namespace
}  // namespace tessera
