#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/anim/AnimatorCore.h"
#include "platform/anim/ClipSampler.h"
#include "platform/base/Log.h"

namespace epoch {
namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

Vec3Curve Curve(std::initializer_list<Vec3Key> keys) {
    Vec3Curve curve;
    for (const Vec3Key& key : keys) EXPECT_TRUE(curve.AddKey(key.time, key.value));
    return curve;
}

// A curve is constant only when every time gives the same bits; a -0 held between two keys
// comes back +0 from the interpolation, so such a curve is not.
TEST(Vec3CurveTest, IsConstantOnlyWhenEveryTimeGivesTheSameBits) {
    struct Case {
        const char* name;
        Vec3Curve curve;
        bool constant;
    };
    const Case cases[] = {
        {"one key", Curve({{0.3f, {1, -0.0f, 2}}}), true},
        {"keys of one value", Curve({{0, {0, 0, 5}}, {0.5f, {0, 0, 5}}, {1, {0, 0, 5}}}), true},
        {"a step to the same value", Curve({{0, {3, 3, 3}}, {0.5f, {3, 3, 3}}, {0.5f, {3, 3, 3}}}), true},
        {"a -0 between keys", Curve({{0, {-0.0f, 1, 1}}, {1, {-0.0f, 1, 1}}}), false},
        {"+0 and -0", Curve({{0, {0, 1, 1}}, {1, {-0.0f, 1, 1}}}), false},
        {"two values", Curve({{0, {0, 0, 0}}, {1, {0, 10, 0}}}), false},
        {"back to the first value", Curve({{0, {1, 1, 1}}, {0.5f, {2, 1, 1}}, {1, {1, 1, 1}}}), false},
        {"no keys", Vec3Curve(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve.IsConstant(), c.constant);
        if (!c.constant) continue;
        const Vec3 first = c.curve.Evaluate(0.0f);
        for (float t : {-1.0f, 0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f, 2.0f})
            EXPECT_TRUE(SameBits(c.curve.Evaluate(t), first)) << t;
    }
}

// Every sample is the curve's value and Quat::Euler of its angles, to the bit, whichever of
// its parts are held, and whatever order the times come in.
TEST(ClipSamplerTest, SamplesAreTheCurvesAndTheirTurnsBitForBit) {
    AnimationClip clip("Clip", 1.0f, true);
    TransformTrack moving;
    moving.path = "Arm";
    moving.position = Curve({{0, {0, 0, 0}}, {0.5f, {0, 0.04f, -0.3f}}, {1, {0, 0, 0}}});
    moving.rotation =
        Curve({{0, {0, 0, 0}}, {0.6f, {25, -0.0f, 0}}, {0.75f, {-20, 180, 3}}, {1, {0, 360, 0}}});
    clip.AddTrack(moving);
    TransformTrack held;
    held.path = "Leg";
    held.rotation = Curve({{0, {-10, 0, 0}}, {1, {-10, 0, 0}}});
    held.scale = Curve({{0.2f, {1, 2, 3}}});
    clip.AddTrack(held);
    TransformTrack signedZero;
    signedZero.path = "Head";
    signedZero.rotation = Curve({{0, {-0.0f, 30, 0}}, {1, {-0.0f, 30, 0}}});
    clip.AddTrack(signedZero);

    ClipSampler sampler(clip);
    const float times[] = {0.0f, 0.3f, 0.3f, 0.61f, 0.1f, 0.75f, 0.999f, 1.0f, 0.3f, 0.0f};
    for (float time : times) {
        SCOPED_TRACE(time);
        const std::span<const ClipSampler::Sample> samples = sampler.At(clip, time);
        ASSERT_EQ(samples.size(), clip.Tracks().size());
        for (std::size_t t = 0; t < samples.size(); ++t) {
            const TransformTrack& track = clip.Tracks()[t];
            if (!track.position.IsEmpty()) {
                EXPECT_TRUE(SameBits(samples[t].position, track.position.Evaluate(time))) << track.path;
            }
            if (!track.rotation.IsEmpty()) {
                EXPECT_TRUE(SameBits(samples[t].rotation, Quat::Euler(track.rotation.Evaluate(time))))
                    << track.path;
            }
            if (!track.scale.IsEmpty()) {
                EXPECT_TRUE(SameBits(samples[t].scale, track.scale.Evaluate(time))) << track.path;
            }
        }
    }
}

constexpr const char* kSwingJson = R"({
    "name": "Swing",
    "parameters": [{"name": "Speed", "type": "float", "default": 1}],
    "clips": [{"name": "Swing", "length": 1, "loop": true,
               "tracks": [{"path": "Arm",
                           "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [90, 0, 0]}]}]}],
    "layers": [{"name": "Base", "states": [{"name": "Swing", "clip": "Swing", "speedParameter": "Speed"}]}]})";

// Animators sharing a controller share its samplers: one that stands at another time, or stops
// while the others go on, must still get its own time's pose.
TEST(ClipSamplerTest, AnimatorsSharingAControllerEachGetTheirOwnTimesPose) {
    CapturingLogSink sink;
    Log log;
    log.SetSink(&sink);
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(kSwingJson, log);
    ASSERT_TRUE(desc.has_value());
    const AnimatorController controller(std::move(*desc), log);
    AnimatorCore early(controller, log);
    AnimatorCore late(controller, log);
    AnimatorCore stopped(controller, log);
    late.Play("Swing", 0, 0.5f);
    stopped.Play("Swing", 0, 0.25f);
    stopped.SetFloat("Speed", 0);

    // Quat::Angle reads a few hundredths of a degree near zero; the animators stand 9 to 45
    // degrees apart.
    const auto expected = [](double time) {
        return Quat::Euler(static_cast<float>(time - static_cast<int>(time)) * 90.0f, 0, 0);
    };
    double earlyTime = 0, lateTime = 0.5;
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        early.Update(0.1);
        late.Update(0.1);
        stopped.Update(0.1);
        earlyTime += 0.1;
        lateTime += 0.1;
        ASSERT_TRUE(early.Poses()[0].hasRotation);
        EXPECT_LT(Quat::Angle(early.Poses()[0].rotation, expected(earlyTime)), 0.5f);
        EXPECT_LT(Quat::Angle(late.Poses()[0].rotation, expected(lateTime)), 0.5f);
        EXPECT_LT(Quat::Angle(stopped.Poses()[0].rotation, expected(0.25)), 0.5f);
        if (frame == 5) {
            // A jump while stopped shows at once, though the time then stands still again.
            stopped.Play("Swing", 0, 0.75f);
            stopped.Update(0);
            EXPECT_LT(Quat::Angle(stopped.Poses()[0].rotation, expected(0.75)), 0.5f);
            stopped.Play("Swing", 0, 0.25f);
        }
    }
    EXPECT_TRUE(sink.Entries().empty());
}

}  // namespace
}  // namespace epoch
