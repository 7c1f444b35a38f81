/*
 * Derives text and control names from the panel and row tables: a panel's numbered header, and a
 * row's input controls in Tab order.
 */
#include "pargen/par_gen_rows.h"

#include "common/project_error.h"

namespace tessera::pargen {

MessageText panel_caption(PanelId id) {
    // The number is the enum position plus one, so PanelId::MQTT (3) gives "4. " before message
    // 428.
    MessageText caption = words_as_they_stand(std::to_string(static_cast<int>(id) + 1) + ". ");
    caption += MessageText(panel_spec(id).caption);
    return caption;
}

std::array<std::string, 4> octet_controls(const RowSpec& spec) {
    std::array<std::string, 4> names;
    // Drops the last character, so "E_WiFi2_IP1_SM1" gives stem "E_WiFi2_IP1_SM" and SM1 to SM4;
    // the name must not be empty.
    const std::string_view stem = spec.name.substr(0, spec.name.size() - 1);
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::string(stem) + static_cast<char>('1' + i);
    return names;
}

std::vector<std::string> row_controls(const RowSpec& spec) {
    switch (spec.kind) {
        case RowKind::Heading:
            return {};
        case RowKind::Octets: {
            const auto octets = octet_controls(spec);
            return {octets.begin(), octets.end()};
        }
        case RowKind::GatewayOctets: {
            // The gateway check box comes before its four octets.
            std::vector<std::string> names{std::string(spec.check_box)};
            for (std::string& octet : octet_controls(spec)) names.push_back(std::move(octet));
            return names;
        }
        default:
            return {std::string(spec.name)};
    }
}

}  // namespace tessera::pargen
