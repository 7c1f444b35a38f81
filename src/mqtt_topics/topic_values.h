#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// The values a pasted or imported cell may take where the editor offers only fixed ones: the
// check boxes (Retained, OnChange, OnCMD, OnTimer) and the QoS list. Typing cannot put anything
// else there, and neither may a paste or an import. Every other column takes any text, as
// typing does (Data Type and Template too: their lists only offer items).
enum class CellValueRule {
    Any,
    CheckBox,  // "Y" ticked, "N" not, empty never clicked
    QoS,       // "0", "1" or "2", empty while not chosen
};

// The rule of a column, by its attribute in MQTT_Set_Topic.xml.
CellValueRule cell_value_rule(std::string_view attribute);

// The text the cell takes for a pasted or imported text, or nothing when it is refused.
// A check box reads the unambiguous spellings of spreadsheets and other tools, blanks around
// them and letter case ignored: Y, YES, TRUE, 1 become "Y"; N, NO, FALSE, 0 become "N"; an
// empty text stays empty. QoS takes "0", "1", "2" or an empty text exactly as they stand.
std::optional<std::string> accepted_cell_value(CellValueRule rule, std::string_view text);

// The message (with the refused text as %1) that says what the cell takes.
int refused_cell_value_message(CellValueRule rule);

namespace cell_value_message {
inline constexpr int kCheckBox = 1247;   // "A check box takes Y or N ..., not \"%1\""
inline constexpr int kQoS = 1248;        // "QoS takes 0, 1 or 2, not \"%1\""
inline constexpr int kNotPasted = 1249;  // the heading of the paste's refusal box
inline constexpr int kAtCell = 1250;     // "row %1, column %2: %3"
}  // namespace cell_value_message

}  // namespace tessera
