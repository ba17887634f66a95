#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/scene/Handle.h"

namespace epoch {

class Engine;
class GateController;
class MoneyCollectableController;
class Panel;
class PlayerController;
class ProgrammableInputSource;
class SceneObject;

// A player for headless runs. Once the level is loaded it presses start and holds the
// finger down while the play screen comes up, then steers by dragging, lifting and
// pressing again when the finger nears the edge of the screen, as a thumb does. It
// reads the level ahead (never changing it): it heads for positive gates, money and
// bullet pickups, keeps away from negative gates, and weaves while nothing is near.
// When the level is completed it presses the next-level button; after the number of
// levels it was asked to play it stops. It reports how far it got and how far the
// player strayed sideways. As a greedy buyer it first spends the banked money in the
// shop on the start screen of every level, pressing the shop's buttons as a player
// would: the starting age whenever it is affordable, else the dearest affordable
// upgrade, again and again until none is affordable.
class AutoplayBot {
public:
    enum class Stage { WaitingForPlayer, Shopping, PressingStart, Running, LevelDone, Leaving, Finished };
    // "none" never buys; "greedy" spends all banked money before each level.
    enum class Buyer { None, Greedy };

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
        // Levels completed (the level-completed screen came up).
        int levelsCompleted = 0;
    };

    // A run stopped this long (game seconds, e.g. by the level end) is over.
    static constexpr double kStoppedForGoodSeconds = 30;
    // One weave, left and right and back, in game seconds.
    static constexpr double kWeavePeriod = 5;
    // Share of the half-width of the limits that the weave uses.
    static constexpr float kWeaveAmplitude = 0.75f;

    // Game seconds the bot looks at the level-completed screen before pressing next.
    static constexpr double kNextLevelDelay = 1.5;
    // How far ahead along the track the bot looks for gates and pickups.
    static constexpr float kLookAhead = 28;
    // Game seconds between two purchases: the shop's buttons take in the new money, and
    // the starting age's bar fill (0.2 s) ends before the next press.
    static constexpr double kShopPause = 0.5;

    // Adds the bot's pointer to the engine's input. levelsToPlay 0 plays one level
    // without pressing next; N plays N levels, pressing next after each.
    explicit AutoplayBot(Engine& engine, int levelsToPlay = 0, Buyer buyer = Buyer::None);

    // Called before each frame is ticked; false once the run is over.
    bool Frame(std::int64_t frame);

    Stage CurrentStage() const { return stage; }
    const Summary& Result() const { return summary; }
    // Purchases made in the shop so far.
    int Purchases() const { return purchases; }
    // True when the run started, stayed within the limits and reached the end of the path.
    bool Succeeded() const { return summary.started && summary.pathEnded && summary.withinLimits; }

private:
    void Observe(PlayerController& player, std::int64_t frame);
    void Steer(PlayerController& player);
    void Finish(std::int64_t frame);
    void FindLaneTargets();
    // The lateral offset the bot heads for now.
    float ChooseTarget(PlayerController& player, float weave) const;
    // The level-completed screen: wait, then press next (or stop when done).
    bool LevelCompleted(std::int64_t frame);
    // The start screen of a greedy buyer: one press on the starting age's button, or
    // else the dearest affordable one, every kShopPause; false once nothing is affordable.
    bool Shop();
    // Presses and releases the pointer on the middle of a button.
    bool Click(SceneObject& button);

    // Whether the current panel is the level-completed screen; the answer is kept for the
    // panel it was found for, so a frame asks the panel's type only when the panel changed.
    bool LevelCompletedShown();

    struct LaneTarget {
        ObjectHandle object;
        int kind = 0;  // 0 gate, 1 money, 2 bullet pickup, 3 calendar
        // The target's gate or money component as found with the target, so a frame does
        // not search the object's components; looked up again if it is gone or going.
        ComponentHandle<GateController> gate;
        ComponentHandle<MoneyCollectableController> money;
    };
    std::vector<LaneTarget> laneTargets;
    ComponentHandle<Panel> checkedPanel;
    bool checkedPanelIsCompleted = false;
    int levelsToPlay = 0;
    Buyer buyer = Buyer::None;
    int purchases = 0;
    double shopSince = -1;
    static constexpr int kLeavingFrames = 10;
    int leavingFrames = 0;
    double completedSince = -1;

    Engine& engine;
    ProgrammableInputSource* pointer;
    ComponentHandle<PlayerController> player;
    ComponentHandle<PlayerController> previousPlayer;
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
