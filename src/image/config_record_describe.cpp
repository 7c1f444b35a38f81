/*
 * Turns a 2048-byte bank-1 image back into named text fields for a dump. describe_config_record
 * walks the field table in its rising order and asks field_value for each entry. field_value picks
 * a reader by the field's rule: a dotted address, a Latin-1 text, a recomputed checksum, or a
 * plain little-endian number. Bytes held by the fixed blocks of other families are not shown.
 */
#include <algorithm>
#include <string>

#include "common/text.h"
#include "image/config_record.h"
#include "image/config_record_bytes.h"
#include "image/config_record_layout.h"

namespace tessera {

namespace {

// Both address rules read the same way. OctetGroup stores the octets in written order, and
// PackedAddress stores first + second*2^8 + ..., whose little-endian bytes are also first to
// fourth. So 0xC0 0xA8 0x02 0xCD gives 192.168.2.205.
std::string dotted(std::span<const std::uint8_t> image, std::size_t offset) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) text += '.';
        text += std::to_string(image[offset + i]);
    }
    return text;
}

// Each byte holds the low 8 bits of one character, so it reads back as that Latin-1
// character; the text ends at the first zero byte or at the end of its field.
std::string stored_text(std::span<const std::uint8_t> image, const ConfigField& field) {
    const auto first = image.begin() + static_cast<std::ptrdiff_t>(field.offset);
    // The search stops at the field's width, so a text that fills its field with no zero byte,
    // such as a 32-character SSID, ends at the field's end.
    const auto end = std::find(first, first + static_cast<std::ptrdiff_t>(field.width), 0);
    return utf16_to_utf8(std::u16string(first, end));
}

std::string checksum_text(std::span<const std::uint8_t> image, const ConfigField& field) {
    // The whole image fits the record because describe_config_record has already rejected every
    // other size.
    ConfigRecord record{};
    std::copy(image.begin(), image.end(), record.begin());
    const std::uint32_t sum = config_record_checksum(record);
    const std::uint64_t stored = load_le(image, field.offset, field.width);
    if (stored == sum) return std::to_string(stored) + " ok";
    return std::to_string(stored) + " mismatch (the bytes sum to " + std::to_string(sum) + ")";
}

std::string field_value(std::span<const std::uint8_t> image, const ConfigField& field) {
    switch (field.rule) {
        case ConfigRule::OctetGroup:
        case ConfigRule::PackedAddress:
            return dotted(image, field.offset);
        case ConfigRule::Text:
            return stored_text(image, field);
        case ConfigRule::Checksum:
            return checksum_text(image, field);
        default:
            return std::to_string(load_le(image, field.offset, field.width));
    }
}

}  // namespace

std::vector<DumpField> describe_config_record(std::span<const std::uint8_t> image) {
    std::vector<DumpField> fields;
    if (image.size() != kConfigRecordSize) return fields;
    for (const ConfigField& field : config_record_fields()) {
        fields.push_back({std::string(field.name), field.offset, field_value(image, field)});
    }
    return fields;
}

}  // namespace tessera
