/*
 * Checks the MQTT image serializer against one fixed record. The length reported before writing
 * must equal the end offset the write returns. A write that fits either the buffer or the
 * inclusive highest offset, but not both, throws ProjectError before touching a byte. A write that
 * starts part way into a buffer leaves the bytes before it alone. A record edited after its
 * addresses were assigned is refused with std::logic_error. Every buffer is prefilled with 0xAA,
 * so any stray write shows up as a changed byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "common/project_error.h"
#include "image/mqtt_layout.h"
#include "image/mqtt_serializer.h"
#include "mqtt_build_helpers.h"

namespace tessera {
namespace {

// Fills the record's texts before Assign_MQTT_Addresses, because the addresses follow from the
// texts; every test below leans on the resulting 314-byte image.
TMQTT assigned_record() {
    TMQTT r;
    Reset_MQTT_Record(r);
    r.Server_Address = "broker";
    r.Publish_Data[0].Description = "d";
    Assign_MQTT_Addresses(r);
    return r;  // 213 + 7 + 12 + 4 + 27 + 49 + 2 = 314 bytes
}

TEST(MqttSerializer, LengthIsKnownBeforeWritingAndMatchesTheWrite) {
    TMQTT r = assigned_record();
    EXPECT_EQ(MQTT_Image_Length(r), 314u);
    std::vector<std::uint8_t> buffer(314, 0xAA);
    // The highest offset is inclusive: starting at 0, the last byte lands at 313, so 313 is the
    // tightest limit that passes, and the return value is the offset just past the image.
    EXPECT_EQ(Serialize_MQTT(r, 0x00080000, 0, buffer, 313), 314u);
}

// One refused placement: the buffer's size, where the image would start, and the last offset the
// write may touch.
struct Room {
    std::size_t buffer_size;
    std::size_t start;
    std::size_t highest_offset;
};

class MqttSerializerRoom : public ::testing::TestWithParam<Room> {};

TEST_P(MqttSerializerRoom, RefusesAnImageThatDoesNotFitAndWritesNothing) {
    const Room room = GetParam();
    const TMQTT r = assigned_record();
    std::vector<std::uint8_t> buffer(room.buffer_size, 0xAA);
    EXPECT_THROW(Serialize_MQTT(r, 0x00080000, room.start, buffer, room.highest_offset), ProjectError);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xAA; }));
}

// Each case misses by the smallest amount; with start 87 the image needs offsets 87 to 400, one
// past both the buffer's last index and the limit 399.
INSTANTIATE_TEST_SUITE_P(
    Cases, MqttSerializerRoom,
    ::testing::Values(Room{313, 0, 1000},  // buffer one byte short
                      Room{1000, 0, 312},  // highest offset one byte short
                      Room{400, 87, 399},  // start leaves one byte too few
                      Room{0, 0, 0},       // no buffer at all
                      Room{10, 20, 9}));   // start beyond the buffer

TEST(MqttSerializer, WritesFromTheStartOffsetWithinTheLimit) {
    const TMQTT r = assigned_record();
    std::vector<std::uint8_t> buffer(400, 0xAA);
    // 86 + 314 = 400, so the image ends exactly at the buffer's end and its last byte sits at the
    // limit 399; the return value is that end, not the length.
    EXPECT_EQ(Serialize_MQTT(r, 0x00080000, 86, buffer, 399), 400u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 86, [](std::uint8_t b) { return b == 0xAA; }));
    // 0xD5 is 213, the server text's offset within the image; its place in the buffer, 86 + 213 =
    // 299, does not enter into it.
    EXPECT_EQ(buffer[86 + 8], 0xD5);  // Server_Address at offset 213 of the image
}

// Growing the server text from 6 to 14 characters after assignment leaves the stored addresses
// stale. The bank 2 buffer has room, so room is not the reason for the throw, and the throw is
// std::logic_error rather than ProjectError.
TEST(MqttSerializer, ARecordChangedAfterItsAddressesWereAssignedIsRefused) {
    TMQTT r = assigned_record();
    r.Server_Address = "another-broker";  // every later text moves
    std::vector<std::uint8_t> buffer(kBank2BufferSize);
    EXPECT_THROW(Serialize_MQTT(r, 0x00080000, 0, buffer, kBank2HighestOffset), std::logic_error);

    TMQTT lists = assigned_record();
    // Emptying the subscribe list after assignment is refused the same way.
    lists.Subscribe_Data.clear();
    EXPECT_THROW(Serialize_MQTT(lists, 0x00080000, 0, buffer, kBank2HighestOffset), std::logic_error);
}

}  // namespace
}  // namespace tessera
