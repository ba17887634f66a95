#include "app/web/PointerMapper.h"

#include <gtest/gtest.h>

namespace epoch {
namespace {

// A 390 x 844 CSS-pixel phone screen at a device pixel ratio of 2.
PointerMapper Phone() {
    PointerMapper mapper;
    mapper.SetCanvas(390, 844, 780, 1688);
    return mapper;
}

TEST(PointerMapperTest, CssPixelsFromTheTopLeftBecomeBufferPixelsFromTheBottomLeft) {
    const PointerMapper mapper = Phone();
    EXPECT_EQ(mapper.ToScreen(0, 0), Vec2(0, 1688));
    EXPECT_EQ(mapper.ToScreen(100, 300), Vec2(200, 1088));
    EXPECT_EQ(mapper.ToScreen(390, 844), Vec2(780, 0));
}

TEST(PointerMapperTest, TheSafeAreaIsARectangleFromTheBottomLeft) {
    // A notch of 47 CSS pixels at the top, a home bar of 34 at the bottom.
    const PixelRect safe = Phone().ToScreenRect(0, 47, 390, 810);
    EXPECT_FLOAT_EQ(safe.x, 0);
    EXPECT_FLOAT_EQ(safe.y, 68);
    EXPECT_FLOAT_EQ(safe.width, 780);
    EXPECT_FLOAT_EQ(safe.height, 1526);
}

TEST(PointerMapperTest, ACanvasNotLaidOutYetMapsOneToOne) {
    PointerMapper mapper;
    mapper.SetCanvas(0, 0, 1, 1);
    EXPECT_EQ(mapper.ToScreen(0, 0), Vec2(0, 1));
}

TEST(PointerMapperTest, TheFirstFingerIsZeroAndLiftedIdsAreReused) {
    PointerMapper mapper = Phone();
    // Browsers number touches as they like, e.g. ever-growing identifiers.
    EXPECT_EQ(mapper.Press(1001), 0);
    EXPECT_EQ(mapper.Press(1002), 1);
    EXPECT_EQ(mapper.Press(1002), 1);
    EXPECT_EQ(mapper.Lift(1001), 0);
    EXPECT_EQ(mapper.Find(1001), -1);
    EXPECT_EQ(mapper.Press(1003), 0);
    EXPECT_EQ(mapper.Find(1002), 1);
    EXPECT_EQ(mapper.Lift(999), -1);
    EXPECT_EQ(mapper.FingersDown(), 2);
}

}  // namespace
}  // namespace epoch
