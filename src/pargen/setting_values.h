#pragma once

// Settings as a user names them outside the dialog (cfg2093 get/set, the change review): a
// field's value as the dialog shows it (a choice as its item text), the text a typed value
// stores, and where the field sits in the settings dialog.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"
#include "pargen/par_gen_rows.h"
#include "pargen/pargen_fields.h"
#include "pargen/pargen_settings.h"

namespace tessera {
class MessageTable;
}

namespace tessera::pargen {

// A text shown as it is written, in every language: a stored value, an item text that is no
// message of the table.
MessageRef as_written(std::string text);

// The dialog row that edits a field (octet fields: the row of their address; a gateway flag:
// its gateway row). Every field has one.
std::optional<RowId> row_of_field(FieldId id);

// The text of a choice item: its message, or its text as written.
MessageRef item_text(const ChoiceItem& item);

// A field's value as the dialog shows it: a choice as its item text (empty when no item is
// chosen), everything else as stored. A secret that is not empty shows as kSecretMask unless
// show_secrets.
MessageText shown_value(const TParGenSettings& settings, FieldId id, bool show_secrets = false);

// The text a value typed by a user stores, or why it is refused.
struct SettingInput {
    enum class Refusal {
        None,
        NotAnItem,   // a choice that does not offer the value
        NotAFlag,    // a flag takes 1 or 0
        TooLong,     // longer than the dialog lets a user type
        DigitsOnly,  // the dialog takes digits only
        NotUtf8,     // bytes that are not UTF-8 text
    };
    Refusal refusal = Refusal::None;
    std::string stored;  // the text the record keeps, when not refused

    bool ok() const { return refusal == Refusal::None; }
};

// A choice takes one of its item texts as the dialog shows them (letter case and blanks at
// either end ignored) and stores its index; a flag takes "1" or "0"; text and octet fields
// take what the dialog would let a user type. The checks the dialog runs on OK are not run
// here (Controllo_Dati). The table is read for the item texts in the user's language.
SettingInput setting_input(FieldId id, std::string_view value, const MessageTable& messages);

// How `cfg2093 get --keys` describes a field.
struct FieldDescription {
    std::string key;
    MessageText caption;              // the dialog's caption of its row; octets add " (octet N)"
    MessageText panel;                // the panel's header, "4. MQTT"
    std::string kind;                 // text, octet, flag, choice
    std::vector<MessageRef> allowed;  // choice: the item texts; flag: 1 and 0; octet: 0..255
    bool secret = false;
};
FieldDescription describe_field(FieldId id);

// After the caption of an octet field: " (octet %1)", its place in the address.
inline constexpr int kOctetOfAddressMessage = 1660;

}  // namespace tessera::pargen
