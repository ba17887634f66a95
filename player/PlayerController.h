#pragma once

#include <memory>

#include "core/ClampVariable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class PathFollower;

// The player on the track. Its parent's path follower carries it forward along the
// level's path; its own local x is the sideways offset from the path. It starts the
// run on the first frame of play (raising the game-start channel), steers by the
// finger's horizontal travel within the lateral limits, starts and stops the forward
// motion with the game-start and game-stop channels, and knocks the player back
// along the path when something is run into.
class PlayerController : public Component {
public:
    EPOCH_COMPONENT(PlayerController)

    // Filled from the game controller and the parent before the first frame.
    std::shared_ptr<ClampVariable> platformLimits;
    float mouseStartPos = 0;
    bool isGameStarted = false;
    float sensitivity = 0;
    ComponentHandle<PathFollower> follower;
    float playerSpeed = 0;

    static constexpr float kMaxKnockbackForce = 25;

    void SetPlayerSpeed();
    PathFollower* GetFollower() const { return follower.Get(); }
    // forceAmount is in percent of the whole path (1.5 moves back 0.015 of it); with
    // isUsingSpline false the player object's world z moves by forceAmount instead.
    void KnockbackPlayer(float forceAmount, float time, bool isUsingSpline);
    void StartToMovement();
    void StopToMovement();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    PathFollower* FindFollower();
    void Steer();

    // Whether the current press has been measured by a steering frame. A press that
    // was already down when steering (re)starts begins there, so the player never
    // jumps by the finger's travel during frames that did not steer.
    bool pressMeasured = false;
    bool reportedNoFollower = false;
};

}  // namespace epoch
