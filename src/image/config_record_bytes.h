#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessera {

// Little-endian access to a field of `width` bytes (1 to 8) of a device record. Storing keeps
// the low-order bits of the value: a one-byte field receives it modulo 256.
inline void store_le(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                     std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline std::uint64_t load_le(std::span<const std::uint8_t> bytes, std::size_t offset,
                             std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[offset + i];
    return value;
}

}  // namespace tessera
