#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"
#include "platform/input/InputSource.h"

namespace epoch {

// A timeline of pointer actions for headless runs: "at 0.5 s press at (540, 300),
// at 0.8 s move to (700, 300), at 1.0 s release". An action is delivered in the
// first frame whose poll time has reached its time; actions with equal times keep
// the order in which they were added.
//
// The JSON form is an array of entries:
//   [{"t": 0.5, "action": "press", "x": 540, "y": 300},
//    {"t": 0.8, "action": "move", "x": 700, "y": 300},
//    {"t": 1.0, "action": "release"}]
// "x" and "y" are required for press and move and optional for release; "pointer"
// (an integer, default 0) names the finger. A faulty entry is logged with its path
// ("[2].x: expected a number") and skipped; the rest of the script still plays.
class ScriptedInputSource final : public InputSource {
public:
    struct Step {
        double time = 0;
        PointerEvent event;
    };

    ScriptedInputSource() = default;

    // Parses a script. Never fails outright: errors are logged (prefixed with
    // `origin`) and the faulty parts left out, so a broken script plays as empty.
    static std::unique_ptr<ScriptedInputSource> FromJson(std::string_view text, Log& log,
                                                         std::string_view origin = "Input script");
    static std::unique_ptr<ScriptedInputSource> FromFile(const std::string& path, Log& log);

    void Press(double time, float x, float y, int pointerId = 0) {
        Add(time, PointerEvent::Press({x, y}, pointerId));
    }
    void MoveTo(double time, float x, float y, int pointerId = 0) {
        Add(time, PointerEvent::Move({x, y}, pointerId));
    }
    void Release(double time, int pointerId = 0) { Add(time, PointerEvent::ReleaseInPlace(pointerId)); }
    void Add(double time, const PointerEvent& event);

    const std::vector<Step>& Steps() const { return steps; }
    // Whether every action has been delivered.
    bool Finished() const { return next >= steps.size(); }

    void Poll(double now, std::vector<PointerEvent>& out) override;

private:
    std::vector<Step> steps;  // sorted by time, stable
    std::size_t next = 0;
};

}  // namespace epoch
