/*
 * Checks the Haptics facade, which passes vibration requests to a backend after its own checks on
 * initialisation and arguments. The fixture hands it a recording backend and keeps a raw pointer
 * to it, so a test can send requests through the facade and then read the pulses that got through,
 * with times taken from a clock it sets by hand. Messages go to a capturing sink, which shows when
 * a dropped request is reported and when it is passed over quietly. Requests count only after
 * Initialise has succeeded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/base/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/NullHapticsBackend.h"
#include "platform/haptics/RecordingHapticsBackend.h"

namespace epoch {

// Readable pulses in assertion failures.
void PrintTo(const RecordingHapticsBackend::Pulse& pulse, std::ostream* out) {
    *out << RecordingHapticsBackend::Describe(pulse);
}

namespace {

using namespace std::chrono_literals;
using Pulse = RecordingHapticsBackend::Pulse;

// A preset has no length of its own here, so its duration field is zero.
Pulse PresetAt(HapticPreset preset, std::chrono::milliseconds at) {
    return {Pulse::Kind::Preset, preset, 0ms, at};
}
// A timed pulse has no preset; SoftImpact merely fills the field, as it does for the default
// vibration below.
Pulse TimedAt(std::chrono::milliseconds duration, std::chrono::milliseconds at) {
    return {Pulse::Kind::Timed, HapticPreset::SoftImpact, duration, at};
}
Pulse DefaultAt(std::chrono::milliseconds at) {
    return {Pulse::Kind::Default, HapticPreset::SoftImpact, 0ms, at};
}

// A facade over a recording backend whose clock the test moves by hand.
class HapticsTest : public ::testing::Test {
protected:
    // The raw pointer must be taken before the move, which hands the backend to the facade. The
    // clock reads the member now through this, so assigning to it changes the time of later
    // pulses.
    HapticsTest() {
        log.SetSink(&sink);
        auto owned = std::make_unique<RecordingHapticsBackend>(log, [this] { return now; });
        recorder = owned.get();
        haptics = std::make_unique<Haptics>(log, std::move(owned));
    }

    std::chrono::milliseconds now{0};
    Log log;
    CapturingLogSink sink;
    RecordingHapticsBackend* recorder = nullptr;
    // Declared last and so destroyed first, while the log and the clock value its backend was
    // given still exist.
    std::unique_ptr<Haptics> haptics;
};

TEST_F(HapticsTest, RecordsPulsesInOrderWithTheirTimesAndTracesThem) {
    ASSERT_TRUE(haptics->Initialise());
    // Recording happens either way; the trace additionally writes a log line for each pulse.
    recorder->SetTrace(true);

    now = 1250ms;
    haptics->PlayPreset(HapticPreset::HeavyImpact);
    haptics->Vibrate(100ms);
    now = 2005ms;
    haptics->VibrateDefault();
    haptics->PlayPreset(HapticPreset::Failure);
    now = 60'000ms;
    haptics->Vibrate(50ms);

    const std::vector<Pulse> expected = {
        PresetAt(HapticPreset::HeavyImpact, 1250ms), TimedAt(100ms, 1250ms),  DefaultAt(2005ms),
        PresetAt(HapticPreset::Failure, 2005ms),     TimedAt(50ms, 60'000ms),
    };
    EXPECT_EQ(recorder->Pulses(), expected);

    // The whole log is compared, so a stray message from initialisation or from the facade would
    // fail the test. Times are written in seconds with three decimals: 1250ms becomes 1.250s.
    std::vector<std::string> lines;
    for (const CapturingLogSink::Entry& entry : sink.Entries()) lines.push_back(entry.line);
    const std::vector<std::string> expectedLines = {
        "haptics: preset HeavyImpact at 1.250s", "haptics: vibrate 100ms at 1.250s",
        "haptics: default vibration at 2.005s",  "haptics: preset Failure at 2.005s",
        "haptics: vibrate 50ms at 60.000s",
    };
    EXPECT_EQ(lines, expectedLines);
}

TEST_F(HapticsTest, TraceIsOffUnlessAskedFor) {
    haptics->Initialise();
    haptics->PlayPreset(HapticPreset::SoftImpact);
    EXPECT_EQ(recorder->Pulses().size(), 1u);
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(HapticsTest, RichPresetCapabilityIsSwitchable) {
    // The recorder would answer true, as the check after Initialise shows, so it is the facade
    // that holds the answer back.
    EXPECT_FALSE(haptics->SupportsRichPresets()) << "nothing is known before initialisation";
    haptics->Initialise();
    EXPECT_TRUE(haptics->SupportsRichPresets());

    // The facade has to ask the backend each time; an answer stored at initialisation would still
    // be true here.
    recorder->SetSupportsRichPresets(false);
    EXPECT_FALSE(haptics->SupportsRichPresets());
    // Choosing a fallback is the caller's business: a preset still goes through, so a caller
    // that ignores the capability is visible in the record.
    haptics->PlayPreset(HapticPreset::MediumImpact);
    EXPECT_EQ(recorder->Pulses(), std::vector<Pulse>{PresetAt(HapticPreset::MediumImpact, 0ms)});

    recorder->SetSupportsRichPresets(true);
    EXPECT_TRUE(haptics->SupportsRichPresets());
}

TEST_F(HapticsTest, InitialisesTheDeviceOnceHoweverOftenAsked) {
    for (int levelLoad = 0; levelLoad < 3; ++levelLoad) EXPECT_TRUE(haptics->Initialise());
    // Later calls return the earlier success without reaching the backend again.
    EXPECT_EQ(recorder->InitialiseCount(), 1);
}

TEST_F(HapticsTest, PulsesBeforeInitialiseAreDroppedAndLoggedOnce) {
    haptics->PlayPreset(HapticPreset::HeavyImpact);
    haptics->Vibrate(100ms);
    haptics->VibrateDefault();
    EXPECT_TRUE(recorder->Pulses().empty());
    // Three requests are dropped but share one error, so a forgotten Initialise does not flood the
    // log.
    EXPECT_EQ(sink.CountErrors(), 1u);

    haptics->Initialise();
    haptics->VibrateDefault();
    EXPECT_EQ(recorder->Pulses().size(), 1u);
}

TEST_F(HapticsTest, DeviceThatFailsToInitialiseStaysSilent) {
    recorder->SetInitialiseResult(false);
    EXPECT_FALSE(haptics->Initialise());
    // The second call reports the failure again without logging it again, and the pulses that
    // follow add no error either.
    EXPECT_FALSE(haptics->Initialise());
    EXPECT_EQ(sink.CountErrors(), 1u);
    EXPECT_FALSE(haptics->SupportsRichPresets());
    haptics->PlayPreset(HapticPreset::SoftImpact);
    haptics->Vibrate(50ms);
    EXPECT_TRUE(recorder->Pulses().empty());
    EXPECT_EQ(sink.CountErrors(), 1u);
}

// Unlike requests made too early, each malformed one gets its own error, and the message carries
// the offending value. Zero is refused along with negative durations, and a number outside the
// preset enumeration is caught before it reaches the backend.
TEST_F(HapticsTest, MalformedPulsesAreLoggedAndDropped) {
    haptics->Initialise();
    haptics->Vibrate(0ms);
    haptics->Vibrate(-20ms);
    haptics->PlayPreset(static_cast<HapticPreset>(42));
    EXPECT_TRUE(recorder->Pulses().empty());
    EXPECT_EQ(sink.CountErrors(), 3u);
    EXPECT_TRUE(sink.ContainsError("-20ms"));
    EXPECT_TRUE(sink.ContainsError("42"));
}

TEST(NullHapticsTest, DeviceWithoutVibrationIsQuietAndOffersNoPresets) {
    Log log;
    CapturingLogSink sink;
    log.SetSink(&sink);
    // An explicit null backend, and none at all.
    for (bool explicitBackend : {true, false}) {
        // The null arm turns into an empty pointer, which the facade must accept and treat like
        // the null backend: initialisation succeeds, and requests vanish without an error.
        Haptics haptics(log, explicitBackend ? std::make_unique<NullHapticsBackend>() : nullptr);
        EXPECT_TRUE(haptics.Initialise());
        EXPECT_FALSE(haptics.SupportsRichPresets());
        haptics.PlayPreset(HapticPreset::HeavyImpact);
        haptics.Vibrate(100ms);
        haptics.VibrateDefault();
    }
    EXPECT_TRUE(sink.Entries().empty());
}

}  // namespace
}  // namespace epoch
