/*
 * Checks the arguments and builds the whole WAV image in memory before touching the disk, so a
 * call refused for its arguments creates no file. The bytes then go to a temporary beside the
 * target, which is renamed over it once flushed and closed. Header fields and samples are appended
 * low byte first, in the order the format lays them out. The clip overload takes the same path as
 * mono.
 */
#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

namespace epoch {

namespace {

void PutU16(std::vector<char>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::vector<char>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutTag(std::vector<char>& bytes, std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

std::int16_t ToPcm16(float sample) {
    // NaN becomes silence first, because clamp would pass it through and lround has no meaningful
    // result for it.
    float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    // 0.5 gives 16383.5, which rounds away from zero to 16384; -1 gives -32767, so -32768 is never
    // produced.
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
}

}  // namespace

bool WavWriter::Write(const std::string& path, std::span<const float> samples, int channels,
                      int sampleRate) const {
    if (channels != 1 && channels != 2) {
        log.Error("[WavWriter] " + path + ": " + std::to_string(channels) +
                  " channels; only 1 or 2 are written");
        return false;
    }
    if (sampleRate <= 0) {
        log.Error("[WavWriter] " + path + ": sample rate " + std::to_string(sampleRate) + " is not positive");
        return false;
    }
    // Mono always divides evenly, so only stereo can fail here: 5 samples would leave half a
    // frame.
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        log.Error("[WavWriter] " + path + ": " + std::to_string(samples.size()) +
                  " samples do not fill whole stereo frames");
        return false;
    }
    const std::uint64_t dataBytes = samples.size() * sizeof(std::int16_t);
    // The RIFF size field counts what follows its own first 8 bytes, 36 header bytes plus the
    // data; taking 36 off the limit keeps that sum within 32 bits.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 36) {
        log.Error("[WavWriter] " + path + ": too long for a WAV file");
        return false;
    }

    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    // Bytes per frame, 2 for mono and 4 for stereo. Times the sample rate it gives the byte rate
    // field: 44100 in stereo makes 176400.
    const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
    PutTag(bytes, "RIFF");
    PutU32(bytes, static_cast<std::uint32_t>(36 + dataBytes));
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);  // integer PCM
    PutU16(bytes, static_cast<std::uint16_t>(channels));
    PutU32(bytes, static_cast<std::uint32_t>(sampleRate));
    PutU32(bytes, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    PutU16(bytes, blockAlign);
    PutU16(bytes, 16);
    PutTag(bytes, "data");
    PutU32(bytes, static_cast<std::uint32_t>(dataBytes));
    for (float sample : samples) PutU16(bytes, static_cast<std::uint16_t>(ToPcm16(sample)));

    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out write errors still held in the buffer while the old target is
        // untouched and the temporary can be removed.
        if (!file || !file.flush()) {
            log.Error("[WavWriter] " + path + ": cannot write " + temporary);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    // The stream went out of scope above, so the file is closed before it is renamed.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        log.Error("[WavWriter] " + path + ": cannot replace the file: " + error.message());
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

bool WavWriter::Write(const std::string& path, const AudioClip& clip) const {
    return Write(path, clip.Samples(), 1, clip.SampleRate());
}

}  // namespace epoch
