/*
 * Plays the mixer through a browser audio node and keeps a small state machine in step with the
 * browser's own audio state. Start() builds the JavaScript side once and stores it in
 * Module.epochAudio, which the state, pause and close blocks share. From then on the browser calls
 * Render() with this object's address and that of its sample buffer, so both must stay put until
 * the destructor has closed the audio. Update() reads the browser's state back and decides who
 * drives the mixer.
 */
#include "app/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <string>

#include "platform/audio/AudioSystem.h"

namespace {
// Frames per callback: about 46 ms at 44.1 kHz. Shorter blocks glitch on phones
// when a frame of the game runs long, since the callback shares its thread.
constexpr int kBlockFrames = 2048;
}  // namespace

// C linkage gives the plain name that JavaScript calls with a leading underscore, and the
// keep-alive mark stops the linker from dropping a function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void epoch_web_audio_render(epoch::WebAudio* audio, float* interleaved,
                                                            int frames) {
    audio->Render(interleaved, frames);
}

// 0: no Web Audio; 1: started at the mixer's rate; otherwise the rate the browser insisted on.
// The blocks below are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, epoch_web_audio_start, (epoch::WebAudio * audio, float* buffer, int frames, int sampleRate), {
    const existing = Module.epochAudio;
    if (existing) {
        // A repeated start reuses the one context and only resumes it. It answers 1 whatever the
        // context's rate, so a rate mismatch is reported by the first start alone.
        if (existing.context.state !== "running") existing.context.resume();
        return 1;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try {
        context = new Context({sampleRate: sampleRate, latencyHint: "interactive"});
    } catch (e) {
        // A browser may throw when it does not support the requested rate. The second attempt
        // takes the device's default rate, which the return value then passes on.
        try {
            context = new Context();
        } catch (e2) {
            return 0;
        }
    }
    const node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = (event) => {
        const output = event.outputBuffer;
        const count = Math.min(output.length, frames);
        _epoch_web_audio_render(audio, buffer, count);
        const mix = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + count * 2);
        const left = output.getChannelData(0);
        const right = output.getChannelData(1);
        for (let i = 0; i < count; ++i) {
            // The mixer alternates left and right samples while Web Audio wants one array per
            // channel: frame 3 comes from mix[6] and mix[7].
            left[i] = mix[2 * i];
            right[i] = mix[2 * i + 1];
        }
    };
    node.connect(context.destination);
    Module.epochAudio = {context: context, node: node};
    context.resume();
    return context.sampleRate === sampleRate ? 1 : context.sampleRate;
});

// 0: none; 1: running; 2: suspended or not yet allowed; 3: closed.
EM_JS(int, epoch_web_audio_state, (), {
    const audio = Module.epochAudio;
    if (!audio) return 0;
    const state = audio.context.state;
    return state === "running" ? 1 : state === "closed" ? 3 : 2;
});

EM_JS(void, epoch_web_audio_pause, (int paused), {
    const audio = Module.epochAudio;
    if (!audio) return;
    if (paused)
        audio.context.suspend();
    else
        audio.context.resume();
});

EM_JS(void, epoch_web_audio_close, (), {
    const audio = Module.epochAudio;
    if (!audio) return;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.context.close();
    Module.epochAudio = null;
});
// clang-format on

namespace epoch {

// Two floats per frame make 4096 in all. JavaScript keeps the address of this storage, so the
// vector must not be resized after Start().
WebAudio::WebAudio(AudioSystem& audioSystem, Log& audioLog)
    : audio(audioSystem), log(audioLog), buffer(2 * kBlockFrames, 0.0f) {}

WebAudio::~WebAudio() {
    // The callback is detached before the members go, since it holds raw addresses of this object
    // and its buffer.
    epoch_web_audio_close();
    audio.SetDeviceDriven(false);
}

void WebAudio::Start() {
    // Waiting and Suspended pass, so a further gesture can resume audio that the browser held
    // back. Unavailable is final.
    if (state == State::Running || state == State::Unavailable) return;
    const int sampleRate = audio.Mixer().SampleRate();
    const int started = epoch_web_audio_start(this, buffer.data(), kBlockFrames, sampleRate);
    if (started == 0) {
        state = State::Unavailable;
        log.Error("Web audio: this browser has no Web Audio; the game plays without sound");
        return;
    }
    if (started != 1 && state == State::NotStarted)
        log.Error("Web audio: the browser plays at " + std::to_string(started) + " Hz, not the mixer's " +
                  std::to_string(sampleRate) + " Hz; sounds play at the wrong pitch");
    // Update() ignores NotStarted, so the state has to move on before the call.
    state = State::Waiting;
    Update();
}

void WebAudio::Update() {
    if (state == State::NotStarted || state == State::Unavailable) return;
    const int browserState = epoch_web_audio_state();
    if (browserState == 1)
        state = State::Running;
    else
        state = paused ? State::Suspended : State::Waiting;
    // Suspended and Waiting both hand the clock to the frame loop, so mixer time goes on without
    // the callback.
    audio.SetDeviceDriven(state == State::Running);
}

void WebAudio::SetPaused(bool pause) {
    paused = pause;
    if (state == State::NotStarted || state == State::Unavailable) return;
    // The browser suspends and resumes asynchronously, so the Update() below may still read the
    // old state; the call made each frame picks up the change.
    epoch_web_audio_pause(pause ? 1 : 0);
    Update();
}

const char* WebAudio::StateName(State state) {
    switch (state) {
        case State::NotStarted:
            return "tap to start";
        case State::Unavailable:
            return "unavailable";
        case State::Waiting:
            return "starting";
        case State::Running:
            return "on";
        case State::Suspended:
            return "paused";
    }
    return "unknown";
}

void WebAudio::Render(float* interleaved, int frames) {
    if (frames <= 0) return;
    audio.Mixer().RenderStereo(interleaved, static_cast<std::size_t>(frames));
    // Counts frames, not samples: a full block adds 2048, although it fills 4096 floats.
    framesPlayed += static_cast<std::uint64_t>(frames);
}

}  // namespace epoch
