#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/math/Vec3.h"

namespace epoch {

// Field reads shared by the clip and controller JSON formats. Every problem becomes one error line
// naming the JSON path of the value at fault and what is done about it, e.g.
//   Animator controller JSON: "clips[0].events[1].time" must be a number in [0, 1]; event skipped
// A reader never throws; the caller decides what a failed read skips.
class AnimJsonReader {
public:
    AnimJsonReader(Log& errorLog, std::string_view errorContext) : log(errorLog), context(errorContext) {}

    // "parent.key", or just "key" at the top.
    static std::string Member(std::string_view parent, std::string_view key);
    // "parent[index]".
    static std::string Element(std::string_view parent, std::size_t index);

    void Error(std::string_view path, std::string_view problem);

    // Each Read* looks up `key` in `object` (whose path is `objectPath`). An absent key leaves
    // `out` alone and returns false, logging "is missing" only when required. A present value of
    // the wrong kind logs, leaves `out` alone and returns false.
    bool ReadString(const nlohmann::json& object, std::string_view objectPath, const char* key,
                    std::string& out, bool required);
    bool ReadFloat(const nlohmann::json& object, std::string_view objectPath, const char* key, float& out,
                   bool required);
    bool ReadInt(const nlohmann::json& object, std::string_view objectPath, const char* key, int& out,
                 bool required);
    bool ReadBool(const nlohmann::json& object, std::string_view objectPath, const char* key, bool& out,
                  bool required);
    // A value of three numbers, [x, y, z].
    bool ReadVec3(const nlohmann::json& object, std::string_view objectPath, const char* key, Vec3& out,
                  bool required);
    // The array under `key`, or nullptr when absent (logged when required) or not an array (logged).
    const nlohmann::json* ReadArray(const nlohmann::json& object, std::string_view objectPath,
                                    const char* key, bool required);

private:
    const nlohmann::json* Find(const nlohmann::json& object, std::string_view objectPath, const char* key,
                               bool required);

    Log& log;
    std::string context;
};

}  // namespace epoch
