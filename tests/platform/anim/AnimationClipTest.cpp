/*
 * Checks how clips are read from JSON text and how a curve is evaluated between its keys. The
 * fixture sends the log to a capturing sink, so a test can compare the clip it got with the errors
 * reported on the way. A faulty entry costs only itself or falls back to a default, while text
 * that is not a JSON object gives no clip. The curve test builds its keys directly and needs no
 * log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Vec3Curve.h"
#include "platform/base/Log.h"

namespace epoch {
namespace {

class AnimationClipTest : public ::testing::Test {
protected:
    AnimationClipTest() { log.SetSink(&sink); }

    std::optional<AnimationClip> Read(const char* text) { return AnimationClip::FromJsonText(text, log); }

    Log log;
    CapturingLogSink sink;
};

TEST_F(AnimationClipTest, ReadsAClipWithEventsInTimeOrderAndTracks) {
    // Two events lie at 0.6 although the length is 0.4, and no error is expected: event times are
    // not limited by the clip's length.
    const std::optional<AnimationClip> clip = Read(R"({
        "name": "Shoot", "length": 0.4, "loop": true,
        "events": [{"time": 0.6, "function": "ShotEnded"}, {"time": 0.1, "function": "Draw"},
                   {"time": 0.6, "function": "Flash"}],
        "tracks": [{"path": "Hand/Weapon",
                    "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, -0.3]}],
                    "scale": [{"time": 0.5, "value": [2, 2, 2]}]}]})");
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(sink.CountErrors(), 0u);
    EXPECT_EQ(clip->Name(), "Shoot");
    EXPECT_FLOAT_EQ(clip->Length(), 0.4f);
    EXPECT_TRUE(clip->IsLooping());
    ASSERT_EQ(clip->Events().size(), 3u);
    EXPECT_EQ(clip->Events()[0].function, "Draw");
    EXPECT_EQ(clip->Events()[1].function, "ShotEnded");  // equal times keep their authored order
    EXPECT_EQ(clip->Events()[2].function, "Flash");
    ASSERT_EQ(clip->Tracks().size(), 1u);
    const TransformTrack& track = clip->Tracks()[0];
    EXPECT_EQ(track.path, "Hand/Weapon");
    EXPECT_EQ(track.position.Keys().size(), 2u);
    // The track names no rotation, which leaves that curve empty and is not an error.
    EXPECT_TRUE(track.rotation.IsEmpty());
    EXPECT_EQ(track.scale.Keys().size(), 1u);
}

TEST_F(AnimationClipTest, ErrorsNameTheJsonPathAndTheRestIsRead) {
    struct Case {
        const char* name;
        const char* json;
        const char* error;
        // The two counts are what must survive the fault: events in the clip, and position keys in
        // its first track.
        std::size_t events;
        std::size_t positionKeys;
    };
    // Each text holds exactly one fault. In the first, the event at 1.5 is dropped and the one at
    // 0.2 stays, so one event is left; in "keys out of order" the key at 0.2 follows one at 0.5
    // and is dropped, leaving one key.
    const std::vector<Case> cases = {
        {"event time out of range",
         R"({"name": "A", "length": 1, "events": [{"time": 0.2, "function": "F"}, {"time": 1.5, "function": "G"}]})",
         "Animation clip JSON: \"events[1].time\" must be in [0, 1]; event skipped", 1, 0},
        {"event without function", R"({"name": "A", "length": 1, "events": [{"time": 0.2}]})",
         "Animation clip JSON: \"events[0].function\" is missing", 0, 0},
        {"events not a list", R"({"name": "A", "length": 1, "events": {"time": 0.2}})",
         "Animation clip JSON: \"events\" must be an array", 0, 0},
        {"key value of two numbers",
         R"({"name": "A", "length": 1, "tracks": [{"path": "P", "position": [{"time": 0, "value": [1, 2, 3]},
             {"time": 1, "value": [1, 2]}]}]})",
         "Animation clip JSON: \"tracks[0].position[1].value\" must be an array of three numbers", 0, 1},
        {"keys out of order",
         R"({"name": "A", "length": 1, "tracks": [{"path": "P", "position": [{"time": 0.5, "value": [1, 2, 3]},
             {"time": 0.2, "value": [0, 0, 0]}]}]})",
         "Animation clip JSON: \"tracks[0].position[1].time\" is earlier than the key before it; key skipped",
         0, 1},
        {"track without path", R"({"name": "A", "length": 1, "tracks": [{"position": []}]})",
         "Animation clip JSON: \"tracks[0].path\" is missing", 0, 0},
        {"name of the wrong kind", R"({"name": 3, "length": 1})",
         "Animation clip JSON: \"name\" must be a string", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's sink; without this, errors would add up and the count of
        // one would fail from the second case on.
        sink.Clear();
        const std::optional<AnimationClip> clip = Read(c.json);
        ASSERT_TRUE(clip.has_value());
        EXPECT_TRUE(sink.Contains(c.error)) << (sink.Entries().empty() ? "no error" : sink.Entries()[0].line);
        EXPECT_EQ(sink.CountErrors(), 1u);
        EXPECT_EQ(clip->Events().size(), c.events);
        // Some cases have no tracks at all, so the first track is read only when there is one.
        const std::size_t keys = clip->Tracks().empty() ? 0 : clip->Tracks()[0].position.Keys().size();
        EXPECT_EQ(keys, c.positionKeys);
    }
}

TEST_F(AnimationClipTest, ABadLengthBecomesOneSecond) {
    const std::optional<AnimationClip> clip = Read(R"({"name": "A", "length": -2})");
    ASSERT_TRUE(clip.has_value());
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_TRUE(sink.Contains("Animation clip JSON: \"length\" must be above 0; using 1 s"));
    // Made without JSON, so the constructor must apply the same rule itself, and to zero as well
    // as to negative lengths.
    EXPECT_FLOAT_EQ(AnimationClip("B", 0.0f).Length(), 1.0f);
}

TEST_F(AnimationClipTest, OnlyANonObjectGivesNoClip) {
    EXPECT_FALSE(Read("[1, 2]").has_value());
    EXPECT_TRUE(sink.Contains("Animation clip JSON: \"(root)\" must be an object; no clip"));
    // Text cut off in the middle fails in the JSON parser, before there is a root whose kind could
    // be checked.
    EXPECT_FALSE(Read("{\"name\": ").has_value());
    EXPECT_TRUE(sink.ContainsError("not valid JSON"));
}

TEST(Vec3CurveTest, InterpolatesLinearlyAndHoldsTheEnds) {
    Vec3Curve curve;
    ASSERT_TRUE(curve.AddKey(0.2f, {0, 0, 0}));
    ASSERT_TRUE(curve.AddKey(0.6f, {4, -2, 8}));
    // A key may share the time of the one before it; only an earlier time is refused.
    ASSERT_TRUE(curve.AddKey(0.6f, {10, 10, 10}));  // a step
    ASSERT_TRUE(curve.AddKey(1.0f, {20, 10, 10}));
    // Earlier than the last key at 1.0, so it is refused. The values expected below at 0.8 and 1.0
    // show that it left the curve unchanged.
    EXPECT_FALSE(curve.AddKey(0.9f, {0, 0, 0}));

    struct Case {
        float time;
        Vec3 value;
    };
    // At 0.3 the curve is a quarter of the way from 0.2 to 0.6, so {4, -2, 8} gives {1, -0.5, 2}.
    // At 0.6 itself the later of the two keys wins, and 0.8 is halfway from there to 1.0, so x is
    // 15. Times 0.0 and 1.5 lie outside the keys and take the nearest end's value.
    const std::vector<Case> cases = {
        {0.0f, {0, 0, 0}},    {0.3f, {1, -0.5f, 2}}, {0.5f, {3, -1.5f, 6}}, {0.6f, {10, 10, 10}},
        {0.8f, {15, 10, 10}}, {1.0f, {20, 10, 10}},  {1.5f, {20, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const Vec3 value = curve.Evaluate(c.time);
        // The tolerance allows for float rounding in the interpolation.
        EXPECT_NEAR(value.x, c.value.x, 1e-5f);
        EXPECT_NEAR(value.y, c.value.y, 1e-5f);
        EXPECT_NEAR(value.z, c.value.z, 1e-5f);
    }
    // A curve without keys has no end to hold and gives zero.
    EXPECT_EQ(Vec3Curve().Evaluate(0.5f), Vec3::Zero());
}

}  // namespace
}  // namespace epoch
