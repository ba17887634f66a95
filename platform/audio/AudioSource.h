#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/VoiceHandle.h"
#include "platform/scene/Component.h"

namespace epoch {

class AudioMixer;

// Plays one clip at a time through the engine's mixer: clip, loop, play position,
// volume 0-1, pitch, play now or after a delay (a delayed source counts as
// playing), stop. Settings made before the voice exists are applied when it does.
class AudioSource : public Component {
public:
    EPOCH_COMPONENT(AudioSource)

    AudioSource() = default;
    // A copy has the same settings and a voice of its own.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    void SetClip(std::shared_ptr<const AudioClip> newClip);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
    void SetLoop(bool value);
    bool Loop() const { return loop; }
    void SetVolume(float value);
    float Volume() const { return volume; }
    void SetPitch(float value);
    float Pitch() const { return pitch; }
    void SetTime(double seconds);
    double Time() const;

    void Play();
    void PlayDelayed(double seconds);
    void Stop();
    bool IsPlaying() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    AudioMixer* MixerWithVoice();

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    double pendingTime = 0;
    AudioMixer* mixer = nullptr;
    VoiceHandle voice;
};

}  // namespace epoch
