#pragma once

#include <string_view>

namespace epoch {

class Engine;
class SceneObject;

// The targets' side of `--trace targets`: one log line per hit, break, death and
// payment. Installing it as an engine service turns the lines on; without it the
// calls cost one service lookup and print nothing. Targets are named by their path
// below the level layout.
class TargetTrace {
public:
    static constexpr const char* Prefix = "targets: ";

    // A loss of health: what was hit and its health before and after.
    static void Hit(Engine& engine, const SceneObject& target, float before, float after);
    // An obstacle broke.
    static void Break(Engine& engine, const SceneObject& target);
    // A stickman died.
    static void Death(Engine& engine, const SceneObject& target);
    // Money asked for through the fly-in: the amount credited on arrival (income
    // included) and whether it is banked or level money.
    static void Payment(Engine& engine, const SceneObject& target, float credited, bool banked);

private:
    static void Line(Engine& engine, std::string_view line);
};

}  // namespace epoch
