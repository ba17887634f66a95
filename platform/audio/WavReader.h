#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace epoch {

// Reads back a 16-bit PCM WAV file such as WavWriter writes, so that tests and
// tools can inspect what was recorded. Other encodings are refused.
class WavReader {
public:
    struct Sound {
        int sampleRate = 0;
        int channels = 0;
        std::vector<float> samples;  // interleaved when stereo, in [-1, 1]
    };

    explicit WavReader(Log& logTo) : log(logTo) {}

    // Logs why and returns nothing when the file is missing or not 16-bit PCM.
    std::optional<Sound> Read(const std::string& path) const;

private:
    Log& log;
};

}  // namespace epoch
