/*
 * Turns the dialog's steering values into a ParGenLayout. layout_inputs reads eleven settings into
 * LayoutInputs. par_gen_layout starts from a layout where every row is shown and enabled and every
 * panel is enabled, then one helper per dialog area overwrites only that area's rows; the row sets
 * are disjoint, so no helper undoes another. shown_rows and par_gen_tab_order read the finished
 * layout in kRows and kPanels order.
 */
#include "pargen/par_gen_layout.h"

#include "pargen/wifi_station_addresses.h"

namespace tessera::pargen {

namespace {

void show(ParGenLayout& l, RowId id, bool visible) { l.rows[id.index].visible = visible; }
void enable(ParGenLayout& l, RowId id, bool enabled) { l.rows[id.index].enabled = enabled; }


template <std::size_t N>
void enable_rows(ParGenLayout& l, const RowId (&ids)[N], bool enabled) {
    for (const RowId id : ids) enable(l, id, enabled);
}

void select_device_and_connection(ParGenLayout& l, const LayoutInputs& in) {
    // The Wi-Fi DHCP tick is editable only for device type 1; type 0, type 2 or -1 (nothing
    // chosen) leave it shown but disabled.
    enable(l, row("CB_EthConn_En_DHCP_WiFi"), in.device_type == 1);
}

void cable_addresses(ParGenLayout& l, const LayoutInputs& in) {
    // A cable interface that takes its address by DHCP has no static address to edit.
    const RowId rows[] = {row("E_EtherNetIP_IP1"), row("E_EtherNetIP_SM1"), row("E_EtherNetIP_GAT1"),
                          row("E_Ethernet_IP1"), row("E_Ethernet_SM1"), row("E_Ethernet_GAT1")};
    enable_rows(l, rows, !in.dhcp_cable);
    enable(l, row("E_EtherNetIP_TunnelPort"), false);
}

// Each group follows its own tick: with will_flag false and publish_connection true, the four will
// rows are hidden, the three connection rows stay, and the rows below move up.
void mqtt(ParGenLayout& l, const LayoutInputs& in) {
    for (const RowId id : {row("E_MQTT_Will_TopicName"), row("E_MQTT_Will_Message"), row("CB_MQTT_Will_Retained"),
                           row("CB_MQTT_Will_QoS")}) {
        show(l, id, in.will_flag);
    }
    for (const RowId id : {row("E_MQTT_Connection_TopicName"), row("E_MQTT_Connection_Message"),
                           row("CB_MQTT_Connection_Retained")}) {
        show(l, id, in.publish_connection);
    }
}

// Visibility nests: a certificate row needs both tls_enable and its own tick, so unticking TLS
// hides the server certificate even while tls_server_auth stays set.
void tls(ParGenLayout& l, const LayoutInputs& in) {
    show(l, row("CB_TLS_En_Server_Auth"), in.tls_enable);
    show(l, row("E_TLS_Server_Cert"), in.tls_enable && in.tls_server_auth);
    show(l, row("CB_TLS_En_Client_Auth"), in.tls_enable);
    for (const RowId id : {row("E_TLS_Client_Cert"), row("E_TLS_Client_Cert_Key"), row("E_TLS_Client_Cert_Key_Pass")}) {
        show(l, id, in.tls_enable && in.tls_client_auth);
    }
}

// The layout is built fresh on each pass, so rows this helper never touches keep the default of
// shown and enabled; the first address's rows and the SSID are never hidden.
void wifi(ParGenLayout& l, const LayoutInputs& in) {
    const RowId address1[] = {row("E_WiFi2_IP1_IP1"), row("E_WiFi2_IP1_SM1"), row("E_WiFi2_IP1_GAT1")};
    const RowId address2[] = {row("E_WiFi2_IP2_IP1"), row("E_WiFi2_IP2_SM1"), row("E_WiFi2_IP2_GAT1")};
    const RowId access_point_only[] = {row("CB_WiFi2_Secure_Type"), row("CB_WiFi2_En_DHCP"),
                                       row("CB_WiFi2_Max_Client"), row("CB_WiFi2_Channel")};
    const RowId dhcp_range[] = {row("E_WiFi2_DHCP_First_IP1"), row("E_WiFi2_DHCP_SM1"), row("E_WiFi2_Lease_Time")};

    // Anything but the access point is a station, as the checks on OK see it.
    const bool station = in.wifi_type != 0;
    if (station) {
        // Asked only in station mode; a count of 2 shows the IP2 heading and its three rows, and
        // any other count hides them.
        const WiFiStationAddresses services = Check_Device_IP_Address_WiFi();
        const bool second = services.count == 2;
        show(l, row("L_WiFi2_IP1"), true);
        show(l, row("L_WiFi2_IP2"), second);
        for (const RowId id : address2) show(l, id, second);
        for (const RowId id : access_point_only) show(l, id, false);
        for (const RowId id : dhcp_range) show(l, id, false);
        show(l, row("E_WiFi2_Password"), true);
        // A station that takes its addresses by DHCP has no static address to edit.
        enable_rows(l, address1, !in.dhcp_wifi);
        enable_rows(l, address2, !in.dhcp_wifi);
        l.wifi_ip1_suffix = " - " + std::string(services.str_Bus_IP1);
        l.wifi_ip2_suffix = " - " + std::string(services.str_Bus_IP2);
    } else {
        show(l, row("L_WiFi2_IP1"), false);
        show(l, row("L_WiFi2_IP2"), false);
        for (const RowId id : address2) show(l, id, false);
        for (const RowId id : access_point_only) show(l, id, true);
        // Item 1 and up (WPA, WPA2, WEP) shows the password; 0 (unsecured) or -1 (none chosen)
        // hides it.
        show(l, row("E_WiFi2_Password"), in.wifi_secure_type >= 1);
        for (const RowId id : dhcp_range) show(l, id, in.wifi_dhcp);
        // The access point's own address is always static: it is checked on OK in this mode,
        // so it must stay editable whatever the station's DHCP option says.
        enable_rows(l, address1, true);
    }
}

void panels_of_device(ParGenLayout& l, const LayoutInputs& in) {
    // Only these two panels get expanded set; the other seven keep an empty optional. Type 0
    // leaves both disabled and collapsed, 1 opens Wi-Fi only, 2 opens GSM only.
    PanelState& wifi_panel = l.panels[static_cast<std::size_t>(PanelId::WiFi2)];
    PanelState& gsm_panel = l.panels[static_cast<std::size_t>(PanelId::GSM_GPRS)];
    wifi_panel.enabled = in.device_type == 1;
    gsm_panel.enabled = in.device_type == 2;
    wifi_panel.expanded = wifi_panel.enabled;
    gsm_panel.expanded = gsm_panel.enabled;
}

}  // namespace

LayoutInputs layout_inputs(const TParGenSettings& s) {
    LayoutInputs in;
    in.device_type = s.choice(field("Select_Device"));
    in.dhcp_cable = s.flag(field("Eth_Conn_DHCP_Cable"));
    in.dhcp_wifi = s.flag(field("Eth_Conn_DHCP_WiFi"));
    in.will_flag = s.flag(field("MQTT_WillFlag"));
    in.publish_connection = s.flag(field("MQTT_PublishTopicConnection"));
    in.tls_enable = s.flag(field("TLS_Enable"));
    in.tls_server_auth = s.flag(field("TLS_En_Server_Auth"));
    in.tls_client_auth = s.flag(field("TLS_En_Client_Auth"));
    in.wifi_type = s.choice(field("WiFi_Type"));
    in.wifi_secure_type = s.choice(field("WiFi_Secure_Type"));
    in.wifi_dhcp = s.flag(field("WiFi_EN_DHCP"));
    return in;
}

ParGenLayout par_gen_layout(const LayoutInputs& inputs) {
    ParGenLayout l;
    select_device_and_connection(l, inputs);
    cable_addresses(l, inputs);
    mqtt(l, inputs);
    tls(l, inputs);
    wifi(l, inputs);
    panels_of_device(l, inputs);
    return l;
}

}  // namespace tessera::pargen

namespace tessera::pargen {

// A disabled row still counts as shown; only visibility and panel decide.
std::vector<RowId> shown_rows(const ParGenLayout& layout, PanelId panel) {
    std::vector<RowId> shown;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].panel == panel && layout.rows[i].visible) shown.push_back(RowId{i});
    }
    return shown;
}

// Every panel header is listed even when the panel is disabled, and disabled rows still give their
// controls. For Ethernet the order is CP_Ethernet, E_Ethernet_IP1..IP4, E_Ethernet_SM1..SM4,
// CB_Ethernet_En_GAT, then E_Ethernet_GAT1..GAT4.
std::vector<std::string> par_gen_tab_order(const ParGenLayout& layout) {
    std::vector<std::string> order;
    for (const PanelSpec& panel : kPanels) {
        order.emplace_back(panel.name);
        for (const RowId id : shown_rows(layout, panel.id)) {
            for (std::string& control : row_controls(id.spec())) order.push_back(std::move(control));
        }
    }
    return order;
}

}  // namespace tessera::pargen
