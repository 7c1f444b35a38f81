#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pargen/pargen_fields.h"

namespace tessera {

// How a field of the configuration record gets its value from ParGen.xml.
enum class ConfigRule : std::uint8_t {
    Kept,          // never read: keeps its record default
    FileMarker,    // set to its file_value whenever ParGen.xml exists, whatever the keys say
    Number,        // the key's image number, plus `add`, stored in `width` bytes keeping the low bits
    OctetGroup,    // the four keys from `key` (<stem>1..<stem>4), one byte each in written order
    PackedAddress, // the four keys from `key` as first + second*2^8 + third*2^16 + fourth*2^24
    Text,          // one byte per UTF-16 code unit (its low 8 bits), at most `max_units`
    DhcpFlags,     // bit 0 from the flag `key`, bit 1 from the flag `flag`
    ChannelAuto,   // 1 when the stored Wi-Fi channel byte is 0, else 0
    Bank2Address,  // the device address of bank 2, set by the builder
    Checksum,      // the byte sum of 0x000..0x7FB
};

// When a field is read at all.
enum class ConfigScope : std::uint8_t {
    Always,
    AccessPoint,  // only when the stored WiFi_Type is 0; otherwise keeps its record default
    Station,      // only when the stored WiFi_Type is 1; otherwise all its bytes are 0
    DnsEnabled,   // only when the flag Eth_Conn_Enable_DNS is set; otherwise keeps its default
};

// Up to four values: the four octets of an address, or one number in element 0.
using ConfigValues = std::array<std::int64_t, 4>;

// One field of the configuration record that this converter fills (or shows in a dump).
struct ConfigField {
    std::string_view name;
    std::size_t offset;
    std::size_t width;
    ConfigRule rule;
    ConfigScope scope = ConfigScope::Always;
    // The key, or the first of an address's four keys. Its reading (a flag's rule, the value of
    // a missing or unusable key) is the settings table's: pargen::image_number, image_flag.
    std::optional<pargen::FieldId> key{};
    ConfigValues file_value{};      // FileMarker: the value stored whenever ParGen.xml exists
    ConfigValues record_default{};  // the value Reset_Config_Record stores
    std::optional<pargen::FieldId> flag{};  // a gateway's enabling flag (255.255.255.255
                                            // unless set); for DhcpFlags the flag of bit 1
    std::int64_t add = 0;           // added to a number before it is stored
    std::size_t max_units = 0;      // Text: most code units stored
};

// A run of fields that belong to other converter families: `count` values of `width` bytes,
// each holding `value` in every build.
struct ConfigFixedBlock {
    std::size_t offset;
    std::size_t count;
    std::size_t width;
    std::uint32_t value;
};

// The fields filled in this build, by rising offset.
std::span<const ConfigField> config_record_fields();

// The fields of other converter families, by rising offset. Together with the fields above
// they cover every byte of the record exactly once.
std::span<const ConfigFixedBlock> config_record_fixed_blocks();

// The field of that name; throws std::logic_error when the table has none.
const ConfigField& config_field(std::string_view name);

}  // namespace tessera
