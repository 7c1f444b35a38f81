/*
 * Checks the input rules of the settings dialog: the dot key moving through octet chains, the
 * typing limits of text fields, and how single-line edits treat pasted line breaks, control
 * characters and over-long text. OctetFields stands in for the dialog's fields: each key goes to
 * octet_key_press, and its outcome either moves the focus, with the new field's text selected, or
 * swallows the key, or lets it be typed. The chain tests also check against pargen::kFields that
 * every octet field is in exactly one chain. single_line_edit and loaded_text_note return a note
 * with a message index and arguments, and the tests compare those.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "pargen/octet_chains.h"
#include "pargen/pargen_fields.h"
#include "pargen/single_line_edit.h"
#include "pargen/typing_limits.h"
#include "pargen/wifi_station_addresses.h"

namespace tessera {
namespace {

using pargen::octet_key_press;

// Octet fields as the dialog holds them: text, focus, and whether the focused text is
// selected (typing then replaces it).
struct OctetFields {
    // std::less<> lets the map and set be searched with string_view keys without building a
    // string.
    std::map<std::string, std::string, std::less<>> text;
    std::string focus;
    bool selected = false;
    std::set<std::string, std::less<>> unfocusable;

    void type(std::string_view keys) {
        for (const char k : keys) {
            // Only fields outside unfocusable may receive the focus.
            const auto outcome = octet_key_press(focus, static_cast<char32_t>(k), [this](std::string_view c) {
                return !unfocusable.contains(c);
            });
            // A focus move selects the new field's text, so the next digit replaces it instead of
            // adding to it.
            if (outcome.focus) {
                focus = std::string(*outcome.focus);
                selected = true;
            }
            if (outcome.consume) continue;
            // Typing into selected text first clears it, then adds the key.
            if (selected) text[focus].clear();
            selected = false;
            text[focus] += k;
        }
    }
};

// The fields IP2 to IP4 already hold text; each dot selects the next field, so "168", "0" and "1"
// replace what was there.
TEST(OctetKeyPress, DotsMoveAlongTheChainAndNeverEnterAField) {
    OctetFields f;
    f.text = {{"E_Ethernet_IP2", "1"}, {"E_Ethernet_IP3", "2"}, {"E_Ethernet_IP4", "3"}};
    f.focus = "E_Ethernet_IP1";
    f.type("192.168.0.1");
    EXPECT_EQ(f.text["E_Ethernet_IP1"], "192");
    EXPECT_EQ(f.text["E_Ethernet_IP2"], "168");
    EXPECT_EQ(f.text["E_Ethernet_IP3"], "0");
    EXPECT_EQ(f.text["E_Ethernet_IP4"], "1");
    EXPECT_EQ(f.focus, "E_Ethernet_IP4");
    f.type(".255");
    EXPECT_EQ(f.focus, "E_Ethernet_SM1") << "the address leads into the mask";
    EXPECT_EQ(f.text["E_Ethernet_SM1"], "255");
}

TEST(OctetKeyPress, LastFieldAndUnfocusableSuccessorSwallowTheDot) {
    // Each of these closes a chain: a dot there is swallowed and the focus does not move.
    for (const char* last : {"E_Ethernet_GAT4", "E_EthConn_Sec_DNS_IP4", "E_WiFi2_DHCP_SM4", "E_EtherNetIP_GAT4",
                             "E_WiFi2_IP1_GAT4", "E_WiFi2_IP2_GAT4"}) {
        const auto outcome = octet_key_press(last, U'.', [](std::string_view) { return true; });
        EXPECT_TRUE(outcome.consume) << last;
        EXPECT_FALSE(outcome.focus) << last;
    }
    OctetFields f;
    // The successor of E_WiFi2_IP1_SM4 is unfocusable, so the dot is swallowed and the "0" stays
    // as typed.
    f.focus = "E_WiFi2_IP1_SM4";
    f.unfocusable = {"E_WiFi2_IP1_GAT1"};
    f.type("0.");
    EXPECT_EQ(f.focus, "E_WiFi2_IP1_SM4");
    EXPECT_EQ(f.text["E_WiFi2_IP1_SM4"], "0");
}

TEST(OctetKeyPress, OtherCharactersAndOtherFieldsAreLeftAlone) {
    const auto any = [](std::string_view) { return true; };
    // Only the ASCII dot moves along a chain; U+3002, the ideographic full stop, is typed like any
    // other character.
    for (const char32_t key : {U'a', U'5', U',', U' ', U'\u3002'}) {
        const auto outcome = octet_key_press("E_Ethernet_IP1", key, any);
        EXPECT_FALSE(outcome.consume);
        EXPECT_FALSE(outcome.focus);
    }
    for (const char* other : {"E_WiFi2_Lease_Time", "E_MQTT_Server", "E_NTP_Poll_Time", "E_EtherNetIP_NByte_In"}) {
        EXPECT_FALSE(octet_key_press(other, U'.', any).consume) << other;
    }
}

// The chains hold exactly the octet fields of the settings, each once.
TEST(OctetChains, CoverEveryOctetFieldOnce) {
    std::set<std::string_view> in_chains;
    for (const auto& chain : pargen::octet_chains()) {
        // Each chain has 12 or 8 controls, three or two groups of four octets.
        EXPECT_TRUE(chain.controls.size() == 12 || chain.controls.size() == 8) << chain.name;
        for (const auto control : chain.controls) {
            EXPECT_TRUE(in_chains.insert(control).second) << control;
            const auto id = pargen::find_field_by_control(control);
            ASSERT_TRUE(id) << control;
            EXPECT_EQ(id->spec().kind, pargen::FieldKind::Octet) << control;
        }
    }
    std::size_t octets = 0;
    // Counts the octet fields of the settings, so no octet field can be left out of every chain.
    for (const auto& f : pargen::kFields) octets += f.kind == pargen::FieldKind::Octet;
    EXPECT_EQ(in_chains.size(), octets);
}

// The limits count characters, not bytes: the device name takes 31, the GPRS user name 32 and the
// password up to 32. The PIN takes up to 8 digits and nothing else. APN and MQTT password have no
// limit.
TEST(TypingLimits, LengthInCharactersAndDigitsOnlyForThePin) {
    const auto* name = pargen::typing_limit("E_EthConn_Device_Name");
    const auto* pin = pargen::typing_limit("E_GSM_GPRS_PIN");
    const auto* user = pargen::typing_limit("E_GSM_GPRS_UserName");
    const auto* password = pargen::typing_limit("E_GSM_GPRS_Password");
    ASSERT_TRUE(name && pin && user && password);
    EXPECT_FALSE(pargen::typing_limit("E_GSM_GPRS_APN"));
    EXPECT_FALSE(pargen::typing_limit("E_MQTT_Password"));
    for (const auto& limit : pargen::typing_limits()) EXPECT_TRUE(pargen::find_field_by_control(limit.control));

    EXPECT_TRUE(pargen::within_typing_limit(*name, std::string(31, 'a')));
    EXPECT_FALSE(pargen::within_typing_limit(*name, std::string(32, 'a')));
    std::string accents;
    // 31 characters of two bytes each, 62 bytes, still fit the 31-character limit.
    for (int i = 0; i < 31; ++i) accents += "\u00e9";  // two bytes, one character each
    EXPECT_TRUE(pargen::within_typing_limit(*name, accents));
    EXPECT_TRUE(pargen::within_typing_limit(*user, std::string(32, 'u')));
    EXPECT_FALSE(pargen::within_typing_limit(*password, std::string(33, 'p')));
    EXPECT_TRUE(pargen::within_typing_limit(*password, "a b.c"));

    EXPECT_TRUE(pargen::within_typing_limit(*pin, "12345678"));
    EXPECT_TRUE(pargen::within_typing_limit(*pin, ""));
    EXPECT_FALSE(pargen::within_typing_limit(*pin, "123456789"));
    EXPECT_FALSE(pargen::within_typing_limit(*pin, "12a4"));
    EXPECT_FALSE(pargen::within_typing_limit(*pin, "-123"));
}

TEST(WiFiStationAddresses, TwoAddressesForEtherNetIPAndMqtt) {
    const WiFiStationAddresses a = Check_Device_IP_Address_WiFi();
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.str_Bus_IP1, "EtherNet/IP Slave");
    EXPECT_EQ(a.str_Bus_IP2, "MQTT");
}

}  // namespace
}  // namespace tessera

namespace tessera {
namespace {

// The SSID takes up to 32 characters and the Wi-Fi password up to 64.
TEST(TypingLimits, WiFiNetworkNameAndPasswordFitTheDevice) {
    const auto* ssid = pargen::typing_limit("E_WiFi2_SSID");
    const auto* password = pargen::typing_limit("E_WiFi2_Password");
    ASSERT_TRUE(ssid && password);
    EXPECT_TRUE(pargen::within_typing_limit(*ssid, std::string(32, 's')));
    EXPECT_FALSE(pargen::within_typing_limit(*ssid, std::string(33, 's')));
    EXPECT_TRUE(pargen::within_typing_limit(*password, std::string(64, 'p')));
    EXPECT_FALSE(pargen::within_typing_limit(*password, std::string(65, 'p')));
}

// An edit is allowed when its result is within the limit, or when it makes an over-long text
// shorter; an over-long text may not be replaced by one as long, and a PIN holding a letter may
// lose it but not gain another.
TEST(TypingLimits, AnEditMayShortenAnOverlongTextButNeverGrowIt) {
    const auto& name = *pargen::typing_limit("E_EthConn_Device_Name");
    const auto& pin = *pargen::typing_limit("E_GSM_GPRS_PIN");
    struct Case {
        const pargen::TypingLimit& limit;
        std::string before;
        std::string after;
        bool allowed;
    };
    const Case cases[] = {
        {name, std::string(30, 'a'), std::string(31, 'a'), true},
        {name, std::string(31, 'a'), std::string(32, 'a'), false},
        {name, std::string(40, 'a'), std::string(39, 'a'), true},   // a file's long name shrinks
        {name, std::string(40, 'a'), std::string(40, 'b'), false},  // but is not replaced by as long
        {name, std::string(40, 'a'), "x", true},
        {pin, "123", "1234", true},
        {pin, "123", "123a", false},
        {pin, "12a4", "124", true},
        {pin, "12a4", "12ab", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pargen::typing_edit_allowed(c.limit, c.before, c.after), c.allowed) << c.before << " -> " << c.after;
    }
}


// Edits of single-line fields: `before` -> `after` as the edit control would make it.
TEST(SingleLineEdit, LineBreaksAndControlCharactersOfAPaste) {
    // before and after are the field's text before and after the edit control changed it; taken
    // says whether the edit is kept, text is then the kept text, and note is the message index to
    // show, -1 for none.
    struct Case {
        const char16_t* before;
        const char16_t* after;
        bool taken;
        const char16_t* text;
        int note;
    };
    // A line break at the end of the pasted part is dropped, one between two parts refuses the
    // edit with 1400, and a control character refuses it with 1401.
    const Case cases[] = {
        // A whole line copied with CR LF (or LF, CR) keeps only the line.
        {u"", u"broker.example\r\n", true, u"broker.example", -1},
        {u"", u"broker.example\n", true, u"broker.example", -1},
        {u"mqtt://", u"mqtt://host\r:1883", false, u"", 1400},
        // Pasted into the middle: the break at the end of the pasted part goes, the rest stays.
        {u"ab", u"aXY\nb", true, u"aXYb", -1},
        // Only a break put between two parts: the text would be two lines.
        {u"broker.example", u"broker\r\n.example", false, u"", 1400},
        {u"", u"line one\r\nline two", false, u"", 1400},
        {u"", u"a\u2028b", false, u"", 1400},
        {u"", u"tab\there", false, u"", 1401},
        {u"", u"esc\u001bx", false, u"", 1401},
        {u"", u"del\u007f", false, u"", 1401},
        // Only line breaks pasted: nothing changes and nothing is said.
        {u"keep", u"keep\r\n", false, u"", -1},
        // Ordinary typing and deleting.
        {u"ab", u"abc", true, u"abc", -1},
        {u"abc", u"ac", true, u"ac", -1},
        {u"caf", u"caf\u00e9\U0001F600", true, u"caf\u00e9\U0001F600", -1},
    };
    for (const Case& c : cases) {
        const std::u16string before(c.before);
        const std::u16string after(c.after);
        // A null limit means the field has no typing limit, so only breaks and control characters
        // are judged.
        const auto out = pargen::single_line_edit(nullptr, before, after);
        // The case's index comes from its distance to the start of the array.
        EXPECT_EQ(out.taken, c.taken) << "case " << (&c - cases);
        if (c.taken) {
            EXPECT_TRUE(out.text == c.text);
        }
        EXPECT_EQ(out.note.index, c.note);
    }
    // The note for a control character names it by its code point.
    EXPECT_EQ(pargen::single_line_edit(nullptr, u"", u"tab\there").note.arguments,
              std::vector<std::string>{"U+0009"});
}

TEST(SingleLineEdit, APasteOverTheTypingLimitIsCutAndSaysSo) {
    const pargen::TypingLimit& host = *pargen::typing_limit("E_EthConn_Device_Name");  // 31
    const pargen::TypingLimit& pin = *pargen::typing_limit("E_GSM_GPRS_PIN");          // 8 digits
    const std::u16string forty(40, u'h');

    // Forty characters into an empty field are cut to 31, the cursor ends behind them, and note
    // 1402 names the limit.
    auto out = pargen::single_line_edit(&host, u"", forty);
    EXPECT_TRUE(out.taken);
    EXPECT_EQ(out.text, std::u16string(31, u'h'));
    EXPECT_EQ(out.cursor, 31u);
    EXPECT_EQ(out.note.index, 1402);
    EXPECT_EQ(out.note.arguments, std::vector<std::string>{"31"});

    // Into the middle of a text: only the room left is filled, the text behind stays.
    out = pargen::single_line_edit(&host, std::u16string(28, u'a') + u"z", std::u16string(28, u'a') + u"XYZW" + u"z");
    EXPECT_EQ(out.text, std::u16string(28, u'a') + u"XYz");
    EXPECT_EQ(out.cursor, 30u);

    // A surrogate pair is never cut in half.
    out = pargen::single_line_edit(&host, std::u16string(30, u'a'), std::u16string(30, u'a') + u"\U0001F600\U0001F600");
    EXPECT_FALSE(out.taken);
    EXPECT_EQ(out.note.index, 1402);

    // Non-digits are dropped with note 1403. From "PIN: 1234 5678 90" the ten digits are also cut
    // to 8, which gives note 1406.
    out = pargen::single_line_edit(&pin, u"", u"12a34");
    EXPECT_EQ(out.text, u"1234");
    EXPECT_EQ(out.note.index, 1403);
    out = pargen::single_line_edit(&pin, u"", u"PIN: 1234 5678 90");
    EXPECT_EQ(out.text, u"12345678");
    EXPECT_EQ(out.note.index, 1406);
    // A letter typed into the PIN is simply not taken, without a note.
    out = pargen::single_line_edit(&pin, u"12", u"12a");
    EXPECT_FALSE(out.taken);
    EXPECT_TRUE(out.note.empty());
    // A text a file brought in over the limit may be shortened but takes no paste.
    out = pargen::single_line_edit(&host, forty, forty.substr(1));
    EXPECT_TRUE(out.taken);
    EXPECT_EQ(out.text, forty.substr(1));
    out = pargen::single_line_edit(&host, forty, forty + u"xy");
    EXPECT_FALSE(out.taken);
    EXPECT_EQ(out.note.index, 1402);
}

// A loaded text is not changed: 33 characters in the SSID give note 1404 with the length and the
// limit, and a line break gives 1405 even without a limit.
TEST(SingleLineEdit, LoadedValuesAreJudgedNotCut) {
    const pargen::TypingLimit& ssid = *pargen::typing_limit("E_WiFi2_SSID");  // 32
    EXPECT_TRUE(pargen::loaded_text_note(&ssid, std::u16string(32, u's')).empty());
    EXPECT_TRUE(pargen::loaded_text_note(nullptr, std::u16string(40000, u's')).empty());
    const auto long_note = pargen::loaded_text_note(&ssid, std::u16string(33, u's'));
    EXPECT_EQ(long_note.index, 1404);
    EXPECT_EQ(long_note.arguments, (std::vector<std::string>{"33", "32"}));
    EXPECT_EQ(pargen::loaded_text_note(nullptr, u"broker.example\r\n").index, 1405);
}

}  // namespace
}  // namespace tessera
