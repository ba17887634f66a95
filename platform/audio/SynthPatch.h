#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"

namespace epoch {

// The recipe of one procedural sound: layers of simple oscillators, each with
// its own pitch sweep, place in time and volume envelope, summed and scaled.
// Sounds are authored as data (JSON) so that no sound files ship with the game.
//
// JSON form (every key but "layers", a layer's "duration" and, for tonal
// layers, "frequency" is optional):
//   { "name": "Shoot", "gain": 0.8, "normalize": true, "seed": 7, "length": 0.3,
//     "layers": [ { "waveform": "square", "frequency": 900, "endFrequency": 120,
//                   "start": 0, "duration": 0.12, "gain": 0.6, "lowPass": 3000,
//                   "envelope": { "attack": 0.002, "decay": 0.05, "sustain": 0.3, "release": 0.04 },
//                   "vibrato": { "rate": 6, "depth": 0.3 } } ] }
struct SynthPatch {
    enum class Waveform { Sine, Square, Triangle, Saw, Noise };

    // Linear attack to full level, decay to the sustain level, and a release
    // that fades to silence over the last `release` seconds of the layer.
    struct Envelope {
        float attack = 0.002f;  // seconds
        float decay = 0.0f;     // seconds
        float sustain = 1.0f;   // level 0..1
        float release = 0.01f;  // seconds
    };

    // Periodic pitch wobble; a depth of 0 turns it off.
    struct Vibrato {
        float rate = 0.0f;   // Hz
        float depth = 0.0f;  // semitones above and below the swept pitch
    };

    struct Layer {
        Waveform waveform = Waveform::Sine;
        // Pitch at the start and the end of the layer, swept exponentially
        // (equal musical steps per second). Noise ignores it.
        float startFrequency = 440.0f;
        float endFrequency = 440.0f;
        float startTime = 0.0f;  // seconds into the clip
        float duration = 0.1f;   // seconds, release included
        Envelope envelope;
        float gain = 1.0f;
        float lowPassHz = 0.0f;  // one-pole low-pass cutoff; 0 = off
        Vibrato vibrato;
    };

    std::string name;
    std::vector<Layer> layers;
    float gain = 1.0f;
    // When set, the mix is scaled so that its loudest sample reaches `gain`.
    bool normalize = false;
    // Seeds the noise layers; the same patch always renders the same samples.
    std::uint32_t seed = 1;
    // Clip length in seconds; 0 = until the last layer ends. A fixed length
    // keeps a music loop on its beat grid.
    float length = 0.0f;

    // Reads a patch. Every problem is logged with its JSON path (for example
    // "$.layers[1].envelope.sustain") and the field keeps its default, so a
    // slightly wrong patch still sounds.
    static SynthPatch FromJson(const nlohmann::json& json, Log& log);
};

}  // namespace epoch
