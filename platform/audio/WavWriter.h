#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"

namespace epoch {

// Writes float samples as a 16-bit PCM WAV file, for listening to what a
// headless run played. The file is written next to its destination and then
// renamed over it, so a reader never sees half a file.
class WavWriter {
public:
    explicit WavWriter(Log& logTo) : log(logTo) {}

    // `samples` are interleaved when channels is 2; values outside [-1, 1] are
    // clamped. Returns false, and logs why, when the file cannot be written.
    bool Write(const std::string& path, std::span<const float> samples, int channels = 1,
               int sampleRate = AudioClip::kDefaultSampleRate) const;
    bool Write(const std::string& path, const AudioClip& clip) const;

private:
    Log& log;
};

}  // namespace epoch
