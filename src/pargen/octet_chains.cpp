/*
 * Lists the octet fields of each interface in the order a typed "." moves through them, and finds
 * the field that follows a given one. find scans the six chains in order and gives the chain and
 * index of a control name. is_octet_control, next_octet_control and octet_key_press all build on
 * it. octet_key_press only decides what happens: the caller says whether a control can take the
 * focus, and the caller acts on the outcome.
 */
#include "pargen/octet_chains.h"

#include <array>

namespace tessera::pargen {

namespace {

// clang-format off
constexpr std::string_view kEthernet[] = {
    "E_Ethernet_IP1", "E_Ethernet_IP2", "E_Ethernet_IP3", "E_Ethernet_IP4",
    "E_Ethernet_SM1", "E_Ethernet_SM2", "E_Ethernet_SM3", "E_Ethernet_SM4",
    "E_Ethernet_GAT1", "E_Ethernet_GAT2", "E_Ethernet_GAT3", "E_Ethernet_GAT4"};
constexpr std::string_view kDns[] = {
    "E_EthConn_Pri_DNS_IP1", "E_EthConn_Pri_DNS_IP2", "E_EthConn_Pri_DNS_IP3", "E_EthConn_Pri_DNS_IP4",
    "E_EthConn_Sec_DNS_IP1", "E_EthConn_Sec_DNS_IP2", "E_EthConn_Sec_DNS_IP3", "E_EthConn_Sec_DNS_IP4"};
constexpr std::string_view kWiFiAddress1[] = {
    "E_WiFi2_IP1_IP1", "E_WiFi2_IP1_IP2", "E_WiFi2_IP1_IP3", "E_WiFi2_IP1_IP4",
    "E_WiFi2_IP1_SM1", "E_WiFi2_IP1_SM2", "E_WiFi2_IP1_SM3", "E_WiFi2_IP1_SM4",
    "E_WiFi2_IP1_GAT1", "E_WiFi2_IP1_GAT2", "E_WiFi2_IP1_GAT3", "E_WiFi2_IP1_GAT4"};
constexpr std::string_view kWiFiAddress2[] = {
    "E_WiFi2_IP2_IP1", "E_WiFi2_IP2_IP2", "E_WiFi2_IP2_IP3", "E_WiFi2_IP2_IP4",
    "E_WiFi2_IP2_SM1", "E_WiFi2_IP2_SM2", "E_WiFi2_IP2_SM3", "E_WiFi2_IP2_SM4",
    "E_WiFi2_IP2_GAT1", "E_WiFi2_IP2_GAT2", "E_WiFi2_IP2_GAT3", "E_WiFi2_IP2_GAT4"};
constexpr std::string_view kWiFiDhcp[] = {
    "E_WiFi2_DHCP_First_IP1", "E_WiFi2_DHCP_First_IP2", "E_WiFi2_DHCP_First_IP3", "E_WiFi2_DHCP_First_IP4",
    "E_WiFi2_DHCP_SM1", "E_WiFi2_DHCP_SM2", "E_WiFi2_DHCP_SM3", "E_WiFi2_DHCP_SM4"};
constexpr std::string_view kEtherNetIP[] = {
    "E_EtherNetIP_IP1", "E_EtherNetIP_IP2", "E_EtherNetIP_IP3", "E_EtherNetIP_IP4",
    "E_EtherNetIP_SM1", "E_EtherNetIP_SM2", "E_EtherNetIP_SM3", "E_EtherNetIP_SM4",
    "E_EtherNetIP_GAT1", "E_EtherNetIP_GAT2", "E_EtherNetIP_GAT3", "E_EtherNetIP_GAT4"};

// Each control name appears in only one chain here. find stops at the first chain that holds a
// name, so a name listed twice would always resolve to the earlier chain.
constexpr std::array<OctetChain, 6> kChains = {{
    {"Ethernet address", kEthernet},
    {"DNS servers", kDns},
    {"Wi-Fi address 1", kWiFiAddress1},
    {"Wi-Fi address 2", kWiFiAddress2},
    {"Wi-Fi DHCP range", kWiFiDhcp},
    {"EtherNet/IP address", kEtherNetIP},
}};
// clang-format on

struct Position {
    const OctetChain* chain;
    std::size_t index;
};

std::optional<Position> find(std::string_view control) {
    for (const OctetChain& chain : kChains) {
        for (std::size_t i = 0; i < chain.controls.size(); ++i) {
            if (chain.controls[i] == control) return Position{&chain, i};
        }
    }
    return std::nullopt;
}

}  // namespace

std::span<const OctetChain> octet_chains() { return kChains; }

bool is_octet_control(std::string_view control) { return find(control).has_value(); }

std::optional<std::string_view> next_octet_control(std::string_view control) {
    const auto at = find(control);
    // The last field of a chain has no successor. For example, "E_Ethernet_GAT4" is at index 11 of
    // 12, so nothing is returned, while a "." typed there is still consumed by octet_key_press.
    if (!at || at->index + 1 >= at->chain->controls.size()) return std::nullopt;
    return at->chain->controls[at->index + 1];
}

OctetKeyOutcome octet_key_press(std::string_view control, char32_t key,
                                const std::function<bool(std::string_view)>& can_take_focus) {
    // Any other key, and any control outside every chain, gets the default outcome: consume is
    // false and there is no focus, so the key reaches the field as typed.
    if (key != U'.' || !is_octet_control(control)) return {};
    OctetKeyOutcome outcome{true, std::nullopt};
    // A "." in "E_Ethernet_SM4" moves to "E_Ethernet_GAT1" only when can_take_focus accepts that
    // control. Otherwise the "." is still swallowed and the focus stays where it is.
    if (const auto next = next_octet_control(control); next && can_take_focus(*next)) outcome.focus = next;
    return outcome;
}

}  // namespace tessera::pargen
