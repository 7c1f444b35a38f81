/*
 * Checks the ParGen settings before they are saved. A fixed table of range steps runs in order,
 * and each step applies only when its Wi-Fi mode holds and its optional flag is ticked. After the
 * steps, every field's text is scanned for characters the XML file cannot hold. Controllo_Dati
 * stops at the first failure and returns its message index and suffix, and CheckResult::text
 * builds the error box's text from them.
 */
#include "pargen/controllo_dati.h"

#include <array>

#include "common/project_error.h"
#include "common/text.h"

namespace tessera {

namespace {

using pargen::field;

// The upper bound of each address octet; the lower bound in those rows is 0.
constexpr std::int64_t kOctetMax = 255;

// clang-format off
constexpr std::array<CheckStep, 16> kSteps = {{
    {CheckMode::Always, field("Eth_Conn_Enable_DNS"), field("Eth_Conn_Primary_DNS1"), 8, 0, kOctetMax, 5179, ""},
    {CheckMode::Always, std::nullopt, field("Ethernet_IP1"), 8, 0, kOctetMax, 576, ""},
    {CheckMode::Always, field("Ethernet_EN_GAT"), field("Ethernet_GAT1"), 4, 0, kOctetMax, 584, ""},
    {CheckMode::AccessPoint, std::nullopt, field("WiFi_IP1"), 8, 0, kOctetMax, 5187, ""},
    {CheckMode::AccessPoint, field("WiFi_EN_Gateway"), field("WiFi_GAT1"), 4, 0, kOctetMax, 5195, ""},
    {CheckMode::AccessPoint, field("WiFi_EN_DHCP"), field("WiFi_DHCP_First_IP1"), 8, 0, kOctetMax, 5199, ""},
    {CheckMode::AccessPoint, field("WiFi_EN_DHCP"), field("WiFi_Lease_Time"), 1, 1, 99999999, 5207, ""},
    {CheckMode::StationStatic, std::nullopt, field("WiFi_IP1"), 8, 0, kOctetMax, 5208, ""},
    {CheckMode::StationStatic, field("WiFi_EN_Gateway"), field("WiFi_GAT1"), 4, 0, kOctetMax, 5216, ""},
    {CheckMode::StationStatic, std::nullopt, field("WiFi_IP2_IP1"), 8, 0, kOctetMax, 5220, ""},
    {CheckMode::StationStatic, field("WiFi_IP2_EN_Gateway"), field("WiFi_IP2_GAT1"), 4, 0, kOctetMax, 5228, ""},
    {CheckMode::Always, std::nullopt, field("NTP_Poll_Time"), 1, 0, 10000000, 618, ""},
    {CheckMode::Always, std::nullopt, field("EtherNetIP_IP1"), 8, 0, kOctetMax, 1897, ""},
    {CheckMode::Always, field("EtherNetIP_EN_GAT"), field("EtherNetIP_GAT1"), 4, 0, kOctetMax, 1905, ""},
    {CheckMode::Always, std::nullopt, field("EtherNetIP_NB_Input"), 1, 0, 496, 1910, "496"},
    {CheckMode::Always, std::nullopt, field("EtherNetIP_NB_Output"), 1, 0, 496, 1911, "496"},
}};
// clang-format on

bool mode_holds(CheckMode mode, const TParGenSettings& s) {
    // WiFi_Type's choice index 0 is access point, and every other index counts as station.
    const bool access_point = s.choice(field("WiFi_Type")) == 0;
    switch (mode) {
        case CheckMode::Always:
            return true;
        case CheckMode::AccessPoint:
            return access_point;
        case CheckMode::StationStatic:
            // Station steps apply only while the Wi-Fi DHCP flag is clear, that is, with static
            // addressing.
            return !access_point && !s.flag(field("Eth_Conn_DHCP_WiFi"));
    }
    // Not reached for the three enumerators, each of which returns inside the switch.
    return false;
}

}  // namespace

// The same table Controllo_Dati walks, returned as a read-only view in run order.
std::span<const CheckStep> check_steps() { return kSteps; }

MessageText CheckResult::text() const {
    // A passing result shows no text at all.
    if (ok()) return {};
    MessageText shown(message);
    // A row's suffix (for instance "496" for the EtherNet/IP input and output counts) is added
    // after the message through words_as_they_stand.
    if (!suffix.empty()) shown += words_as_they_stand(suffix);
    return shown;
}

std::int64_t read_check_number(std::string_view text) {
    // Empty or non-numeric text gives -1, and since every step's min is 0 or 1, such a field
    // always fails its range.
    return parse_whole_number(text).value_or(-1);
}

CheckResult Controllo_Dati(const TParGenSettings& settings) {
    for (const CheckStep& step : kSteps) {
        // Steps are skipped rather than failed when their mode does not hold or their flag field
        // is unticked.
        if (!mode_holds(step.mode, settings)) continue;
        if (step.flag && !settings.flag(*step.flag)) continue;
        for (std::size_t n = 0; n < step.count; ++n) {
            // Field n of a step is the n-th field after first in file order, so an 8-field step
            // reads first and the seven fields that follow it.
            const std::int64_t value = read_check_number(settings.text(pargen::next_field(step.first, n)));
            if (value < step.min || value > step.max) {
                // The message index grows with the failing field: the third gateway octet (n = 2)
                // of the Ethernet row fails as 584 + 2 = 586.
                return CheckResult{step.first_message + static_cast<int>(n), std::string(step.suffix)};
            }
        }
    }
    // Last: a text ParGen.xml cannot hold (a control character but TAB, CR and LF, pasted into
    // a field, or U+FFFE / U+FFFF), named with its key and the character.
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        // Every field in kFields is scanned, including fields whose range step was skipped.
        const pargen::FieldId id{i};
        if (const auto bad = first_unwritable_xml_character(settings.text(id))) {
            // The suffix names the field's key and then the offending character, joined by ", ".
            return CheckResult{kUnwritableCharacterMessage,
                               std::string(id.spec().key) + ", " + character_name(*bad)};
        }
    }
    // A default CheckResult has message -1, which ok() reads as success.
    return CheckResult{};
}

}  // namespace tessera
