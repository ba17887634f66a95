/*
 * Turns a JSON timeline of pointer actions into a list of steps and plays it back against the
 * clock. FromFile loads the text and hands it to FromJson, which runs each array entry through
 * ParseStep and passes the good ones to Add. Add places a step by its time, and Poll hands out the
 * steps that have come due. Both work around the `next` index: steps before it are delivered,
 * steps from it on are still to play.
 */
#include "platform/input/ScriptedInputSource.h"

#include "platform/base/SafeJson.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace epoch {

namespace {

using Json = nlohmann::json;

// Reports problems of one script with its origin and the JSON path of the fault.
class ScriptErrors {
public:
    ScriptErrors(Log& targetLog, std::string_view scriptOrigin) : log(targetLog), origin(scriptOrigin) {}

    // Builds one line such as "Input script: [2].x: expected a number". An empty path marks a
    // fault of the whole text and drops the middle part.
    void Report(const std::string& path, std::string_view message) {
        std::string line(origin);
        line += ": ";
        if (!path.empty()) {
            line += path;
            line += ": ";
        }
        line += message;
        log.Error(line);
    }

private:
    Log& log;
    // A view, not a copy: the text behind it must outlive this object. FromJson keeps to that by
    // holding the reporter as a local.
    std::string_view origin;
};

std::string EntryPath(std::size_t index) {
    return "[" + std::to_string(index) + "]";
}

// Reads a required or optional number field; false when missing or malformed
// (malformed is reported, missing is reported only when required).
bool ReadNumber(const Json& entry, const char* key, const std::string& path, bool required,
                ScriptErrors& errors, double& out) {
    auto it = entry.find(key);
    if (it == entry.end()) {
        if (required) errors.Report(path + "." + key, "missing");
        return false;
    }
    if (!it->is_number()) {
        errors.Report(path + "." + key, "expected a number");
        return false;
    }
    out = it->get<double>();
    // `out` is already overwritten when this test fails, so callers must go by the returned flag
    // and not by the value.
    if (!std::isfinite(out)) {
        errors.Report(path + "." + key, "expected a finite number");
        return false;
    }
    return true;
}

bool ParseAction(const Json& entry, const std::string& path, ScriptErrors& errors, PointerAction& out) {
    auto it = entry.find("action");
    if (it == entry.end()) {
        errors.Report(path + ".action", "missing");
        return false;
    }
    if (!it->is_string()) {
        errors.Report(path + ".action", "expected a string");
        return false;
    }
    // get_ref borrows the stored string without copying and throws on another type, so the
    // is_string test has to come first.
    const std::string& name = it->get_ref<const std::string&>();
    if (name == "press") {
        out = PointerAction::Press;
    } else if (name == "move") {
        out = PointerAction::Move;
    } else if (name == "release") {
        out = PointerAction::Release;
    } else {
        errors.Report(path + ".action", "unknown action \"" + name + "\" (expected press, move or release)");
        return false;
    }
    return true;
}

// Parses one entry; false (after reporting) when it cannot be played.
bool ParseStep(const Json& entry, const std::string& path, ScriptErrors& errors,
               ScriptedInputSource::Step& out) {
    if (!entry.is_object()) {
        errors.Report(path, "expected an object");
        return false;
    }
    // An unknown key is reported but does not reject the entry: with "pointr" misspelt, the step
    // still plays, for pointer 0.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (key != "t" && key != "action" && key != "x" && key != "y" && key != "pointer")
            errors.Report(path + "." + key, "unknown key (expected t, action, x, y or pointer)");
    }

    // Faults are collected here instead of returning at the first one, so a single run logs
    // everything wrong with the entry.
    bool ok = true;
    double time = 0;
    if (ReadNumber(entry, "t", path, true, errors, time)) {
        if (time < 0) {
            errors.Report(path + ".t", "must be zero or more");
            ok = false;
        }
    } else {
        ok = false;
    }

    // If the action cannot be read this stays Move, so a place is still required and missing
    // coordinates are reported too.
    PointerAction action = PointerAction::Move;
    if (!ParseAction(entry, path, errors, action)) ok = false;

    // Press and move need a place; a release may name one or stay where the pointer is.
    const bool placeRequired = action != PointerAction::Release;
    const bool hasX = entry.contains("x");
    const bool hasY = entry.contains("y");
    double x = 0;
    double y = 0;
    bool hasPosition = false;
    // A release that gives only "x" lands here as well: "y" is then reported missing and the entry
    // is dropped, not played in place.
    if (placeRequired || hasX || hasY) {
        const bool xOk = ReadNumber(entry, "x", path, true, errors, x);
        const bool yOk = ReadNumber(entry, "y", path, true, errors, y);
        if (xOk && yOk) {
            hasPosition = true;
        } else {
            ok = false;
        }
    }

    int pointerId = 0;
    if (auto it = entry.find("pointer"); it != entry.end()) {
        // A value written as 1.0 is refused, because the parser stores it as floating point. The
        // range test comes before the narrowing to int.
        if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 1000) {
            pointerId = static_cast<int>(it->get<long long>());
        } else {
            errors.Report(path + ".pointer", "expected a whole number from 0 to 1000");
            ok = false;
        }
    }

    // `out` is written only past this point, so a rejected entry leaves it untouched.
    if (!ok) return false;
    out.time = time;
    out.event.action = action;
    out.event.pointerId = pointerId;
    out.event.position = {static_cast<float>(x), static_cast<float>(y)};
    out.event.hasPosition = hasPosition;
    return true;
}

}  // namespace

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::FromJson(std::string_view text, Log& log,
                                                                   std::string_view origin) {
    // Created before any parsing, so that every return hands back a real object, if need be with
    // no steps.
    auto script = std::make_unique<ScriptedInputSource>();
    ScriptErrors errors(log, origin);

    Json root;
    std::string error;
    if (!SafeJson::Parse(text, root, error)) {
        errors.Report("", error);
        return script;
    }
    if (!root.is_array()) {
        errors.Report("", "expected an array of actions");
        return script;
    }
    for (std::size_t i = 0; i < root.size(); ++i) {
        Step step;
        // Skipped entries still count in the index, so a logged path matches the position in the
        // file. Entries may come in any time order, since Add finds the place.
        if (ParseStep(root[i], EntryPath(i), errors, step)) script->Add(step.time, step.event);
    }
    return script;
}

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::FromFile(const std::string& path, Log& log) {
    const std::string origin = "Input script '" + path + "'";
    std::string contents;
    std::string error;
    if (ReadRegularFile(path, kContentMaxBytes, contents, error) != FileReadStatus::Ok) {
        log.Error(origin + ": cannot be read" + (error.empty() ? "" : " (" + error + ")"));
        return std::make_unique<ScriptedInputSource>();
    }
    return FromJson(contents, log, origin);
}

void ScriptedInputSource::Add(double time, const PointerEvent& event) {
    // After every step of an equal time, so that same-time steps keep their order.
    auto at = std::upper_bound(steps.begin(), steps.end(), time,
                               [](double t, const Step& step) { return t < step.time; });
    // A step whose time has already passed plays at the next poll: it goes first
    // among the steps still to play, which keeps those sorted.
    const auto cursor = steps.begin() + static_cast<std::ptrdiff_t>(next);
    // With steps at 0.5, 0.8 and 1.0 and `next` at 2, a step added at 0.6 would go to index 1,
    // which Poll has passed; index 2 lets it play before 1.0. Inserting below the cursor would
    // also shift a delivered step back under it and play it twice.
    if (at < cursor) at = cursor;
    steps.insert(at, Step{time, event});
}

// One late poll can deliver several steps: going from 0.4 to 1.2 hands out those at 0.5, 0.8 and
// 1.0 together, in list order.
void ScriptedInputSource::Poll(double now, std::vector<PointerEvent>& out) {
    while (next < steps.size() && steps[next].time <= now) out.push_back(steps[next++].event);
}

}  // namespace epoch
