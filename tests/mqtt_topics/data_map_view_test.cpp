#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "mqtt_topics/data_map_view.h"

namespace tessera {
namespace {

AreaMap area_with(std::int64_t exchanged, std::vector<std::pair<std::int64_t, std::int64_t>> rows) {
    AreaMap a;
    a.area = 1440;
    a.exchanged = exchanged;
    std::size_t n = 0;
    for (const auto& [start, end] : rows) a.rows.push_back({++n, "t", "Int", start, end});
    return a;
}

TEST(DataMapSpan, OpensOnTheExchangedBytesWhenTheConnectionExchangesFewer) {
    struct Case {
        const char* what;
        AreaMap area;
        ByteSpan span;
    };
    const Case cases[] = {
        {"the whole area is exchanged", area_with(1440, {{0, 4}}), {0, 1440}},
        {"nothing exchanged: the whole area", area_with(0, {{0, 4}}), {0, 1440}},
        {"96 bytes exchanged, rows within", area_with(96, {{0, 4}, {90, 92}}), {0, 96}},
        {"a row beyond the exchanged bytes stays in sight", area_with(48, {{0, 4}, {100, 104}}), {0, 104}},
        {"a row past the area: up to the area's end", area_with(48, {{1438, 1442}}), {0, 1440}},
        {"fewer than the least shown", area_with(2, {}), {0, kMinShownBytes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(default_byte_span(c.area), c.span);
    }
}

TEST(DataMapSpan, FitUsedBytesSpansTheMappedRowsOnly) {
    EXPECT_EQ(used_byte_span(area_with(1440, {{100, 104}, {96, 98}, {200, 208}})), (ByteSpan{96, 208}));
    EXPECT_EQ(used_byte_span(area_with(1440, {{10, 12}})), (ByteSpan{10, 10 + kMinShownBytes}));
    EXPECT_EQ(used_byte_span(area_with(1440, {{1436, 1440}})), (ByteSpan{1440 - kMinShownBytes, 1440}));
    EXPECT_EQ(used_byte_span(area_with(1440, {{1438, 1450}})), (ByteSpan{1432, 1440}));  // past the area
    EXPECT_EQ(used_byte_span(area_with(96, {})), (ByteSpan{0, 96}));                     // no rows: as opened
}

TEST(DataMapSpan, ZoomKeepsTheAnchorInPlaceAndStaysWithinTheArea) {
    const AreaMap a = area_with(1440, {});
    EXPECT_EQ(zoomed_byte_span({0, 1440}, a, 720, 2.0), (ByteSpan{360, 1080}));
    EXPECT_EQ(zoomed_byte_span({0, 1440}, a, 0, 2.0), (ByteSpan{0, 720}));
    EXPECT_EQ(zoomed_byte_span({0, 1440}, a, 1440, 4.0), (ByteSpan{1080, 1440}));
    EXPECT_EQ(zoomed_byte_span({100, 116}, a, 108, 100.0), (ByteSpan{104, 112}));  // no fewer than 8 bytes
    EXPECT_EQ(zoomed_byte_span({360, 1080}, a, 720, 0.25), (ByteSpan{0, 1440}));   // no more than the area
    EXPECT_EQ(zoomed_byte_span({1000, 1400}, a, 1300, 0.5), (ByteSpan{640, 1440}));
    EXPECT_EQ(panned_byte_span({100, 200}, a, -150), (ByteSpan{0, 100}));
    EXPECT_EQ(panned_byte_span({100, 200}, a, 50), (ByteSpan{150, 250}));
    EXPECT_EQ(panned_byte_span({1300, 1400}, a, 500), (ByteSpan{1340, 1440}));
}

// The topic editor centred on a 1280 x 1024 screen (1100 x 446 with its frame) leaves about
// 290 pixels above and below it: the map goes below, as wide as wanted, as high as the room.
TEST(WindowPlacement, BesideTheOwnerOnTheSideWithTheMostRoomNeverOverIt) {
    const ScreenRect screen{0, 0, 1280, 1024};
    const ScreenRect editor{90, 289, 1100, 446};
    const std::optional<ScreenRect> below = place_beside(screen, editor, 960, 560, 400, 220);
    ASSERT_TRUE(below);
    EXPECT_EQ(*below, (ScreenRect{90, 735, 960, 289}));

    // The editor moved down: the room above is larger.
    const std::optional<ScreenRect> above = place_beside(screen, {90, 500, 1100, 446}, 960, 560, 400, 220);
    ASSERT_TRUE(above);
    EXPECT_EQ(*above, (ScreenRect{90, 0, 960, 500}));

    // A narrow owner at the left of a wide screen: the right side has the most room.
    const std::optional<ScreenRect> right =
        place_beside({0, 0, 1920, 1080}, {0, 0, 600, 1000}, 960, 560, 400, 220);
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, (ScreenRect{600, 0, 960, 560}));

    // A screen the owner fills: no room for the least size.
    EXPECT_EQ(place_beside({0, 0, 1100, 480}, {0, 0, 1100, 446}, 960, 560, 400, 220), std::nullopt);
}

}  // namespace
}  // namespace tessera
