/*
 * Keeps a sound's settings in the component and mirrors them to a mixer voice. Setters store the
 * value first, then call MixerWithVoice, which claims and configures a voice if needed, or returns
 * null. Settings made without a voice are thus applied once one is claimed.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"

namespace epoch {

// The voice is not copied: two sources would steer and release the same one.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), loop(other.loop), volume(other.volume), pitch(other.pitch) {}

AudioSource::~AudioSource() = default;

void AudioSource::OnCreate() { MixerWithVoice(); }

void AudioSource::OnDestroy() {
    if (mixer && mixer->IsValid(voice)) mixer->Release(voice);
    voice = {};
    mixer = nullptr;
}

AudioMixer* AudioSource::MixerWithVoice() {
    if (mixer && mixer->IsValid(voice)) return mixer;
    if (!IsCreated() && !mixer) {
        // Not in a scene yet (a template, or before creation): keep the settings only.
        return nullptr;
    }
    mixer = &AudioSystem::Of(GetEngine()).Mixer();
    voice = mixer->CreateVoice();
    // When no voice is free the handle stays invalid, so each later setter or play call tries
    // again.
    if (!mixer->IsValid(voice)) return nullptr;
    // The clip goes first: changing it rewinds the voice, and the play position is clamped to its
    // duration.
    mixer->SetClip(voice, clip);
    mixer->SetLoop(voice, loop);
    mixer->SetVolume(voice, volume);
    mixer->SetPitch(voice, pitch);
    mixer->SetPlayPosition(voice, pendingTime);
    return mixer;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> newClip) {
    clip = std::move(newClip);
    if (AudioMixer* m = MixerWithVoice()) m->SetClip(voice, clip);
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    if (AudioMixer* m = MixerWithVoice()) m->SetLoop(voice, loop);
}

void AudioSource::SetVolume(float value) {
    volume = value < 0 ? 0 : (value > 1 ? 1 : value);
    if (AudioMixer* m = MixerWithVoice()) m->SetVolume(voice, volume);
}

void AudioSource::SetPitch(float value) {
    pitch = value;
    if (AudioMixer* m = MixerWithVoice()) m->SetPitch(voice, pitch);
}

void AudioSource::SetTime(double seconds) {
    pendingTime = seconds;
    if (AudioMixer* m = MixerWithVoice()) m->SetPlayPosition(voice, seconds);
}

// After SetTime(5) on a 2 s clip this gives 5 without a voice but 2 with one, as the mixer clamps.
double AudioSource::Time() const { return mixer && mixer->IsValid(voice) ? mixer->PlayPosition(voice) : pendingTime; }

void AudioSource::Play() {
    // Without a voice the request is dropped, not kept for later.
    if (AudioMixer* m = MixerWithVoice()) m->Play(voice);
}

void AudioSource::PlayDelayed(double seconds) {
    if (AudioMixer* m = MixerWithVoice()) m->PlayDelayed(voice, seconds);
}

void AudioSource::Stop() {
    if (AudioMixer* m = MixerWithVoice()) m->Stop(voice);
}

bool AudioSource::IsPlaying() const { return mixer && mixer->IsValid(voice) && mixer->IsPlaying(voice); }

}  // namespace epoch
