#include "app/frontend/AudioDevice.h"

#include <string>

namespace epoch {

namespace {

// About 12 ms at 44.1 kHz: short enough that a shot sounds with its flash.
constexpr Uint16 kCallbackFrames = 512;

}  // namespace

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open() {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Info(std::string("Audio: no sound device (") + SDL_GetError() + "); playing in silence");
        return false;
    }
    audioStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = audio.Mixer().SampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kCallbackFrames;
    wanted.callback = &AudioDevice::Callback;
    wanted.userdata = &audio.Mixer();
    // No changes allowed: SDL converts to whatever the card wants, so the mixer's
    // rate and layout hold.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        log.Info(std::string("Audio: no sound device (") + SDL_GetError() + "); playing in silence");
        Close();
        return false;
    }
    audio.SetDeviceDriven(true);
    SDL_PauseAudioDevice(device, 0);
    log.Info(std::string("Audio: playing through ") + SDL_GetCurrentAudioDriver());
    return true;
}

void AudioDevice::Close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);  // waits for a running callback
        audio.SetDeviceDriven(false);
    }
    device = 0;
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

void AudioDevice::Callback(void* userData, Uint8* stream, int length) {
    // The mixer locks its own mutex; the game thread may steer voices meanwhile.
    auto* mixer = static_cast<AudioMixer*>(userData);
    const auto frames = static_cast<std::size_t>(length) / (2 * sizeof(float));
    mixer->RenderStereo(reinterpret_cast<float*>(stream), frames);
}

}  // namespace epoch
