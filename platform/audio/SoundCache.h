#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/SynthPatch.h"
#include "platform/base/Log.h"
#include "platform/store/DataDirectory.h"

namespace epoch {

// Synthesised clips kept in a folder of the data directory, so that a start after
// the first reads the samples instead of computing them again. A file is named by
// the patch, the synth's version and a hash of the patch's definition and the
// rate: a changed patch, rate or synth gets a file of its own. Each file carries
// its key, its frame count and a checksum of the whole; a file that is short,
// damaged or does not match is logged and the clip is synthesised and stored again.
// Files are replaced with the data folder's durable write.
class SoundCache {
public:
    SoundCache(std::filesystem::path folder, Log& logTo);

    // The clip of `patch` at `sampleRate`. `definition` is the patch's source text
    // (any stable form of it): it keys the file. Either way the synth's own lines
    // (a bad rate, a cut length) are logged as a fresh render logs them.
    AudioClip Clip(const SynthPatch& patch, std::string_view definition, int sampleRate);

    // The file that holds this clip, inside the cache's folder.
    static std::string FileName(std::string_view patchName, std::string_view definition, int sampleRate);
    const std::filesystem::path& Folder() const { return files.Path(); }

    // What the cache did so far: clips read from files and clips synthesised.
    int ClipsRead() const { return read; }
    int ClipsSynthesised() const { return synthesised; }

private:
    bool TryRead(const std::string& fileName, std::uint64_t key, int sampleRate, const SynthPatch& patch,
                 std::vector<float>& samples);

    Log& log;
    DataDirectory files;
    SoundSynth synth;
    int read = 0;
    int synthesised = 0;
};

}  // namespace epoch
