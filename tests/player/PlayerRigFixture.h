/*
 * Sets up what the player tests share: a straight track, fixed movement values, a scripted pointer
 * and a counter of game starts. SetUp only stores the layout and a build step; the rig comes into
 * being when the level is loaded, so a test can still change either one before Load. A reload
 * builds a new listener that adds to the same counter. Player, Follower and X look the player up
 * anew at each call and need a loaded level.
 */
#pragma once

#include <memory>

#include "content/scenes/PlayerRig.h"
#include "core/InGameEventController.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "player/PlayScreen.h"
#include "player/PlayerController.h"
#include "player/TrackPath.h"
#include "tests/core/GameFixture.h"

namespace epoch::test {

// Counts the game-start notifications into a counter that outlives scene loads.
class GameStartCounter : public Component {
public:
    EPOCH_COMPONENT(GameStartCounter)
    int* count = nullptr;
    void Heard() {
        // The pointer stays null until the build step assigns it after AddComponent; a
        // notification before that is ignored.
        if (count) ++*count;
    }

protected:
    void OnEnable() override {
        InGameEventController::Events(GetEngine()).OnGameStart.Subscribe(this, &GameStartCounter::Heard);
    }
    void OnDisable() override {
        InGameEventController::Events(GetEngine()).OnGameStart.Unsubscribe(this, &GameStartCounter::Heard);
    }
};

// "Level Base" with the real player rig on a level layout whose track runs straight
// along +z for 1000 units; speed 10, sensitivity 2, lateral limits [-3, 3]; and a
// pointer the test drives.
class PlayerRigFixture : public GameFixture {
protected:
    static constexpr float kSpeed = 10;
    static constexpr float kSensitivity = 2;
    static constexpr float kLimit = 3;
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        GameFixture::SetUp();
        SceneObject* layout = engine.GetWorld().CreateTemplate("Straight Level");
        layout->AddComponent<LevelHolder>();
        layout->AddComponent<TrackPath>()->path =
            std::make_shared<const Path>(std::vector<Vec3>{{0, 0, 0}, {0, 0, trackLength}});
        layouts = {ObjectHandle(layout)};
        extraBuild = [this](Engine& e) {
            auto* game = e.GetWorld().FindByName("GameController")->GetComponent<GameController>();
            // The values go into the game before BuildPlayerRig is called with it, so the rig
            // never sees other ones.
            game->basePlayerSpeed = kSpeed;
            game->sensitivity = kSensitivity;
            // The upper limit comes before the lower one in this initialiser.
            game->platformLimits = std::make_shared<ClampVariable>(ClampVariable{0, kLimit, -kLimit});
            e.GetWorld().CreateObject("Listener")->AddComponent<GameStartCounter>()->count = &gameStarts;
            BuildPlayerRig(e, *game);
        };
    }

    void Load() {
        LoadLevelBase();
        Frame();  // the before-first-frame steps
    }
    void Frame(int frames = 1) { engine.StepFrames(frames, kDt); }
    void Play() { PlayScreen::SetCurrent(engine, true); }

    PlayerController& Player() {
        return *engine.GetWorld().FindWithTag("Player")->GetComponent<PlayerController>();
    }
    PathFollower& Follower() { return *Player().GetFollower(); }
    float X() { return Player().GetTransform().LocalPosition().x; }

    float trackLength = 1000;
    int gameStarts = 0;
    // The input system takes ownership of the source and the fixture keeps only a reference. It is
    // added while the fixture is constructed, which works because the inherited engine is
    // constructed first.
    ProgrammableInputSource& pointer =
        Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
};

}  // namespace epoch::test
