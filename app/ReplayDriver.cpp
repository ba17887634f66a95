/*
 * Records a session's pointer events to a JSON file and plays such a file back into another
 * session. The two drivers meet in the frame number handed to Frame: the recorder stamps each
 * event with the latest one, and the replayer pushes the event in the Frame call that reaches the
 * same number. ReadReplay parses and checks a file both for the replayer and for ReplaySeed. The
 * replay driver does not apply the seed it reads, so whoever sets up the run has to ask ReplaySeed
 * for it.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"
#include "content/ContentReader.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeJson.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/scene/Engine.h"

namespace epoch {

namespace {

// One pointer event of a replay file, as written.
struct ReplayEvent {
    long long frame = 0;
    std::string action;
    float x = 0;
    float y = 0;
    int pointer = 0;
    bool hasPosition = true;

    template <class V>
    void VisitFields(V& v) {
        v.Field("frame", frame);
        v.Field("action", action);
        v.Field("x", x);
        v.Field("y", y);
        v.Field("pointer", pointer);
        v.Field("hasPosition", hasPosition);
    }
};

// The head of a replay file: the seed of the run and how many frames it ticked.
struct ReplayHead {
    long long seed = 1;
    // Left at 0, the replay ends at its first Frame call, since frame 1 is already past it.
    long long frames = 0;

    template <class V>
    void VisitFields(V& v) {
        v.Field("seed", seed);
        v.Field("frames", frames);
    }
};

const char* ActionName(PointerAction action) {
    switch (action) {
        case PointerAction::Press:
            return "press";
        case PointerAction::Move:
            return "move";
        case PointerAction::Release:
            return "release";
    }
    // Reached just for a value outside the three cases; the result is still a name that ReadReplay
    // accepts.
    return "move";
}

// Goes on after a bad field or event so that one pass gathers the problems of the whole list. On
// false, head and events may therefore be partly filled, and events is appended to, never cleared.
bool ReadReplay(const std::string& file, ReplayHead& head, std::vector<ReplayEvent>& events,
                ContentReport& report) {
    // The scripts' reading path: a regular file of bounded size, parsed with bounded depth.
    nlohmann::json json;
    std::string error;
    switch (SafeJson::ReadFile(file, kContentMaxBytes, json, error)) {
        case FileReadStatus::Missing:
            report.Add(file, "", "the replay cannot be read");
            return false;
        case FileReadStatus::Failed:
            report.Add(file, "", error);
            return false;
        case FileReadStatus::Ok:
            break;
    }
    if (!json.is_object() || !json.contains("events") || !json["events"].is_array()) {
        report.Add(file, "events", "missing: a list of pointer events is required");
        return false;
    }
    // The events are read one by one below and ReplayHead has no field for them, so the head is
    // read from a copy without the list.
    nlohmann::json top = json;
    top.erase("events");
    ContentReader::Read(top, head, report, file, "");
    // ReplaySeed casts the seed to unsigned, where -1 would become 18446744073709551615.
    if (head.seed < 0) report.Add(file, "seed", "must be 0 or more");
    // Starting at 0 also reports a negative first frame. Equal frames pass: 5, 5, 3 is reported at
    // the 3 alone. The replay loop stops at the first event still to come, so an event out of
    // order would be held up behind a later one.
    long long last = 0;
    for (std::size_t i = 0; i < json["events"].size(); ++i) {
        const std::string path = "events[" + std::to_string(i) + "]";
        ReplayEvent e;
        ContentReader::Read(json["events"][i], e, report, file, path);
        if (e.action != "press" && e.action != "move" && e.action != "release")
            report.Add(file, path + ".action", "expected press, move or release (got \"" + e.action + "\")");
        if (e.frame < last) report.Add(file, path + ".frame", "frames must not go back");
        last = e.frame;
        events.push_back(e);
    }
    return report.Ok();
}

// --record FILE: every raw pointer event of the run with the frame that gathered it,
// and the seed, written as JSON when the session ends.
class RecordDriver final : public SessionDriver {
public:
    RecordDriver(std::string path, std::uint64_t runSeed) : file(std::move(path)), seed(runSeed) {}

    void Begin(Engine& engine) override {
        firstFrame = engine.GetTime().FrameCount();
        Input::Of(engine).SetEventObserver([this](const PointerEvent& event) {
            ReplayEvent& e = events.emplace_back();
            // The number of the latest Frame call, which comes before the tick; an event seen
            // before the first call gets 0.
            e.frame = current;
            e.action = ActionName(event.action);
            e.x = event.position.x;
            e.y = event.position.y;
            e.pointer = event.pointerId;
            e.hasPosition = event.hasPosition;
        });
    }
    bool Frame(Engine&, long long frame) override {
        current = frame;
        return true;
    }
    bool End(Engine& engine) override {
        // The observer captured this, so it must be gone before the driver is destroyed.
        Input::Of(engine).SetEventObserver({});
        // One event a line: a replay of a whole level stays small and reads in a diff.
        const long long frames = static_cast<long long>(engine.GetTime().FrameCount() - firstFrame);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "{\n  \"seed\": " << seed << ",\n  \"frames\": " << frames << ",\n  \"events\": [";
        for (std::size_t i = 0; i < events.size(); ++i) {
            const ReplayEvent& e = events[i];
            // Pointer 0 and a true hasPosition are left out, as the defaults of ReplayEvent stand
            // for them; changing those defaults would change what recorded files mean.
            nlohmann::json entry = {{"frame", e.frame}, {"action", e.action}};
            if (e.pointer != 0) entry["pointer"] = e.pointer;
            if (e.hasPosition) {
                entry["x"] = e.x;
                entry["y"] = e.y;
            } else {
                entry["hasPosition"] = false;
            }
            // The comma goes before each entry but the first, so the list has no trailing one and
            // stays valid JSON even when empty.
            out << (i ? ",\n    " : "\n    ") << entry.dump();
        }
        out << "\n  ]\n}\n";
        // A failed open or an earlier failed write leaves the stream in a failed state, so one
        // test covers both.
        if (!out) {
            engine.GetLog().Error("record: cannot write " + file);
            return false;
        }
        engine.GetLog().Info("record: wrote " + std::to_string(events.size()) + " pointer events of " +
                             std::to_string(frames) + " frames to " + file);
        return true;
    }

private:
    std::string file;
    std::uint64_t seed;
    std::uint64_t firstFrame = 0;
    long long current = 0;
    std::vector<ReplayEvent> events;
};

// --replay FILE: feeds the recorded events back, each before the frame that gathered
// it, through a programmable input source as a script's touches go; ends after the
// recorded number of frames.
class ReplayDriver final : public SessionDriver {
public:
    explicit ReplayDriver(std::string path) : file(std::move(path)) {}

    void Begin(Engine& engine) override {
        pointer = &Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
        ContentReport report;
        // The result is dropped because the report holds the same answer; Begin cannot stop the
        // session, so failed makes the first Frame call do it.
        ReadReplay(file, head, events, report);
        for (const std::string& problem : report.Problems())
            std::fprintf(stderr, "epoch-runner: %s\n", problem.c_str());
        failed = !report.Ok();
    }
    bool Frame(Engine&, long long frame) override {
        // With 100 recorded frames, calls 1 to 100 go on and call 101 ends the session before its
        // tick.
        if (failed || frame > head.frames) return false;
        // Pushes every event due by now in file order; <= rather than == lets an event stamped 0
        // go out at frame 1.
        while (next < events.size() && events[next].frame <= frame) {
            const ReplayEvent& e = events[next++];
            const Vec2 at{e.x, e.y};
            if (e.action == "press")
                pointer->Push(PointerEvent::Press(at, e.pointer));
            else if (e.action == "move")
                pointer->Push(PointerEvent::Move(at, e.pointer));
            else
                pointer->Push(e.hasPosition ? PointerEvent::Release(at, e.pointer)
                                            : PointerEvent::ReleaseInPlace(e.pointer));
        }
        return true;
    }
    bool End(Engine&) override { return !failed; }
    bool EndsSession() const override { return true; }

private:
    std::string file;
    ReplayHead head;
    std::vector<ReplayEvent> events;
    std::size_t next = 0;
    // Borrowed from the input system, which receives the source in Begin; null until then.
    ProgrammableInputSource* pointer = nullptr;
    bool failed = false;
};

}  // namespace

// The fallback is placed in head before reading, so it stands when the file names no seed.
// Problems found here are not printed; the replay driver reads the file again and reports them.
std::uint64_t ReplaySeed(const std::string& file, std::uint64_t fallback) {
    ReplayHead head;
    head.seed = static_cast<long long>(fallback);
    std::vector<ReplayEvent> events;
    ContentReport report;
    if (!ReadReplay(file, head, events, report)) return fallback;
    return static_cast<std::uint64_t>(head.seed);
}

std::unique_ptr<SessionDriver> MakeRecordDriver(const RunOptions& options) {
    return std::make_unique<RecordDriver>(options.recordFile, options.seed);
}

std::unique_ptr<SessionDriver> MakeReplayDriver(const RunOptions& options) {
    return std::make_unique<ReplayDriver>(options.replayFile);
}

}  // namespace epoch
