/*
 * Checks the dialog's row table and the layout computed from it. par_gen_layout turns a
 * LayoutInputs record (device type, DHCP, TLS, MQTT and WiFi switches) into visible and enabled
 * states for each panel and row. The tests compare a panel's shown rows, top to bottom, with
 * expected name lists. The row tests tie kRows to the field table and to the octet chains, so a
 * row that is added or moved must still keep each shown setting on exactly one row. layout_inputs
 * derives the inputs from a settings record, and par_gen_tab_order walks a finished layout into
 * the order of keyboard stops.
 */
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
std::vector<std::string> shown_names(const ParGenLayout& l, PanelId panel) {
    // Walks kRows by index because l.rows is read in step with it: entry i of the layout holds the
    // state of kRows[i], so table order is the top-to-bottom order within a panel.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (kRows[i].panel == panel && l.rows[i].visible) names.emplace_back(kRows[i].name);
    }
    return names;
}

bool enabled(const ParGenLayout& l, RowId id) { return l.row(id).enabled; }

TEST(ParGenRows, EveryShownSettingHasExactlyOneRowAndTheHiddenOnesNone) {
    // A multiset rather than a set, so a control that two rows name is counted twice and fails the
    // exactly-once check below.
    std::multiset<std::string> controls;
    for (const RowSpec& spec : kRows) {
        for (const std::string& c : row_controls(spec)) controls.insert(c);
    }
    // Controls of fields that get no row at all; each of these must count zero, and every other
    // field's control exactly one.
    const std::set<std::string> never_shown = {"E_MQTT_ASync_Send_Time", "E_MQTT_TopicDALIAns",
                                               "CB_MQTT_Enable_ReProgram", "E_MQTT_Reprogram_Topic",
                                               "E_MQTT_Reproram_Value"};
    for (const FieldSpec& f : kFields) {
        const std::string c(f.control);
        EXPECT_EQ(controls.count(c), never_shown.contains(c) ? 0u : 1u) << c;
    }
    // Beside the 113 settings only the fixed tunnel port is an input.
    EXPECT_EQ(controls.size(), kFields.size() - never_shown.size() + 1);
    // Naming the one extra input makes sure the count above is not met by some other stray
    // control.
    EXPECT_EQ(controls.count("E_EtherNetIP_TunnelPort"), 1u);
}

TEST(ParGenRows, OctetRowsAreTheOctetChainsInOrder) {
    std::vector<std::string> from_rows;
    for (const RowSpec& spec : kRows) {
        // Only the two octet row kinds are collected; every control they give must be an octet
        // control, and their total must match the total length of all chains.
        if (spec.kind != RowKind::Octets && spec.kind != RowKind::GatewayOctets) continue;
        for (const std::string& c : octet_controls(spec)) {
            from_rows.push_back(c);
            EXPECT_TRUE(is_octet_control(c)) << c;
        }
    }
    std::size_t chained = 0;
    for (const OctetChain& chain : octet_chains()) chained += chain.controls.size();
    EXPECT_EQ(from_rows.size(), chained);
    // A gateway row is looked up by its first octet control; index 3 is the fourth octet, so the
    // row lists its four controls in order.
    EXPECT_EQ(octet_controls(row("E_WiFi2_IP2_GAT1").spec())[3], "E_WiFi2_IP2_GAT4");
    // A fresh table loaded with Default_Messages gives the built-in texts; panel_caption puts the
    // panel's number before its caption, 9 for GSM and 1 for device selection.
    MessageTable messages;
    messages.Default_Messages();
    EXPECT_EQ(messages.text(panel_caption(PanelId::GSM_GPRS)), "9. GSM / GPRS / LTE");
    EXPECT_EQ(messages.text(panel_caption(PanelId::Select_Device)), "1. Select Device");
}

TEST(ParGenLayout, PanelsEightAndNineFollowTheDeviceType) {
    // One device type with the expected WiFi panel, GSM panel and WiFi DHCP box states; -1, a
    // choice with no item, gives the same result as 0.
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
        // expanded is optional: the layout sets it only for panels eight and nine, opening each
        // when it is enabled and folding it otherwise, while the other panels are left unset.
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
    // The first-octet rows of address, mask and gateway in the EtherNet/IP and Ethernet panels,
    // each row named by its first control.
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
        // The tunnel port is disabled whether or not DHCP is on, while both byte counts stay
        // editable.
        EXPECT_FALSE(enabled(l, row("E_EtherNetIP_TunnelPort")));
        EXPECT_TRUE(enabled(l, row("E_EtherNetIP_NByte_In")));
        EXPECT_TRUE(enabled(l, row("E_EtherNetIP_NByte_Out")));
        EXPECT_TRUE(enabled(l, row("E_EthConn_Pri_DNS_IP1"))) << "DNS servers stay editable";
    }
}

TEST(ParGenLayout, TlsPanelShowsOneRowUntilEnabledAndSevenWithBothAuthentications) {
    LayoutInputs in;
    in.tls_server_auth = true;
    in.tls_client_auth = true;
    ParGenLayout l = par_gen_layout(in);
    // With tls_enable false, setting both authentication switches still shows only the enable box.
    EXPECT_EQ(shown_names(l, PanelId::TLS), std::vector<std::string>{"CB_TLS_Enable"});

    in.tls_enable = true;
    l = par_gen_layout(in);
    EXPECT_EQ(shown_names(l, PanelId::TLS),
              (std::vector<std::string>{"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "E_TLS_Server_Cert",
                                        "CB_TLS_En_Client_Auth", "E_TLS_Client_Cert", "E_TLS_Client_Cert_Key",
                                        "E_TLS_Client_Cert_Key_Pass"}));

    // Without server authentication its certificate goes: Client Authentication is the row
    // right after Server Authentication.
    in.tls_server_auth = false;
    l = par_gen_layout(in);
    EXPECT_EQ(shown_names(l, PanelId::TLS),
              (std::vector<std::string>{"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth",
                                        "E_TLS_Client_Cert", "E_TLS_Client_Cert_Key", "E_TLS_Client_Cert_Key_Pass"}));
    in.tls_client_auth = false;
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::TLS),
              (std::vector<std::string>{"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth"}));
}

TEST(ParGenLayout, MqttOptionalRowsAndPublishOnConnectionFollowingTheLastShownRow) {
    // The six rows the MQTT panel shows whatever the inputs; the will rows follow will_flag and
    // the connection rows follow publish_connection.
    const std::vector<std::string> always = {"E_MQTT_Server", "E_MQTT_Server_Port", "E_MQTT_Client_ID",
                                             "E_MQTT_Keep_Alive", "CB_MQTT_Clean_Session", "CB_MQTT_WillFlag"};
    const std::vector<std::string> will = {"E_MQTT_Will_TopicName", "E_MQTT_Will_Message", "CB_MQTT_Will_Retained",
                                           "CB_MQTT_Will_QoS"};
    const std::vector<std::string> connection = {"E_MQTT_Connection_TopicName", "E_MQTT_Connection_Message",
                                                 "CB_MQTT_Connection_Retained"};
    const std::vector<std::string> last = {"E_MQTT_Username", "E_MQTT_Password"};
    // Joins the groups in the given order into the expected top-to-bottom list for one case.
    const auto joined = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<std::string> publish = {"CB_MQTT_PublishTopicConnection"};
    LayoutInputs in;
    // With both switches off: the fixed rows, the publish box and the last two rows; each later
    // case adds its group in place, so the publish box sits after the will rows and before the
    // connection rows.
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::MQTT), joined({always, publish, last}));
    in.will_flag = true;
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::MQTT), joined({always, will, publish, last}));
    in.publish_connection = true;
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::MQTT), joined({always, will, publish, connection, last}));
    in.will_flag = false;
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::MQTT), joined({always, publish, connection, last}));
}

TEST(ParGenLayout, StationModeShowsBothAddressesUnderTheirServiceHeadings) {
    LayoutInputs in;
    // Device type 1 enables panel eight, and wifi_type 1 is station mode, which adds the two
    // labelled address blocks.
    in.device_type = 1;
    in.wifi_type = 1;
    in.wifi_secure_type = 0;  // the password is asked for whatever the security type
    ParGenLayout l = par_gen_layout(in);
    EXPECT_EQ(shown_names(l, PanelId::WiFi2),
              (std::vector<std::string>{"CB_WiFi2_Type", "L_WiFi2_IP1", "E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1",
                                        "E_WiFi2_IP1_GAT1", "L_WiFi2_IP2", "E_WiFi2_IP2_IP1", "E_WiFi2_IP2_SM1",
                                        "E_WiFi2_IP2_GAT1", "E_WiFi2_SSID", "E_WiFi2_Password"}));
    // The suffixes shown after the two address headings in station mode; in access point mode the
    // first one is empty.
    EXPECT_EQ(l.wifi_ip1_suffix, " - EtherNet/IP Slave");
    EXPECT_EQ(l.wifi_ip2_suffix, " - MQTT");
    EXPECT_TRUE(enabled(l, row("E_WiFi2_IP2_GAT1")));

    // dhcp_wifi disables both address blocks in station mode, while the SSID row stays editable.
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
    LayoutInputs in;
    in.device_type = 1;
    // Secure type 2 shows the password row; type 0 hides it, and the DHCP box moves up into its
    // place.
    in.wifi_secure_type = 2;
    const std::vector<std::string> head = {"CB_WiFi2_Type", "E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1", "E_WiFi2_IP1_GAT1",
                                           "E_WiFi2_SSID", "CB_WiFi2_Secure_Type"};
    std::vector<std::string> secured = head;
    secured.insert(secured.end(), {"E_WiFi2_Password", "CB_WiFi2_En_DHCP", "CB_WiFi2_Max_Client", "CB_WiFi2_Channel"});
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::WiFi2), secured);

    in.wifi_secure_type = 0;
    std::vector<std::string> open = head;
    open.insert(open.end(), {"CB_WiFi2_En_DHCP", "CB_WiFi2_Max_Client", "CB_WiFi2_Channel"});
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::WiFi2), open);

    // The DHCP range comes in after its box, above the number of clients.
    in.wifi_dhcp = true;
    std::vector<std::string> dhcp = head;
    // wifi_dhcp is a different input from dhcp_wifi used in station mode; here it adds the three
    // range rows between the DHCP box and the client count.
    dhcp.insert(dhcp.end(), {"CB_WiFi2_En_DHCP", "E_WiFi2_DHCP_First_IP1", "E_WiFi2_DHCP_SM1", "E_WiFi2_Lease_Time",
                             "CB_WiFi2_Max_Client", "CB_WiFi2_Channel"});
    EXPECT_EQ(shown_names(par_gen_layout(in), PanelId::WiFi2), dhcp);
}

TEST(ParGenLayout, InputsComeFromTheSettingsRecord) {
    TParGenSettings s;
    s.set_text("Select_Device", "2");
    s.set_text("Eth_Conn_DHCP_Cable", "1");
    // TLS_Enable is a number flag, so "01" reads as 1 and tls_enable comes out true.
    s.set_text("TLS_Enable", "01");
    s.set_text("WiFi_Type", "7");  // no item: a station, as the checks see it
    // Secure type 3 lies inside the list and passes through unchanged.
    s.set_text("WiFi_Secure_Type", "3");
    const LayoutInputs in = layout_inputs(s);
    EXPECT_EQ(in.device_type, 2);
    EXPECT_TRUE(in.dhcp_cable);
    EXPECT_TRUE(in.tls_enable);
    EXPECT_FALSE(in.will_flag);
    // Type 7 is past the list and reads as -1; the layout still shows the station's second address
    // heading for it.
    EXPECT_EQ(in.wifi_type, -1);
    EXPECT_EQ(in.wifi_secure_type, 3);
    EXPECT_TRUE(par_gen_layout(in).row(row("L_WiFi2_IP2")).visible);
}


TEST(ParGenTabOrder, PanelByPanelHeaderThenItsShownRowsTopToBottom) {
    LayoutInputs in;
    in.device_type = 2;  // cable + mobile: panel 9 shown, panel 8 not
    in.will_flag = true;
    const auto order = par_gen_tab_order(par_gen_layout(in));
    // Gives the position of a name in the order, or order.size() when the name is absent, which
    // the hidden-row check below relies on.
    const auto at = [&](std::string_view name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // Every header comes before its rows and after every row of the panel above it.
    std::ptrdiff_t previous = -1;
    // kPanels is in screen order, so each header's position must grow; the ASSERT stops at a
    // missing header, whose position order.size() would otherwise pass the greater-than check.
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
    // Panel nine is enabled for device type 2, so both its header and its APN row are stops.
    EXPECT_LT(at("CP_GSM_GPRS"), at("E_GSM_GPRS_APN"));
}

}  // namespace
}  // namespace tessera::pargen
