/*
 * Turns target events into log lines. Hit, Break, Death and Payment each build the text of one
 * event and hand it to Line, which adds the prefix and writes it at info level. All of them do
 * nothing unless a TargetTrace service is registered with the engine.
 */
#include "track/TargetTrace.h"

#include <string>

#include "core/LevelHolder.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "track/PlainNumber.h"

namespace epoch {

namespace {
std::string Quoted(const SceneObject& target) {
    return "\"" + LevelHolder::PathBelowLayout(target) + "\"";
}
}  // namespace

void TargetTrace::Line(Engine& engine, std::string_view line) {
    if (!engine.Services().Get<TargetTrace>()) return;
    engine.GetLog().Info(std::string(Prefix) + std::string(line));
}

void TargetTrace::Hit(Engine& engine, const SceneObject& target, float before, float after) {
    // Line makes the same check, but leaving here first spares the path lookup and the string
    // building when the trace is off.
    if (!engine.Services().Get<TargetTrace>()) return;
    Line(engine,
         "hit " + Quoted(target) + " health " + PlainNumberText(before) + " -> " + PlainNumberText(after));
}

void TargetTrace::Break(Engine& engine, const SceneObject& target) {
    if (!engine.Services().Get<TargetTrace>()) return;
    Line(engine, "break " + Quoted(target));
}

void TargetTrace::Death(Engine& engine, const SceneObject& target) {
    if (!engine.Services().Get<TargetTrace>()) return;
    Line(engine, "death " + Quoted(target));
}

void TargetTrace::Payment(Engine& engine, const SceneObject& target, float credited, bool banked) {
    if (!engine.Services().Get<TargetTrace>()) return;
    Line(engine, "pay " + Quoted(target) + " " + PlainNumberText(credited) + (banked ? " banked" : " level"));
}

}  // namespace epoch
