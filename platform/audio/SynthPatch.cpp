/*
 * Turns a JSON document into a SynthPatch, logging each problem with its path and carrying on with
 * defaults. FromJson reads the top-level fields and hands each object in "layers" to ReadLayer,
 * which reads the nested envelope and vibrato the same way. The small readers share one contract:
 * they write to their output only when the value is present and valid, so whatever the field held
 * before the call is its default. Paths are built up with Member as the reading goes deeper, so a
 * message points at the exact key.
 */
#include "platform/audio/SynthPatch.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace epoch {

namespace {

using nlohmann::json;

// The limits a number can be held to. InRange and Describe both switch on this, so a new entry
// needs a case in each.
enum class Range { NonNegative, Positive, Unit };

void Fail(Log& log, const std::string& path, std::string_view problem) {
    std::string line = "[SynthPatch] ";
    line += path;
    line += ": ";
    line += problem;
    log.Error(line);
}

// Extends a path by one key: "$.layers[1]" and "gain" give "$.layers[1].gain".
std::string Member(const std::string& path, std::string_view key) {
    std::string member = path;
    member += '.';
    member += key;
    return member;
}

// Unknown keys are reported because they are nearly always misspelt known
// ones, whose silent default would otherwise be hard to notice by ear.
void CheckKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> known,
               Log& log) {
    for (const auto& item : object.items()) {
        bool found = false;
        for (std::string_view key : known) found = found || item.key() == key;
        if (!found) Fail(log, Member(path, item.key()), "unknown key");
    }
}

// NaN fails each of these comparisons, so it is out of range for every entry.
bool InRange(float value, Range range) {
    switch (range) {
        case Range::NonNegative:
            return value >= 0.0f;
        case Range::Positive:
            return value > 0.0f;
        case Range::Unit:
            return value >= 0.0f && value <= 1.0f;
    }
    return false;
}

const char* Describe(Range range) {
    switch (range) {
        case Range::NonNegative:
            return "expected a number >= 0";
        case Range::Positive:
            return "expected a number > 0";
        case Range::Unit:
            return "expected a number from 0 to 1";
    }
    return "expected a number";
}

// Reads object[key] into `out` when present and valid; returns whether it was present.
bool ReadNumber(const json& object, const std::string& path, std::string_view key, Range range, float& out,
                Log& log) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    // NaN stands in for a value of the wrong type, so the single test below rejects a string, an
    // infinity and an out-of-range number with the same message.
    float value = it->is_number() ? it->get<float>() : std::numeric_limits<float>::quiet_NaN();
    if (!std::isfinite(value) || !InRange(value, range)) {
        Fail(log, Member(path, key), Describe(range));
        // True although the value was refused: the key is there, so callers that log "missing" on
        // false do not report the same field twice.
        return true;
    }
    out = value;
    return true;
}

void ReadBool(const json& object, const std::string& path, std::string_view key, bool& out, Log& log) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_boolean()) {
        Fail(log, Member(path, key), "expected true or false");
        return;
    }
    out = it->get<bool>();
}

void ReadString(const json& object, const std::string& path, std::string_view key, std::string& out,
                Log& log) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_string()) {
        Fail(log, Member(path, key), "expected a string");
        return;
    }
    out = it->get<std::string>();
}

void ReadSeed(const json& object, const std::string& path, std::uint32_t& out, Log& log) {
    auto it = object.find("seed");
    if (it == object.end()) return;
    // The limit is tested on the 64-bit value, before narrowing; otherwise 4294967296 would
    // quietly become seed 0. Negative numbers and fractions fail the unsigned test.
    bool valid =
        it->is_number_unsigned() && it->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
    if (!valid) {
        Fail(log, Member(path, "seed"), "expected a whole number from 0 to 4294967295");
        return;
    }
    out = static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

// Returns the object at object[key], or nullptr when it is absent or (logged) not an object.
const json* ReadObject(const json& object, const std::string& path, std::string_view key, Log& log) {
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!it->is_object()) {
        Fail(log, Member(path, key), "expected an object");
        return nullptr;
    }
    // Points into the caller's document, so it is valid only while that document lives unchanged.
    return &*it;
}

void ReadWaveform(const json& object, const std::string& path, SynthPatch::Waveform& out, Log& log) {
    auto it = object.find("waveform");
    if (it == object.end()) return;
    static constexpr struct {
        std::string_view name;
        SynthPatch::Waveform waveform;
    } kNames[] = {{"sine", SynthPatch::Waveform::Sine},
                  {"square", SynthPatch::Waveform::Square},
                  {"triangle", SynthPatch::Waveform::Triangle},
                  {"saw", SynthPatch::Waveform::Saw},
                  {"noise", SynthPatch::Waveform::Noise}};
    // Names must match exactly, so "Sine" is refused. A value that is not a string skips the
    // search and falls through to the same error, which prints it as JSON.
    if (it->is_string()) {
        const std::string& name = it->get_ref<const std::string&>();
        for (const auto& entry : kNames) {
            if (entry.name == name) {
                out = entry.waveform;
                return;
            }
        }
    }
    Fail(log, Member(path, "waveform"),
         "expected one of sine, square, triangle, saw, noise; got " + it->dump());
}

SynthPatch::Layer ReadLayer(const json& object, const std::string& path, Log& log) {
    SynthPatch::Layer layer;
    CheckKeys(object, path,
              {"waveform", "frequency", "endFrequency", "start", "duration", "gain", "lowPass", "envelope",
               "vibrato"},
              log);
    // Read before the frequency, because the check for a missing frequency depends on the
    // waveform: noise has no pitch and may leave it out.
    ReadWaveform(object, path, layer.waveform, log);
    bool hasFrequency = ReadNumber(object, path, "frequency", Range::Positive, layer.startFrequency, log);
    if (!hasFrequency && layer.waveform != SynthPatch::Waveform::Noise)
        Fail(log, Member(path, "frequency"), "missing");
    // Must sit between the two reads. It makes the start pitch the default end pitch, so a layer
    // with only "frequency": 900 holds 900 Hz instead of sweeping to the struct's 440.
    layer.endFrequency = layer.startFrequency;
    ReadNumber(object, path, "endFrequency", Range::Positive, layer.endFrequency, log);
    ReadNumber(object, path, "start", Range::NonNegative, layer.startTime, log);
    // A layer without a duration is logged but kept, and plays for the struct's default of 0.1 s.
    if (!ReadNumber(object, path, "duration", Range::Positive, layer.duration, log))
        Fail(log, Member(path, "duration"), "missing");
    ReadNumber(object, path, "gain", Range::NonNegative, layer.gain, log);
    ReadNumber(object, path, "lowPass", Range::Positive, layer.lowPassHz, log);

    // Each key stands alone: an envelope that gives only "sustain" keeps the default attack, decay
    // and release.
    if (const json* envelope = ReadObject(object, path, "envelope", log)) {
        std::string envelopePath = Member(path, "envelope");
        CheckKeys(*envelope, envelopePath, {"attack", "decay", "sustain", "release"}, log);
        ReadNumber(*envelope, envelopePath, "attack", Range::NonNegative, layer.envelope.attack, log);
        ReadNumber(*envelope, envelopePath, "decay", Range::NonNegative, layer.envelope.decay, log);
        ReadNumber(*envelope, envelopePath, "sustain", Range::Unit, layer.envelope.sustain, log);
        ReadNumber(*envelope, envelopePath, "release", Range::NonNegative, layer.envelope.release, log);
    }
    // Rate and depth both default to 0, and the synth applies vibrato only when both are above 0,
    // so giving just one leaves it off.
    if (const json* vibrato = ReadObject(object, path, "vibrato", log)) {
        std::string vibratoPath = Member(path, "vibrato");
        CheckKeys(*vibrato, vibratoPath, {"rate", "depth"}, log);
        ReadNumber(*vibrato, vibratoPath, "rate", Range::NonNegative, layer.vibrato.rate, log);
        ReadNumber(*vibrato, vibratoPath, "depth", Range::NonNegative, layer.vibrato.depth, log);
    }
    return layer;
}

}  // namespace

SynthPatch SynthPatch::FromJson(const nlohmann::json& source, Log& log) {
    SynthPatch patch;
    const std::string root = "$";
    // Nothing can be looked up in a non-object, so the result is a default patch with no layers,
    // which renders to an empty clip.
    if (!source.is_object()) {
        Fail(log, root, "expected an object");
        return patch;
    }
    CheckKeys(source, root, {"name", "layers", "gain", "normalize", "seed", "length"}, log);
    ReadString(source, root, "name", patch.name, log);
    ReadNumber(source, root, "gain", Range::NonNegative, patch.gain, log);
    ReadBool(source, root, "normalize", patch.normalize, log);
    ReadSeed(source, root, patch.seed, log);
    // Zero is accepted here because it has a meaning: the length then comes from the layer that
    // ends last.
    ReadNumber(source, root, "length", Range::NonNegative, patch.length, log);

    auto layers = source.find("layers");
    if (layers == source.end()) {
        Fail(log, Member(root, "layers"), "missing");
    } else if (!layers->is_array()) {
        Fail(log, Member(root, "layers"), "expected an array");
    } else {
        patch.layers.reserve(layers->size());
        for (std::size_t i = 0; i < layers->size(); ++i) {
            // The path uses the index in the JSON array, which can differ from the index in the
            // patch once a layer is dropped. If entry 0 is dropped, entry 1 is still reported as
            // "$.layers[1]" but is stored at 0, and the synth mixes that stored index into its
            // noise seed.
            std::string layerPath = Member(root, "layers") + "[" + std::to_string(i) + "]";
            const nlohmann::json& layer = (*layers)[i];
            // A layer that is not even an object is dropped rather than played as a default beep.
            if (!layer.is_object()) {
                Fail(log, layerPath, "expected an object");
                continue;
            }
            patch.layers.push_back(ReadLayer(layer, layerPath, log));
        }
    }
    // Returned even when problems were logged; the log is the only sign of them.
    return patch;
}

}  // namespace epoch
