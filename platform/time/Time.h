#pragma once

#include <algorithm>
#include <cstdint>

namespace epoch {

// The engine's clocks. Game time is real frame time multiplied by the time scale
// (0 freezes game time, tweens, waits and delayed calls; per-frame steps still
// run). Real time ignores the time scale. The time scale belongs to the engine,
// so it survives scene loads.
class Time {
public:
    float DeltaTime() const { return deltaTime; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    double GameTime() const { return gameTime; }
    double RealTime() const { return realTime; }
    std::uint64_t FrameCount() const { return frameCount; }

    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = std::max(0.0f, scale); }

    // The frame rate the front-end aims for; headless runs step at 1 / rate.
    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int rate) { targetFrameRate = rate; }
    float TargetFrameTime() const {
        return targetFrameRate > 0 ? 1.0f / static_cast<float>(targetFrameRate) : 1.0f / 60.0f;
    }

    // A long stall (a breakpoint, a slow load) counts as this much at most.
    float MaximumDeltaTime() const { return maximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime = seconds; }

    // Starts a new frame of real length realDelta. Called by the engine.
    void BeginFrame(float realDelta) {
        unscaledDeltaTime = std::clamp(realDelta, 0.0f, maximumDeltaTime);
        deltaTime = unscaledDeltaTime * timeScale;
        gameTime += deltaTime;
        realTime += unscaledDeltaTime;
        ++frameCount;
    }

private:
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double gameTime = 0;
    double realTime = 0;
    std::uint64_t frameCount = 0;
    float timeScale = 1;
    int targetFrameRate = 60;
    float maximumDeltaTime = 1.0f / 3.0f;
};

}  // namespace epoch
