/*
 * Keeps one text per ParGen.xml key in a fixed array indexed by FieldId, filled from the field
 * table when constructed. The overloads that take a key name resolve it through id_of, which
 * throws std::out_of_range for an unknown name. Choices are stored either as the item text
 * (TextChoice) or as a decimal index, and choice and set_choice convert between that stored form
 * and an item index. control_value and set_control_value pass a dialog control's variant to the
 * flag, choice or text accessors.
 */
#include "pargen/pargen_settings.h"

#include <stdexcept>

#include "common/text.h"

namespace tessera {

using pargen::FieldKind;
using pargen::kFields;

namespace {

// Looks the name up in the field table; an unknown name throws with the name quoted in the
// message.
pargen::FieldId id_of(std::string_view key) {
    const auto id = pargen::find_field(key);
    if (!id) throw std::out_of_range("\"" + std::string(key) + "\" is not a ParGen.xml key");
    return *id;
}

}  // namespace

TParGenSettings::TParGenSettings() {
    // Since the constructor already fills every slot with its new-project value, new_project only
    // default-constructs, and missing_keys overwrites every slot.
    for (std::size_t i = 0; i < kFields.size(); ++i) values_[i] = kFields[i].new_project;
}

TParGenSettings TParGenSettings::new_project() { return TParGenSettings{}; }

TParGenSettings TParGenSettings::missing_keys() {
    TParGenSettings s;
    for (std::size_t i = 0; i < kFields.size(); ++i) s.values_[i] = kFields[i].missing_key;
    return s;
}

const std::string& TParGenSettings::text(std::string_view key) const { return text(id_of(key)); }

void TParGenSettings::set_text(FieldId id, std::string_view raw) {
    // The raw text is normalized by the field's spec, so the record keeps only the form the file
    // stores.
    values_[id.index] = pargen::normalized_text(id.spec(), raw);
}

void TParGenSettings::set_text(std::string_view key, std::string_view raw) { set_text(id_of(key), raw); }

int TParGenSettings::choice(FieldId id) const {
    const pargen::FieldSpec& spec = id.spec();
    // TextChoice compares the stored text exactly with each item text and returns the first match;
    // no match gives -1.
    if (spec.kind == FieldKind::TextChoice) {
        for (std::size_t i = 0; i < spec.items.size(); ++i) {
            if (spec.items[i].text == text(id)) return static_cast<int>(i);
        }
        return -1;
    }
    // Other choices parse the stored text as a whole number: with three items, "2" gives 2, while
    // "3", "-1" or "abc" give -1.
    const auto value = parse_whole_number(text(id));
    if (!value || *value < 0 || *value >= static_cast<std::int64_t>(spec.items.size())) return -1;
    return static_cast<int>(*value);
}

void TParGenSettings::set_choice(FieldId id, int index) {
    const pargen::FieldSpec& spec = id.spec();
    const bool in_range = index >= 0 && static_cast<std::size_t>(index) < spec.items.size();
    if (spec.kind == FieldKind::TextChoice) {
        values_[id.index] = in_range ? spec.items[static_cast<std::size_t>(index)].text : spec.missing_key;
    } else {
        values_[id.index] = in_range ? std::to_string(index) : "-1";
    }
}

ControlValue TParGenSettings::control_value(FieldId id) const {
    switch (id.spec().kind) {
        case FieldKind::Flag:
        case FieldKind::NumberFlag: return flag(id);
        case FieldKind::Choice:
        case FieldKind::TextChoice: return choice(id);
        case FieldKind::Text:
        case FieldKind::Octet: break;
    }
    return text(id);
}

void TParGenSettings::set_control_value(FieldId id, const ControlValue& value) {
    // Whichever alternative the variant holds picks the setter, regardless of the field's kind.
    if (const auto* typed = std::get_if<std::string>(&value)) {
        set_text(id, *typed);
    } else if (const auto* ticked = std::get_if<bool>(&value)) {
        set_flag(id, *ticked);
    } else {
        set_choice(id, std::get<int>(value));
    }
}

}  // namespace tessera
