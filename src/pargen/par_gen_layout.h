#pragma once

// The layout rules of the communication settings dialog as one function: from the values
// that steer the layout to the state of every row (shown, enabled) and of every panel (for
// the Wi-Fi and GSM panels enabled and expanded). Rows keep their order in kRows; a hidden
// row takes no place, so the rows below it move up. The dialog runs it on every layout pass
// and only applies the result; where a row sits in pixels is the dialog's own.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pargen/par_gen_rows.h"
#include "pargen/pargen_settings.h"

namespace tessera::pargen {

// The values the layout depends on: item indexes (-1 when no item is chosen) and ticks.
struct LayoutInputs {
    int device_type = 0;        // CB_Select_Device_Device: 0 cable, 1 cable + Wi-Fi, 2 cable + mobile
    bool dhcp_cable = false;    // CB_EthConn_En_DHCP_Cable
    bool dhcp_wifi = false;     // CB_EthConn_En_DHCP_WiFi
    bool will_flag = false;     // CB_MQTT_WillFlag
    bool publish_connection = false;  // CB_MQTT_PublishTopicConnection
    bool tls_enable = false;    // CB_TLS_Enable
    bool tls_server_auth = false;     // CB_TLS_En_Server_Auth
    bool tls_client_auth = false;     // CB_TLS_En_Client_Auth
    int wifi_type = 0;          // CB_WiFi2_Type: 0 access point, anything else station
    int wifi_secure_type = 0;   // CB_WiFi2_Secure_Type: 0 unsecured
    bool wifi_dhcp = false;     // CB_WiFi2_En_DHCP
};

LayoutInputs layout_inputs(const TParGenSettings& settings);

// The controls of those values: a layout pass runs after a change of exactly these.
inline constexpr std::array<std::string_view, 11> kLayoutControls = {
    "CB_Select_Device_Device", "CB_EthConn_En_DHCP_Cable",       "CB_EthConn_En_DHCP_WiFi",
    "CB_MQTT_WillFlag",        "CB_MQTT_PublishTopicConnection", "CB_TLS_Enable",
    "CB_TLS_En_Server_Auth",   "CB_TLS_En_Client_Auth",          "CB_WiFi2_Type",
    "CB_WiFi2_Secure_Type",    "CB_WiFi2_En_DHCP"};

struct RowState {
    bool visible = true;
    bool enabled = true;
};

struct PanelState {
    bool enabled = true;
    std::optional<bool> expanded;  // set for the panels the layout collapses and expands
};

struct ParGenLayout {
    std::array<RowState, kRowCount> rows{};
    std::array<PanelState, kPanelCount> panels{};
    // In station mode the two address headings name the service bound to each address
    // (" - EtherNet/IP Slave", " - MQTT"); empty in access point mode.
    std::string wifi_ip1_suffix;
    std::string wifi_ip2_suffix;

    const RowState& row(RowId id) const { return rows[id.index]; }
    const PanelState& panel(PanelId id) const { return panels[static_cast<std::size_t>(id)]; }
};

ParGenLayout par_gen_layout(const LayoutInputs& inputs);

// The shown rows of a panel, top to bottom.
std::vector<RowId> shown_rows(const ParGenLayout& layout, PanelId panel);

}  // namespace tessera::pargen

namespace tessera::pargen {

// The dialog's stops for the Tab key, in order: panel by panel from the top, the panel's
// header (named by the panel, "CP_MQTT") and then the inputs of its shown rows from the top.
// The buttons below the group follow the last of them.
std::vector<std::string> par_gen_tab_order(const ParGenLayout& layout);

}  // namespace tessera::pargen
