#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceHandle.h"
#include "platform/base/Log.h"

namespace epoch {

// Mixes a fixed set of voices, each playing one shared mono clip at its own
// volume and pitch, into one mono stream scaled by a master volume.
//
// One clock. The mixer's clock is its sample clock: time passes only as
// frames are mixed, and voice state (play position, delays, the end of a
// sound) moves with it. There are two ways to drive it; use one, not both.
//  - Headless (tests, servers, capture runs): the game loop calls
//    Advance(frameSeconds) once per frame. The seconds are turned into whole
//    frames (the remainder is carried, so 60 frames of 1/60 s are exactly one
//    second of samples) and those frames are mixed, into the capture buffer
//    when one is set, or only as state when none is.
//  - Device: the audio callback pulls Render / RenderStereo(out, frames); that
//    mixes the frames into `out` and moves the clock by as many frames. The
//    game loop then does not call Advance, and IsPlaying and delays follow
//    what the device has consumed. Create the mixer at the device's rate.
// Either way, while a capture buffer is set every mixed frame is appended to
// it, so a headless run can be written to a WAV file and listened to (in
// device mode that appends, and so may allocate, on the device thread).
//
// Voices are preallocated: creating, playing and mixing them does not allocate
// (appending to a capture buffer may). Every call locks one mutex, so the game
// thread may steer voices while a device thread pulls samples.
class AudioMixer {
public:
    static constexpr int kDefaultMaxVoices = 64;
    // Pitch is a playback rate; values outside this range are clamped.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 100.0f;

    explicit AudioMixer(Log& log, int sampleRate = AudioClip::kDefaultSampleRate,
                        int maxVoices = kDefaultMaxVoices);

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int SampleRate() const { return sampleRate; }
    int MaxVoices() const { return static_cast<int>(voices.size()); }
    int ActiveVoiceCount() const;
    // Frames mixed so far, and the same in seconds.
    std::uint64_t ClockFrames() const;
    double ClockSeconds() const;

    // Takes a free voice (stopped, volume 1, pitch 1, no clip, not looping).
    // When all are taken, logs an error and returns an invalid handle.
    VoiceHandle CreateVoice();
    // Stops the voice and frees its slot; the handle reads as invalid afterwards.
    void Release(VoiceHandle voice);
    bool IsValid(VoiceHandle voice) const;

    // Setting a different clip stops the voice and rewinds it.
    void SetClip(VoiceHandle voice, std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> Clip(VoiceHandle voice) const;
    void SetLoop(VoiceHandle voice, bool loop);
    bool Loop(VoiceHandle voice) const;
    // Clamped to [0, 1].
    void SetVolume(VoiceHandle voice, float volume);
    float Volume(VoiceHandle voice) const;
    // Playback rate: 2 plays an octave up in half the time. Values <= 0 are
    // clamped to kMinPitch, logged once per voice.
    void SetPitch(VoiceHandle voice, float pitch);
    float Pitch(VoiceHandle voice) const;
    // Seconds into the clip, clamped to [0, clip duration].
    void SetPlayPosition(VoiceHandle voice, double seconds);
    double PlayPosition(VoiceHandle voice) const;

    // Starts the voice from its play position; a voice that is already playing
    // (or waiting to) restarts from the start, with its current pitch.
    void Play(VoiceHandle voice);
    // As Play, but the sound starts after `seconds` of the mixer's clock. The
    // voice counts as playing from this call.
    void PlayDelayed(VoiceHandle voice, double seconds);
    // Stops at once and rewinds to the start.
    void Stop(VoiceHandle voice);
    // True from Play until the clip's duration divided by the pitch (plus any
    // delay) has passed on the clock; always true while looping.
    bool IsPlaying(VoiceHandle voice) const;

    // Multiplies every voice; clamped to [0, 1]. The game's sound setting sets it.
    void SetMasterVolume(float volume);
    float MasterVolume() const;

    // Every mixed frame is appended to `capture` (mono) while it is set; nullptr
    // stops capturing. Not owned.
    void SetCapture(std::vector<float>* capture);

    // Headless drive: moves the clock by `seconds` (whole frames, remainder carried).
    void Advance(double seconds);
    // Device drive: mixes `frames` mono samples into `out` and moves the clock
    // by as many frames. Output is clamped to [-1, 1].
    void Render(float* out, std::size_t frames);
    // As Render, with each sample written to both channels of interleaved
    // stereo; `interleaved` holds 2 * frames floats.
    void RenderStereo(float* interleaved, std::size_t frames);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;  // in clip samples
        std::uint64_t delayFrames = 0;
        float volume = 1.0f;
        float pitch = 1.0f;
        std::uint32_t generation = 1;
        bool inUse = false;
        bool loop = false;
        bool playing = false;
        bool pitchLogged = false;
    };

    Voice* Find(VoiceHandle voice);
    const Voice* Find(VoiceHandle voice) const;
    // Find for calls that change a voice: a stale handle there is a bug worth a log line.
    Voice* FindForChange(VoiceHandle voice, const char* operation);
    void Start(Voice& voice, std::uint64_t delayFrames);
    static void Rewind(Voice& voice);
    // Mixes `frames` into `out` (or only moves voice state when out is null)
    // and moves the clock. The lock is held.
    void Mix(float* out, std::size_t frames);
    void MixVoice(Voice& voice, float* out, std::size_t frames) const;

    Log& log;
    const int sampleRate;
    std::vector<Voice> voices;
    float masterVolume = 1.0f;
    std::vector<float>* capture = nullptr;
    std::uint64_t clockFrames = 0;
    double pendingFrames = 0.0;  // fraction of a frame carried between Advance calls
    mutable std::mutex mutex;
};

}  // namespace epoch
