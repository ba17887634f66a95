#pragma once

#include <cstdint>
#include <limits>

#include "platform/scene/Handle.h"

namespace epoch {

class Engine;
class PlayerController;
class ProgrammableInputSource;

// A simple player for headless runs. Once the level is loaded it presses start and
// holds the finger down while the play screen comes up, then weaves the player left
// and right within the lateral limits by dragging, lifting and pressing again when
// the finger nears the edge of the screen, as a thumb does. It watches the run and
// reports how far it got and how far the player strayed sideways.
class AutoplayBot {
public:
    enum class Stage { WaitingForPlayer, PressingStart, Running, Finished };

    struct Summary {
        bool started = false;
        bool pathEnded = false;
        bool stoppedForGood = false;
        bool noTrack = false;
        std::int64_t startFrame = 0;
        std::int64_t endFrame = 0;
        double percent = 0;
        float minX = std::numeric_limits<float>::max();
        float maxX = std::numeric_limits<float>::lowest();
        float limitMin = 0;
        float limitMax = 0;
        // Whether the player's local x stayed within the limits in every frame.
        bool withinLimits = true;
    };

    // A run stopped this long (game seconds, e.g. by the level end) is over.
    static constexpr double kStoppedForGoodSeconds = 30;
    // One weave, left and right and back, in game seconds.
    static constexpr double kWeavePeriod = 5;
    // Share of the half-width of the limits that the weave uses.
    static constexpr float kWeaveAmplitude = 0.75f;

    // Adds the bot's pointer to the engine's input.
    explicit AutoplayBot(Engine& engine);

    // Called before each frame is ticked; false once the run is over.
    bool Frame(std::int64_t frame);

    Stage CurrentStage() const { return stage; }
    const Summary& Result() const { return summary; }
    // True when the run started, stayed within the limits and reached the end of the path.
    bool Succeeded() const { return summary.started && summary.pathEnded && summary.withinLimits; }

private:
    void Observe(PlayerController& player, std::int64_t frame);
    void Steer(PlayerController& player);
    void Finish(std::int64_t frame);

    Engine& engine;
    ProgrammableInputSource* pointer;
    ComponentHandle<PlayerController> player;
    Stage stage = Stage::WaitingForPlayer;
    int framesWaitingForStart = 0;
    static constexpr int kStartTimeoutFrames = 300;
    Summary summary;
    double runStartTime = 0;
    double stoppedSince = -1;
    bool pressed = false;
    float pointerX = 0;
    float pointerY = 0;
};

}  // namespace epoch
