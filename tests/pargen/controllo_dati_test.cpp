/*
 * Checks Controllo_Dati, which runs the settings checks in a fixed order of steps and returns a
 * CheckResult holding the message number of the first failure, -1 when all pass, and an optional
 * text to fill into that message. all_steps_access_point builds a passing project with every
 * optional step switched on; all_steps_station turns it into station mode. Each test changes a few
 * fields of one of these and compares the message number that comes back. Octet groups number
 * their messages from the first octet's message up by one per octet, which lets
 * EachOctetFailsWithItsOwnMessage compute the expected number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/message_table.h"
#include "pargen/controllo_dati.h"

namespace tessera {
namespace {

using pargen::field;

// A project that passes every check, with every optional step switched on: DNS, all
// gateways, Wi-Fi access point with its DHCP server.
TParGenSettings all_steps_access_point() {
    // A new project leaves NTP_Poll_Time empty, which fails with 618, so a value within range is
    // put in.
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("NTP_Poll_Time", "60");
    for (const char* flag : {"Eth_Conn_Enable_DNS", "Ethernet_EN_GAT", "WiFi_EN_Gateway", "WiFi_IP2_EN_Gateway",
                             "WiFi_EN_DHCP", "EtherNetIP_EN_GAT"}) {
        // Each flag switches on the step that checks the DNS, a gateway or the Wi-Fi DHCP server.
        s.set_text(flag, "1");
    }
    return s;
}

// The same in station mode with static Wi-Fi addresses.
TParGenSettings all_steps_station() {
    TParGenSettings s = all_steps_access_point();
    // WiFi_Type choice 1 selects station mode, where the second Wi-Fi address and its gateway are
    // checked and the DHCP server is not.
    s.set_choice(field("WiFi_Type"), 1);
    return s;
}

TEST(ControlloDati, PassesForValidSettingsAndRefusesANewProjectsEmptyPollTime) {
    EXPECT_TRUE(Controllo_Dati(all_steps_access_point()).ok());
    EXPECT_TRUE(Controllo_Dati(all_steps_station()).ok());
    EXPECT_EQ(Controllo_Dati(TParGenSettings::new_project()), (CheckResult{618, ""}));
}

struct OctetGroup {
    // For example "Ethernet_IP" gives the keys Ethernet_IP1 to Ethernet_IP4.
    const char* prefix;  // the four keys are prefix + 1..4
    // The message for octet 1; octets 2 to 4 fail with this number plus 1 to 3.
    int first_message;
    // Set for groups checked only in station mode; WiFi_IP, WiFi_SM and WiFi_GAT appear twice
    // because station mode reports them under other messages.
    bool station;
};

// Every octet of every group, one at a time: "256" is refused with that octet's message.
TEST(ControlloDati, EachOctetFailsWithItsOwnMessage) {
    const std::vector<OctetGroup> groups = {
        {"Eth_Conn_Primary_DNS", 5179, false}, {"Eth_Conn_Secondary_DNS", 5183, false},
        {"Ethernet_IP", 576, false},           {"Ethernet_SM", 580, false},
        {"Ethernet_GAT", 584, false},          {"WiFi_IP", 5187, false},
        {"WiFi_SM", 5191, false},              {"WiFi_GAT", 5195, false},
        {"WiFi_DHCP_First_IP", 5199, false},   {"WiFi_DHCP_SM", 5203, false},
        {"WiFi_IP", 5208, true},               {"WiFi_SM", 5212, true},
        {"WiFi_GAT", 5216, true},              {"WiFi_IP2_IP", 5220, true},
        {"WiFi_IP2_SM", 5224, true},           {"WiFi_IP2_GAT", 5228, true},
        {"EtherNetIP_IP", 1897, false},        {"EtherNetIP_SM", 1901, false},
        {"EtherNetIP_GAT", 1905, false}};
    for (const OctetGroup& g : groups) {
        for (int n = 0; n < 4; ++n) {
            TParGenSettings s = g.station ? all_steps_station() : all_steps_access_point();
            // Ethernet_IP with n = 2 builds "Ethernet_IP3", which must fail with 576 + 2 = 578.
            const std::string key = g.prefix + std::to_string(n + 1);
            s.set_text(key, "256");
            EXPECT_EQ(Controllo_Dati(s).message, g.first_message + n) << key;
        }
    }
}

struct ValueCase {
    const char* key;
    const char* text;
    // Each case sets one key on the passing access-point project, so only that key decides the
    // result.
    int message;  // -1: accepted
};

class CheckedValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CheckedValue, AcceptsBothEndsOfTheRangeOnly) {
    const auto& c = GetParam();
    TParGenSettings s = all_steps_access_point();
    s.set_text(c.key, c.text);
    EXPECT_EQ(Controllo_Dati(s).message, c.message) << c.key << " = \"" << c.text << "\"";
}

// Octets take digits only, 0 to 255: empty, a sign, a leading space, a decimal point, a hex prefix
// and a number too long for any integer all fail. WiFi_Lease_Time takes 1 to 99999999,
// NTP_Poll_Time 0 to 10000000, and the EtherNet/IP byte counts 0 to 496.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CheckedValue,
    ::testing::Values(
        ValueCase{"Ethernet_IP1", "0", -1}, ValueCase{"Ethernet_IP1", "255", -1},
        ValueCase{"Ethernet_IP1", "256", 576}, ValueCase{"Ethernet_IP1", "-1", 576},
        ValueCase{"Ethernet_IP1", "", 576}, ValueCase{"Ethernet_IP1", " 1", 576},
        ValueCase{"Ethernet_IP1", "1.0", 576}, ValueCase{"Ethernet_IP1", "abc", 576},
        ValueCase{"Ethernet_IP1", "99999999999999999999", 576}, ValueCase{"Ethernet_IP4", "0x1", 579},
        ValueCase{"WiFi_Lease_Time", "0", 5207}, ValueCase{"WiFi_Lease_Time", "1", -1},
        ValueCase{"WiFi_Lease_Time", "99999999", -1}, ValueCase{"WiFi_Lease_Time", "100000000", 5207},
        ValueCase{"NTP_Poll_Time", "0", -1}, ValueCase{"NTP_Poll_Time", "10000000", -1},
        ValueCase{"NTP_Poll_Time", "10000001", 618}, ValueCase{"NTP_Poll_Time", "", 618},
        ValueCase{"EtherNetIP_NB_Input", "0", -1}, ValueCase{"EtherNetIP_NB_Input", "496", -1},
        ValueCase{"EtherNetIP_NB_Input", "497", 1910}, ValueCase{"EtherNetIP_NB_Output", "497", 1911},
        // Fields nobody checks: saved as entered.
        ValueCase{"MQTT_Server_Port", "x", -1}, ValueCase{"MQTT_Keep_Alive", "-5", -1},
        ValueCase{"Eth_Conn_Device_Name", "256", -1}));

// Each case breaks the fields of a step and switches the step's condition; the step runs
// exactly when expected.
struct ConditionCase {
    const char* name;
    // Key and text pairs, applied in order with set_text.
    std::vector<std::pair<const char*, const char*>> changes;
    // The expected message, -1 when the step is skipped and nothing else fails.
    int message;
};

class StepCondition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(StepCondition, DecidesWhetherTheStepRuns) {
    TParGenSettings s = all_steps_access_point();
    for (const auto& [key, text] : GetParam().changes) s.set_text(key, text);
    EXPECT_EQ(Controllo_Dati(s).message, GetParam().message);
}

// Each pair of cases breaks a field and either switches its step off (expecting -1) or leaves it
// on (expecting that field's message). The cable DHCP flag does not skip the address checks, and
// an unknown WiFi_Type of 7 is checked as station mode.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepCondition,
    ::testing::Values(
        ConditionCase{"DnsOff", {{"Eth_Conn_Enable_DNS", "0"}, {"Eth_Conn_Primary_DNS1", "999"}}, -1},
        ConditionCase{"DnsOn", {{"Eth_Conn_Primary_DNS1", "999"}}, 5179},
        ConditionCase{"EthernetGatewayOff", {{"Ethernet_EN_GAT", "0"}, {"Ethernet_GAT1", ""}}, -1},
        ConditionCase{"CableDhcpStillChecksAddresses", {{"Eth_Conn_DHCP_Cable", "1"}, {"Ethernet_IP1", ""}}, 576},
        ConditionCase{"CableDhcpStillChecksAdapter", {{"Eth_Conn_DHCP_Cable", "1"}, {"EtherNetIP_SM2", ""}}, 1902},
        ConditionCase{"AdapterGatewayOff", {{"EtherNetIP_EN_GAT", "0"}, {"EtherNetIP_GAT4", "x"}}, -1},
        ConditionCase{"AccessPointDhcpOff", {{"WiFi_EN_DHCP", "0"}, {"WiFi_Lease_Time", "0"},
                                             {"WiFi_DHCP_SM1", "x"}}, -1},
        ConditionCase{"AccessPointGatewayOff", {{"WiFi_EN_Gateway", "0"}, {"WiFi_GAT2", "x"}}, -1},
        ConditionCase{"AccessPointIgnoresAddress2", {{"WiFi_IP2_IP1", "x"}, {"WiFi_IP2_GAT1", "x"}}, -1},
        ConditionCase{"WiFiCheckedWhateverTheDevice", {{"Select_Device", "0"}, {"WiFi_IP1", "300"}}, 5187},
        ConditionCase{"StationWithWiFiDhcpChecksNoWiFiAddress",
                      {{"WiFi_Type", "1"}, {"Eth_Conn_DHCP_WiFi", "1"}, {"WiFi_IP1", "x"},
                       {"WiFi_IP2_IP1", "x"}, {"WiFi_GAT1", "x"}, {"WiFi_IP2_GAT1", "x"}}, -1},
        ConditionCase{"StationChecksAddress1BeforeAddress2",
                      {{"WiFi_Type", "1"}, {"WiFi_IP2_IP1", "x"}, {"WiFi_SM4", "x"}}, 5215},
        ConditionCase{"StationIgnoresTheDhcpServer",
                      {{"WiFi_Type", "1"}, {"WiFi_Lease_Time", "0"}, {"WiFi_DHCP_First_IP1", "x"}}, -1},
        ConditionCase{"StationGatewaysOff",
                      {{"WiFi_Type", "1"}, {"WiFi_EN_Gateway", "0"}, {"WiFi_IP2_EN_Gateway", "0"},
                       {"WiFi_GAT1", "x"}, {"WiFi_IP2_GAT1", "x"}}, -1},
        ConditionCase{"NoWiFiTypeChosenCountsAsStation", {{"WiFi_Type", "7"}, {"WiFi_IP2_SM3", "x"}}, 5226}),
    [](const auto& info) { return std::string(info.param.name); });

// Three fields fail together; only the earliest step is reported. The Ethernet address (576) comes
// before the poll time (618), which comes before the byte count (1910).
TEST(ControlloDati, ReportsOnlyTheFirstFailureInStepOrder) {
    TParGenSettings s = all_steps_access_point();
    s.set_text("NTP_Poll_Time", "");
    s.set_text("Ethernet_IP1", "");
    s.set_text("EtherNetIP_NB_Input", "497");
    EXPECT_EQ(Controllo_Dati(s).message, 576);
    s.set_text("Ethernet_IP1", "10");
    EXPECT_EQ(Controllo_Dati(s).message, 618);
    s.set_text("NTP_Poll_Time", "5");
    EXPECT_EQ(Controllo_Dati(s).message, 1910);

    // Secondary DNS octet 4 fails with 5183 + 3 = 5186 although the Ethernet mask also fails.
    s.set_text("Eth_Conn_Secondary_DNS4", "256");
    s.set_text("Ethernet_SM1", "256");
    EXPECT_EQ(Controllo_Dati(s).message, 5186) << "the DNS step runs first";
}

TEST(ControlloDati, ByteCountMessagesEndInTheLimit) {
    MessageTable messages;
    messages.Default_Messages();
    TParGenSettings s = all_steps_access_point();
    s.set_text("EtherNetIP_NB_Input", "497");
    const CheckResult input = Controllo_Dati(s);
    // The limit 496 comes back as the result's text and is filled into the message's words.
    EXPECT_EQ(input, (CheckResult{1910, "496"}));
    EXPECT_EQ(messages.text(input.text()), "Error EtherNet/IP!! Number Byte Input must be between 0 and 496");

    s.set_text("EtherNetIP_NB_Input", "1");
    s.set_text("EtherNetIP_NB_Output", "-3");
    EXPECT_EQ(messages.text(Controllo_Dati(s).text()), "Error EtherNet/IP!! Number Byte Output must be between 0 and 496");

    s.set_text("EtherNetIP_NB_Output", "1");
    s.set_text("WiFi_IP2_SM3", "x");
    // In station mode WiFi_IP2_SM3 fails with the station group's message, whose words name
    // address 2 and mask 3.
    s.set_choice(field("WiFi_Type"), 1);
    EXPECT_EQ(messages.text(Controllo_Dati(s).text()),
              "Error WiFi - IP Address 2 !! SubNet Mask 3 must be between 0 and 255");
}

TEST(ControlloDati, ATextParGenXmlCannotHoldIsRefusedAfterTheStepsNamingKeyAndCharacter) {
    struct Case {
        const char* key;
        std::string text;
        CheckResult result;
    };
    // A control character U+0001 and the noncharacter U+FFFE are refused with the key and the code
    // point as text; CR, LF and a tab in the certificate pass and give the result of a passing
    // check.
    const Case cases[] = {
        {"MQTT_Password", "pa\x01ss", {kUnwritableCharacterMessage, "MQTT_Password, U+0001"}},
        {"MQTT_Will_Message", "bye\xEF\xBF\xBE", {kUnwritableCharacterMessage, "MQTT_Will_Message, U+FFFE"}},
        {"TLS_Client_Auth_Certificate", "-----BEGIN CERTIFICATE-----\r\nMIIB\n\t-----END CERTIFICATE-----\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TParGenSettings s = all_steps_access_point();
        s.set_text(c.key, c.text);
        EXPECT_EQ(Controllo_Dati(s), c.result);
        // With the poll time emptied, 618 wins over the character check, which runs only after
        // every step has passed.
        s.set_text("NTP_Poll_Time", "");
        EXPECT_EQ(Controllo_Dati(s).message, 618) << "the steps come first";
    }
    MessageTable messages;
    messages.Default_Messages();
    EXPECT_EQ(messages.text(CheckResult({kUnwritableCharacterMessage, "MQTT_Username, U+001B"}).text()),
              "A setting holds a character that ParGen.xml cannot hold: MQTT_Username, U+001B");
}

}  // namespace
}  // namespace tessera
