/*
 * Builds animation clips from JSON and keeps their events in time order. Reading goes top down:
 * the text is parsed, the object's name, length and loop flag make the clip, and then its events
 * and tracks are added, each track filling its own curves. One reader is handed through the whole
 * descent while the path grows with it, so an error names the exact entry. Ranges are tested here
 * before AddEvent and AddKey are called, because those answer with a bare bool and the log needs a
 * reason.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/SafeJson.h"

namespace epoch {

namespace {

// Infinity would pass the comparison alone, hence isfinite; NaN fails both tests.
bool IsPositive(float value) {
    return std::isfinite(value) && value > 0.0f;
}

}  // namespace

AnimationClip::AnimationClip(std::string clipName, float clipLength, bool looping)
    : name(std::move(clipName)), length(IsPositive(clipLength) ? clipLength : 1.0f), loop(looping) {}

bool AnimationClip::AddEvent(float time, std::string function) {
    // Written as a negated range so that NaN is refused too: both comparisons are false for it. A
    // NaN time in the list would break the ordering the search below relies on.
    if (!(time >= 0.0f && time <= 1.0f) || function.empty()) return false;
    // Finds the first event strictly later than `time`, which puts a new event behind its equals.
    // With events at 0.2, 0.5 and 0.8, another 0.5 goes in just before 0.8. The insertion can move
    // elements, so a span taken from Events() earlier must not be used afterwards.
    const auto position =
        std::upper_bound(events.begin(), events.end(), time,
                         [](float t, const AnimationEvent& event) { return t < event.time; });
    events.insert(position, AnimationEvent{time, std::move(function)});
    return true;
}

std::optional<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, Log& log) {
    AnimJsonReader reader(log, "Animation clip JSON");
    return FromJson(json, reader, "");
}

std::optional<AnimationClip> AnimationClip::FromJsonText(std::string_view text, Log& log) {
    nlohmann::json json;
    std::string error;
    if (!SafeJson::Parse(text, json, error)) {
        // No reader exists yet, so the line carries the same context prefix by hand.
        log.Error("Animation clip JSON: the text is not valid JSON; no clip (" + error + ")");
        return std::nullopt;
    }
    return FromJson(json, log);
}

std::optional<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, AnimJsonReader& reader,
                                                     std::string_view path) {
    if (!json.is_object()) {
        // An empty path marks a clip that is the whole document; "(root)" gives the message
        // something to name.
        reader.Error(path.empty() ? "(root)" : path, "must be an object; no clip");
        return std::nullopt;
    }
    std::string clipName;
    // The result is ignored here and for the loop flag: a failed read has logged what it must and
    // left the default in place.
    reader.ReadString(json, path, "name", clipName, true);
    float clipLength = 1.0f;
    // The && keeps it to one error per length: a failed read has already logged and left 1 s, and
    // only a value that was read, such as 0 or -2, is reported here.
    if (reader.ReadFloat(json, path, "length", clipLength, true) && !IsPositive(clipLength)) {
        reader.Error(AnimJsonReader::Member(path, "length"), "must be above 0; using 1 s");
        clipLength = 1.0f;
    }
    bool looping = false;
    reader.ReadBool(json, path, "loop", looping, false);

    AnimationClip clip(std::move(clipName), clipLength, looping);
    ReadEvents(json, reader, path, clip);
    ReadTracks(json, reader, path, clip);
    return clip;
}

void AnimationClip::ReadEvents(const nlohmann::json& json, AnimJsonReader& reader, std::string_view path,
                               AnimationClip& clip) {
    const std::string eventsPath = AnimJsonReader::Member(path, "events");
    const nlohmann::json* list = reader.ReadArray(json, path, "events", false);
    if (list == nullptr) return;
    // The index counts skipped entries as well, so a logged "events[3]" is the fourth entry of the
    // JSON array.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string entryPath = AnimJsonReader::Element(eventsPath, i);
        if (!entry.is_object()) {
            reader.Error(entryPath, "must be an object; event skipped");
            continue;
        }
        float time = 0;
        std::string function;
        // Whichever read fails has logged already. The || stops at the first failure, so an event
        // lacking both members reports only its time.
        if (!reader.ReadFloat(entry, entryPath, "time", time, true) ||
            !reader.ReadString(entry, entryPath, "function", function, true)) {
            continue;
        }
        if (!(time >= 0.0f && time <= 1.0f)) {
            reader.Error(AnimJsonReader::Member(entryPath, "time"), "must be in [0, 1]; event skipped");
            continue;
        }
        if (function.empty()) {
            reader.Error(AnimJsonReader::Member(entryPath, "function"), "must not be empty; event skipped");
            continue;
        }
        // Both of AddEvent's conditions were checked above, so its result needs no test. Entries
        // may come in any order: times 0.8 and 0.2 end up as 0.2, 0.8.
        clip.AddEvent(time, std::move(function));
    }
}

void AnimationClip::ReadTracks(const nlohmann::json& json, AnimJsonReader& reader, std::string_view path,
                               AnimationClip& clip) {
    const std::string tracksPath = AnimJsonReader::Member(path, "tracks");
    const nlohmann::json* list = reader.ReadArray(json, path, "tracks", false);
    if (list == nullptr) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string entryPath = AnimJsonReader::Element(tracksPath, i);
        if (!entry.is_object()) {
            reader.Error(entryPath, "must be an object; track skipped");
            continue;
        }
        TransformTrack track;
        // The path must be present but may be empty. Without it the whole track is dropped and its
        // curves are not looked at.
        if (!reader.ReadString(entry, entryPath, "path", track.path, true)) continue;
        // Each curve is optional and independent; one that is absent or not an array stays empty,
        // and the track is still added.
        ReadCurve(entry, reader, entryPath, "position", track.position);
        ReadCurve(entry, reader, entryPath, "rotation", track.rotation);
        ReadCurve(entry, reader, entryPath, "scale", track.scale);
        clip.AddTrack(std::move(track));
    }
}

void AnimationClip::ReadCurve(const nlohmann::json& track, AnimJsonReader& reader, std::string_view trackPath,
                              const char* key, Vec3Curve& curve) {
    const std::string curvePath = AnimJsonReader::Member(trackPath, key);
    const nlohmann::json* keys = reader.ReadArray(track, trackPath, key, false);
    if (keys == nullptr) return;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const nlohmann::json& entry = (*keys)[i];
        const std::string keyPath = AnimJsonReader::Element(curvePath, i);
        if (!entry.is_object()) {
            reader.Error(keyPath, "must be an object; key skipped");
            continue;
        }
        float time = 0;
        Vec3 value;
        if (!reader.ReadFloat(entry, keyPath, "time", time, true) ||
            !reader.ReadVec3(entry, keyPath, "value", value, true)) {
            continue;
        }
        if (!(time >= 0.0f && time <= 1.0f)) {
            reader.Error(AnimJsonReader::Member(keyPath, "time"), "must be in [0, 1]; key skipped");
            continue;
        }
        // The range was checked above, so a refusal is reported as wrong order. Unlike events,
        // keys are not sorted on reading: they have to be listed in time order.
        if (!curve.AddKey(time, value)) {
            reader.Error(AnimJsonReader::Member(keyPath, "time"),
                         "is earlier than the key before it; key skipped");
        }
    }
}

}  // namespace epoch
