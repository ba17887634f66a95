/*
 * Turns contacts into log lines of frame, object path and branch, but only while a ContactTrace is
 * installed in the engine's services. Both entry points look that service up on each call and hand
 * their text to Line.
 */
#include "player/ContactTrace.h"

#include <string>

#include "core/LevelHolder.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

namespace {
std::string Quoted(const SceneObject& target) {
    return "\"" + LevelHolder::PathBelowLayout(target) + "\"";
}

void Line(Engine& engine, const std::string& text) {
    engine.GetLog().Info(std::string(ContactTrace::Prefix) + "frame " +
                         std::to_string(engine.GetTime().FrameCount()) + " " + text);
}
}  // namespace

void ContactTrace::Projectile(Engine& engine, const SceneObject& projectile, const SceneObject& other,
                              std::string_view branch) {
    ContactTrace* trace = engine.Services().Get<ContactTrace>();
    if (!trace) return;
    // Counted before the printLines test, so a count-only trace still totals hits: "gate" adds
    // one, "portal" none.
    if (branch != "portal" && branch != "none") ++trace->targetHits;
    if (!trace->printLines) return;
    Line(engine, "projectile " + std::to_string(projectile.Id().index) + " met " + Quoted(other) + ": " +
                     std::string(branch));
}

void ContactTrace::Player(Engine& engine, const SceneObject& other, std::string_view branch) {
    const ContactTrace* trace = engine.Services().Get<ContactTrace>();
    // Player contacts leave targetHits alone, so without lines to print there is nothing left to
    // do.
    if (!trace || !trace->printLines) return;
    Line(engine, "player met " + Quoted(other) + ": " + std::string(branch));
}

}  // namespace epoch
