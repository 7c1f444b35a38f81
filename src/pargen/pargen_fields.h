#pragma once

// The 118 communication settings of ParGen.xml as one table: key, control, kind, the value of
// a project without ParGen.xml and the value of a key missing from an existing file. The
// reader, the writer, the defaults, the checks and the dialog all walk this table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessera::pargen {

enum class FieldKind {
    Text,        // stored as typed
    Octet,       // one decimal octet of an IPv4 address, stored as typed
    Flag,        // "1" set, "0" not; read: set exactly when the text is "1"
    NumberFlag,  // "1" set, "0" not; read: set when the text is the whole number 1 ("01" too)
    Choice,      // the item index as decimal text, "-1" when no item is chosen
    TextChoice,  // the chosen item's text (GSM_GPRS_AUTHTYPE); read ignoring letter case
};

// How the device images read a key where that is not how the settings read its kind. The
// image builder reads a number (an octet, a choice's index, a number typed as text) as the
// whole number written, keeping its low bits, and a flag by its kind; a key whose text is
// missing or not a whole number takes its image fallback, which is its missing-key value
// unless the field names another. Each difference from the settings is stated once, on the
// field's row below.
enum class ImageRead : std::uint8_t {
    ByKind,
    WholeNumber,  // a flag the image stores as the whole number written: "01" gives 1, "2" gives 2
    ExactlyOne,   // a number flag the image counts as set only when its text is exactly "1"
};

struct ImageReading {
    ImageRead read = ImageRead::ByKind;
    std::string_view fallback = {};  // the image's value in place of the missing-key value
};

// One item of a drop-down list. When message is not -1 the dialog takes the item's text from
// that message-table entry; text is then its English default.
struct ChoiceItem {
    std::string_view text;
    int message = -1;
};

struct FieldSpec {
    std::string_view key;          // element name in ParGen.xml
    std::string_view control;      // the dialog control that edits the field
    FieldKind kind;
    std::string_view new_project;  // value when the project has no ParGen.xml
    std::string_view missing_key;  // value when the element is missing or unreadable
    std::span<const ChoiceItem> items = {};  // Choice and TextChoice only
    bool secret = false;  // a password, PIN or private key: shown masked unless asked for
    ImageReading image = {};  // how the device images read the key (see ImageReading)
};

// What a secret value prints as where it is not asked for.
inline constexpr std::string_view kSecretMask = "********";

namespace items {
inline constexpr ChoiceItem kSelectDevice[] = {
    {"Only Ethernet Cable "}, {"Ethernet Cable + Wi-Fi"}, {"Ethernet Cable + Mobile Connection"}};
inline constexpr ChoiceItem kWillQoS[] = {{"0"}, {"1"}, {"2"}};
inline constexpr ChoiceItem kWiFiType[] = {{"Access Point", 5103}, {"Station", 5104}};
inline constexpr ChoiceItem kWiFiSecureType[] = {
    {"Unsecured", 5145}, {"WPA", 5146}, {"WPA2", 5147}, {"WEP", 5148}};
inline constexpr ChoiceItem kWiFiMaxClient[] = {{"1"}, {"2"}, {"3"}, {"4"}, {"5"},
                                                 {"6"}, {"7"}, {"8"}, {"9"}, {"10"}};
inline constexpr ChoiceItem kWiFiChannel[] = {
    {"Auto Search", 5167}, {"1", 5168}, {"2", 5169}, {"3", 5170},  {"4", 5171},  {"5", 5172},
    {"6", 5173},           {"7", 5174}, {"8", 5175}, {"9", 5176}, {"10", 5177}, {"11", 5178}};
inline constexpr ChoiceItem kGsmAuthType[] = {{"None"}, {"PAP"}, {"CHAP"}, {"PAP or CHAP"}};
}  // namespace items

// The keys the device images read otherwise than the settings, by what differs.
namespace image {
// The image's secondary DNS server is 8.8.4.4 where the settings show 8.8.8.8 (its octets 3
// and 4 fall back to 4).
inline constexpr ImageReading kSecondaryDnsOctet{.fallback = "4"};
// The image admits ten Wi-Fi clients (item 9) where the settings show one (item 0).
inline constexpr ImageReading kTenWiFiClients{.fallback = "9"};
// Times the settings show empty: no keep-alive, a send time of 10 s, an NTP poll of 1000 s.
inline constexpr ImageReading kNoKeepAlive{.fallback = "0"};
inline constexpr ImageReading kSendTime10{.fallback = "10"};
inline constexpr ImageReading kNtpPoll1000{.fallback = "1000"};
// A check box of the settings (set only by "1", or by the whole number 1) that the MQTT
// record, and for WiFi_EN_DHCP the configuration record, store as the whole number written.
inline constexpr ImageReading kWholeNumber{.read = ImageRead::WholeNumber};
// A gateway's number flag, which the settings set by "01" too; the configuration record uses
// the gateway only when the flag is exactly "1".
inline constexpr ImageReading kExactlyOne{.read = ImageRead::ExactlyOne};
}  // namespace image

inline constexpr std::size_t kFieldCount = 118;

// clang-format off
inline constexpr std::array<FieldSpec, kFieldCount> kFields = {{
    // Select device
    {"Select_Device", "CB_Select_Device_Device", FieldKind::Choice, "0", "0", items::kSelectDevice},
    // Ethernet connection
    {"Eth_Conn_Device_Name", "E_EthConn_Device_Name", FieldKind::Text, "", ""},
    {"Eth_Conn_DHCP_Cable", "CB_EthConn_En_DHCP_Cable", FieldKind::Flag, "0", "0"},
    {"Eth_Conn_DHCP_WiFi", "CB_EthConn_En_DHCP_WiFi", FieldKind::Flag, "0", "0"},
    {"Eth_Conn_Enable_DNS", "CB_EthConn_Enable_DNS", FieldKind::Flag, "0", "0"},
    {"Eth_Conn_Primary_DNS1", "E_EthConn_Pri_DNS_IP1", FieldKind::Octet, "8", "8"},
    {"Eth_Conn_Primary_DNS2", "E_EthConn_Pri_DNS_IP2", FieldKind::Octet, "8", "8"},
    {"Eth_Conn_Primary_DNS3", "E_EthConn_Pri_DNS_IP3", FieldKind::Octet, "8", "8"},
    {"Eth_Conn_Primary_DNS4", "E_EthConn_Pri_DNS_IP4", FieldKind::Octet, "8", "8"},
    {"Eth_Conn_Secondary_DNS1", "E_EthConn_Sec_DNS_IP1", FieldKind::Octet, "8", "8"},
    {"Eth_Conn_Secondary_DNS2", "E_EthConn_Sec_DNS_IP2", FieldKind::Octet, "8", "8"},
    {"Eth_Conn_Secondary_DNS3", "E_EthConn_Sec_DNS_IP3", FieldKind::Octet, "8", "8", {}, false, image::kSecondaryDnsOctet},
    {"Eth_Conn_Secondary_DNS4", "E_EthConn_Sec_DNS_IP4", FieldKind::Octet, "8", "8", {}, false, image::kSecondaryDnsOctet},
    // MQTT client
    {"MQTT_Server_URL", "E_MQTT_Server", FieldKind::Text, "", ""},
    {"MQTT_Server_Port", "E_MQTT_Server_Port", FieldKind::Text, "1883", "1883"},
    {"MQTT_Client_ID", "E_MQTT_Client_ID", FieldKind::Text, "", ""},
    {"MQTT_Keep_Alive", "E_MQTT_Keep_Alive", FieldKind::Text, "", "", {}, false, image::kNoKeepAlive},
    {"MQTT_Clean_Session", "CB_MQTT_Clean_Session", FieldKind::Flag, "0", "0", {}, false, image::kWholeNumber},
    {"MQTT_WillFlag", "CB_MQTT_WillFlag", FieldKind::Flag, "0", "0", {}, false, image::kWholeNumber},
    {"MQTT_Will_Topic_Name", "E_MQTT_Will_TopicName", FieldKind::Text, "", ""},
    {"MQTT_Will_Message", "E_MQTT_Will_Message", FieldKind::Text, "", ""},
    {"MQTT_Will_Retained", "CB_MQTT_Will_Retained", FieldKind::Flag, "0", "0", {}, false, image::kWholeNumber},
    {"MQTT_Will_QoS", "CB_MQTT_Will_QoS", FieldKind::Choice, "0", "0", items::kWillQoS},
    {"MQTT_PublishTopicConnection", "CB_MQTT_PublishTopicConnection", FieldKind::Flag, "0", "0", {}, false, image::kWholeNumber},
    {"MQTT_Connection_Topic_Name", "E_MQTT_Connection_TopicName", FieldKind::Text, "", ""},
    {"MQTT_Connection_Message", "E_MQTT_Connection_Message", FieldKind::Text, "", ""},
    {"MQTT_Connection_Retained", "CB_MQTT_Connection_Retained", FieldKind::Flag, "0", "0", {}, false, image::kWholeNumber},
    {"MQTT_Username", "E_MQTT_Username", FieldKind::Text, "", ""},
    {"MQTT_Password", "E_MQTT_Password", FieldKind::Text, "", "", {}, true},
    {"MQTT_ASync_Send_Time", "E_MQTT_ASync_Send_Time", FieldKind::Text, "10", "", {}, false, image::kSendTime10},
    {"MQTT_Topic_DALI_Answer", "E_MQTT_TopicDALIAns", FieldKind::Text, "", ""},
    {"MQTT_Enable_Reprogram", "CB_MQTT_Enable_ReProgram", FieldKind::Flag, "0", "0"},
    {"MQTT_Reprogram_Topic", "E_MQTT_Reprogram_Topic", FieldKind::Text, "", ""},
    {"MQTT_Reprogram_Value", "E_MQTT_Reproram_Value", FieldKind::Text, "", ""},
    // Ethernet: the static address of the cable interface
    {"Ethernet_IP1", "E_Ethernet_IP1", FieldKind::Octet, "192", "192"},
    {"Ethernet_IP2", "E_Ethernet_IP2", FieldKind::Octet, "168", "168"},
    {"Ethernet_IP3", "E_Ethernet_IP3", FieldKind::Octet, "0", "0"},
    {"Ethernet_IP4", "E_Ethernet_IP4", FieldKind::Octet, "10", "10"},
    {"Ethernet_SM1", "E_Ethernet_SM1", FieldKind::Octet, "255", "255"},
    {"Ethernet_SM2", "E_Ethernet_SM2", FieldKind::Octet, "255", "255"},
    {"Ethernet_SM3", "E_Ethernet_SM3", FieldKind::Octet, "255", "255"},
    {"Ethernet_SM4", "E_Ethernet_SM4", FieldKind::Octet, "0", "0"},
    {"Ethernet_GAT1", "E_Ethernet_GAT1", FieldKind::Octet, "192", "192"},
    {"Ethernet_GAT2", "E_Ethernet_GAT2", FieldKind::Octet, "168", "168"},
    {"Ethernet_GAT3", "E_Ethernet_GAT3", FieldKind::Octet, "0", "0"},
    {"Ethernet_GAT4", "E_Ethernet_GAT4", FieldKind::Octet, "1", "1"},
    {"Ethernet_EN_GAT", "CB_Ethernet_En_GAT", FieldKind::Flag, "0", "0"},
    // Wi-Fi interface
    {"WiFi_Type", "CB_WiFi2_Type", FieldKind::Choice, "0", "0", items::kWiFiType},
    {"WiFi_IP1", "E_WiFi2_IP1_IP1", FieldKind::Octet, "192", "192"},
    {"WiFi_IP2", "E_WiFi2_IP1_IP2", FieldKind::Octet, "168", "168"},
    {"WiFi_IP3", "E_WiFi2_IP1_IP3", FieldKind::Octet, "0", "0"},
    {"WiFi_IP4", "E_WiFi2_IP1_IP4", FieldKind::Octet, "100", "100"},
    {"WiFi_SM1", "E_WiFi2_IP1_SM1", FieldKind::Octet, "255", "255"},
    {"WiFi_SM2", "E_WiFi2_IP1_SM2", FieldKind::Octet, "255", "255"},
    {"WiFi_SM3", "E_WiFi2_IP1_SM3", FieldKind::Octet, "255", "255"},
    {"WiFi_SM4", "E_WiFi2_IP1_SM4", FieldKind::Octet, "0", "0"},
    {"WiFi_EN_Gateway", "CB_WiFi2_IP1_En_GAT", FieldKind::NumberFlag, "0", "0", {}, false, image::kExactlyOne},
    {"WiFi_GAT1", "E_WiFi2_IP1_GAT1", FieldKind::Octet, "192", "192"},
    {"WiFi_GAT2", "E_WiFi2_IP1_GAT2", FieldKind::Octet, "168", "168"},
    {"WiFi_GAT3", "E_WiFi2_IP1_GAT3", FieldKind::Octet, "0", "0"},
    {"WiFi_GAT4", "E_WiFi2_IP1_GAT4", FieldKind::Octet, "1", "1"},
    {"WiFi_IP2_IP1", "E_WiFi2_IP2_IP1", FieldKind::Octet, "192", "192"},
    {"WiFi_IP2_IP2", "E_WiFi2_IP2_IP2", FieldKind::Octet, "168", "168"},
    {"WiFi_IP2_IP3", "E_WiFi2_IP2_IP3", FieldKind::Octet, "0", "0"},
    {"WiFi_IP2_IP4", "E_WiFi2_IP2_IP4", FieldKind::Octet, "110", "110"},
    {"WiFi_IP2_SM1", "E_WiFi2_IP2_SM1", FieldKind::Octet, "255", "255"},
    {"WiFi_IP2_SM2", "E_WiFi2_IP2_SM2", FieldKind::Octet, "255", "255"},
    {"WiFi_IP2_SM3", "E_WiFi2_IP2_SM3", FieldKind::Octet, "255", "255"},
    {"WiFi_IP2_SM4", "E_WiFi2_IP2_SM4", FieldKind::Octet, "0", "0"},
    {"WiFi_IP2_EN_Gateway", "CB_WiFi2_IP2_En_GAT", FieldKind::NumberFlag, "0", "0", {}, false, image::kExactlyOne},
    {"WiFi_IP2_GAT1", "E_WiFi2_IP2_GAT1", FieldKind::Octet, "192", "192"},
    {"WiFi_IP2_GAT2", "E_WiFi2_IP2_GAT2", FieldKind::Octet, "168", "168"},
    {"WiFi_IP2_GAT3", "E_WiFi2_IP2_GAT3", FieldKind::Octet, "0", "0"},
    {"WiFi_IP2_GAT4", "E_WiFi2_IP2_GAT4", FieldKind::Octet, "1", "1"},
    {"WiFi_SSID", "E_WiFi2_SSID", FieldKind::Text, "", ""},
    {"WiFi_PWD", "E_WiFi2_Password", FieldKind::Text, "", "", {}, true},
    {"WiFi_Secure_Type", "CB_WiFi2_Secure_Type", FieldKind::Choice, "0", "0", items::kWiFiSecureType},
    {"WiFi_EN_DHCP", "CB_WiFi2_En_DHCP", FieldKind::NumberFlag, "0", "0", {}, false, image::kWholeNumber},
    {"WiFi_DHCP_First_IP1", "E_WiFi2_DHCP_First_IP1", FieldKind::Octet, "192", "192"},
    {"WiFi_DHCP_First_IP2", "E_WiFi2_DHCP_First_IP2", FieldKind::Octet, "168", "168"},
    {"WiFi_DHCP_First_IP3", "E_WiFi2_DHCP_First_IP3", FieldKind::Octet, "0", "0"},
    {"WiFi_DHCP_First_IP4", "E_WiFi2_DHCP_First_IP4", FieldKind::Octet, "200", "200"},
    {"WiFi_DHCP_SM1", "E_WiFi2_DHCP_SM1", FieldKind::Octet, "255", "255"},
    {"WiFi_DHCP_SM2", "E_WiFi2_DHCP_SM2", FieldKind::Octet, "255", "255"},
    {"WiFi_DHCP_SM3", "E_WiFi2_DHCP_SM3", FieldKind::Octet, "255", "255"},
    {"WiFi_DHCP_SM4", "E_WiFi2_DHCP_SM4", FieldKind::Octet, "0", "0"},
    {"WiFi_Lease_Time", "E_WiFi2_Lease_Time", FieldKind::Text, "86400", "86400"},
    {"WiFi_Max_Client", "CB_WiFi2_Max_Client", FieldKind::Choice, "0", "0", items::kWiFiMaxClient, false, image::kTenWiFiClients},
    {"WiFi_Channel", "CB_WiFi2_Channel", FieldKind::Choice, "1", "1", items::kWiFiChannel},
    // TLS
    {"TLS_Enable", "CB_TLS_Enable", FieldKind::NumberFlag, "0", "0", {}, false, image::kWholeNumber},
    {"TLS_En_Server_Auth", "CB_TLS_En_Server_Auth", FieldKind::NumberFlag, "0", "0", {}, false, image::kWholeNumber},
    {"TLS_Server_Auth_Certificate", "E_TLS_Server_Cert", FieldKind::Text, "", ""},
    {"TLS_En_Client_Auth", "CB_TLS_En_Client_Auth", FieldKind::NumberFlag, "0", "0", {}, false, image::kWholeNumber},
    {"TLS_Client_Auth_Certificate", "E_TLS_Client_Cert", FieldKind::Text, "", ""},
    {"TLS_Client_Auth_Key", "E_TLS_Client_Cert_Key", FieldKind::Text, "", "", {}, true},
    {"TLS_Client_Auth_Key_Password", "E_TLS_Client_Cert_Key_Pass", FieldKind::Text, "", "", {}, true},
    // NTP
    {"NTP_Server_URL", "E_NTP_Server_URL", FieldKind::Text, "", ""},
    {"NTP_Poll_Time", "E_NTP_Poll_Time", FieldKind::Text, "", "", {}, false, image::kNtpPoll1000},
    // EtherNet/IP adapter
    {"EtherNetIP_IP1", "E_EtherNetIP_IP1", FieldKind::Octet, "192", "192"},
    {"EtherNetIP_IP2", "E_EtherNetIP_IP2", FieldKind::Octet, "168", "168"},
    {"EtherNetIP_IP3", "E_EtherNetIP_IP3", FieldKind::Octet, "0", "0"},
    {"EtherNetIP_IP4", "E_EtherNetIP_IP4", FieldKind::Octet, "5", "5"},
    {"EtherNetIP_SM1", "E_EtherNetIP_SM1", FieldKind::Octet, "255", "255"},
    {"EtherNetIP_SM2", "E_EtherNetIP_SM2", FieldKind::Octet, "255", "255"},
    {"EtherNetIP_SM3", "E_EtherNetIP_SM3", FieldKind::Octet, "255", "255"},
    {"EtherNetIP_SM4", "E_EtherNetIP_SM4", FieldKind::Octet, "0", "0"},
    {"EtherNetIP_GAT1", "E_EtherNetIP_GAT1", FieldKind::Octet, "192", "192"},
    {"EtherNetIP_GAT2", "E_EtherNetIP_GAT2", FieldKind::Octet, "168", "168"},
    {"EtherNetIP_GAT3", "E_EtherNetIP_GAT3", FieldKind::Octet, "0", "0"},
    {"EtherNetIP_GAT4", "E_EtherNetIP_GAT4", FieldKind::Octet, "1", "1"},
    {"EtherNetIP_EN_GAT", "CB_EtherNetIP_GAT", FieldKind::Flag, "0", "0"},
    {"EtherNetIP_NB_Input", "E_EtherNetIP_NByte_In", FieldKind::Text, "496", "496"},
    {"EtherNetIP_NB_Output", "E_EtherNetIP_NByte_Out", FieldKind::Text, "496", "496"},
    // GSM/GPRS access
    {"GSM_GPRS_PIN", "E_GSM_GPRS_PIN", FieldKind::Text, "", "", {}, true},
    {"GSM_GPRS_APN", "E_GSM_GPRS_APN", FieldKind::Text, "", ""},
    {"GSM_GPRS_AUTHTYPE", "CB_GSM_GPRS_AuthType", FieldKind::TextChoice, "None", "None", items::kGsmAuthType},
    {"GSM_GPRS_USERNAME", "E_GSM_GPRS_UserName", FieldKind::Text, "", ""},
    {"GSM_GPRS_PASSWORD", "E_GSM_GPRS_Password", FieldKind::Text, "", "", {}, true},
}};
// clang-format on

// A field by its position in the table (file order).
struct FieldId {
    std::size_t index;
    friend constexpr bool operator==(FieldId, FieldId) = default;
    constexpr const FieldSpec& spec() const { return kFields[index]; }
};

// The field of a key, checked while compiling: field("Ethernet_IP1"). A misspelt key does
// not compile.
consteval FieldId field(std::string_view key) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (kFields[i].key == key) return FieldId{i};
    }
    throw std::invalid_argument("not a ParGen.xml key");
}

// The value the device images take for a key that is missing or not a whole number, as text.
constexpr std::string_view image_fallback(const FieldSpec& spec) {
    return spec.image.fallback.empty() ? spec.missing_key : spec.image.fallback;
}

// A text of decimal digits as its number; nothing for any other text. For the checks below,
// made while compiling.
constexpr std::optional<std::int64_t> digits_value(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The image fallback of a key the images read as a whole number, checked while compiling:
// the value the device image takes for the field when its text is unusable.
consteval std::int64_t whole_number_default(std::string_view key) {
    const auto value = digits_value(image_fallback(kFields[field(key).index]));
    if (!value) throw std::invalid_argument("not a number field");
    return *value;
}

// The field of a key the images read as a number, checked while compiling: a key without a
// whole-number image fallback does not compile.
consteval FieldId image_number_key(std::string_view key) {
    (void)whole_number_default(key);
    return field(key);
}

// The field of a key the images read as a flag, checked while compiling.
consteval FieldId image_flag_key(std::string_view key) {
    const FieldSpec& spec = kFields[field(key).index];
    if ((spec.kind != FieldKind::Flag && spec.kind != FieldKind::NumberFlag) ||
        spec.image.read == ImageRead::WholeNumber) {
        throw std::invalid_argument("not a flag the images read as a flag");
    }
    return field(key);
}

// The number the device images store for a key whose text is `text` (nothing: the key is
// missing): a flag read by its kind (or as ImageRead says) as 1 or 0, anything else as the
// whole number written; a missing text, or one that is not a whole number, gives the image
// fallback. The caller keeps the low bits its field holds.
std::int64_t image_number(FieldId id, std::optional<std::string_view> text);

// Whether the device images count a flag as set, by its kind or as ImageRead says.
bool image_flag(FieldId id, std::optional<std::string_view> text);

// The field of a key or of a control name, at run time; nothing when there is none.
std::optional<FieldId> find_field(std::string_view key);
std::optional<FieldId> find_field_by_control(std::string_view control);

// The n-th field after `first` in file order (fields of one address are neighbours).
constexpr FieldId next_field(FieldId first, std::size_t n) { return FieldId{first.index + n}; }

// The key as a C string for the XML reader. Every key of the table is a string literal, so the
// view ends with a zero byte.
constexpr const char* key_name(FieldId id) { return kFields[id.index].key.data(); }

// Whether the four fields from `first` are the keys <stem>1..<stem>4 of one address.
constexpr bool is_address_group(FieldId first) {
    if (first.index + 4 > kFields.size()) return false;
    const std::string_view head = kFields[first.index].key;
    if (head.empty() || head.back() != '1') return false;
    const std::string_view stem = head.substr(0, head.size() - 1);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string_view key = kFields[first.index + i].key;
        if (key.size() != head.size() || key.substr(0, stem.size()) != stem ||
            key.back() != static_cast<char>('1' + i)) {
            return false;
        }
    }
    return true;
}

bool is_flag_kind(FieldKind kind);

// Whether the field holds a secret (see FieldSpec::secret).
constexpr bool is_secret(FieldId id) { return kFields[id.index].secret; }

// The text a field holds after reading `raw` from the file or from the dialog: flags as
// "1"/"0", choices as an item index ("-1" for none), the authentication type as an item text,
// everything else unchanged. A choice or number flag that is not a whole number takes the
// field's missing-key value.
std::string normalized_text(const FieldSpec& spec, std::string_view raw);

}  // namespace tessera::pargen
