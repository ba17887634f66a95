#pragma once

#include <string_view>

namespace epoch {

class Engine;
class SceneObject;

// The contacts' side of `--trace contacts`: one log line per projectile contact and
// per contact routed by the player's trigger, with the frame, what met what and the
// branch taken. Installing it as an engine service turns the lines on; without it a
// call costs one service lookup and prints nothing.
class ContactTrace {
public:
    static constexpr const char* Prefix = "contacts: ";

    // A projectile met `other`; branch names the decision ("gate", "layer gate",
    // "stackable", "obstacle", "stickman", "portal", "calendar", "pickup", "none").
    static void Projectile(Engine& engine, const SceneObject& projectile, const SceneObject& other,
                           std::string_view branch);
    // The player's trigger routed a contact with `other` through `branch`.
    static void Player(Engine& engine, const SceneObject& other, std::string_view branch);

    // Projectile contacts that hit a target (every branch but "portal" and "none"),
    // counted whether or not lines are printed; the balance run reads them.
    long long targetHits = 0;
    // False: count only, print nothing.
    bool printLines = true;
};

}  // namespace epoch
