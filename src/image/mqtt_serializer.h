#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/mqtt_record.h"

namespace tessera {

// Writes the MQTT image of a record whose addresses have been assigned
// (Assign_MQTT_Addresses) into buffer from offset start, every reference as base + offset
// (modulo 2^32), and returns the offset just past the last byte written. Nothing is written
// beyond highest_offset or the end of the buffer: an image that does not fit throws
// ProjectError before a byte is written. A record whose addresses do not match its texts
// (not assigned, or changed since) throws std::logic_error.
std::size_t Serialize_MQTT(const TMQTT& record, std::uint32_t base, std::size_t start,
                           std::span<std::uint8_t> buffer, std::size_t highest_offset);

}  // namespace tessera
