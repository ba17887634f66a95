#include "app/frontend/QuadBatch.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace epoch {
namespace {

const std::array<Vec3, 4> kCorners{Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}, Vec3{1, 0, 0}};
const std::array<Vec2, 4> kUvs{QuadBatch::kSolidUv, QuadBatch::kSolidUv, QuadBatch::kSolidUv,
                               QuadBatch::kSolidUv};

// Runs split where the texture changes or where quads start or stop fading across
// their corners (those take the program that interpolates the colour), and only there.
TEST(QuadBatchTest, RunsSplitByTextureAndByWhetherTheColourVariesAcrossAQuad) {
    const Color red = Color::Red();
    const std::array<Color, 4> fading{red, red, red.WithAlpha(0), red.WithAlpha(0)};
    // Apart by less than a byte's step: drawn alike, so not a fading quad.
    const std::array<Color, 4> almost{red, red, Color{1, 0.0005f, 0, 1}, red};
    QuadBatch batch;
    batch.Add(kCorners, kUvs, {red, red, red, red});
    batch.Add(kCorners, kUvs, almost);
    batch.Add(kCorners, kUvs, fading);
    batch.Add(kCorners, kUvs, fading);
    batch.Add(kCorners, QuadBatch::kSolidUv, QuadBatch::kSolidUv, red);
    batch.Add(kCorners, QuadBatch::kSolidUv, QuadBatch::kSolidUv, red, 7);
    struct Expected {
        std::uint32_t texture;
        bool colorVaries;
        std::uint32_t quads;
    };
    const std::vector<Expected> expected{{QuadBatch::kAtlas, false, 2},
                                         {QuadBatch::kAtlas, true, 2},
                                         {QuadBatch::kAtlas, false, 1},
                                         {7, false, 1}};
    ASSERT_EQ(batch.Runs().size(), expected.size());
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QuadBatch::Run& run = batch.Runs()[i];
        EXPECT_EQ(run.texture, expected[i].texture) << "run " << i;
        EXPECT_EQ(run.colorVaries, expected[i].colorVaries) << "run " << i;
        EXPECT_EQ(run.firstIndex, first) << "run " << i;
        EXPECT_EQ(run.indexCount, expected[i].quads * 6) << "run " << i;
        first += run.indexCount;
    }
}

}  // namespace
}  // namespace epoch
