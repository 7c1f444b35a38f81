// One key, two readings: what the settings record holds for a text of ParGen.xml and what the
// device images store for the same text. Where the two differ (a flag the MQTT record stores
// as a whole number, a gateway flag the configuration record takes only as exactly "1", the
// image's own fallbacks), this table pins both, so a change to the field table shows here.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/xml.h"
#include "image/config_record.h"
#include "mqtt_build_helpers.h"
#include "pargen/pargen_file.h"

namespace tessera {
namespace {

// The texts every row reads, in this order; nullopt: the key is missing from the file.
constexpr std::array<std::optional<const char*>, 7> kTexts = {"01", "1", "0", "", "x", "2", std::nullopt};

struct Images {
    ConfigRecord config;
    TMQTT mqtt;
    TParGenSettings settings;
};

std::string element(const std::string& key, const std::string& text) {
    return "<" + key + ">" + text + "</" + key + ">";
}

Images read_both(const std::string& children) {
    const std::string text = "<Par_Gen>" + children + "</Par_Gen>";
    Images out;
    pugi::xml_document doc;
    const auto error = xml::load_text(doc, text, "ParGen.xml");
    EXPECT_FALSE(error.has_value());
    Reset_Config_Record(out.config);
    Read_ParGen_Config(out.config, xml::first_node(doc), "ParGen.xml");
    out.mqtt = testing::build_mqtt(text, std::nullopt).record;
    out.settings = read_pargen_text(text, "ParGen.xml");
    return out;
}

std::int64_t byte_at(const Images& images, std::size_t offset) { return images.config[offset]; }

// 1 when the gateway at `offset` is used, 0 when the device sees none (255.255.255.255).
std::int64_t gateway_used(const Images& images, std::size_t offset) {
    return images.config[offset] == 0xFF && images.config[offset + 3] == 0xFF ? 0 : 1;
}

struct ReadingCase {
    const char* key;
    std::string context;  // other keys the image needs to read this one
    std::function<std::int64_t(const Images&)> stored;
    std::array<std::int64_t, kTexts.size()> image;    // for "01", "1", "0", "", "x", "2", missing
    std::array<const char*, kTexts.size()> settings;  // the same texts as the settings read them
};

// The DNS servers are read only while their flag is set.
const std::string kDnsEnabled = element("Eth_Conn_Enable_DNS", "1");

// clang-format off
const ReadingCase kCases[] = {
    // Check boxes of the settings that the MQTT record stores as the whole number written.
    {"MQTT_Clean_Session", "", [](const Images& i) { return std::int64_t{i.mqtt.Connect_Data.CleanSession}; },
     {1, 1, 0, 0, 0, 2, 0}, {"0", "1", "0", "0", "0", "0", "0"}},
    {"MQTT_WillFlag", "", [](const Images& i) { return std::int64_t{i.mqtt.Connect_Data.WillFlag}; },
     {1, 1, 0, 0, 0, 2, 0}, {"0", "1", "0", "0", "0", "0", "0"}},
    {"MQTT_Connection_Retained", "", [](const Images& i) { return std::int64_t{i.mqtt.onconnect.reteined}; },
     {1, 1, 0, 0, 0, 2, 0}, {"0", "1", "0", "0", "0", "0", "0"}},
    {"TLS_Enable", "", [](const Images& i) { return std::int64_t{i.mqtt.TLS_Flag}; },
     {1, 1, 0, 0, 0, 2, 0}, {"1", "1", "0", "0", "0", "0", "0"}},
    {"WiFi_EN_DHCP", "", [](const Images& i) { return byte_at(i, 0x4EA); },
     {1, 1, 0, 0, 0, 2, 0}, {"1", "1", "0", "0", "0", "0", "0"}},
    // Flags of the configuration record: set only by exactly "1", whatever the settings read.
    {"Ethernet_EN_GAT", "", [](const Images& i) { return gateway_used(i, 0x18C); },
     {0, 1, 0, 0, 0, 0, 0}, {"0", "1", "0", "0", "0", "0", "0"}},
    {"WiFi_EN_Gateway", "", [](const Images& i) { return gateway_used(i, 0x504); },
     {0, 1, 0, 0, 0, 0, 0}, {"1", "1", "0", "0", "0", "0", "0"}},
    {"WiFi_IP2_EN_Gateway", element("WiFi_Type", "1"), [](const Images& i) { return gateway_used(i, 0x510); },
     {0, 1, 0, 0, 0, 0, 0}, {"1", "1", "0", "0", "0", "0", "0"}},
    {"Eth_Conn_Enable_DNS", element("Eth_Conn_Primary_DNS1", "9"), [](const Images& i) { return byte_at(i, 0x58C); },
     {0, 9, 0, 0, 0, 0, 0}, {"0", "1", "0", "0", "0", "0", "0"}},
    {"Eth_Conn_DHCP_WiFi", "", [](const Images& i) { return byte_at(i, 0x4E8); },
     {0, 2, 0, 0, 0, 0, 0}, {"0", "1", "0", "0", "0", "0", "0"}},
    // The image's own fallbacks: 8.8.4.4 for the secondary DNS server, ten Wi-Fi clients, a
    // send time of 10 s and an NTP poll of 1000 s where the settings show 8.8.8.8, one client
    // and empty fields.
    {"Eth_Conn_Secondary_DNS3", kDnsEnabled, [](const Images& i) { return byte_at(i, 0x53E); },
     {1, 1, 0, 4, 4, 2, 4}, {"01", "1", "0", "", "x", "2", "8"}},
    {"Eth_Conn_Secondary_DNS4", kDnsEnabled, [](const Images& i) { return byte_at(i, 0x53F); },
     {1, 1, 0, 4, 4, 2, 4}, {"01", "1", "0", "", "x", "2", "8"}},
    {"WiFi_Max_Client", "", [](const Images& i) { return byte_at(i, 0x4F8); },
     {2, 2, 1, 10, 10, 3, 10}, {"1", "1", "0", "0", "0", "2", "0"}},
    {"MQTT_ASync_Send_Time", "", [](const Images& i) { return std::int64_t{i.mqtt.Time_Poll}; },
     {1, 1, 0, 10, 10, 2, 10}, {"01", "1", "0", "", "x", "2", ""}},
    {"NTP_Poll_Time", "", [](const Images& i) { return std::int64_t{i.mqtt.NTP_Server_Poll}; },
     {1, 1, 0, 1000, 1000, 2, 1000}, {"01", "1", "0", "", "x", "2", ""}},
    {"MQTT_Keep_Alive", "", [](const Images& i) { return std::int64_t{i.mqtt.Connect_Data.KeepAliveInterval}; },
     {1, 1, 0, 0, 0, 2, 0}, {"01", "1", "0", "", "x", "2", ""}},
    // Choices the images store as the index written, even one past the list.
    {"MQTT_Will_QoS", "", [](const Images& i) { return std::int64_t{i.mqtt.Connect_Data.Will.QoS}; },
     {1, 1, 0, 0, 0, 2, 0}, {"1", "1", "0", "0", "0", "2", "0"}},
    {"WiFi_Channel", "", [](const Images& i) { return byte_at(i, 0x4FA); },
     {1, 1, 0, 1, 1, 2, 1}, {"1", "1", "0", "1", "1", "2", "1"}},
    {"WiFi_Secure_Type", "", [](const Images& i) { return byte_at(i, 0x4EB); },
     {1, 1, 0, 0, 0, 2, 0}, {"1", "1", "0", "0", "0", "2", "0"}},
};
// clang-format on

TEST(KeyReadings, TheImagesAndTheSettingsReadEachKeyAsTheFieldTableSays) {
    for (const ReadingCase& c : kCases) {
        for (std::size_t t = 0; t < kTexts.size(); ++t) {
            const std::string text = kTexts[t] ? *kTexts[t] : "(missing)";
            const Images images = read_both(c.context + (kTexts[t] ? element(c.key, *kTexts[t]) : ""));
            EXPECT_EQ(c.stored(images), c.image[t]) << c.key << " = " << text;
            EXPECT_EQ(images.settings.text(c.key), c.settings[t]) << c.key << " = " << text;
        }
    }
}

// A choice past its list is stored as written, though the settings choose no item for it.
TEST(KeyReadings, AChoicePastItsListIsStoredAsWritten) {
    const Images images = read_both(element("WiFi_Secure_Type", "7") + element("MQTT_Will_QoS", "9"));
    EXPECT_EQ(images.config[0x4EB], 7);
    EXPECT_EQ(images.mqtt.Connect_Data.Will.QoS, 9);
    EXPECT_EQ(images.settings.text("WiFi_Secure_Type"), "-1");
    EXPECT_EQ(images.settings.text("MQTT_Will_QoS"), "-1");
}

}  // namespace
}  // namespace tessera
