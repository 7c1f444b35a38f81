/*
 * Sorts a topic-table column by its attribute into one of three value rules, then checks a pasted
 * or imported text against that rule, returning either the text the cell takes or nothing. When a
 * text is refused, it also picks the message that explains the refusal. cell_value_rule comes
 * first, and its result feeds the other two functions.
 */
#include "mqtt_topics/topic_values.h"

#include "common/text.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

CellValueRule cell_value_rule(std::string_view attribute) {
    using namespace topic_attribute;
    // Only these four attributes compare equal as check boxes, and they are tested before QoS, so
    // an attribute matching none of them falls through to the QoS test and then to Any.
    for (const char* check_box : {kRetained, kOnChange, kOnCMD, kOnTimer}) {
        if (attribute == check_box) return CellValueRule::CheckBox;
    }
    if (attribute == kQoS) return CellValueRule::QoS;
    return CellValueRule::Any;
}

std::optional<std::string> accepted_cell_value(CellValueRule rule, std::string_view text) {
    switch (rule) {
        case CellValueRule::Any: return std::string(text);
        case CellValueRule::QoS:
            // QoS is compared exactly, without trimming, so " 1" or "01" is refused even though a
            // check box would accept blanks around its value.
            if (text.empty() || text == "0" || text == "1" || text == "2") return std::string(text);
            return std::nullopt;
        case CellValueRule::CheckBox: {
            // The value is trimmed before matching, so " yes " reads as ticked and a text of
            // blanks only becomes an empty cell.
            const std::string value = trim(text);
            if (value.empty()) return std::string();
            for (const std::string_view ticked : {"Y", "YES", "TRUE", "1"}) {
                if (equals_ignore_case(value, ticked)) return std::string(kCheckedText);
            }
            for (const std::string_view cleared : {"N", "NO", "FALSE", "0"}) {
                if (equals_ignore_case(value, cleared)) return std::string(kClearedText);
            }
            return std::nullopt;
        }
    }
    // The switch returns for each of the three enumerators, so this line is reached only for a
    // value outside them, and that value is refused.
    return std::nullopt;
}

int refused_cell_value_message(CellValueRule rule) {
    // Every rule but QoS gets the check-box message, but accepted_cell_value never refuses under
    // Any, so in use only CheckBox reaches that branch.
    return rule == CellValueRule::QoS ? cell_value_message::kQoS : cell_value_message::kCheckBox;
}

}  // namespace tessera
