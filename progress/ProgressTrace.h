#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace epoch {

class Engine;

// Where the era-progress pieces write one line per booking, bar step, checkpoint,
// portal fill unit, opening, age change and torn page, when someone listens
// (`--trace progress`, or a test). Without the service nothing is formatted.
class ProgressTrace {
public:
    virtual ~ProgressTrace() = default;
    virtual void Write(std::string_view line) = 0;

    // The installed trace, or nullptr: callers format their line only when there is one.
    static ProgressTrace* Of(Engine& engine);
    static void Line(Engine& engine, std::string_view line) {
        if (ProgressTrace* trace = Of(engine)) trace->Write(line);
    }
};

// Keeps the lines, for tests.
class RecordingProgressTrace : public ProgressTrace {
public:
    void Write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

}  // namespace epoch
