/*
 * Finds fields at run time and turns raw key text into what the settings hold (normalized_text)
 * and what the device images store. image_number reads flags through image_flag, which uses
 * normalized_text unless the field reads exactly "1".
 */
#include "pargen/pargen_fields.h"

#include "common/text.h"

namespace tessera::pargen {

// A linear scan that returns the first match, or nothing for an unknown key.
std::optional<FieldId> find_field(std::string_view key) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (kFields[i].key == key) return FieldId{i};
    }
    return std::nullopt;
}

std::optional<FieldId> find_field_by_control(std::string_view control) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (kFields[i].control == control) return FieldId{i};
    }
    return std::nullopt;
}

bool is_flag_kind(FieldKind kind) { return kind == FieldKind::Flag || kind == FieldKind::NumberFlag; }

bool image_flag(FieldId id, std::optional<std::string_view> text) {
    const FieldSpec& spec = id.spec();
    const std::string_view raw = text.value_or(spec.missing_key);
    // Compares the raw text, so "01" for WiFi_EN_Gateway counts as not set here, though its
    // NumberFlag kind would count it as set.
    if (spec.image.read == ImageRead::ExactlyOne) return raw == "1";
    return normalized_text(spec, raw) == "1";
}

std::int64_t image_number(FieldId id, std::optional<std::string_view> text) {
    const FieldSpec& spec = id.spec();
    if (is_flag_kind(spec.kind) && spec.image.read != ImageRead::WholeNumber) {
        return image_flag(id, text) ? 1 : 0;
    }
    if (text) {
        if (const auto value = parse_whole_number(*text)) return *value;
    }
    // Missing Eth_Conn_Secondary_DNS3 gives 4, and missing WiFi_Max_Client gives 9; a fallback
    // that is not all digits, such as an empty one, gives 0.
    return digits_value(image_fallback(spec)).value_or(0);
}

std::string normalized_text(const FieldSpec& spec, std::string_view raw) {
    switch (spec.kind) {
        case FieldKind::Text:
        case FieldKind::Octet:
            return std::string(raw);
        case FieldKind::Flag:
            return raw == "1" ? "1" : "0";
        case FieldKind::NumberFlag: {
            const auto value = parse_whole_number(raw);
            if (!value) return std::string(spec.missing_key);
            return *value == 1 ? "1" : "0";
        }
        case FieldKind::Choice: {
            const auto value = parse_whole_number(raw);
            if (!value) return std::string(spec.missing_key);
            // Out-of-range indexes become "-1": for WiFi_Secure_Type, "7" is past its four items.
            if (*value < 0 || *value >= static_cast<std::int64_t>(spec.items.size())) return "-1";
            return std::to_string(*value);
        }
        case FieldKind::TextChoice:
            // Matching ignores letter case but stores the table's spelling, so "pap" becomes
            // "PAP".
            for (const ChoiceItem& item : spec.items) {
                if (equals_ignore_case(raw, item.text)) return std::string(item.text);
            }
            return std::string(spec.missing_key);
    }
    return std::string(raw);
}

}  // namespace tessera::pargen
