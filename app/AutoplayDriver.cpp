/*
 * Plugs three optional jobs into a session through the SessionDriver hooks: a bot that plays the
 * game, a capture of the sound, and a printed trace of haptic pulses. Begin sets a job up on the
 * engine, Frame (for the bot) moves it on, and End turns what was gathered into log lines and a
 * success flag. Begin has to come first, because the bot that Frame and End dereference is created
 * there. The Make functions at the bottom pass on the run options a driver needs and hide the
 * concrete classes.
 */
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WavWriter.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/scene/Engine.h"
#include "player/AutoplayBot.h"

namespace epoch {

namespace {

// Keeps at most 63 characters, since snprintf cuts off what does not fit. Fixed(1.23456, 3) gives
// "1.235".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// --autoplay: the bot presses start and steers until the path ends.
class AutoplayDriver final : public SessionDriver {
public:
    explicit AutoplayDriver(int levelsToPlay) : levels(levelsToPlay) {}
    void Begin(Engine& engine) override { bot = std::make_unique<AutoplayBot>(engine, levels); }
    bool Frame(Engine&, long long frame) override { return bot->Frame(frame); }
    // Success needs a started run, so that case returns before any of the other figures are read.
    bool End(Engine& engine) override {
        const AutoplayBot::Summary& result = bot->Result();
        Log& log = engine.GetLog();
        if (!result.started) {
            log.Error("autoplay: the run never started (no player in the level)");
            return false;
        }
        log.Info("autoplay: run started at frame " + std::to_string(result.startFrame) + ", lateral x from " +
                 Fixed(result.minX, 3) + " to " + Fixed(result.maxX, 3) + " within limits [" +
                 Fixed(result.limitMin, 3) + ", " + Fixed(result.limitMax, 3) + "]");
        if (levels > 0) {
            log.Info("autoplay: " + std::to_string(result.levelsCompleted) + " of " + std::to_string(levels) +
                     " levels completed");
            if (result.levelsCompleted < levels) log.Error("autoplay: not every level was completed");
        }
        // The first matching branch wins, so a completed level hides a path end or a stop. The
        // percent field is a fraction: 0.425 is logged as 42.5%.
        if (result.levelsCompleted > 0)
            log.Info("autoplay: level completed at frame " + std::to_string(result.endFrame));
        else if (result.pathEnded)
            log.Info("autoplay: path ended at frame " + std::to_string(result.endFrame));
        else if (result.noTrack)
            log.Error("autoplay: the player has no track to follow");
        else if (result.stoppedForGood)
            log.Info("autoplay: the run stopped for good at " + Fixed(result.percent * 100, 1) +
                     "% of the path");
        else
            log.Info("autoplay: frames ran out at " + Fixed(result.percent * 100, 1) + "% of the path");
        if (!result.withinLimits) log.Error("autoplay: the player left the lateral limits");
        // A run that stopped or ran out of frames is not a failure in itself; it fails through the
        // level count. With levels at 3, two completed levels give false, while with levels at 0
        // the count test passes for any result.
        return result.withinLimits && !result.noTrack && result.levelsCompleted >= levels;
    }
    bool EndsSession() const override { return true; }

private:
    int levels = 0;
    std::unique_ptr<AutoplayBot> bot;
};

// --audio-out FILE: everything that played, as a WAV file.
class AudioOutDriver final : public SessionDriver {
public:
    explicit AudioOutDriver(std::string file) : path(std::move(file)) {}
    void Begin(Engine& engine) override { AudioSystem::Of(engine).StartCapture(); }
    bool End(Engine& engine) override {
        AudioSystem& audio = AudioSystem::Of(engine);
        const int rate = audio.Mixer().SampleRate();
        // A failed write ends here, so the line about the written file is logged only after Write
        // reports success.
        if (!WavWriter(engine.GetLog()).Write(path, audio.Captured(), 1, rate)) return false;
        // One channel is written, so samples divided by the rate are seconds: 88200 samples at
        // 44100 per second give 2.00.
        engine.GetLog().Info("audio-out: wrote " +
                             Fixed(static_cast<double>(audio.Captured().size()) / rate, 2) +
                             " s of sound to " + path);
        return true;
    }

private:
    std::string path;
};

// --trace haptics: one line per pulse, stamped with the game time at which it was asked for.
class HapticsTraceDriver final : public SessionDriver {
public:
    void Begin(Engine& engine) override {
        // The replacement backend takes over this answer from an installed recording backend. With
        // any other backend, or with no Haptics service, it stays true.
        bool richPresets = true;
        if (Haptics* installed = engine.Services().Get<Haptics>()) {
            if (auto* recording = dynamic_cast<RecordingHapticsBackend*>(&installed->Backend()))
                richPresets = recording->SupportsRichPresets();
            else
                engine.GetLog().Info("haptics: traced pulses are recorded, not felt");
        }
        Engine* clockOf = &engine;
        // The lambda reads the clock anew at each call, so a pulse gets the current game time. It
        // holds a plain pointer, so the engine must outlive the backend. Adding 0.5 before the
        // cast rounds to the nearest millisecond: 1.2346 s becomes 1235 ms.
        auto backend = std::make_unique<RecordingHapticsBackend>(engine.GetLog(), [clockOf] {
            return std::chrono::milliseconds(
                static_cast<long long>(clockOf->GetTime().GameTime() * 1000 + 0.5));
        });
        // Both switches are set before the backend is moved into Haptics, because this pointer is
        // null afterwards.
        backend->SetSupportsRichPresets(richPresets);
        backend->SetTrace(true);
        // Installed before the level loads, so the game controller initialises this one.
        engine.Services().Add(std::make_unique<Haptics>(engine.GetLog(), std::move(backend)));
    }
};

}  // namespace

std::unique_ptr<SessionDriver> MakeAutoplayDriver(const RunOptions& options) {
    return std::make_unique<AutoplayDriver>(options.levels);
}

std::unique_ptr<SessionDriver> MakeAudioOutDriver(const RunOptions& options) {
    return std::make_unique<AudioOutDriver>(options.audioOutFile);
}

std::unique_ptr<SessionDriver> MakeHapticsTraceDriver(const RunOptions&) {
    return std::make_unique<HapticsTraceDriver>();
}

}  // namespace epoch
