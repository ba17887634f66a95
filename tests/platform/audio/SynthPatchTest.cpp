/*
 * Feeds small JSON texts to SynthPatch::FromJson and checks both of its results: the patch it
 * returns and the errors it logs. A fault does not stop the reading; it is logged with its JSON
 * path while the rest of the text is still read, so the tests look at patch and log together. The
 * table at the end pairs faulty texts with the message that must appear.
 */
#include "platform/audio/SynthPatch.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"

namespace epoch {
namespace {

using nlohmann::json;

class SynthPatchTest : public ::testing::Test {
protected:
    // Faults are seen through the log alone, since FromJson returns a patch even for a faulty
    // text.
    SynthPatchTest() { log.SetSink(&sink); }

    // The parse call throws on malformed JSON, so the texts used here must be well formed; what is
    // tested is their shape and values.
    SynthPatch Read(std::string_view text) { return SynthPatch::FromJson(json::parse(text), log); }

    // Declared before log so that it is destroyed after it.
    CapturingLogSink sink;
    Log log;
};

// The numbers within the first layer all differ, so two fields read into each other's place would
// show up.
TEST_F(SynthPatchTest, ReadsEveryField) {
    SynthPatch patch = Read(R"({
        "name": "Zap", "gain": 0.5, "normalize": true, "seed": 42, "length": 1.5,
        "layers": [
          { "waveform": "saw", "frequency": 300, "endFrequency": 150, "start": 0.25, "duration": 0.75,
            "gain": 0.4, "lowPass": 1200,
            "envelope": { "attack": 0.01, "decay": 0.2, "sustain": 0.3, "release": 0.1 },
            "vibrato": { "rate": 5, "depth": 0.5 } },
          { "waveform": "noise", "duration": 0.1 }
        ] })");

    // An empty log also shows that a noise layer may leave out its frequency, which the error
    // table demands of a square one.
    EXPECT_TRUE(sink.Entries().empty());
    EXPECT_EQ(patch.name, "Zap");
    EXPECT_FLOAT_EQ(patch.gain, 0.5f);
    EXPECT_TRUE(patch.normalize);
    EXPECT_EQ(patch.seed, 42u);
    EXPECT_FLOAT_EQ(patch.length, 1.5f);
    ASSERT_EQ(patch.layers.size(), 2u);
    const SynthPatch::Layer& saw = patch.layers[0];
    EXPECT_EQ(saw.waveform, SynthPatch::Waveform::Saw);
    EXPECT_FLOAT_EQ(saw.startFrequency, 300.0f);
    EXPECT_FLOAT_EQ(saw.endFrequency, 150.0f);
    EXPECT_FLOAT_EQ(saw.startTime, 0.25f);
    EXPECT_FLOAT_EQ(saw.duration, 0.75f);
    EXPECT_FLOAT_EQ(saw.gain, 0.4f);
    EXPECT_FLOAT_EQ(saw.lowPassHz, 1200.0f);
    EXPECT_FLOAT_EQ(saw.envelope.attack, 0.01f);
    EXPECT_FLOAT_EQ(saw.envelope.decay, 0.2f);
    EXPECT_FLOAT_EQ(saw.envelope.sustain, 0.3f);
    EXPECT_FLOAT_EQ(saw.envelope.release, 0.1f);
    EXPECT_FLOAT_EQ(saw.vibrato.rate, 5.0f);
    EXPECT_FLOAT_EQ(saw.vibrato.depth, 0.5f);
    EXPECT_EQ(patch.layers[1].waveform, SynthPatch::Waveform::Noise);
}

// The end must follow the 660 that was read and not a fixed default, otherwise a plain note would
// glide. Leaving out the waveform gives a sine.
TEST_F(SynthPatchTest, EndFrequencyDefaultsToTheStartFrequency) {
    SynthPatch patch = Read(R"({ "layers": [ { "frequency": 660, "duration": 0.2 } ] })");

    EXPECT_TRUE(sink.Entries().empty());
    ASSERT_EQ(patch.layers.size(), 1u);
    EXPECT_EQ(patch.layers[0].waveform, SynthPatch::Waveform::Sine);
    EXPECT_FLOAT_EQ(patch.layers[0].endFrequency, 660.0f);
}

TEST_F(SynthPatchTest, AFaultyFieldKeepsItsDefaultAndTheRestIsRead) {
    SynthPatch patch = Read(R"({
        "gain": 0.3,
        "layers": [
          { "frequency": 500, "duration": 0.4, "gain": "loud" },
          7,
          { "waveform": "square", "frequency": 200, "duration": 0.1 }
        ] })");

    // One error is for the text given as gain and one for the 7. Optional fields that are simply
    // absent add none.
    EXPECT_EQ(sink.CountErrors(), 2u);
    EXPECT_FLOAT_EQ(patch.gain, 0.3f);
    // The layer that is not an object is dropped rather than played as a default beep.
    ASSERT_EQ(patch.layers.size(), 2u);
    // Compared with a fresh Layer, so the test still holds if the default gain changes.
    EXPECT_FLOAT_EQ(patch.layers[0].gain, SynthPatch::Layer{}.gain);
    EXPECT_FLOAT_EQ(patch.layers[0].duration, 0.4f);
    // This is the third element of the JSON array; it moves to index 1 because the 7 before it was
    // dropped. Error paths count differently and use the position in the JSON.
    EXPECT_EQ(patch.layers[1].waveform, SynthPatch::Waveform::Square);
}

// The error is a part of the logged line and not the whole of it, so most rows leave out the
// prefix. The label ends the test's name.
struct PatchErrorCase {
    const char* label;
    const char* json;
    const char* error;
};

class SynthPatchErrorTest : public SynthPatchTest, public ::testing::WithParamInterface<PatchErrorCase> {};

// The returned patch is ignored; only the report matters here.
TEST_P(SynthPatchErrorTest, NamesTheJsonPath) {
    Read(GetParam().json);

    EXPECT_TRUE(sink.ContainsError(GetParam().error)) << GetParam().error;
}

// Some rows depend on details of their text. MisspeltKey also lacks a duration, so the check asks
// for one message among possibly several. MissingFrequency names a waveform that needs a pitch.
// UnknownWaveform expects the message only up to its list of choices, so a new waveform does not
// break it. TextFrequency and NegativeFrequency share one message, as wrong type and wrong range
// are reported alike, and NumberNormalize shows that 1 is not taken for true.
INSTANTIATE_TEST_SUITE_P(
    Faults, SynthPatchErrorTest,
    ::testing::Values(
        PatchErrorCase{"RootNotObject", "[1, 2]", "[SynthPatch] $: expected an object"},
        PatchErrorCase{"NoLayers", "{}", "$.layers: missing"},
        PatchErrorCase{"LayersNotArray", R"({ "layers": {} })", "$.layers: expected an array"},
        PatchErrorCase{"LayerNotObject", R"({ "layers": [ { "frequency": 440, "duration": 0.1 }, 5 ] })",
                       "$.layers[1]: expected an object"},
        PatchErrorCase{"UnknownWaveform",
                       R"({ "layers": [ { "waveform": "sqare", "frequency": 440, "duration": 0.1 } ] })",
                       "$.layers[0].waveform: expected one of"},
        PatchErrorCase{"MisspeltKey", R"({ "layers": [ { "frequency": 440, "duraton": 0.1 } ] })",
                       "$.layers[0].duraton: unknown key"},
        PatchErrorCase{"MissingDuration", R"({ "layers": [ { "frequency": 440 } ] })",
                       "$.layers[0].duration: missing"},
        PatchErrorCase{"MissingFrequency", R"({ "layers": [ { "waveform": "square", "duration": 0.1 } ] })",
                       "$.layers[0].frequency: missing"},
        PatchErrorCase{"NegativeFrequency", R"({ "layers": [ { "frequency": -440, "duration": 0.1 } ] })",
                       "$.layers[0].frequency: expected a number > 0"},
        PatchErrorCase{"TextFrequency", R"({ "layers": [ { "frequency": "A4", "duration": 0.1 } ] })",
                       "$.layers[0].frequency: expected a number > 0"},
        PatchErrorCase{
            "SustainAboveOne",
            R"({ "layers": [ { "frequency": 440, "duration": 0.1, "envelope": { "sustain": 1.5 } } ] })",
            "$.layers[0].envelope.sustain: expected a number from 0 to 1"},
        PatchErrorCase{
            "NegativeVibratoDepth",
            R"({ "layers": [ { "frequency": 440, "duration": 0.1, "vibrato": { "depth": -1 } } ] })",
            "$.layers[0].vibrato.depth: expected a number >= 0"},
        PatchErrorCase{"EnvelopeNotObject",
                       R"({ "layers": [ { "frequency": 440, "duration": 0.1, "envelope": 1 } ] })",
                       "$.layers[0].envelope: expected an object"},
        PatchErrorCase{"TextGain", R"({ "gain": "max", "layers": [] })", "$.gain: expected a number >= 0"},
        PatchErrorCase{"NumberNormalize", R"({ "normalize": 1, "layers": [] })",
                       "$.normalize: expected true or false"},
        PatchErrorCase{"NegativeSeed", R"({ "seed": -1, "layers": [] })", "$.seed: expected a whole number"},
        PatchErrorCase{"UnknownRootKey", R"({ "volume": 1, "layers": [] })", "$.volume: unknown key"}),
    [](const ::testing::TestParamInfo<PatchErrorCase>& testCase) { return testCase.param.label; });

}  // namespace
}  // namespace epoch
