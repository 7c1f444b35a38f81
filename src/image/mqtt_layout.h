#pragma once

#include <cstddef>
#include <cstdint>

#include "image/mqtt_record.h"

namespace tessera {

// The shape of the MQTT image (bank 2): a 212-byte header, the shared empty text (one zero
// byte) at offset 212, then texts and tables packed without alignment. Every reference inside
// the image is the device address base + offset.
inline constexpr std::size_t kMqttHeaderSize = 212;
inline constexpr std::uint32_t kEmptyTextOffset = 212;
inline constexpr std::size_t kTextTripleSize = 12;
inline constexpr std::size_t kTopicQoSSize = 4;
inline constexpr std::size_t kSubscribeRecordSize = 27;
inline constexpr std::size_t kPublishRecordSize = 49;
// The bank-2 buffer: the image must fit in offsets 0..0x7FFFF.
inline constexpr std::size_t kBank2BufferSize = 0x80000;
inline constexpr std::size_t kBank2HighestOffset = kBank2BufferSize - 1;

// Places every text and table of the record: fills every _Add, Address, Len and _Len field
// and sets Topic_Filter_Count and Publish_Topic_Count to the lengths of their lists. Returns
// the image length, which may exceed kBank2BufferSize (the caller must then stop: the
// addresses are meaningless). A text's length is its UTF-8 byte count; a non-empty text
// takes that many bytes plus a zero byte, an empty one takes none.
std::uint64_t Assign_MQTT_Addresses(TMQTT& record);

// The length the image of this record has (what Assign_MQTT_Addresses returns), computed from
// its texts and list lengths alone, without changing it.
std::uint64_t MQTT_Image_Length(const TMQTT& record);

}  // namespace tessera
