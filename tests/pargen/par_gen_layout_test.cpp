#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "lang/message_table.h"
#include "pargen/octet_chains.h"
#include "pargen/par_gen_layout.h"
#include "pargen/par_gen_rows.h"
#include "pargen/pargen_fields.h"

namespace tessera::pargen {
namespace {

// The names of the shown rows of one panel, top to bottom.
std::vector<std::string> shown_rows(const ParGenLayout& l, PanelId panel) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].panel == panel && l.rows[i].visible) names.emplace_back(kRows[i].name);
    }
    return names;
}

bool enabled(const ParGenLayout& l, RowId id) { return l.row(id).enabled; }

TEST(ParGenRows, EveryShownSettingHasExactlyOneRowAndTheHiddenOnesNone) {
    std::multiset<std::string> controls;
    for (const RowSpec& spec : kRows) {
        for (const std::string& c : row_controls(spec)) controls.insert(c);
    }
    const std::set<std::string> never_shown = {"E_MQTT_ASync_Send_Time", "E_MQTT_TopicDALIAns",
                                               "CB_MQTT_Enable_ReProgram", "E_MQTT_Reprogram_Topic",
                                               "E_MQTT_Reproram_Value"};
    for (const FieldSpec& f : kFields) {
        const std::string c(f.control);
        EXPECT_EQ(controls.count(c), never_shown.contains(c) ? 0u : 1u) << c;
    }
    // Beside the 113 settings only the fixed tunnel port is an input.
    EXPECT_EQ(controls.size(), kFields.size() - never_shown.size() + 1);
    EXPECT_EQ(controls.count("E_EtherNetIP_TunnelPort"), 1u);
}

TEST(ParGenRows, OctetRowsAreTheOctetChainsInOrder) {
    std::vector<std::string> from_rows;
    for (const RowSpec& spec : kRows) {
        if (spec.kind != RowKind::Octets && spec.kind != RowKind::GatewayOctets) continue;
        for (const std::string& c : octet_controls(spec)) {
            from_rows.push_back(c);
            EXPECT_TRUE(is_octet_control(c)) << c;
        }
    }
    std::size_t chained = 0;
    for (const OctetChain& chain : octet_chains()) chained += chain.controls.size();
    EXPECT_EQ(from_rows.size(), chained);
    EXPECT_EQ(octet_controls(row("E_WiFi2_IP2_GAT1").spec())[3], "E_WiFi2_IP2_GAT4");
    MessageTable messages;
    messages.Default_Messages();
    EXPECT_EQ(messages.text(panel_caption(PanelId::GSM_GPRS)), "9. GSM / GPRS / LTE");
    EXPECT_EQ(messages.text(panel_caption(PanelId::Select_Device)), "1. Select Device");
}

TEST(ParGenLayout, PanelsEightAndNineFollowTheDeviceType) {
    struct Case {
        int device;
        bool wifi;
        bool gsm;
        bool dhcp_wifi_box;
    };
    for (const Case c : {Case{0, false, false, false}, Case{1, true, false, true}, Case{2, false, true, false},
                         Case{-1, false, false, false}}) {
        LayoutInputs in;
        in.device_type = c.device;
        const ParGenLayout l = par_gen_layout(in);
        SCOPED_TRACE(c.device);
        EXPECT_EQ(l.panel(PanelId::WiFi2).enabled, c.wifi);
        EXPECT_EQ(l.panel(PanelId::WiFi2).expanded, std::optional<bool>(c.wifi));
        EXPECT_EQ(l.panel(PanelId::GSM_GPRS).enabled, c.gsm);
        EXPECT_EQ(l.panel(PanelId::GSM_GPRS).expanded, std::optional<bool>(c.gsm));
        EXPECT_EQ(enabled(l, row("CB_EthConn_En_DHCP_WiFi")), c.dhcp_wifi_box);
        // The other panels are never collapsed or disabled by the layout.
        for (const PanelId p : {PanelId::Select_Device, PanelId::Ethernet_Connection, PanelId::EtherNetIP,
                                PanelId::MQTT, PanelId::Ethernet, PanelId::TLS, PanelId::NTP}) {
            EXPECT_FALSE(l.panel(p).expanded.has_value());
            EXPECT_TRUE(l.panel(p).enabled);
        }
    }
}

TEST(ParGenLayout, CableDhcpDisablesTheStaticAddressesOfPanelsThreeAndFiveTogether) {
    const RowId addresses[] = {row("E_EtherNetIP_IP1"), row("E_EtherNetIP_SM1"), row("E_EtherNetIP_GAT1"),
                               row("E_Ethernet_IP1"), row("E_Ethernet_SM1"), row("E_Ethernet_GAT1")};
    for (const bool dhcp : {false, true}) {
        LayoutInputs in;
        in.dhcp_cable = dhcp;
        const ParGenLayout l = par_gen_layout(in);
        for (const RowId id : addresses) {
            EXPECT_EQ(enabled(l, id), !dhcp) << id.spec().name;
            EXPECT_TRUE(l.row(id).visible);
        }
        EXPECT_FALSE(enabled(l, row("E_EtherNetIP_TunnelPort")));
        EXPECT_TRUE(enabled(l, row("E_EtherNetIP_NByte_In")));
        EXPECT_TRUE(enabled(l, row("E_EtherNetIP_NByte_Out")));
        EXPECT_TRUE(enabled(l, row("E_EthConn_Pri_DNS_IP1"))) << "DNS servers stay editable";
    }
}

TEST(ParGenLayout, TlsPanelShowsOneRowUntilEnabledAndSevenWithBothAuthentications) {
    const LayoutMetrics m;
    LayoutInputs in;
    in.tls_server_auth = true;
    in.tls_client_auth = true;
    ParGenLayout l = par_gen_layout(in, m);
    EXPECT_EQ(shown_rows(l, PanelId::TLS), std::vector<std::string>{"CB_TLS_Enable"});
    // The bottom of its one control (4 + 24), 12 pixels below it and the 24-pixel header.
    EXPECT_EQ(l.panel(PanelId::TLS).height, 64);

    in.tls_enable = true;
    l = par_gen_layout(in, m);
    EXPECT_EQ(shown_rows(l, PanelId::TLS).size(), 7u);
    const int height_with_server_certificate = l.panel(PanelId::TLS).height;
    const int client_auth_top_below_server_certificate = l.row(row("CB_TLS_En_Client_Auth")).top;

    in.tls_server_auth = false;
    l = par_gen_layout(in, m);
    EXPECT_EQ(shown_rows(l, PanelId::TLS),
              (std::vector<std::string>{"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth",
                                        "E_TLS_Client_Cert", "E_TLS_Client_Cert_Key", "E_TLS_Client_Cert_Key_Pass"}));
    // Client Authentication moves up into the row after Server Authentication.
    EXPECT_EQ(l.row(row("CB_TLS_En_Client_Auth")).top, l.row(row("CB_TLS_En_Server_Auth")).top + m.row_pitch);
    // The hidden row takes no space: the panel shrinks by as much as the rows below it moved up.
    EXPECT_EQ(height_with_server_certificate - l.panel(PanelId::TLS).height,
              client_auth_top_below_server_certificate - l.row(row("CB_TLS_En_Client_Auth")).top);
}

TEST(ParGenLayout, MqttOptionalRowsAndPublishOnConnectionFollowingTheLastShownRow) {
    const LayoutMetrics m;
    LayoutInputs in;
    ParGenLayout l = par_gen_layout(in, m);
    EXPECT_EQ(shown_rows(l, PanelId::MQTT).size(), 9u);
    EXPECT_EQ(l.row(row("CB_MQTT_PublishTopicConnection")).top, l.row(row("CB_MQTT_WillFlag")).top + m.row_pitch);

    in.will_flag = true;
    in.publish_connection = true;
    l = par_gen_layout(in, m);
    EXPECT_EQ(shown_rows(l, PanelId::MQTT).size(), 16u);
    EXPECT_EQ(l.row(row("CB_MQTT_PublishTopicConnection")).top, l.row(row("CB_MQTT_Will_QoS")).top + m.row_pitch);
    EXPECT_EQ(l.row(row("E_MQTT_Password")).top, l.row(row("E_MQTT_Username")).top + m.row_pitch);
    const RowState& password = l.row(row("E_MQTT_Password"));
    EXPECT_EQ(l.panel(PanelId::MQTT).content_height, password.top + password.height + m.bottom_margin);
}

TEST(ParGenLayout, StationModeShowsBothAddressesUnderTheirServiceHeadings) {
    LayoutInputs in;
    in.device_type = 1;
    in.wifi_type = 1;
    in.wifi_secure_type = 0;  // the password is asked for whatever the security type
    ParGenLayout l = par_gen_layout(in);
    EXPECT_EQ(shown_rows(l, PanelId::WiFi2),
              (std::vector<std::string>{"CB_WiFi2_Type", "L_WiFi2_IP1", "E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1",
                                        "E_WiFi2_IP1_GAT1", "L_WiFi2_IP2", "E_WiFi2_IP2_IP1", "E_WiFi2_IP2_SM1",
                                        "E_WiFi2_IP2_GAT1", "E_WiFi2_SSID", "E_WiFi2_Password"}));
    EXPECT_EQ(l.wifi_ip1_suffix, " - EtherNet/IP Slave");
    EXPECT_EQ(l.wifi_ip2_suffix, " - MQTT");
    EXPECT_TRUE(enabled(l, row("E_WiFi2_IP2_GAT1")));

    in.dhcp_wifi = true;
    l = par_gen_layout(in);
    for (const RowId id : {row("E_WiFi2_IP1_IP1"), row("E_WiFi2_IP1_SM1"), row("E_WiFi2_IP1_GAT1"),
                           row("E_WiFi2_IP2_IP1"), row("E_WiFi2_IP2_SM1"), row("E_WiFi2_IP2_GAT1")}) {
        EXPECT_FALSE(enabled(l, id)) << id.spec().name;
    }
    EXPECT_TRUE(enabled(l, row("E_WiFi2_SSID")));

    // Back in access point mode the access point's address is editable again: it is checked
    // on OK in that mode.
    in.wifi_type = 0;
    l = par_gen_layout(in);
    EXPECT_TRUE(enabled(l, row("E_WiFi2_IP1_IP1")));
    EXPECT_TRUE(l.wifi_ip1_suffix.empty());
}

TEST(ParGenLayout, AccessPointUnsecuredHidesThePasswordAndMovesDhcpUpOneRow) {
    const LayoutMetrics m;
    LayoutInputs in;
    in.device_type = 1;
    in.wifi_secure_type = 2;
    const ParGenLayout secured = par_gen_layout(in, m);
    in.wifi_secure_type = 0;
    const ParGenLayout open = par_gen_layout(in, m);
    EXPECT_TRUE(secured.row(row("E_WiFi2_Password")).visible);
    EXPECT_FALSE(open.row(row("E_WiFi2_Password")).visible);
    EXPECT_EQ(open.row(row("CB_WiFi2_En_DHCP")).top, secured.row(row("CB_WiFi2_En_DHCP")).top - m.row_pitch);
    EXPECT_EQ(open.row(row("CB_WiFi2_En_DHCP")).top, open.row(row("CB_WiFi2_Secure_Type")).top + m.row_pitch);
    EXPECT_EQ(open.panel(PanelId::WiFi2).height, secured.panel(PanelId::WiFi2).height - m.row_pitch);
    EXPECT_EQ(shown_rows(open, PanelId::WiFi2),
              (std::vector<std::string>{"CB_WiFi2_Type", "E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1", "E_WiFi2_IP1_GAT1",
                                        "E_WiFi2_SSID", "CB_WiFi2_Secure_Type", "CB_WiFi2_En_DHCP",
                                        "CB_WiFi2_Max_Client", "CB_WiFi2_Channel"}));

    in.wifi_dhcp = true;
    const ParGenLayout dhcp = par_gen_layout(in, m);
    EXPECT_TRUE(dhcp.row(row("E_WiFi2_DHCP_First_IP1")).visible);
    EXPECT_TRUE(dhcp.row(row("E_WiFi2_Lease_Time")).visible);
    EXPECT_EQ(dhcp.row(row("CB_WiFi2_Channel")).top, open.row(row("CB_WiFi2_Channel")).top + 3 * m.row_pitch);
}

TEST(ParGenLayout, InputsComeFromTheSettingsRecord) {
    TParGenSettings s;
    s.set_text("Select_Device", "2");
    s.set_text("Eth_Conn_DHCP_Cable", "1");
    s.set_text("TLS_Enable", "01");
    s.set_text("WiFi_Type", "7");  // no item: a station, as the checks see it
    s.set_text("WiFi_Secure_Type", "3");
    const LayoutInputs in = layout_inputs(s);
    EXPECT_EQ(in.device_type, 2);
    EXPECT_TRUE(in.dhcp_cable);
    EXPECT_TRUE(in.tls_enable);
    EXPECT_FALSE(in.will_flag);
    EXPECT_EQ(in.wifi_type, -1);
    EXPECT_EQ(in.wifi_secure_type, 3);
    EXPECT_TRUE(par_gen_layout(in).row(row("L_WiFi2_IP2")).visible);
}


TEST(ParGenTabOrder, PanelByPanelHeaderThenItsShownRowsTopToBottom) {
    LayoutInputs in;
    in.device_type = 2;  // cable + mobile: panel 9 shown, panel 8 not
    in.will_flag = true;
    const auto order = par_gen_tab_order(par_gen_layout(in));
    const auto at = [&](std::string_view name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // Every header comes before its rows and after every row of the panel above it.
    std::ptrdiff_t previous = -1;
    for (const PanelSpec& panel : kPanels) {
        const auto header = at(panel.name);
        ASSERT_LT(header, static_cast<std::ptrdiff_t>(order.size())) << panel.name;
        EXPECT_GT(header, previous) << panel.name;
        previous = header;
    }
    EXPECT_EQ(order.front(), "CP_Select_Device");
    EXPECT_EQ(order[1], "CB_Select_Device_Device");
    EXPECT_LT(at("CP_MQTT"), at("E_MQTT_Server"));
    EXPECT_LT(at("E_MQTT_Server"), at("E_MQTT_Will_TopicName"));
    EXPECT_LT(at("E_MQTT_Will_TopicName"), at("CP_Ethernet"));
    // The four octet fields in order, a gateway's check box before them.
    EXPECT_EQ(at("E_EtherNetIP_IP2"), at("E_EtherNetIP_IP1") + 1);
    EXPECT_EQ(at("E_EtherNetIP_GAT1"), at("CB_EtherNetIP_GAT") + 1);
    // Hidden rows are no stops: the connection message rows without their tick.
    EXPECT_EQ(at("E_MQTT_Connection_TopicName"), static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(at("CP_GSM_GPRS"), at("E_GSM_GPRS_APN"));
}

}  // namespace
}  // namespace tessera::pargen
