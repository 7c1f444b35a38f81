#pragma once

#include <cstdint>
#include <optional>

#include "mqtt_topics/data_map.h"

namespace tessera {

// What the Data Map window shows of an area and where the window goes, without widgets.

// The bytes a bar shows: first to end (exclusive), within the area.
struct ByteSpan {
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::int64_t size() const { return end - first; }
    friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// A bar never shows fewer bytes than this (zoomed in as far as it goes).
inline constexpr std::int64_t kMinShownBytes = 8;

// The bytes a bar shows when the map opens: the whole area, except when the EtherNet/IP
// connection exchanges fewer bytes than the area holds: then from byte 0 to the exchanged
// bytes, or to the end of the last mapped row when that lies further (rows outside the
// exchanged bytes stay in sight).
ByteSpan default_byte_span(const AreaMap& area);

// "Fit used bytes": from the first byte to the last one the area's mapped rows cover (at
// least kMinShownBytes); the default span when no row is mapped.
ByteSpan used_byte_span(const AreaMap& area);

// Zoomed by a factor (above 1 in, below 1 out) around the byte `anchor`, which keeps its place
// on the bar; kept within the area and between kMinShownBytes and the area's size.
ByteSpan zoomed_byte_span(ByteSpan span, const AreaMap& area, std::int64_t anchor, double factor);

// Moved by a number of bytes (negative: to the left), kept within the area.
ByteSpan panned_byte_span(ByteSpan span, const AreaMap& area, std::int64_t bytes);

// A rectangle on the screen, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Where a tool window goes beside the window it serves, on the free part of the screen,
// covering none of it: below, above, right or left of it, on the side with the most room
// (below first when several have it), as large as wanted and at least as large as minimum,
// shrunk to the room there is. The window's frame counts in every size. None when no side has
// room for the minimum size.
std::optional<ScreenRect> place_beside(const ScreenRect& free, const ScreenRect& owner, int wanted_width,
                                       int wanted_height, int minimum_width, int minimum_height);

}  // namespace tessera
