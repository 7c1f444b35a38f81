#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "pargen/pargen_fields.h"

namespace tessera {

// A field's value as the control that edits it holds it: the text of an edit field, the tick
// of a check box, the item index of a list (-1: no item).
using ControlValue = std::variant<std::string, bool, int>;

// The communication settings of one project: one text per ParGen.xml key, in file order.
// Every value is kept in the form the file stores: flags "1"/"0", choices as the item index
// ("-1" when no item is chosen), the authentication type as its item text, everything else
// exactly as typed. Setters convert by the field's kind, so the record never holds a value
// the file could not represent.
class TParGenSettings {
public:
    using FieldId = pargen::FieldId;

    // A record at the new-project values.
    TParGenSettings();

    // The values of a project that has no ParGen.xml yet.
    static TParGenSettings new_project();
    // Every field at the value of a key missing from an existing file.
    static TParGenSettings missing_keys();

    const std::string& text(FieldId id) const { return values_[id.index]; }
    // By key name; throws std::out_of_range for a name that is not one of the 118 keys.
    const std::string& text(std::string_view key) const;

    // Stores raw converted by the field's kind (see pargen::normalized_text).
    void set_text(FieldId id, std::string_view raw);
    void set_text(std::string_view key, std::string_view raw);

    // Flags and number flags: set exactly when the stored text is "1".
    bool flag(FieldId id) const { return text(id) == "1"; }
    void set_flag(FieldId id, bool set) { values_[id.index] = set ? "1" : "0"; }

    // Choices: the chosen item's index, -1 when none. For the authentication type, the index
    // of its item text.
    int choice(FieldId id) const;
    // An index outside the item list chooses nothing (the authentication type: "None").
    void set_choice(FieldId id, int index);

    // The value by the field's kind: text and octet fields as text, flags as a tick, choices
    // as the item index. Setting takes each alternative as set_text, set_flag or set_choice.
    ControlValue control_value(FieldId id) const;
    void set_control_value(FieldId id, const ControlValue& value);

    friend bool operator==(const TParGenSettings&, const TParGenSettings&) = default;

private:
    std::array<std::string, pargen::kFieldCount> values_;
};

}  // namespace tessera
