/*
 * Reads the sound list and fills the audio manager with records that each carry a playable clip.
 * BuildAudio makes the manager and calls LoadSounds, which parses the JSON into entry structs
 * through their field visitors and then copies each entry into the manager's own type. A
 * ClipRenderer shared by both lists turns the patch an entry names into a clip. Problems gather in
 * one ContentReport instead of stopping the load, and BuildAudio logs them at the end.
 */
#include "content/scenes/AudioSetup.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "content/ContentLibrary.h"
#include "content/ContentReader.h"
#include "feedback/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundCache.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/SynthPatch.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

// The strings are the spellings of the enum in JSON. The specialization has to stand before any
// code that makes the compiler instantiate EnumNames for this type.
template <>
struct EnumNames<AudioManager::SoundType> {
    static constexpr std::pair<const char*, AudioManager::SoundType> values[] = {
        {"SoundEffect", AudioManager::SoundType::SoundEffect},
        {"Music", AudioManager::SoundType::Music},
    };
};

namespace {

// Serves both as the path below the content root and as the file name in reports.
constexpr const char* kSoundsFile = "config/sounds.json";
// The patch reader's own prefix, dropped where the report names the file instead.
constexpr std::string_view kPatchPrefix = "[SynthPatch] ";

// The fields every sound record shares, as written in config/sounds.json; "patch"
// names the synth patch in sounds/ that becomes the clip.
struct SoundEntry {
    std::string id;
    std::string patch;
    AudioManager::SoundType soundType = AudioManager::SoundType::SoundEffect;
    float volume = 1;
    float startPitch = 1;

    // Named apart from VisitFields so that each derived entry can visit the shared fields first
    // and then its own.
    template <class V>
    void VisitSoundFields(V& v) {
        v.Field("id", id);
        v.Field("patch", patch);
        v.Field("soundType", soundType);
        v.Field("volume", volume);
        v.Field("startPitch", startPitch);
    }
    // Leaves out `patch`, which the manager's record does not get from here: LoadSounds sets the
    // clip separately, from ClipRenderer.
    void CopyTo(AudioManager::Sound& sound) const {
        sound.id = id;
        sound.soundType = soundType;
        sound.volume = volume;
        sound.startPitch = startPitch;
    }
};

struct SimpleEntry : SoundEntry {
    bool playAndLoopOnStart = false;

    template <class V>
    void VisitFields(V& v) {
        VisitSoundFields(v);
        v.Field("playAndLoopOnStart", playAndLoopOnStart);
    }
};

struct PitchEntry : SoundEntry {
    float resetTime = 0.5f;
    float endPitch = 1.5f;
    float currentPitch = 1;
    float pitchIncrease = 0.1f;

    template <class V>
    void VisitFields(V& v) {
        VisitSoundFields(v);
        v.Field("resetTime", resetTime);
        v.Field("endPitch", endPitch);
        v.Field("currentPitch", currentPitch);
        v.Field("pitchIncrease", pitchIncrease);
    }
};

// Renders the patches, each once, at the mixer's rate.
class ClipRenderer {
public:
    ClipRenderer(Engine& owningEngine, std::filesystem::path contentRoot)
        : engine(owningEngine), root(std::move(contentRoot)) {}

    // Returns nullptr when the entry names no patch or the patch file cannot be read; the reason
    // is then in the report. `at` is the entry's JSON path, such as "simpleSounds[2]", and is used
    // only for a missing name, since later problems belong to the patch's own file.
    std::shared_ptr<const AudioClip> Clip(const SoundEntry& entry, const std::string& at,
                                          ContentReport& report) {
        if (entry.patch.empty()) {
            report.Add(kSoundsFile, at + ".patch", "missing: the name of a patch in sounds/ is required");
            return nullptr;
        }
        auto cached = clips.find(entry.patch);
        // The stored clip may be null: a second sound naming an unreadable patch gets the null
        // back without another read or a repeated report.
        if (cached != clips.end()) return cached->second;
        const std::string file = "sounds/" + entry.patch + ".json";
        nlohmann::json json;
        std::shared_ptr<const AudioClip> clip;
        if (ContentReader::ReadFile(root / "sounds" / (entry.patch + ".json"), file, json, report)) {
            // The patch reader logs each problem with its JSON path; collect them for the report.
            CapturingLogSink problems;
            // Declared after the sink it points to, so it is destroyed first and never outlives
            // it.
            Log patchLog;
            patchLog.SetSink(&problems);
            SynthPatch patch = SynthPatch::FromJson(json, patchLog);
            for (const auto& problem : problems.Entries()) {
                std::string_view line = problem.line;
                // A line "[SynthPatch] x: bad" is reported as "x: bad". The view points into the
                // captured entry, so the report is given a string copy.
                if (line.starts_with(kPatchPrefix)) line.remove_prefix(kPatchPrefix.size());
                report.Add(file, "", std::string(line));
            }
            // A run nobody hears needs only each clip's length: synthesis is most of a
            // headless start otherwise. A heard run synthesises each clip once into the
            // data folder's cache, when the run has one, and reads it on later starts.
            AudioSystem& audio = AudioSystem::Of(engine);
            const int rate = audio.Mixer().SampleRate();
            const SoundSynth synth(engine.GetLog());
            SoundCache* cache = engine.Services().Get<SoundCache>();
            // The unheard case is tested first, so such a run leaves the cache alone even when it
            // has one. The cache is given the parsed JSON written out again, with sorted keys and
            // no spacing, so reformatting a patch file does not change that text.
            AudioClip rendered = audio.Unheard() ? synth.RenderSilent(patch, rate)
                                 : cache         ? cache->Clip(patch, json.dump(), rate)
                                                 : synth.Render(patch, rate);
            clip = std::make_shared<const AudioClip>(std::move(rendered));
        }
        // Stored even when null, which is what lets the lookup above remember a failure.
        clips[entry.patch] = clip;
        return clip;
    }

private:
    Engine& engine;
    std::filesystem::path root;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
};

// Appends one entry per array element, including those with problems, so an index in `out` equals
// the index in the JSON and LoadSounds can rebuild the same path from it. A missing key counts as
// an empty list and returns true; only a value that is not a list returns false.
template <class Entry>
bool ReadList(const nlohmann::json& json, const char* key, std::vector<Entry>& out, ContentReport& report) {
    auto found = json.find(key);
    if (found == json.end()) return true;
    if (!found->is_array()) {
        report.Add(kSoundsFile, key, "wrong type: expected a list of sound records");
        return false;
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
        Entry entry;
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        ContentReader::Read((*found)[i], entry, report, kSoundsFile, at);
        if (entry.id.empty()) report.Add(kSoundsFile, at + ".id", "missing: a sound id is required");
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

// True only when this call added no problem. If the file cannot be read or is not an object, the
// manager's lists stay as they were; past that point both are replaced, and a sound whose clip
// failed is kept with a null clip.
bool LoadSounds(Engine& engine, const std::filesystem::path& contentRoot, AudioManager& manager,
                ContentReport& report) {
    // The report may already hold problems from other files, so success is judged by growth: 2
    // before and 3 after returns false.
    const std::size_t before = report.Problems().size();
    nlohmann::json json;
    if (!ContentReader::ReadFile(contentRoot / kSoundsFile, kSoundsFile, json, report)) return false;
    if (!json.is_object()) {
        report.Add(kSoundsFile, "", "expected an object");
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "simpleSounds" && it.key() != "pitchingSounds")
            report.Add(kSoundsFile, it.key(), "unknown field");
    std::vector<SimpleEntry> simple;
    std::vector<PitchEntry> pitching;
    ReadList(json, "simpleSounds", simple, report);
    ReadList(json, "pitchingSounds", pitching, report);

    // One renderer for both lists, so a patch named in each is rendered once and the sounds share
    // the clip.
    ClipRenderer renderer(engine, contentRoot);
    manager.simpleSounds.clear();
    for (std::size_t i = 0; i < simple.size(); ++i) {
        AudioManager::SimpleSound sound;
        simple[i].CopyTo(sound);
        sound.playAndLoopOnStart = simple[i].playAndLoopOnStart;
        sound.clip = renderer.Clip(simple[i], "simpleSounds[" + std::to_string(i) + "]", report);
        manager.simpleSounds.push_back(std::move(sound));
    }
    manager.pitchingSounds.clear();
    for (std::size_t i = 0; i < pitching.size(); ++i) {
        AudioManager::PitchSound sound;
        pitching[i].CopyTo(sound);
        sound.resetTime = pitching[i].resetTime;
        sound.endPitch = pitching[i].endPitch;
        sound.currentPitch = pitching[i].currentPitch;
        sound.pitchIncrease = pitching[i].pitchIncrease;
        sound.clip = renderer.Clip(pitching[i], "pitchingSounds[" + std::to_string(i) + "]", report);
        manager.pitchingSounds.push_back(std::move(sound));
    }
    return report.Problems().size() == before;
}

void BuildAudio(Engine& engine) {
    // One manager per run: a later load of this scene keeps the first one.
    if (AudioManager::Instance(engine)) return;
    // Created before the content folder is checked, so a run without one still has a manager, just
    // with no sounds loaded into it.
    auto* manager = engine.GetWorld().CreateObject("Audio Manager")->AddComponent<AudioManager>();
    ContentReport report;
    const std::filesystem::path& root = ContentLibrary::Of(engine).Root();
    if (root.empty()) {
        engine.GetLog().Error("Audio: no content folder was loaded; the game plays without sounds");
        return;
    }
    // The result is not needed here: whatever could be read is already in the manager, and the
    // report lists the rest.
    LoadSounds(engine, root, *manager, report);
    for (const std::string& problem : report.Problems()) engine.GetLog().Error("Content: " + problem);
}

}  // namespace epoch
