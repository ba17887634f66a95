#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace epoch {

class AudioSource;

// Plays every sound of the game by id. Simple sounds play at their own pitch;
// pitching sounds climb a step on every second play of a quick series and fall
// back after a quiet spell. The manager keeps a few audio sources on child objects,
// reuses an idle one and adds one when all are busy. It survives scene loads.
class AudioManager : public Singleton<AudioManager> {
public:
    EPOCH_COMPONENT(AudioManager)

    enum class SoundType { SoundEffect = 0, Music = 1 };

    struct Sound {
        std::string id;
        SoundType soundType = SoundType::SoundEffect;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1;
        float startPitch = 1;
    };
    struct SimpleSound : Sound {
        bool playAndLoopOnStart = false;
    };
    struct PitchSound : Sound {
        float resetTime = 0.5f;
        float endPitch = 1.5f;
        float currentPitch = 1;
        float pitchIncrease = 0.1f;
    };

    static constexpr int kStartSources = 5;

    std::vector<PitchSound> pitchingSounds;
    std::vector<SimpleSound> simpleSounds;
    std::vector<ObjectHandle> audioSources;

    bool IsMusicOn() const { return musicOn; }
    bool IsSoundEffectsOn() const { return soundEffectsOn; }

    void Play(std::string_view id) { Play(id, false, 0); }
    void Play(std::string_view id, bool loop, float playDelay);
    void PlaySimpleSound(const SimpleSound& sound, AudioSource& audioSource, bool loop, float delay);
    void PlayPitchingSound(PitchSound& sound, AudioSource& audioSource, bool loop, float delay);
    AudioSource* GetAvailableSource();
    void StopAllSounds(SoundType type);
    void ResetPitchingSound(std::string_view id);

    // Authoring aids: audition a record on a throw-away child.
    void TestSimpleSound(std::string_view soundId);
    void TestPitchingSound(std::string_view soundId);
    void KillAllEditorSources();

protected:
    void OnCreate() override;

private:
    AudioSource* CreateSource();
    Routine PitchRoutine(std::size_t soundIndex);
    void Audition(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch);

    bool musicOn = false;
    bool soundEffectsOn = false;
    RoutineHandle pitchCoroutine;
};

}  // namespace epoch
