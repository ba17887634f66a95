#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace epoch {

namespace {

int ValidRate(int rate, Log& log) {
    if (rate > 0) return rate;
    log.Error("[AudioMixer] sample rate " + std::to_string(rate) + " is not positive; using " +
              std::to_string(AudioClip::kDefaultSampleRate));
    return AudioClip::kDefaultSampleRate;
}

int ValidVoiceCount(int count, Log& log) {
    if (count > 0) return count;
    log.Error("[AudioMixer] voice count " + std::to_string(count) + " is not positive; using " +
              std::to_string(AudioMixer::kDefaultMaxVoices));
    return AudioMixer::kDefaultMaxVoices;
}

bool HasSamples(const std::shared_ptr<const AudioClip>& clip) {
    return clip && clip->SampleCount() > 0;
}

// Positions are counted in clip samples. A step taken from a float pitch (at or above
// kMinPitch) with the clip at the mixer's rate is a multiple of 2^-30, and so is every
// position reached from 0 by such steps; below 2^21 all those sums, products and
// fmods are exact in double. Then n steps of the per-frame loop land exactly where one
// multiplication does, and a voice nobody pulls samples from can skip the loop.
constexpr double kExactGrid = 1073741824.0;  // 2^30
constexpr double kExactLimit = 2097152.0;    // 2^21

bool OnExactGrid(double value) {
    const double scaled = value * kExactGrid;
    return value >= 0.0 && value < kExactLimit && scaled == std::floor(scaled);
}

}  // namespace

AudioMixer::AudioMixer(Log& logTo, int rate, int maxVoices)
    : log(logTo),
      sampleRate(ValidRate(rate, logTo)),
      voices(static_cast<std::size_t>(ValidVoiceCount(maxVoices, logTo))) {}

int AudioMixer::ActiveVoiceCount() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.inUse; }));
}

std::uint64_t AudioMixer::ClockFrames() const {
    std::lock_guard lock(mutex);
    return clockFrames;
}

double AudioMixer::ClockSeconds() const {
    std::lock_guard lock(mutex);
    return static_cast<double>(clockFrames) / sampleRate;
}

VoiceHandle AudioMixer::CreateVoice() {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        Voice& voice = voices[i];
        if (voice.inUse) continue;
        std::uint32_t generation = voice.generation;
        voice = Voice{};
        voice.generation = generation;
        voice.inUse = true;
        return VoiceHandle{static_cast<std::uint32_t>(i), generation};
    }
    log.Error("[AudioMixer] all " + std::to_string(voices.size()) +
              " voices are in use; the sound is dropped");
    return VoiceHandle{};
}

void AudioMixer::Release(VoiceHandle handle) {
    std::lock_guard lock(mutex);
    Voice* voice = FindForChange(handle, "Release");
    if (!voice) return;
    voice->clip.reset();
    voice->inUse = false;
    voice->playing = false;
    // Generation 0 is what a default handle carries, so it is skipped on wrap-around.
    voice->generation = voice->generation + 1 == 0 ? 1 : voice->generation + 1;
}

bool AudioMixer::IsValid(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    return Find(handle) != nullptr;
}

void AudioMixer::SetClip(VoiceHandle handle, std::shared_ptr<const AudioClip> clip) {
    std::lock_guard lock(mutex);
    Voice* voice = FindForChange(handle, "SetClip");
    if (!voice || voice->clip == clip) return;
    voice->clip = std::move(clip);
    voice->playing = false;
    Rewind(*voice);
}

std::shared_ptr<const AudioClip> AudioMixer::Clip(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(handle);
    return voice ? voice->clip : nullptr;
}

void AudioMixer::SetLoop(VoiceHandle handle, bool loop) {
    std::lock_guard lock(mutex);
    if (Voice* voice = FindForChange(handle, "SetLoop")) voice->loop = loop;
}

bool AudioMixer::Loop(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(handle);
    return voice && voice->loop;
}

void AudioMixer::SetVolume(VoiceHandle handle, float volume) {
    std::lock_guard lock(mutex);
    if (Voice* voice = FindForChange(handle, "SetVolume"))
        voice->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::Volume(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(handle);
    return voice ? voice->volume : 0.0f;
}

void AudioMixer::SetPitch(VoiceHandle handle, float pitch) {
    std::lock_guard lock(mutex);
    Voice* voice = FindForChange(handle, "SetPitch");
    if (!voice) return;
    float clamped = pitch > kMaxPitch ? kMaxPitch : pitch >= kMinPitch ? pitch : kMinPitch;
    if (clamped != pitch && !voice->pitchLogged) {
        // Once per voice: a pitch curve that dips below zero would otherwise log every frame.
        voice->pitchLogged = true;
        log.Error("[AudioMixer] voice " + std::to_string(handle.index) + ": pitch " + std::to_string(pitch) +
                  " is out of range; using " + std::to_string(clamped));
    }
    voice->pitch = clamped;
}

float AudioMixer::Pitch(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(handle);
    return voice ? voice->pitch : 1.0f;
}

void AudioMixer::SetPlayPosition(VoiceHandle handle, double seconds) {
    std::lock_guard lock(mutex);
    Voice* voice = FindForChange(handle, "SetPlayPosition");
    if (!voice) return;
    if (!voice->clip || std::isnan(seconds)) {
        voice->position = 0.0;
        return;
    }
    voice->position = std::clamp(seconds, 0.0, voice->clip->Duration()) * voice->clip->SampleRate();
}

double AudioMixer::PlayPosition(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(handle);
    if (!voice || !voice->clip) return 0.0;
    return voice->position / voice->clip->SampleRate();
}

void AudioMixer::Play(VoiceHandle handle) {
    std::lock_guard lock(mutex);
    if (Voice* voice = FindForChange(handle, "Play")) Start(*voice, 0);
}

void AudioMixer::PlayDelayed(VoiceHandle handle, double seconds) {
    std::lock_guard lock(mutex);
    Voice* voice = FindForChange(handle, "PlayDelayed");
    if (!voice) return;
    double frames = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds) * sampleRate;
    Start(*voice, static_cast<std::uint64_t>(std::llround(std::min(frames, 1e15))));
}

void AudioMixer::Stop(VoiceHandle handle) {
    std::lock_guard lock(mutex);
    Voice* voice = FindForChange(handle, "Stop");
    if (!voice) return;
    voice->playing = false;
    Rewind(*voice);
}

bool AudioMixer::IsPlaying(VoiceHandle handle) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(handle);
    return voice && voice->playing;
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex);
    masterVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(mutex);
    return masterVolume;
}

void AudioMixer::SetCapture(std::vector<float>* buffer) {
    std::lock_guard lock(mutex);
    capture = buffer;
}

void AudioMixer::Advance(double seconds) {
    std::lock_guard lock(mutex);
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
        log.Error("[AudioMixer] Advance by " + std::to_string(seconds) + " s ignored");
        return;
    }
    // The small epsilon keeps 1/60 s steps, which are not exact in binary, from
    // dropping a frame to rounding every so often.
    pendingFrames += seconds * sampleRate;
    double whole = std::floor(pendingFrames + 1e-6);
    pendingFrames -= whole;
    auto frames = static_cast<std::size_t>(whole);
    if (capture) {
        std::size_t start = capture->size();
        capture->resize(start + frames);
        Mix(capture->data() + start, frames);
    } else {
        Mix(nullptr, frames);
    }
}

void AudioMixer::Render(float* out, std::size_t frames) {
    std::lock_guard lock(mutex);
    Mix(out, frames);
    if (capture) capture->insert(capture->end(), out, out + frames);
}

void AudioMixer::RenderStereo(float* interleaved, std::size_t frames) {
    std::lock_guard lock(mutex);
    Mix(interleaved, frames);
    if (capture) capture->insert(capture->end(), interleaved, interleaved + frames);
    // Spread the mono mix from the back so that no sample is overwritten before it is copied.
    for (std::size_t i = frames; i-- > 0;) {
        interleaved[2 * i + 1] = interleaved[i];
        interleaved[2 * i] = interleaved[i];
    }
}

AudioMixer::Voice* AudioMixer::Find(VoiceHandle handle) {
    if (handle.index >= voices.size()) return nullptr;
    Voice& voice = voices[handle.index];
    return voice.inUse && voice.generation == handle.generation ? &voice : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceHandle handle) const {
    return const_cast<AudioMixer*>(this)->Find(handle);
}

AudioMixer::Voice* AudioMixer::FindForChange(VoiceHandle handle, const char* operation) {
    Voice* voice = Find(handle);
    if (!voice)
        log.Error(std::string("[AudioMixer] ") + operation + " on an invalid voice handle (index " +
                  std::to_string(handle.index) + ", generation " + std::to_string(handle.generation) + ")");
    return voice;
}

void AudioMixer::Start(Voice& voice, std::uint64_t delayFrames) {
    if (!voice.clip) {
        log.Error("[AudioMixer] voice " + std::to_string(&voice - voices.data()) + " has no clip to play");
        return;
    }
    if (voice.playing) Rewind(voice);
    // An empty clip has already lasted its whole duration.
    voice.playing = HasSamples(voice.clip);
    voice.delayFrames = voice.playing ? delayFrames : 0;
}

void AudioMixer::Rewind(Voice& voice) {
    voice.position = 0.0;
    voice.delayFrames = 0;
}

void AudioMixer::Mix(float* out, std::size_t frames) {
    if (out) std::fill(out, out + frames, 0.0f);
    for (Voice& voice : voices)
        if (voice.inUse && voice.playing) MixVoice(voice, out, frames);
    if (out)
        for (std::size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    clockFrames += frames;
}

// The same loop moves the position whether or not samples are written, so a
// headless Advance and a device Render leave a voice in exactly the same state; with
// no output and exact arithmetic the loop is skipped for its closed form.
void AudioMixer::MixVoice(Voice& voice, float* out, std::size_t frames) const {
    std::size_t frame = static_cast<std::size_t>(std::min<std::uint64_t>(voice.delayFrames, frames));
    voice.delayFrames -= frame;

    const std::vector<float>& samples = voice.clip->Samples();
    const std::size_t count = voice.clip->SampleCount();
    // A silent clip has its length but no samples: it adds nothing to an output.
    if (voice.clip->IsSilent()) out = nullptr;
    const double length = static_cast<double>(count);
    // Pitch is the playback rate; a clip at another rate is resampled on the way.
    const double step = static_cast<double>(voice.pitch) * voice.clip->SampleRate() / sampleRate;
    const float gain = voice.volume * masterVolume;

    if (!out && length > 0.0 && OnExactGrid(step) && OnExactGrid(voice.position) &&
        static_cast<double>(frames - frame) * step < kExactLimit && step > 0.0) {
        // No output: the closed form of the loop below, to the last bit (see OnExactGrid).
        const double end = voice.position + static_cast<double>(frames - frame) * step;
        if (voice.loop) {
            voice.position = std::fmod(end, length);
        } else if (end >= length) {
            voice.playing = false;
            Rewind(voice);
        } else {
            voice.position = end;
        }
        return;
    }

    for (; frame < frames; ++frame) {
        if (voice.position >= length) {
            if (!voice.loop) break;
            voice.position = std::fmod(voice.position, length);
        }
        if (out) {
            auto index = static_cast<std::size_t>(voice.position);
            float fraction = static_cast<float>(voice.position - static_cast<double>(index));
            float next = index + 1 < count ? samples[index + 1] : voice.loop ? samples[0] : 0.0f;
            out[frame] += gain * (samples[index] + (next - samples[index]) * fraction);
        }
        voice.position += step;
    }
    // Checked after the loop too, so that a sound is over the moment its last sample has played.
    if (voice.position >= length) {
        if (voice.loop) {
            voice.position = std::fmod(voice.position, length);
        } else {
            voice.playing = false;
            Rewind(voice);
        }
    }
}

}  // namespace epoch
