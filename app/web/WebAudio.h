#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Log.h"

namespace epoch {

class AudioSystem;

// The engine's mixer played through Web Audio. Browsers let a page start sound
// only inside a user gesture, so Start() is called from the first touch or
// click; until the browser's audio runs, the frame loop drives the mixer's
// clock (silently), and from then on the audio callback pulls the samples.
// The callback is a script processor on the page's main thread, between frames,
// so the game and the mixer never run at the same time.
class WebAudio {
public:
    enum class State { NotStarted, Unavailable, Waiting, Running, Suspended };

    WebAudio(AudioSystem& audio, Log& log);
    ~WebAudio();
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    // Creates or resumes the browser's audio; call it inside a user gesture.
    void Start();
    // Once a frame: who drives the mixer's clock follows whether the browser plays.
    void Update();
    // The page was hidden (true) or shown again.
    void SetPaused(bool paused);

    State GetState() const { return state; }
    static const char* StateName(State state);
    // Sample frames the browser has pulled so far.
    std::uint64_t FramesPlayed() const { return framesPlayed; }

    // The audio callback: fills `frames` interleaved stereo frames.
    void Render(float* interleaved, int frames);

private:
    AudioSystem& audio;
    Log& log;
    State state = State::NotStarted;
    bool paused = false;
    std::vector<float> buffer;
    std::uint64_t framesPlayed = 0;
};

}  // namespace epoch
