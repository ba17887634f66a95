/*
 * Loads the whole file into memory, checks the RIFF/WAVE header, then walks the chunks until it
 * meets the sample data and turns it into floats. The format chunk has to come before the data
 * chunk, because the data branch returns at once and needs the channel count and rate filled in by
 * then. Each refusal logs one line and gives back an empty optional.
 */
#include "platform/audio/WavReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/RegularFile.h"

namespace epoch {

namespace {

std::uint32_t GetU16(const unsigned char* at) {
    return at[0] | (at[1] << 8);
}

std::uint32_t GetU32(const unsigned char* at) {
    // The top byte is widened to unsigned before the shift, since 0x80 << 24 does not fit in an
    // int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace

std::optional<WavReader::Sound> WavReader::Read(const std::string& path) const {
    std::string text;
    std::string error;
    if (ReadRegularFile(path, kContentMaxBytes, text, error) != FileReadStatus::Ok) {
        log.Error("[WavReader] " + path + ": cannot open" + (error.empty() ? "" : " (" + error + ")"));
        return std::nullopt;
    }
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    auto fail = [&](const char* problem) {
        log.Error("[WavReader] " + path + ": " + problem);
        return std::nullopt;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");

    Sound sound;
    bool haveFormat = false;
    // Chunks are walked rather than assumed at fixed offsets, so files with
    // extra chunks (lists, cues) written by other tools still read.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = GetU32(chunk + 4);
        const std::size_t body = at + 8;
        // Comparing with the bytes left avoids a sum that could wrap; the loop condition keeps
        // body within the file.
        if (size > bytes.size() - body) return fail("a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return fail("format chunk too short");
            const unsigned char* format = bytes.data() + body;
            if (GetU16(format) != 1 || GetU16(format + 14) != 16) return fail("not 16-bit PCM");
            sound.channels = static_cast<int>(GetU16(format + 2));
            sound.sampleRate = static_cast<int>(GetU32(format + 4));
            // A stored rate of 2^31 or more turns negative in the cast and is refused here too.
            if (sound.channels < 1 || sound.sampleRate <= 0) return fail("bad channel count or sample rate");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail("data before the format chunk");
            // An odd last byte is dropped: a size of 5 gives 2 samples.
            sound.samples.resize(size / 2);
            for (std::size_t i = 0; i < sound.samples.size(); ++i) {
                auto pcm = static_cast<std::int16_t>(GetU16(bytes.data() + body + 2 * i));
                // -32768 / 32767 lies just below -1, so max holds it at -1; 32767 reads back as
                // exactly 1.
                sound.samples[i] = std::max(-1.0f, static_cast<float>(pcm) / 32767.0f);
            }
            return sound;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return fail("no data chunk");
}

}  // namespace epoch
