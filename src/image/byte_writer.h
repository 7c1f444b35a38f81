#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tessera {

// Writes little-endian numbers and bytes one after the other into a buffer, unaligned, and
// never past its limit: a write that would cross it throws std::length_error and writes
// nothing. The limit is one past the highest offset the writer may touch.
class ByteWriter {
public:
    ByteWriter(std::span<std::uint8_t> buffer, std::size_t start, std::size_t limit)
        : buffer_(buffer), position_(start), limit_(limit < buffer.size() ? limit : buffer.size()) {
        if (start > limit_) throw std::length_error("image start lies beyond the buffer");
    }

    std::size_t position() const { return position_; }

    void u8(std::uint8_t v) { little_endian(v); }
    void u16(std::uint16_t v) { little_endian(v); }
    void u32(std::uint32_t v) { little_endian(v); }
    void i32(std::int32_t v) { little_endian(static_cast<std::uint32_t>(v)); }

    void bytes(std::string_view data) {
        reserve(data.size());
        if (!data.empty()) std::memcpy(buffer_.data() + position_, data.data(), data.size());
        position_ += data.size();
    }

private:
    void reserve(std::size_t n) {
        if (n > limit_ - position_) throw std::length_error("write beyond the end of the image buffer");
    }

    // An unsigned integer, lowest byte first: copied as it is on little-endian hosts.
    template <typename T>
    void little_endian(T v) {
        reserve(sizeof(T));
        std::uint8_t* out = buffer_.data() + position_;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &v, sizeof(T));
        } else {
            for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        position_ += sizeof(T);
    }

    std::span<std::uint8_t> buffer_;
    std::size_t position_;
    std::size_t limit_;
};

}  // namespace tessera
