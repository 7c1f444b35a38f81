#pragma once

// What the communication settings dialog shows: its nine category panels, top to bottom,
// and every row of each panel with its caption, hint and kind of input. The dialog builds its
// widgets from these tables; the layout rules (par_gen_layout.h) say which rows are shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"

namespace tessera::pargen {

enum class PanelId : std::uint8_t {
    Select_Device,
    Ethernet_Connection,
    EtherNetIP,
    MQTT,
    Ethernet,
    TLS,
    NTP,
    WiFi2,
    GSM_GPRS,
};
inline constexpr std::size_t kPanelCount = 9;

struct PanelSpec {
    PanelId id;
    std::string_view name;  // the panel's control name
    int caption;            // message; the header reads "<number>. " followed by it
};

// clang-format off
inline constexpr std::array<PanelSpec, kPanelCount> kPanels = {{
    {PanelId::Select_Device, "CP_Select_Device", 4247},
    {PanelId::Ethernet_Connection, "CP_Ethernet_Connection", 4250},
    {PanelId::EtherNetIP, "CP_EtherNetIP", 1871},
    {PanelId::MQTT, "CP_MQTT", 428},
    {PanelId::Ethernet, "CP_Ethernet", 455},
    {PanelId::TLS, "CP_TLS", 554},
    {PanelId::NTP, "CP_NTP", 569},
    {PanelId::WiFi2, "CP_WiFi2", 478},
    {PanelId::GSM_GPRS, "CP_GSM_GPRS", 4150},
}};
// clang-format on

constexpr const PanelSpec& panel_spec(PanelId id) { return kPanels[static_cast<std::size_t>(id)]; }

// The header text of a panel: its number (1 to 9), a dot and a blank, then the caption.
MessageText panel_caption(PanelId id);

enum class RowKind : std::uint8_t {
    Edit,           // caption label and one edit field
    Memo,           // caption label and a multi-line plain-text editor
    Combo,          // caption label and a fixed drop-down list
    CheckBox,       // a check box across the row; its text is the caption
    Octets,         // caption label and four octet fields with a "." between neighbours
    GatewayOctets,  // a check box in the caption's place and four octet fields
    Heading,        // a label across the row, no input
    FixedEdit,      // caption label and an edit field that is never enabled (no setting behind it)
};

struct RowSpec {
    std::string_view name;  // the input (for octets the first of the four) or the heading label
    PanelId panel;
    RowKind kind;
    int caption;            // message of the caption label or check-box text
    int hint;               // message of the input's hint; octets: the first of four in a row
    int units = 1;          // rows of the pitch the row takes (multi-line editors take more)
    std::string_view check_box = {};  // GatewayOctets: the check box that enables the gateway
    int check_hint = -1;
};

inline constexpr std::size_t kRowCount = 64;

// clang-format off
inline constexpr std::array<RowSpec, kRowCount> kRows = {{
    // 1. Select device
    {"CB_Select_Device_Device", PanelId::Select_Device, RowKind::Combo, 4248, 4249},
    // 2. Ethernet connection
    {"E_EthConn_Device_Name", PanelId::Ethernet_Connection, RowKind::Edit, 4251, 4252},
    {"CB_EthConn_En_DHCP_Cable", PanelId::Ethernet_Connection, RowKind::CheckBox, 4253, 4254},
    {"CB_EthConn_En_DHCP_WiFi", PanelId::Ethernet_Connection, RowKind::CheckBox, 4255, 4256},
    {"CB_EthConn_Enable_DNS", PanelId::Ethernet_Connection, RowKind::CheckBox, 4257, 4258},
    {"E_EthConn_Pri_DNS_IP1", PanelId::Ethernet_Connection, RowKind::Octets, 4263, 4259},
    {"E_EthConn_Sec_DNS_IP1", PanelId::Ethernet_Connection, RowKind::Octets, 4264, 4265},
    // 3. EtherNet/IP
    {"E_EtherNetIP_IP1", PanelId::EtherNetIP, RowKind::Octets, 1872, 1873},
    {"E_EtherNetIP_SM1", PanelId::EtherNetIP, RowKind::Octets, 1877, 1878},
    {"E_EtherNetIP_GAT1", PanelId::EtherNetIP, RowKind::GatewayOctets, 1882, 1884, 1, "CB_EtherNetIP_GAT", 1883},
    {"E_EtherNetIP_TunnelPort", PanelId::EtherNetIP, RowKind::FixedEdit, 1888, 1889},
    {"E_EtherNetIP_NByte_In", PanelId::EtherNetIP, RowKind::Edit, 1890, 1891},
    {"E_EtherNetIP_NByte_Out", PanelId::EtherNetIP, RowKind::Edit, 1892, 1893},
    // 4. MQTT
    {"E_MQTT_Server", PanelId::MQTT, RowKind::Edit, 429, 430},
    {"E_MQTT_Server_Port", PanelId::MQTT, RowKind::Edit, 431, 432},
    {"E_MQTT_Client_ID", PanelId::MQTT, RowKind::Edit, 433, 434},
    {"E_MQTT_Keep_Alive", PanelId::MQTT, RowKind::Edit, 435, 436},
    {"CB_MQTT_Clean_Session", PanelId::MQTT, RowKind::CheckBox, 437, 438},
    {"CB_MQTT_WillFlag", PanelId::MQTT, RowKind::CheckBox, 439, 440},
    {"E_MQTT_Will_TopicName", PanelId::MQTT, RowKind::Edit, 441, 442},
    {"E_MQTT_Will_Message", PanelId::MQTT, RowKind::Edit, 443, 444},
    {"CB_MQTT_Will_Retained", PanelId::MQTT, RowKind::CheckBox, 445, 446},
    {"CB_MQTT_Will_QoS", PanelId::MQTT, RowKind::Combo, 447, 448},
    {"CB_MQTT_PublishTopicConnection", PanelId::MQTT, RowKind::CheckBox, 4226, 4227},
    {"E_MQTT_Connection_TopicName", PanelId::MQTT, RowKind::Edit, 4228, 4229},
    {"E_MQTT_Connection_Message", PanelId::MQTT, RowKind::Edit, 4230, 4231},
    {"CB_MQTT_Connection_Retained", PanelId::MQTT, RowKind::CheckBox, 4232, 4233},
    {"E_MQTT_Username", PanelId::MQTT, RowKind::Edit, 449, 450},
    {"E_MQTT_Password", PanelId::MQTT, RowKind::Memo, 451, 452, 2},
    // 5. Ethernet
    {"E_Ethernet_IP1", PanelId::Ethernet, RowKind::Octets, 456, 457},
    {"E_Ethernet_SM1", PanelId::Ethernet, RowKind::Octets, 461, 462},
    {"E_Ethernet_GAT1", PanelId::Ethernet, RowKind::GatewayOctets, 466, 468, 1, "CB_Ethernet_En_GAT", 467},
    // 6. TLS
    {"CB_TLS_Enable", PanelId::TLS, RowKind::CheckBox, 555, 556},
    {"CB_TLS_En_Server_Auth", PanelId::TLS, RowKind::CheckBox, 557, 558},
    {"E_TLS_Server_Cert", PanelId::TLS, RowKind::Memo, 559, 560, 4},
    {"CB_TLS_En_Client_Auth", PanelId::TLS, RowKind::CheckBox, 561, 562},
    {"E_TLS_Client_Cert", PanelId::TLS, RowKind::Memo, 563, 564, 4},
    {"E_TLS_Client_Cert_Key", PanelId::TLS, RowKind::Memo, 565, 566, 4},
    {"E_TLS_Client_Cert_Key_Pass", PanelId::TLS, RowKind::Edit, 567, 568},
    // 7. NTP
    {"E_NTP_Server_URL", PanelId::NTP, RowKind::Edit, 570, 571},
    {"E_NTP_Poll_Time", PanelId::NTP, RowKind::Edit, 572, 573},
    // 8. Wi-Fi
    {"CB_WiFi2_Type", PanelId::WiFi2, RowKind::Combo, 5101, 5102},
    {"L_WiFi2_IP1", PanelId::WiFi2, RowKind::Heading, 5105, -1},
    {"E_WiFi2_IP1_IP1", PanelId::WiFi2, RowKind::Octets, 5106, 5107},
    {"E_WiFi2_IP1_SM1", PanelId::WiFi2, RowKind::Octets, 5111, 5112},
    {"E_WiFi2_IP1_GAT1", PanelId::WiFi2, RowKind::GatewayOctets, 5116, 5118, 1, "CB_WiFi2_IP1_En_GAT", 5117},
    {"L_WiFi2_IP2", PanelId::WiFi2, RowKind::Heading, 5122, -1},
    {"E_WiFi2_IP2_IP1", PanelId::WiFi2, RowKind::Octets, 5123, 5124},
    {"E_WiFi2_IP2_SM1", PanelId::WiFi2, RowKind::Octets, 5128, 5129},
    {"E_WiFi2_IP2_GAT1", PanelId::WiFi2, RowKind::GatewayOctets, 5133, 5135, 1, "CB_WiFi2_IP2_En_GAT", 5134},
    {"E_WiFi2_SSID", PanelId::WiFi2, RowKind::Edit, 5139, 5140},
    {"CB_WiFi2_Secure_Type", PanelId::WiFi2, RowKind::Combo, 5143, 5144},
    {"E_WiFi2_Password", PanelId::WiFi2, RowKind::Edit, 5141, 5142},
    {"CB_WiFi2_En_DHCP", PanelId::WiFi2, RowKind::CheckBox, 5149, 5150},
    {"E_WiFi2_DHCP_First_IP1", PanelId::WiFi2, RowKind::Octets, 5151, 5152},
    {"E_WiFi2_DHCP_SM1", PanelId::WiFi2, RowKind::Octets, 5156, 5157},
    {"E_WiFi2_Lease_Time", PanelId::WiFi2, RowKind::Edit, 5161, 5162},
    {"CB_WiFi2_Max_Client", PanelId::WiFi2, RowKind::Combo, 5163, 5164},
    {"CB_WiFi2_Channel", PanelId::WiFi2, RowKind::Combo, 5165, 5166},
    // 9. GSM / GPRS / LTE
    {"E_GSM_GPRS_PIN", PanelId::GSM_GPRS, RowKind::Edit, 4151, 4152},
    {"E_GSM_GPRS_APN", PanelId::GSM_GPRS, RowKind::Edit, 4153, 4154},
    {"CB_GSM_GPRS_AuthType", PanelId::GSM_GPRS, RowKind::Combo, 4220, 4221},
    {"E_GSM_GPRS_UserName", PanelId::GSM_GPRS, RowKind::Edit, 4222, 4223},
    {"E_GSM_GPRS_Password", PanelId::GSM_GPRS, RowKind::Edit, 4224, 4225},
}};
// clang-format on

// A row by its position in the table.
// The EtherNet/IP encapsulation port its fixed row shows; the device does not let it change.
inline constexpr std::string_view kEtherNetIpTunnelPort = "44818";

// The multi-line fields that take a PEM text loaded from a file: a certificate (whose subject
// and expiry the dialog shows) or a key.
struct PemField {
    std::string_view control;
    bool certificate;
};
inline constexpr std::array<PemField, 3> kPemFields = {{
    {"E_TLS_Server_Cert", true},
    {"E_TLS_Client_Cert", true},
    {"E_TLS_Client_Cert_Key", false},
}};
// The PEM field of a control, or nullptr.
constexpr const PemField* pem_field(std::string_view control) {
    for (const PemField& f : kPemFields) {
        if (f.control == control) return &f;
    }
    return nullptr;
}

struct RowId {
    std::size_t index;
    friend constexpr bool operator==(RowId, RowId) = default;
    const RowSpec& spec() const { return kRows[index]; }
};

// The row of a control name, checked while compiling: row("E_MQTT_Server").
consteval RowId row(std::string_view name) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].name == name) return RowId{i};
    }
    throw std::invalid_argument("not a row of the settings dialog");
}

// The four octet fields of an Octets or GatewayOctets row: its name with the last digit
// 1, 2, 3 and 4 ("E_Ethernet_IP1" .. "E_Ethernet_IP4").
std::array<std::string, 4> octet_controls(const RowSpec& spec);

// Every input control of a row (its edit, list, check boxes and octet fields), in tab order.
std::vector<std::string> row_controls(const RowSpec& spec);

}  // namespace tessera::pargen
