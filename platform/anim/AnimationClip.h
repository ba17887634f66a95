#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimJsonReader.h"
#include "platform/anim/Vec3Curve.h"
#include "platform/base/Log.h"

namespace epoch {

// A call placed in a clip: at the normalised time, the animated object's components get the
// named member function (no arguments) called, e.g. "ShotEnded" at a shot's release point.
struct AnimationEvent {
    float time = 0;
    std::string function;
};

// The local transform of one child of the animated object over the clip. The path names the
// child relative to the animated object ("Hand/Weapon"); an empty path is the object itself.
// Rotation keys are Euler angles in degrees, interpolated per angle so that a swing can turn
// past 180 degrees as authored. An empty curve leaves that part of the transform alone.
struct TransformTrack {
    std::string path;
    Vec3Curve position;
    Vec3Curve rotation;
    Vec3Curve scale;
};

// A named piece of animation: its length in seconds, whether it loops, the events placed in it
// and the transform tracks it drives. Times inside the clip are normalised, 0 at the start and
// 1 at the end. Events are kept in time order (equal times in the order added).
//
// JSON form (FromJson):
//   {"name": "Shoot", "length": 0.5, "loop": false,
//    "events": [{"time": 0.6, "function": "ShotEnded"}],
//    "tracks": [{"path": "Hand/Weapon",
//                "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, -0.3]}],
//                "rotation": [...], "scale": [...]}]}
class AnimationClip {
public:
    // A length that is not a positive number becomes 1 s, so the normalised time stays defined.
    explicit AnimationClip(std::string name = {}, float length = 1.0f, bool loop = false);

    const std::string& Name() const { return name; }
    float Length() const { return length; }
    bool IsLooping() const { return loop; }
    std::span<const AnimationEvent> Events() const { return events; }
    std::span<const TransformTrack> Tracks() const { return tracks; }

    // Refused (false) outside [0, 1] or for an empty function name.
    bool AddEvent(float time, std::string function);
    void AddTrack(TransformTrack track) { tracks.push_back(std::move(track)); }

    // Reads a clip. Problems are logged naming the JSON path; a bad event, track or key is
    // skipped and the rest is read. A missing or bad name leaves it empty, a missing or bad
    // length makes it 1 s. Only a value that is not an object gives no clip.
    static std::optional<AnimationClip> FromJson(const nlohmann::json& json, Log& log);
    static std::optional<AnimationClip> FromJsonText(std::string_view text, Log& log);
    // The same, for a clip nested in a larger document at `path` (e.g. "clips[2]").
    static std::optional<AnimationClip> FromJson(const nlohmann::json& json, AnimJsonReader& reader,
                                                 std::string_view path);

private:
    static void ReadEvents(const nlohmann::json& json, AnimJsonReader& reader, std::string_view path,
                           AnimationClip& clip);
    static void ReadTracks(const nlohmann::json& json, AnimJsonReader& reader, std::string_view path,
                           AnimationClip& clip);
    static void ReadCurve(const nlohmann::json& track, AnimJsonReader& reader, std::string_view trackPath,
                          const char* key, Vec3Curve& curve);

    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<TransformTrack> tracks;
};

}  // namespace epoch
