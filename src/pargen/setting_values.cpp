/*
 * Translates between a settings record and the words a user reads or types outside the dialog.
 * row_of_field finds a field's dialog row by matching its control name against each row's
 * controls. shown_value and describe_field build display texts from the field table, the item
 * messages and that row. setting_input checks a typed value by the field's kind and returns the
 * text to store, using TParGenSettings::set_choice so a choice is stored exactly as the record
 * stores one.
 */
#include "pargen/setting_values.h"

#include <algorithm>

#include "common/project_error.h"
#include "common/text.h"
#include "lang/message_table.h"
#include "pargen/typing_limits.h"

namespace tessera::pargen {

// Linear search over every row; the first row listing the field's control name wins, and nullopt
// comes back when no row lists it.
std::optional<RowId> row_of_field(FieldId id) {
    const std::string_view control = id.spec().control;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        for (const std::string& name : row_controls(kRows[i])) {
            if (name == control) return RowId{i};
        }
    }
    return std::nullopt;
}

MessageRef item_text(const ChoiceItem& item) {
    // A negative message number means the item has no message in the table, so its literal text is
    // shown in every language.
    return item.message >= 0 ? MessageRef{item.message, {}} : words_as_they_stand(std::string(item.text));
}

MessageText shown_value(const TParGenSettings& settings, FieldId id, bool show_secrets) {
    const FieldSpec& spec = id.spec();
    const std::string& stored = settings.text(id);
    // Masking comes before the choice handling and applies only to a non-empty value, so a secret
    // that is not set still shows as empty.
    if (is_secret(id) && !show_secrets && !stored.empty()) {
        return words_as_they_stand(std::string(kSecretMask));
    }
    if (spec.kind == FieldKind::Choice || spec.kind == FieldKind::TextChoice) {
        const int index = settings.choice(id);
        // No chosen item, or an index past the list, gives an empty text.
        if (index < 0 || static_cast<std::size_t>(index) >= spec.items.size()) return {};
        return item_text(spec.items[static_cast<std::size_t>(index)]);
    }
    return words_as_they_stand(stored);
}

SettingInput setting_input(FieldId id, std::string_view value, const MessageTable& messages) {
    using Refusal = SettingInput::Refusal;
    const FieldSpec& spec = id.spec();
    if (!is_valid_utf8(value)) return {Refusal::NotUtf8, {}};
    switch (spec.kind) {
        case FieldKind::Choice:
        case FieldKind::TextChoice: {
            // Both sides are trimmed and compared without regard to case, against the translated
            // item text and then the literal item text; the first matching item wins. A scratch
            // record turns its index into the stored form: the item text for TextChoice, the
            // decimal index otherwise.
            const std::string wanted = trim(value);
            for (std::size_t i = 0; i < spec.items.size(); ++i) {
                if (equals_ignore_case(trim(messages.text(item_text(spec.items[i]))), wanted) ||
                    equals_ignore_case(trim(spec.items[i].text), wanted)) {
                    TParGenSettings record;
                    record.set_choice(id, static_cast<int>(i));
                    return {Refusal::None, record.text(id)};
                }
            }
            return {Refusal::NotAnItem, {}};
        }
        case FieldKind::Flag:
        case FieldKind::NumberFlag:
            // Exactly "1" or "0", with no trimming.
            if (value != "1" && value != "0") return {Refusal::NotAFlag, {}};
            return {Refusal::None, std::string(value)};
        case FieldKind::Text:
        case FieldKind::Octet: break;
    }
    // A text or octet field is only checked when its control has a typing limit. A failing value
    // counts as TooLong when its UTF-16 length exceeds max_chars, otherwise as DigitsOnly: with a
    // limit of 3 digits only, "12a" has length 3 and is refused as DigitsOnly.
    if (const TypingLimit* limit = typing_limit(spec.control)) {
        if (!within_typing_limit(*limit, value)) {
            return {utf16_length(value) > limit->max_chars ? Refusal::TooLong : Refusal::DigitsOnly, {}};
        }
    }
    return {Refusal::None, std::string(value)};
}

FieldDescription describe_field(FieldId id) {
    const FieldSpec& spec = id.spec();
    FieldDescription d;
    d.key = std::string(spec.key);
    d.secret = is_secret(id);
    if (const auto row = row_of_field(id)) {
        const RowSpec& r = row->spec();
        d.panel = panel_caption(r.panel);
        d.caption = MessageText(r.caption);
        if (r.kind == RowKind::Octets || r.kind == RowKind::GatewayOctets) {
            const auto octets = octet_controls(r);
            const auto at = std::find(octets.begin(), octets.end(), spec.control);
            if (at != octets.end()) {
                // The octet's number is its 1-based place among the row's octet controls, so the
                // third control adds "3".
                d.caption += MessageText(kOctetOfAddressMessage, {std::to_string(at - octets.begin() + 1)});
            }
        }
    }
    switch (spec.kind) {
        case FieldKind::Text: d.kind = "text"; break;
        case FieldKind::Octet:
            d.kind = "octet";
            d.allowed = {words_as_they_stand("0..255")};
            break;
        case FieldKind::Flag:
        case FieldKind::NumberFlag:
            d.kind = "flag";
            d.allowed = {words_as_they_stand("1"), words_as_they_stand("0")};
            break;
        case FieldKind::Choice:
        case FieldKind::TextChoice:
            d.kind = "choice";
            for (const ChoiceItem& item : spec.items) d.allowed.push_back(item_text(item));
            break;
    }
    return d;
}

}  // namespace tessera::pargen
