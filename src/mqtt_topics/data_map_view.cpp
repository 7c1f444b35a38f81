/*
 * Computes which bytes of a data area a Data Map bar shows, and where the Data Map window is
 * placed, as plain numbers with no widgets. Each span function builds a candidate range and ends
 * by passing it through within, which keeps the span inside the area and at least kMinShownBytes
 * long. The window can start from default_byte_span or used_byte_span, then step through
 * zoomed_byte_span and panned_byte_span, passing each result back in. place_beside is separate: it
 * chooses a screen rectangle from four rooms around the owner window.
 */
#include "mqtt_topics/data_map_view.h"

#include <algorithm>
#include <cmath>

namespace tessera {

namespace {

// At least 1, so an empty area still has one byte for the clamps below to work with.
std::int64_t area_bytes(const AreaMap& area) { return std::max<std::int64_t>(area.area, 1); }

// The span moved (not resized) to lie within the area.
ByteSpan within(ByteSpan span, const AreaMap& area) {
    // The size is clamped first and the start second. Example: area 1440, span {1430, 1450} keeps
    // size 20, its start clamps to 1420, giving {1420, 1440}. A span of 3 bytes grows to 8.
    const std::int64_t size =
        std::clamp<std::int64_t>(span.size(), std::min(kMinShownBytes, area_bytes(area)), area_bytes(area));
    const std::int64_t first = std::clamp<std::int64_t>(span.first, 0, area_bytes(area) - size);
    return {first, first + size};
}

}  // namespace

ByteSpan default_byte_span(const AreaMap& area) {
    const std::int64_t all = area_bytes(area);
    // A connection size of zero or less, or one that covers the whole area, shows the whole area.
    if (area.exchanged <= 0 || area.exchanged >= all) return {0, all};
    std::int64_t end = area.exchanged;
    // Example: exchanged 100 and a row ending at 120 give {0, 120}. An end past the area is pulled
    // back by within.
    for (const MappedRow& row : area.rows) end = std::max(end, row.end);
    return within({0, end}, area);
}

ByteSpan used_byte_span(const AreaMap& area) {
    if (area.rows.empty()) return default_byte_span(area);
    std::int64_t first = area.rows.front().start;
    std::int64_t end = area.rows.front().end;
    for (const MappedRow& row : area.rows) {
        first = std::min(first, row.start);
        end = std::max(end, row.end);
    }
    // Rows can lie past the area, so both ends are clamped into it. The span is then widened to 8
    // bytes; for example, rows covering 10 to 12 give {10, 18}.
    first = std::clamp<std::int64_t>(first, 0, area_bytes(area));
    end = std::clamp<std::int64_t>(end, first, area_bytes(area));
    if (end - first < kMinShownBytes) end = first + kMinShownBytes;
    return within({first, end}, area);
}

ByteSpan zoomed_byte_span(ByteSpan span, const AreaMap& area, std::int64_t anchor, double factor) {
    // A factor of zero, a negative factor or NaN leaves the size alone and only refits the span.
    if (!(factor > 0)) return within(span, area);
    const double size = static_cast<double>(std::max<std::int64_t>(span.size(), 1));
    const std::int64_t new_size =
        std::clamp<std::int64_t>(std::llround(size / factor), kMinShownBytes, area_bytes(area));
    anchor = std::clamp(anchor, span.first, span.end);
    const double share = static_cast<double>(anchor - span.first) / size;
    // The anchor keeps its share of the bar. Example: span {0, 100}, anchor 50, factor 2 gives new
    // size 50 and share 0.5, so first = 50 - 25 and the result is {25, 75}.
    const std::int64_t first = anchor - std::llround(share * static_cast<double>(new_size));
    return within({first, first + new_size}, area);
}

ByteSpan panned_byte_span(ByteSpan span, const AreaMap& area, std::int64_t bytes) {
    // The size is kept; a pan past either edge stops at that edge because within moves the span
    // back inside.
    return within({span.first + bytes, span.end + bytes}, area);
}

std::optional<ScreenRect> place_beside(const ScreenRect& free, const ScreenRect& owner, int wanted_width,
                                       int wanted_height, int minimum_width, int minimum_height) {
    struct Side {
        ScreenRect room;
        bool vertical;  // below or above: the window takes the owner's left edge
    };
    // Candidate rooms in the order below, above, right, left, each spanning the free area across
    // the other axis. When the owner reaches past an edge of the free area, that side's room comes
    // out narrower than the minimum or negative.
    const Side sides[] = {
        {{free.x, owner.bottom(), free.width, free.bottom() - owner.bottom()}, true},
        {{free.x, free.y, free.width, owner.y - free.y}, true},
        {{owner.right(), free.y, free.right() - owner.right(), free.height}, false},
        {{free.x, free.y, owner.x - free.x, free.height}, false},
    };
    std::optional<ScreenRect> best;
    // Starts below any real result, so the first side that fits is taken even if it shows nothing.
    long long best_area = -1;
    for (const Side& side : sides) {
        const ScreenRect& room = side.room;
        if (room.width < minimum_width || room.height < minimum_height) continue;
        const int width = std::min(wanted_width, room.width);
        const int height = std::min(wanted_height, room.height);
        const long long shown = static_cast<long long>(width) * height;
        // Strictly larger only: on a tie the earlier side in the list wins, which puts below
        // first.
        if (shown <= best_area) continue;
        best_area = shown;
        ScreenRect placed{0, 0, width, height};
        if (side.vertical) {
            // Lines up with the owner's left edge, shifted as little as needed to stay inside the
            // room.
            placed.x = std::clamp(owner.x, room.x, room.right() - width);
            // Below: right under the owner; above: right over it.
            placed.y = room.y == owner.bottom() ? room.y : room.bottom() - height;
        } else {
            // Lines up with the owner's top edge inside the room. The test beside it tells right
            // (room starts at the owner's right edge) from left, and on the left the window sits
            // flush against the owner.
            placed.y = std::clamp(owner.y, room.y, room.bottom() - height);
            placed.x = room.x == owner.right() ? room.x : room.right() - width;
        }
        best = placed;
    }
    return best;
}

}  // namespace tessera
