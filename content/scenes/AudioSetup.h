#pragma once

#include <filesystem>

namespace epoch {

class AudioManager;
class ContentReport;
class Engine;

// Builds the audio manager of the hand-over scene, once per run: it survives every
// later load. Its sounds come from the content library's folder.
void BuildAudio(Engine& engine);

// Fills the manager's sound records from config/sounds.json under contentRoot,
// rendering the synth patch each record names (sounds/<patch>.json) into its clip:
//   { "simpleSounds":   [ { "id", "patch", "soundType", "volume", "startPitch", "playAndLoopOnStart" } ],
//     "pitchingSounds": [ { "id", "patch", "soundType", "volume", "startPitch",
//                           "resetTime", "endPitch", "currentPitch", "pitchIncrease" } ] }
// "soundType" is "SoundEffect" or "Music"; every key but "id" and "patch" is optional.
// Every problem is added to the report with its file and JSON path; a record whose
// patch is missing or broken keeps no clip (or what of the patch still reads).
// Returns false when any problem was found.
bool LoadSounds(Engine& engine, const std::filesystem::path& contentRoot, AudioManager& manager,
                ContentReport& report);

}  // namespace epoch
