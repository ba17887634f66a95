#pragma once

#include <SDL2/SDL.h>

#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"

namespace epoch {

// The sound card: an SDL output device (stereo float at the mixer's rate, 44.1 kHz)
// whose callback renders the engine's mix, so the device's clock drives the mixer
// (the audio system is told to leave its own clock alone). When no device opens
// (no sound server, no card) the game goes on in silence after one log line, with
// the mixer still on the frame clock.
class AudioDevice {
public:
    AudioDevice(Log& logTo, AudioSystem& audioSystem) : log(logTo), audio(audioSystem) {}
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens and starts the device; false (logged) when there is none.
    bool Open();
    bool IsOpen() const { return device != 0; }
    // Stops the callback and gives the clock back to the frame loop.
    void Close();

private:
    static void Callback(void* userData, Uint8* stream, int length);

    Log& log;
    AudioSystem& audio;
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;
};

}  // namespace epoch
