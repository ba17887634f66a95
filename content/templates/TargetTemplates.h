#pragma once

#include <string>

#include "content/ContentReader.h"
#include "track/StickmanController.h"

namespace epoch {

class ContentLibrary;
class SceneObject;

// Makes the targets readable by templates and levels: the obstacles, the stackable,
// the money pickup, the stickman and its bullet marker, and the animators of their
// looks, which play a controller file such as "anim/stickman.json". The gate of a
// pushing, kicking or punching stickman's template needs the gates' components too.
void RegisterTargetComponents(ContentLibrary& library);

// What a template must carry for its targets to work, checked on the built tree by
// the targets' own child-name conventions: a stickman that may shoot or throw needs
// its "Bullet" and "Rock" templates and its "Hand" and "Launch Point"; a pusher,
// kicker or puncher its gate (a parent tagged "Gate"); a money pickup its box volume.
// Each problem is reported at the JSON path of the object that carries the component.
void CheckTargetTemplate(const SceneObject& root, const std::string& file, ContentReport& report);

template <>
struct EnumNames<StickmanController::StickmanType> {
    using T = StickmanController::StickmanType;
    static constexpr std::pair<const char*, T> values[] = {
        {"IdleStickman", T::IdleStickman},       {"ShooterStickman", T::ShooterStickman},
        {"ThrowerStickman", T::ThrowerStickman}, {"PusherStickman", T::PusherStickman},
        {"KickerStickman", T::KickerStickman},   {"PuncherStickman", T::PuncherStickman}};
};

}  // namespace epoch
