#include "image/config_record.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/text.h"
#include "common/xml.h"
#include "image/config_record_bytes.h"
#include "image/config_record_layout.h"
#include "image/image_text.h"

namespace tessera {

namespace {

// A key the record reads as a number, or a flag, as the settings table says: a number is a
// whole number exactly as parse_whole_number reads it (an optional sign followed by digits, so
// "+5" reads 5, "007" reads 7 and "-1" is stored as its two's complement low-order bits), and
// a text with blanks, a fraction, hex or a number beyond 64 bits takes the key's image
// fallback: the settings dialog reads such texts the same way, so the image never holds a
// value the dialog would not show.
std::int64_t read_number(const ParGenElements& settings, pargen::FieldId key) {
    return pargen::image_number(key, settings.text(key));
}

bool flag_is_set(const ParGenElements& settings, pargen::FieldId key) {
    return pargen::image_flag(key, settings.text(key));
}

std::uint64_t packed_address(const ConfigValues& v) {
    // Arithmetic modulo 2^64 here; storing four bytes reduces it modulo 2^32.
    return static_cast<std::uint64_t>(v[0]) + (static_cast<std::uint64_t>(v[1]) << 8) +
           (static_cast<std::uint64_t>(v[2]) << 16) + (static_cast<std::uint64_t>(v[3]) << 24);
}

void fill(ConfigRecord& record, const ConfigField& field, std::uint8_t byte) {
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(field.offset), field.width, byte);
}

// Stores four values (or one number in element 0) as the field's rule lays them out.
void store_values(ConfigRecord& record, const ConfigField& field, const ConfigValues& values) {
    switch (field.rule) {
        case ConfigRule::OctetGroup:
            for (std::size_t i = 0; i < 4; ++i) {
                record[field.offset + i] = static_cast<std::uint8_t>(values[i]);
            }
            return;
        case ConfigRule::PackedAddress:
            store_le(record, field.offset, field.width, packed_address(values));
            return;
        case ConfigRule::Text:
            fill(record, field, 0);
            return;
        default:
            store_le(record, field.offset, field.width, static_cast<std::uint64_t>(values[0]));
            return;
    }
}

void store_text(ConfigRecord& record, const ConfigField& field, std::string_view utf8) {
    // One byte per UTF-16 code unit, its low 8 bits; the rest of the field stays zero. A text
    // longer than the field is cut at `max_units`, never written beyond the field.
    const std::u16string units = utf8_to_utf16(utf8);
    const std::size_t count = std::min(units.size(), field.max_units);
    fill(record, field, 0);
    for (std::size_t i = 0; i < count; ++i) {
        record[field.offset + i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    }
}

struct ReadContext {
    const ParGenElements& settings;
    const std::string& file_name;
    std::uint8_t wifi_type;  // as stored in the record: 0 access point, 1 station
    bool dns_enabled;
};

bool in_scope(const ConfigField& field, const ReadContext& context) {
    switch (field.scope) {
        case ConfigScope::Always: return true;
        case ConfigScope::AccessPoint: return context.wifi_type == 0;
        case ConfigScope::Station: return context.wifi_type == 1;
        case ConfigScope::DnsEnabled: return context.dns_enabled;
    }
    return false;
}

void apply_field(ConfigRecord& record, const ConfigField& field, const ReadContext& context) {
    if (!in_scope(field, context)) {
        // The second station address block is zero unless the interface is a station; every
        // other field out of scope keeps what it holds.
        if (field.scope == ConfigScope::Station) fill(record, field, 0);
        return;
    }
    const ParGenElements& root = context.settings;
    switch (field.rule) {
        case ConfigRule::Kept:
        case ConfigRule::Bank2Address:
        case ConfigRule::Checksum:
            return;
        case ConfigRule::FileMarker:
            store_values(record, field, field.file_value);
            return;
        case ConfigRule::Number: {
            const std::int64_t value = read_number(root, *field.key);
            // Unsigned addition: wraps instead of overflowing, and only the low bits are kept.
            store_le(record, field.offset, field.width,
                     static_cast<std::uint64_t>(value) + static_cast<std::uint64_t>(field.add));
            return;
        }
        case ConfigRule::OctetGroup:
        case ConfigRule::PackedAddress: {
            ConfigValues values{};
            for (std::size_t i = 0; i < 4; ++i) {
                values[i] = read_number(root, pargen::next_field(*field.key, i));
            }
            store_values(record, field, values);
            // A gateway is only used when its flag is set; otherwise the device sees none.
            if (field.flag && !flag_is_set(root, *field.flag)) fill(record, field, 0xFF);
            return;
        }
        case ConfigRule::Text: {
            store_text(record, field,
                       checked_key_text(root, *field.key, context.file_name).value_or(""));
            return;
        }
        case ConfigRule::DhcpFlags: {
            const unsigned bits =
                (flag_is_set(root, *field.key) ? 1u : 0u) | (flag_is_set(root, *field.flag) ? 2u : 0u);
            store_le(record, field.offset, field.width, bits);
            return;
        }
        case ConfigRule::ChannelAuto: {
            const ConfigField& channel = config_field("WiFi_Channel");
            record[field.offset] = record[channel.offset] == 0 ? 1 : 0;
            return;
        }
    }
}

}  // namespace

void Reset_Config_Record(ConfigRecord& record) {
    record.fill(0);
    for (const ConfigFixedBlock& block : config_record_fixed_blocks()) {
        for (std::size_t i = 0; i < block.count; ++i) {
            store_le(record, block.offset + i * block.width, block.width, block.value);
        }
    }
    for (const ConfigField& field : config_record_fields()) {
        store_values(record, field, field.record_default);
    }
}

void Read_ParGen_Config(ConfigRecord& record, pugi::xml_node settings_root, const std::string& file_name) {
    const ParGenElements settings(settings_root);
    const ConfigField& type = config_field("WiFi_Type");
    const ReadContext context{
        .settings = settings,
        .file_name = file_name,
        .wifi_type = static_cast<std::uint8_t>(read_number(settings, *type.key)),
        .dns_enabled = flag_is_set(settings, pargen::image_flag_key("Eth_Conn_Enable_DNS")),
    };
    // Fields derived from other stored fields come last, whatever their offset.
    for (const ConfigField& field : config_record_fields()) {
        if (field.rule != ConfigRule::ChannelAuto) apply_field(record, field, context);
    }
    for (const ConfigField& field : config_record_fields()) {
        if (field.rule == ConfigRule::ChannelAuto) apply_field(record, field, context);
    }
}

void set_bank2_address(ConfigRecord& record, std::uint32_t address) {
    store_le(record, kBank2AddressOffset, 4, address);
}

std::uint32_t config_record_checksum(const ConfigRecord& record) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kChecksumOffset; ++i) sum += record[i];
    return sum;
}

std::size_t Seal_Config_Record(ConfigRecord& record) {
    store_le(record, kChecksumOffset, 4, config_record_checksum(record));
    return kConfigRecordSize;
}

}  // namespace tessera
