/*
 * Plays sounds by id on a growing pool of audio sources, each on its own child object. Play finds
 * the record, checks the switch for its sound type and hands an idle source to the simple or the
 * pitching path. The pitching path raises a record's pitch through a routine that later resets it,
 * and one routine handle serves the pitching records together. OnCreate has to run first, since it
 * turns the switches on and fills the pool.
 */
#include "feedback/AudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

// The order matters: whether an instance already lives must be asked before the base step, because
// that step registers this one and the answer would then be yes.
void AudioManager::OnCreate() {
    // 1. The first manager lives for the whole run.
    if (!Instance(GetEngine())) GetWorld().KeepAcrossLoads(&Object());
    // 2. Single instance. A second manager stops here: it makes no sources and starts
    // no music, so the start sounds never play twice.
    Singleton<AudioManager>::OnCreate();
    if (!IsInstance()) return;
    // 3.-7.
    audioSources.clear();
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list at
    // once.
    for (int i = Object().ChildCount() - 1; i >= 0; --i) GetWorld().Destroy(Object().Child(i));
    // Both switches must be on before the start sounds below, as Play drops a sound whose switch
    // is off.
    musicOn = true;
    soundEffectsOn = true;
    for (int i = 0; i < kStartSources; ++i) CreateSource();
    for (const SimpleSound& sound : simpleSounds)
        if (sound.playAndLoopOnStart) Play(sound.id, true, 0);
}

AudioSource* AudioManager::CreateSource() {
    SceneObject* holder = GetWorld().CreateObject("SoundObject", &Object());
    audioSources.push_back(ObjectHandle(holder));
    return holder->AddComponent<AudioSource>();
}

// Takes the first idle source in pool order, passing over holders that no longer exist. When none
// is idle the pool grows by one.
AudioSource* AudioManager::GetAvailableSource() {
    for (const ObjectHandle& holder : audioSources) {
        if (!holder) continue;
        AudioSource* source = holder->GetComponent<AudioSource>();
        if (source && !source->IsPlaying()) return source;
    }
    return CreateSource();
}

void AudioManager::Play(std::string_view id, bool loop, float playDelay) {
    SimpleSound* simple = nullptr;
    PitchSound* pitching = nullptr;
    for (SimpleSound& s : simpleSounds)
        if (s.id == id) {
            simple = &s;
            break;
        }
    for (PitchSound& s : pitchingSounds)
        if (s.id == id) {
            pitching = &s;
            break;
        }
    if (!simple && !pitching) {
        GetEngine().GetLog().Error("[SoundManager] There is no Sound Info with the given id: " + std::string(id));
        return;
    }
    AudioSource* source = GetAvailableSource();
    // An id found in both lists is ambiguous and plays nothing.
    if (simple && pitching) return;
    const Sound& record = simple ? static_cast<const Sound&>(*simple) : static_cast<const Sound&>(*pitching);
    const bool open = record.soundType == SoundType::SoundEffect ? soundEffectsOn : musicOn;
    if (!open || !source) return;
    // The caller's loop and delay reach simple sounds only; a pitching sound starts at once.
    if (simple)
        PlaySimpleSound(*simple, *source, loop, playDelay);
    else
        PlayPitchingSound(*pitching, *source, false, 0);
}

// A pooled source still carries the settings of its last sound, so clip, loop, position, volume
// and pitch are all set again before it starts.
void AudioManager::PlaySimpleSound(const SimpleSound& sound, AudioSource& source, bool loop, float delay) {
    source.SetClip(sound.clip);
    source.SetLoop(loop);
    source.SetTime(0);
    source.SetVolume(sound.volume);
    source.SetPitch(sound.startPitch);
    if (delay > 0)
        source.PlayDelayed(delay);
    else
        source.Play();
}

void AudioManager::PlayPitchingSound(PitchSound& sound, AudioSource& source, bool /*loop*/, float /*delay*/) {
    if (!sound.clip) return;
    // The pitch routine finds its record by index, so it must be one of ours; any other
    // record plays at its current pitch and leaves the rhythm alone.
    std::size_t index = pitchingSounds.size();
    // The match is by address, not by id, so a copy of a record does not count as one of ours.
    for (std::size_t i = 0; i < pitchingSounds.size(); ++i)
        if (&pitchingSounds[i] == &sound) index = i;
    if (index == pitchingSounds.size()) {
        GetEngine().GetLog().Error("[SoundManager] The pitching sound \"" + sound.id +
                                   "\" is not one of this manager's records; its pitch does not climb");
    } else if (IsRoutineRunning(pitchCoroutine)) {
        // Stopping the routine skips its reset, so the pitch reached so far is kept. From 1 with a
        // step of 0.1, the first play climbs to 1.1, the second stops here and stays at 1.1, and
        // the third climbs to 1.2.
        StopRoutine(pitchCoroutine);
        pitchCoroutine = {};
    } else {
        pitchCoroutine = StartRoutine(PitchRoutine(index));
    }
    source.SetClip(sound.clip);
    source.SetVolume(sound.volume);
    source.SetPitch(sound.currentPitch);
    source.Play();
}

Routine AudioManager::PitchRoutine(std::size_t soundIndex) {
    {
        // The reference is confined to this block because it could dangle after the wait; later
        // steps go through the index again.
        PitchSound& sound = pitchingSounds[soundIndex];
        if (sound.currentPitch < sound.startPitch) sound.currentPitch = sound.startPitch;
        sound.currentPitch += sound.pitchIncrease;
        // The climb is held at endPitch: 1.45 plus 0.1 becomes 1.5 when the end is 1.5.
        if (sound.currentPitch > sound.endPitch) sound.currentPitch = sound.endPitch;
    }
    // Only a routine that no further play has stopped gets past this wait, which is what makes the
    // reset mean a quiet spell.
    co_await WaitSeconds{pitchingSounds[soundIndex].resetTime};
    // The records may have been replaced while the routine waited.
    if (soundIndex < pitchingSounds.size())
        pitchingSounds[soundIndex].currentPitch = pitchingSounds[soundIndex].startPitch;
    pitchCoroutine = {};
}

void AudioManager::StopAllSounds(SoundType /*type*/) {
    for (auto it = audioSources.begin(); it != audioSources.end();) {
        AudioSource* source = *it ? (*it)->GetComponent<AudioSource>() : nullptr;
        if (source && source->IsPlaying()) {
            source->Stop();
            GetWorld().Destroy(it->Get());
            // The holder was destroyed, so its handle leaves the pool too; erase returns the next
            // entry, which is why only the other branch advances. Idle sources stay for reuse.
            it = audioSources.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioManager::ResetPitchingSound(std::string_view id) {
    for (PitchSound& sound : pitchingSounds)
        if (sound.id == id) {
            sound.currentPitch = sound.startPitch;
            return;
        }
    GetEngine().GetLog().Error("[SoundManager] There is no Sound Info with the given id: " + std::string(id));
}

// The pool's holders are children as well, so the list is emptied along with them and
// GetAvailableSource builds new ones when asked.
void AudioManager::KillAllEditorSources() {
    for (int i = Object().ChildCount() - 1; i >= 0; --i) GetWorld().Destroy(Object().Child(i));
    audioSources.clear();
}

// Clearing first leaves one audition at a time. The tester is not entered in audioSources, so Play
// cannot pick it.
void AudioManager::Audition(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) {
    KillAllEditorSources();
    auto* source = GetWorld().CreateObject("EditorSoundTester", &Object())->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->Play();
}

void AudioManager::TestSimpleSound(std::string_view soundId) {
    for (const SimpleSound& sound : simpleSounds)
        if (sound.id == soundId) {
            if (sound.clip) Audition(sound.clip, sound.volume, sound.startPitch);
            return;
        }
}

void AudioManager::TestPitchingSound(std::string_view soundId) {
    for (PitchSound& sound : pitchingSounds)
        if (sound.id == soundId) {
            if (!sound.clip) return;
            Audition(sound.clip, sound.volume, sound.currentPitch);
            // Raised after the clip has started, so each test is heard one step above the previous
            // one.
            sound.currentPitch += sound.pitchIncrease;
            return;
        }
}

}  // namespace epoch
