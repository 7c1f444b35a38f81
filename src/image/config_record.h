#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "image/dump_field.h"

namespace tessera {

inline constexpr std::size_t kConfigRecordSize = 0x800;
inline constexpr std::uint32_t kBank2Address = 0x00080000;
inline constexpr std::size_t kBank2AddressOffset = 0x590;
inline constexpr std::size_t kChecksumOffset = 0x7FC;

// The 2048-byte configuration record (bank 1), little-endian, as the device reads it.
using ConfigRecord = std::array<std::uint8_t, kConfigRecordSize>;

// Every byte at its record default: what a project without ParGen.xml yields (before the
// bank-2 address and the checksum are set).
void Reset_Config_Record(ConfigRecord& record);

// Applies the keys of ParGen.xml to the record. settings_root is the first top-level node
// of the parsed document (whatever its kind or name). Called only when the file exists.
// A text the record stores (host name, SSID, Wi-Fi password) that is not valid UTF-8 stops
// the build with a ProjectError naming file_name and the key: its characters are unknown.
void Read_ParGen_Config(ConfigRecord& record, pugi::xml_node settings_root, const std::string& file_name);

// Stores the device address of bank 2 at 0x590.
void set_bank2_address(ConfigRecord& record, std::uint32_t address);

// The byte sum of 0x000..0x7FB.
std::uint32_t config_record_checksum(const ConfigRecord& record);

// Stores the checksum at 0x7FC; returns the bank-1 length, 2048.
std::size_t Seal_Config_Record(ConfigRecord& record);

// Decodes a bank-1 image into readable fields (every field filled in this build, the ports,
// the bank-2 address and the checksum with whether it matches). An image that is not 2048
// bytes long gives no fields.
std::vector<DumpField> describe_config_record(std::span<const std::uint8_t> image);

}  // namespace tessera
