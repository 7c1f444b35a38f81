// The settings dialog's writer and the image builder meet only in ParGen.xml: these tests save
// settings with the writer and build the records from that file, so a key the two spell
// differently shows up as a value the device never receives.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/xml.h"
#include "image/build_banks.h"
#include "image/config_record.h"
#include "image/mqtt_pargen.h"
#include "image/mqtt_record.h"
#include "pargen/pargen_file.h"
#include "mqtt_settings_expect.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using KeyValues = std::vector<std::pair<const char*, const char*>>;

// Saves the settings as the dialog does, with every other key at its new-project value.
fs::path save_with_dialog_writer(const TempDir& dir, const KeyValues& keys) {
    // Starts from the new-project values so only the keys under test differ, then writes the file
    // with the same save routine the dialog uses.
    TParGenSettings settings = TParGenSettings::new_project();
    for (const auto& [key, value] : keys) settings.set_text(key, value);
    // Only ParGen.xml is written here; no MQTT_Set_Topic.xml is ever created in this folder, so
    // the builds below run without a topic file.
    const fs::path file = dir / "ParGen.xml";
    save_pargen_file(file, settings);
    return file;
}

// Builds both banks from the saved file and turns bank 1 back into named text values through
// describe_config_record, so the test compares what goes into the image rather than the settings
// object.
std::map<std::string, std::string> bank1_fields(const fs::path& pargen, const fs::path& folder) {
    const BankImages images = Build_Banks(pargen, folder / "MQTT_Set_Topic.xml");
    std::map<std::string, std::string> fields;
    // A dump name that appears twice keeps its last value.
    for (const DumpField& f : describe_config_record(images.bank1)) fields[f.name] = f.value;
    return fields;
}

// Only the fields listed in expected are checked; any other dump field may hold anything.
struct Bank1Case {
    const char* name;
    KeyValues keys;
    std::map<std::string, std::string> expected;  // dump field name -> value
};

// Besides one-to-one copies, the cases expect some combined values. The cable and WiFi DHCP keys,
// both 1, give Eth_Conn_DHCP_Flags 3. A saved WiFi_Max_Client of 4 is expected as 5. WiFi_Channel
// 6 comes with WiFi_Channel_Auto 0. The Station case sets WiFi_Type 1 and checks the second WiFi
// address set instead.
class Bank1FromDialogWriter : public ::testing::TestWithParam<Bank1Case> {};

// Each case saves its keys into its own temporary folder, so no file carries over from another
// case.
TEST_P(Bank1FromDialogWriter, HoldsEveryValueTheDialogSaved) {
    TempDir dir;
    const fs::path file = save_with_dialog_writer(dir, GetParam().keys);
    const auto fields = bank1_fields(file, dir.path());
    for (const auto& [name, value] : GetParam().expected) {
        // The assertion stops the case before fields.at could throw for a name the dump lacks, and
        // the streamed name says which field is absent.
        ASSERT_TRUE(fields.count(name)) << name;
        EXPECT_EQ(fields.at(name), value) << name;
    }
}

// Expands one address into its four per-octet keys; the dump is expected to show them joined with
// dots, so 10, 1, 2, 3 gives 10.1.2.3.
KeyValues address(const char* k1, const char* k2, const char* k3, const char* k4, const char* a,
                  const char* b, const char* c, const char* d) {
    return {{k1, a}, {k2, b}, {k3, c}, {k4, d}};
}

// Concatenates the key lists in order, so a key repeated in a later part is set after the earlier
// one.
KeyValues join(std::initializer_list<KeyValues> parts) {
    KeyValues all;
    for (const KeyValues& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// clang-format off
const Bank1Case kBank1Cases[] = {
    {"AccessPoint",
     join({address("EtherNetIP_IP1", "EtherNetIP_IP2", "EtherNetIP_IP3", "EtherNetIP_IP4", "10", "1", "2", "3"),
           address("EtherNetIP_SM1", "EtherNetIP_SM2", "EtherNetIP_SM3", "EtherNetIP_SM4", "255", "255", "0", "0"),
           address("EtherNetIP_GAT1", "EtherNetIP_GAT2", "EtherNetIP_GAT3", "EtherNetIP_GAT4", "10", "1", "2", "254"),
           address("Ethernet_IP1", "Ethernet_IP2", "Ethernet_IP3", "Ethernet_IP4", "10", "9", "8", "7"),
           address("Ethernet_SM1", "Ethernet_SM2", "Ethernet_SM3", "Ethernet_SM4", "255", "0", "0", "0"),
           address("Ethernet_GAT1", "Ethernet_GAT2", "Ethernet_GAT3", "Ethernet_GAT4", "10", "9", "8", "1"),
           address("WiFi_IP1", "WiFi_IP2", "WiFi_IP3", "WiFi_IP4", "10", "6", "6", "6"),
           address("WiFi_SM1", "WiFi_SM2", "WiFi_SM3", "WiFi_SM4", "255", "255", "255", "192"),
           address("WiFi_GAT1", "WiFi_GAT2", "WiFi_GAT3", "WiFi_GAT4", "10", "6", "6", "1"),
           address("WiFi_DHCP_First_IP1", "WiFi_DHCP_First_IP2", "WiFi_DHCP_First_IP3", "WiFi_DHCP_First_IP4",
                   "10", "5", "5", "50"),
           address("WiFi_DHCP_SM1", "WiFi_DHCP_SM2", "WiFi_DHCP_SM3", "WiFi_DHCP_SM4", "255", "255", "255", "128"),
           address("Eth_Conn_Primary_DNS1", "Eth_Conn_Primary_DNS2", "Eth_Conn_Primary_DNS3",
                   "Eth_Conn_Primary_DNS4", "1", "1", "1", "1"),
           address("Eth_Conn_Secondary_DNS1", "Eth_Conn_Secondary_DNS2", "Eth_Conn_Secondary_DNS3",
                   "Eth_Conn_Secondary_DNS4", "1", "0", "0", "1"),
           KeyValues{{"EtherNetIP_EN_GAT", "1"}, {"Ethernet_EN_GAT", "1"}, {"WiFi_EN_Gateway", "1"},
                     {"EtherNetIP_NB_Input", "100"}, {"EtherNetIP_NB_Output", "200"},
                     {"WiFi_SSID", "plant-net"}, {"WiFi_PWD", "secret-9"},
                     {"Eth_Conn_DHCP_Cable", "1"}, {"Eth_Conn_DHCP_WiFi", "1"}, {"Eth_Conn_Enable_DNS", "1"},
                     {"WiFi_Type", "0"}, {"WiFi_EN_DHCP", "1"}, {"WiFi_Secure_Type", "2"},
                     {"WiFi_Lease_Time", "3600"}, {"WiFi_Max_Client", "4"}, {"WiFi_Channel", "6"},
                     {"Eth_Conn_Device_Name", "gw-17"}}}),
     {{"EtherNetIP_IP", "10.1.2.3"}, {"EtherNetIP_SM", "255.255.0.0"}, {"EtherNetIP_GAT", "10.1.2.254"},
      {"EtherNetIP_NB_Input", "100"}, {"EtherNetIP_NB_Output", "200"},
      {"Ethernet_IP", "10.9.8.7"}, {"Ethernet_SM", "255.0.0.0"}, {"Ethernet_GAT", "10.9.8.1"},
      {"WiFi_SSID", "plant-net"}, {"WiFi_PWD", "secret-9"}, {"Eth_Conn_DHCP_Flags", "3"},
      {"WiFi_EN_DHCP", "1"}, {"WiFi_Secure_Type", "2"}, {"WiFi_DHCP_First_IP", "10.5.5.50"},
      {"WiFi_DHCP_SM", "255.255.255.128"}, {"WiFi_Lease_Time", "3600"}, {"WiFi_Max_Client", "5"},
      {"WiFi_Type", "0"}, {"WiFi_Channel", "6"}, {"WiFi_Channel_Auto", "0"},
      {"WiFi_IP", "10.6.6.6"}, {"WiFi_SM", "255.255.255.192"}, {"WiFi_GAT", "10.6.6.1"},
      {"Eth_Conn_Device_Name", "gw-17"},
      {"Eth_Conn_Primary_DNS", "1.1.1.1"}, {"Eth_Conn_Secondary_DNS", "1.0.0.1"}}},
    {"Station",
     join({address("WiFi_IP2_IP1", "WiFi_IP2_IP2", "WiFi_IP2_IP3", "WiFi_IP2_IP4", "10", "7", "7", "7"),
           address("WiFi_IP2_SM1", "WiFi_IP2_SM2", "WiFi_IP2_SM3", "WiFi_IP2_SM4", "255", "255", "254", "0"),
           address("WiFi_IP2_GAT1", "WiFi_IP2_GAT2", "WiFi_IP2_GAT3", "WiFi_IP2_GAT4", "10", "7", "7", "1"),
           KeyValues{{"WiFi_Type", "1"}, {"WiFi_IP2_EN_Gateway", "1"}}}),
     {{"WiFi_Type", "1"}, {"WiFi_IP2_IP", "10.7.7.7"}, {"WiFi_IP2_SM", "255.255.254.0"},
      {"WiFi_IP2_GAT", "10.7.7.1"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Settings, Bank1FromDialogWriter, ::testing::ValuesIn(kBank1Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each MQTT key the dialog saves is set here, so a key that the writer and the reader spell
// differently leaves its field unread and shows up in the comparison below.
TEST(MqttRecordFromDialogWriter, HoldsEveryValueTheDialogSaved) {
    TempDir dir;
    const fs::path file = save_with_dialog_writer(dir, {{"MQTT_Server_URL", "broker.plant"},
                                                        {"MQTT_Server_Port", "8883"},
                                                        {"MQTT_Client_ID", "gw-17"},
                                                        {"MQTT_Keep_Alive", "45"},
                                                        {"MQTT_Clean_Session", "1"},
                                                        {"MQTT_WillFlag", "1"},
                                                        {"MQTT_Will_Topic_Name", "plant/will"},
                                                        {"MQTT_Will_Message", "gone"},
                                                        {"MQTT_Will_Retained", "1"},
                                                        {"MQTT_Will_QoS", "2"},
                                                        {"MQTT_PublishTopicConnection", "1"},
                                                        {"MQTT_Connection_Topic_Name", "plant/hello"},
                                                        {"MQTT_Connection_Message", "here"},
                                                        {"MQTT_Connection_Retained", "1"},
                                                        {"MQTT_Username", "operator"},
                                                        {"MQTT_Password", "pw-3"},
                                                        {"MQTT_ASync_Send_Time", "25"},
                                                        {"TLS_Enable", "1"},
                                                        {"TLS_En_Server_Auth", "1"},
                                                        {"TLS_Server_Auth_Certificate", "server-cert"},
                                                        {"TLS_En_Client_Auth", "1"},
                                                        {"TLS_Client_Auth_Certificate", "client-cert"},
                                                        {"TLS_Client_Auth_Key", "client-key"},
                                                        {"TLS_Client_Auth_Key_Password", "key-pw"},
                                                        {"NTP_Server_URL", "ntp.plant"},
                                                        {"NTP_Poll_Time", "600"}});

    // Reads the MQTT record straight from the saved file, apart from the image build, so a
    // mismatch here points at Read_ParGen_MQTT rather than the serializer.
    pugi::xml_document doc;
    ASSERT_FALSE(xml::load_file(doc, file));
    TMQTT r;
    // Reset comes first so fields the file does not set hold the reset values rather than
    // indeterminate ones.
    Reset_MQTT_Record(r);
    Read_ParGen_MQTT(r, xml::first_node(doc), "ParGen.xml");
    // Mode 2 follows from a ParGen file being read.
    EXPECT_EQ(r.Mode, 2u);
    // MQTT_ASync_Send_Time lands in time_poll and MQTT_PublishTopicConnection in connection_flag;
    // the designated members must stay in MqttSettingsSeen's declaration order.
    testing::expect_mqtt_settings(r, {
        .server = "broker.plant", .port = 8883, .client_id = "gw-17", .keep_alive = 45, .clean_session = 1,
        .will_flag = 1, .will_topic = "plant/will", .will_message = "gone", .will_retained = 1,
        .will_qos = 2, .connection_flag = 1, .connection_topic = "plant/hello",
        .connection_message = "here", .connection_retained = 1, .user = "operator", .password = "pw-3",
        .time_poll = 25, .tls = 1, .server_auth = 1, .server_cert = "server-cert", .client_auth = 1,
        .client_cert = "client-cert", .client_key = "client-key", .client_key_password = "key-pw",
        .ntp_server = "ntp.plant", .ntp_poll = 600});

    // And the bank 2 image the build writes from the same file carries the record.
    const BankImages images = Build_Banks(file, dir / "MQTT_Set_Topic.xml");
    // The bank bytes are searched as text, so this shows only that each string appears somewhere
    // in bank 2, not where; the other values rely on the record check above.
    const std::string bank2(images.bank2.begin(), images.bank2.end());
    for (const char* text : {"broker.plant", "plant/will", "pw-3", "client-key", "key-pw", "ntp.plant"}) {
        EXPECT_NE(bank2.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace tessera
