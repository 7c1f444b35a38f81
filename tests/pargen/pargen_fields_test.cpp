#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "lang/message_table.h"
#include "pargen/pargen_fields.h"
#include "pargen/pargen_settings.h"
#include "pargen/setting_values.h"

namespace tessera {
namespace {

using pargen::field;
using pargen::FieldKind;
using pargen::kFields;

TEST(ParGenFieldTable, KeysAndControlsAreUniqueAndChoicesHaveTheirItems) {
    std::set<std::string_view> keys;
    std::set<std::string_view> controls;
    for (const auto& f : kFields) {
        EXPECT_TRUE(keys.insert(f.key).second) << f.key;
        EXPECT_TRUE(controls.insert(f.control).second) << f.control;
        const bool is_choice = f.kind == FieldKind::Choice || f.kind == FieldKind::TextChoice;
        EXPECT_EQ(is_choice, !f.items.empty()) << f.key;
        // Both default columns hold values the record can hold.
        EXPECT_EQ(pargen::normalized_text(f, f.new_project), f.new_project) << f.key;
        EXPECT_EQ(pargen::normalized_text(f, f.missing_key), f.missing_key) << f.key;
        if (f.key != "MQTT_ASync_Send_Time") {
            EXPECT_EQ(f.new_project, f.missing_key) << f.key;
        }
    }
    EXPECT_EQ(kFields[field("MQTT_ASync_Send_Time").index].new_project, "10");
    EXPECT_EQ(kFields[field("MQTT_ASync_Send_Time").index].missing_key, "");
}

// A choice is stored as its item's index (a text choice as the item's text) and shown as the
// item's text (a message of the table or a fixed text, a trailing blank kept); a typed item
// text, in any letter case, stores it; a stored index past the list shows nothing, and a text
// no item has is refused.
TEST(ParGenFieldTable, ChoicesShowTheirItemsAndStoreTheIndex) {
    MessageTable messages;
    messages.Default_Messages();
    struct Case {
        std::string_view key;
        std::string_view typed;
        std::string_view stored;
        std::string_view shown;
    };
    const Case cases[] = {
        {"Select_Device", "only ethernet cable", "0", "Only Ethernet Cable "},
        {"MQTT_Will_QoS", "2", "2", "2"},
        {"WiFi_Max_Client", "10", "9", "10"},
        {"WiFi_Type", "station", "1", "Station"},
        {"WiFi_Secure_Type", "WEP", "3", "WEP"},
        {"WiFi_Channel", "Auto Search", "0", "Auto Search"},
        {"WiFi_Channel", "11", "11", "11"},
        {"GSM_GPRS_AUTHTYPE", " pap or chap ", "PAP or CHAP", "PAP or CHAP"},  // kept as its text
    };
    for (const Case& c : cases) {
        const pargen::FieldId id = *pargen::find_field(c.key);
        const pargen::SettingInput input = pargen::setting_input(id, c.typed, messages);
        ASSERT_TRUE(input.ok()) << c.key << " " << c.typed;
        EXPECT_EQ(input.stored, c.stored) << c.key;
        TParGenSettings settings;
        settings.set_text(c.key, input.stored);
        EXPECT_EQ(messages.text(pargen::shown_value(settings, id)), c.shown) << c.key;

        if (id.spec().kind == FieldKind::Choice) {
            settings.set_text(c.key, std::to_string(id.spec().items.size()));
            EXPECT_EQ(messages.text(pargen::shown_value(settings, id)), "") << c.key;
        }
        EXPECT_EQ(pargen::setting_input(id, "no such item", messages).refusal,
                  pargen::SettingInput::Refusal::NotAnItem)
            << c.key;
    }
}

TEST(ParGenFieldTable, LooksUpByKeyAndByControl) {
    EXPECT_EQ(pargen::find_field("WiFi_IP2_GAT4"), field("WiFi_IP2_GAT4"));
    EXPECT_EQ(pargen::find_field_by_control("E_WiFi2_IP2_GAT4"), field("WiFi_IP2_GAT4"));
    EXPECT_EQ(pargen::find_field_by_control("E_MQTT_Reproram_Value"), field("MQTT_Reprogram_Value"));
    EXPECT_FALSE(pargen::find_field("select_device"));
    EXPECT_FALSE(pargen::find_field_by_control("E_Nothing"));
}

struct NormalizeCase {
    const char* key;
    const char* raw;
    const char* stored;
};

class NormalizedText : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizedText, StoresWhatTheFileWillHold) {
    const auto& c = GetParam();
    EXPECT_EQ(pargen::normalized_text(pargen::find_field(c.key)->spec(), c.raw), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    ByKind, NormalizedText,
    ::testing::Values(
        // Flags are set by "1" alone; number flags by the whole number 1.
        NormalizeCase{"MQTT_Clean_Session", "1", "1"}, NormalizeCase{"MQTT_Clean_Session", "01", "0"},
        NormalizeCase{"MQTT_Clean_Session", "true", "0"}, NormalizeCase{"MQTT_Clean_Session", "1 ", "0"},
        NormalizeCase{"MQTT_Clean_Session", "", "0"}, NormalizeCase{"TLS_Enable", "01", "1"},
        NormalizeCase{"TLS_Enable", "001", "1"}, NormalizeCase{"TLS_Enable", "+1", "1"},
        NormalizeCase{"TLS_Enable", "2", "0"}, NormalizeCase{"TLS_Enable", "-1", "0"},
        NormalizeCase{"TLS_Enable", "yes", "0"}, NormalizeCase{"WiFi_EN_DHCP", "1.0", "0"},
        // Choices keep an index inside the list, else choose nothing; text that is no number
        // takes the missing-key value (1 for the channel).
        NormalizeCase{"Select_Device", "2", "2"}, NormalizeCase{"Select_Device", "02", "2"},
        NormalizeCase{"Select_Device", "5", "-1"}, NormalizeCase{"Select_Device", "3", "-1"},
        NormalizeCase{"Select_Device", "-1", "-1"}, NormalizeCase{"Select_Device", "x", "0"},
        NormalizeCase{"Select_Device", "", "0"}, NormalizeCase{"MQTT_Will_QoS", "3", "-1"},
        NormalizeCase{"WiFi_Type", "1", "1"}, NormalizeCase{"WiFi_Type", "abc", "0"},
        NormalizeCase{"WiFi_Type", "2", "-1"}, NormalizeCase{"WiFi_Max_Client", "9", "9"},
        NormalizeCase{"WiFi_Max_Client", "10", "-1"}, NormalizeCase{"WiFi_Secure_Type", "4", "-1"},
        NormalizeCase{"WiFi_Channel", "abc", "1"}, NormalizeCase{"WiFi_Channel", "", "1"},
        NormalizeCase{"WiFi_Channel", "0", "0"}, NormalizeCase{"WiFi_Channel", "11", "11"},
        NormalizeCase{"WiFi_Channel", "12", "-1"},
        NormalizeCase{"WiFi_Channel", "99999999999999999999", "1"},
        // The authentication type by item text, letter case ignored.
        NormalizeCase{"GSM_GPRS_AUTHTYPE", "chap", "CHAP"},
        NormalizeCase{"GSM_GPRS_AUTHTYPE", "pAp Or cHaP", "PAP or CHAP"},
        NormalizeCase{"GSM_GPRS_AUTHTYPE", "PAP", "PAP"}, NormalizeCase{"GSM_GPRS_AUTHTYPE", " CHAP", "None"},
        NormalizeCase{"GSM_GPRS_AUTHTYPE", "2", "None"}, NormalizeCase{"GSM_GPRS_AUTHTYPE", "", "None"},
        // Texts and octets are kept exactly.
        NormalizeCase{"Ethernet_IP1", " 1x", " 1x"}, NormalizeCase{"MQTT_Password", "a\r\n<&>", "a\r\n<&>"}));

TEST(TParGenSettings, TypedAccessorsKeepTheStoredForm) {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_choice(field("Select_Device"), 2);
    EXPECT_EQ(s.text(field("Select_Device")), "2");
    EXPECT_EQ(s.choice(field("Select_Device")), 2);
    s.set_choice(field("Select_Device"), 3);
    EXPECT_EQ(s.text(field("Select_Device")), "-1");
    EXPECT_EQ(s.choice(field("Select_Device")), -1);

    s.set_choice(field("GSM_GPRS_AUTHTYPE"), 2);
    EXPECT_EQ(s.text("GSM_GPRS_AUTHTYPE"), "CHAP");
    EXPECT_EQ(s.choice(field("GSM_GPRS_AUTHTYPE")), 2);
    s.set_choice(field("GSM_GPRS_AUTHTYPE"), -1);
    EXPECT_EQ(s.text("GSM_GPRS_AUTHTYPE"), "None");

    s.set_flag(field("TLS_Enable"), true);
    EXPECT_EQ(s.text("TLS_Enable"), "1");
    EXPECT_TRUE(s.flag(field("TLS_Enable")));
    s.set_text("MQTT_WillFlag", "01");
    EXPECT_FALSE(s.flag(field("MQTT_WillFlag")));

    s.set_text("MQTT_Server_URL", "broker.local");
    EXPECT_EQ(s.text(field("MQTT_Server_URL")), "broker.local");
    EXPECT_THROW(s.text("Par_Gen"), std::out_of_range);
    EXPECT_THROW(s.set_text("mqtt_server_url", "x"), std::out_of_range);
}

// What a control holds of each kind of field, and what the record keeps when the control gives
// it back: the dialog's round trip through its controls.
TEST(TParGenSettings, ControlValuesFollowTheFieldKindBothWays) {
    struct Case {
        std::string_view key;
        std::string_view stored;
        ControlValue shown;
        std::string_view given_back;
    };
    const Case cases[] = {
        {"MQTT_Password", "a\r\n<&>", std::string("a\r\n<&>"), "a\r\n<&>"},
        {"Ethernet_IP1", " 1x", std::string(" 1x"), " 1x"},
        {"TLS_Enable", "1", true, "1"},
        {"MQTT_Clean_Session", "01", false, "0"},  // a flag is set only by "1"
        {"Select_Device", "2", 2, "2"},
        {"WiFi_Channel", "99", -1, "-1"},  // past the list: no item
        {"GSM_GPRS_AUTHTYPE", "PAP", 1, "PAP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const pargen::FieldId id = *pargen::find_field(c.key);
        TParGenSettings s;
        s.set_text(id, c.stored);
        EXPECT_EQ(s.control_value(id), c.shown);
        TParGenSettings back;
        back.set_control_value(id, s.control_value(id));
        EXPECT_EQ(back.text(id), c.given_back);
    }
}

// How cfg2093 get --keys names a field: its row's caption (an octet with its place), its
// panel's header and what it takes, in the table's language.
TEST(ParGenFieldTable, DescriptionsNameTheRowThePanelAndTheValuesTaken) {
    MessageTable messages;
    messages.Default_Messages();
    const auto texts = [&](const std::vector<MessageRef>& refs) {
        std::vector<std::string> out;
        for (const MessageRef& r : refs) out.push_back(messages.text(r));
        return out;
    };
    const pargen::FieldDescription octet = pargen::describe_field(field("Ethernet_IP3"));
    EXPECT_EQ(messages.text(octet.caption), messages[456] + " (octet 3)");
    EXPECT_EQ(messages.text(octet.panel), "5. " + messages[pargen::panel_spec(pargen::PanelId::Ethernet).caption]);
    EXPECT_EQ(octet.kind, "octet");
    EXPECT_EQ(texts(octet.allowed), std::vector<std::string>{"0..255"});

    const pargen::FieldDescription flag = pargen::describe_field(field("TLS_Enable"));
    EXPECT_EQ(texts(flag.allowed), (std::vector<std::string>{"1", "0"}));
    const pargen::FieldDescription choice = pargen::describe_field(field("Select_Device"));
    EXPECT_EQ(choice.kind, "choice");
    ASSERT_EQ(choice.allowed.size(), 3u);
    EXPECT_EQ(messages.text(choice.allowed[0]), "Only Ethernet Cable ");
    EXPECT_TRUE(pargen::describe_field(field("MQTT_Password")).secret);
}

}  // namespace
}  // namespace tessera
