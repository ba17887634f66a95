/*
 * Serves a clip from its file when the stored bytes pass the checks, and otherwise synthesises it
 * and writes the file for the next request. Clip settles the sample rate first, since both the
 * file name and the key depend on it, then TryRead decides whether the file can be used. Encode
 * and TryRead share one byte layout, so a change to one needs the same change in the other. A
 * rejected file counts as a miss and is written again under the same name.
 */
#include "platform/audio/SoundCache.h"

#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace epoch {

namespace {

constexpr char kMagic[8] = {'E', 'P', 'C', 'L', 'I', 'P', '0', '1'};
// Magic, synth version, rate, key, frame count; then the samples; then the checksum.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 8;
constexpr std::size_t kChecksumBytes = 8;

// Passing an earlier result as `hash` continues that hash, so two chained calls give the same
// value as one call over the joined text.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The newline that ends the prefix keeps the rate's digits apart from the definition: rate 4410
// with a text starting "0" does not hash like rate 44100.
std::uint64_t KeyOf(std::string_view definition, int sampleRate) {
    const std::string prefix =
        "synth " + std::to_string(SoundSynth::kVersion) + " rate " + std::to_string(sampleRate) + "\n";
    return Fnv1a(definition, Fnv1a(prefix));
}

// Fixed little-endian fields, so that a file means the same on every machine.
template <class T>
void Put(std::string& out, T value) {
    static_assert(std::is_unsigned_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <class T>
T Take(std::string_view bytes, std::size_t at) {
    T value = 0;
    // Going through unsigned char stops a byte of 0x80 or more from being sign-extended over the
    // higher bytes. The caller checks that the bytes exist.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::string Encode(std::uint64_t key, int sampleRate, const std::vector<float>& samples) {
    std::string out;
    out.reserve(kHeaderBytes + samples.size() * 4 + kChecksumBytes);
    out.append(kMagic, sizeof kMagic);
    Put(out, static_cast<std::uint32_t>(SoundSynth::kVersion));
    Put(out, static_cast<std::uint32_t>(sampleRate));
    Put(out, key);
    Put(out, static_cast<std::uint64_t>(samples.size()));
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
    } else {
        for (float sample : samples) {
            std::uint32_t bits;
            std::memcpy(&bits, &sample, 4);
            Put(out, bits);
        }
    }
    // The hash is computed before Put appends to the string, so it covers the header and samples
    // but not itself.
    Put(out, Fnv1a(out));
    return out;
}

// A name made only of letters, digits, '-' and '_', whatever the patch calls itself.
std::string SafeName(std::string_view name) {
    std::string safe;
    for (char c : name.substr(0, 64)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        safe.push_back(plain ? c : '_');
    }
    return safe.empty() ? "clip" : safe;
}

}  // namespace

SoundCache::SoundCache(std::filesystem::path folder, Log& logTo)
    : log(logTo), files(std::move(folder), logTo, "Sound cache"), synth(logTo) {}

std::string SoundCache::FileName(std::string_view patchName, std::string_view definition, int sampleRate) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t key = KeyOf(definition, sampleRate);
    std::string hex(16, '0');
    // Fills the digits from the right, four bits at a time: a key of 0x2F gives fourteen zeros and
    // then "2f".
    for (int i = 15; i >= 0; --i, key >>= 4) hex[static_cast<std::size_t>(i)] = kHex[key & 0xF];
    return SafeName(patchName) + ".v" + std::to_string(SoundSynth::kVersion) + "." + hex + ".clip";
}

AudioClip SoundCache::Clip(const SynthPatch& patch, std::string_view definition, int sampleRate) {
    // The checked rate is used from here on, so a bad rate shares its file with the default rate
    // and Render does not log it a second time.
    const int rate = synth.CheckedRate(patch, sampleRate);
    const std::string fileName = FileName(patch.name, definition, rate);
    const std::uint64_t key = KeyOf(definition, rate);
    std::vector<float> samples;
    if (TryRead(fileName, key, rate, patch, samples)) {
        ++read;
        return AudioClip(patch.name, rate, std::move(samples));
    }
    AudioClip clip = synth.Render(patch, rate);
    ++synthesised;
    files.WriteAtomically(fileName, Encode(key, clip.SampleRate(), clip.Samples()));
    return clip;
}

bool SoundCache::TryRead(const std::string& fileName, std::uint64_t key, int sampleRate,
                         const SynthPatch& patch, std::vector<float>& samples) {
    std::optional<std::string> bytes = files.Read(fileName);
    if (!bytes) return false;  // not there yet (or unreadable, which Read logged)
    const std::string_view data = *bytes;
    // Set only by the last check below. That check asks FrameCount rather than trusting the stored
    // count, which also logs a cut length on a cache hit. At 44100 Hz, 0.1 s is 4410 frames, so
    // the file must hold 32 + 17640 + 8 = 17680 bytes.
    std::size_t frames = 0;
    const char* problem = nullptr;
    // This test must come first: the later ones read at fixed offsets, and the size minus the
    // checksum would wrap around for a tiny file.
    if (data.size() < kHeaderBytes + kChecksumBytes) {
        problem = "it is too short";
    } else if (std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) {
        problem = "it is not a clip file";
    } else if (Take<std::uint64_t>(data, data.size() - kChecksumBytes) !=
               Fnv1a(data.substr(0, data.size() - kChecksumBytes))) {
        problem = "its checksum does not match";
    } else if (Take<std::uint32_t>(data, 8) != static_cast<std::uint32_t>(SoundSynth::kVersion) ||
               Take<std::uint32_t>(data, 12) != static_cast<std::uint32_t>(sampleRate) ||
               Take<std::uint64_t>(data, 16) != key) {
        problem = "it holds another clip";
    } else if (frames = synth.FrameCount(patch, sampleRate);
               Take<std::uint64_t>(data, 24) != frames ||
               data.size() != kHeaderBytes + frames * 4 + kChecksumBytes) {
        problem = "its length does not match the patch";
    }
    if (problem) {
        log.Error("Sound cache: " + files.PathOf(fileName).string() + " is damaged (" + problem +
                  "); synthesising the clip again");
        return false;
    }
    // The output is touched only after every check has passed, so a failed read leaves it as the
    // caller gave it.
    samples.resize(frames);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(samples.data(), data.data() + kHeaderBytes, frames * 4);
    } else {
        for (std::size_t i = 0; i < frames; ++i) {
            const std::uint32_t bits = Take<std::uint32_t>(data, kHeaderBytes + i * 4);
            std::memcpy(&samples[i], &bits, 4);
        }
    }
    return true;
}

}  // namespace epoch
