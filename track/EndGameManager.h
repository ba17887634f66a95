#pragma once

#include <string>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "track/EndGameParameters.h"

namespace epoch {

// The root of a level's end run. It owns the high-score marker (tag "Highscore"),
// which stands at the farthest point ever reached and slides forward when a run stops
// beyond it, and it holds the layout rules of the rows of end obstacles. The rows are
// laid out offline by the content pipeline (`epoch-runner build-level-end`) and saved
// in the level files; a played game never builds them.
class EndGameManager : public Component {
public:
    EPOCH_COMPONENT(EndGameManager)

    // One placed piece of the level-end layout, in the root's local space.
    struct Piece {
        enum class Kind { Obstacle, BigObstacle, BigPrize };
        Kind kind = Kind::Obstacle;
        Vec3 position;
        float health = 0;
    };

    static constexpr float kMarkerSeconds = 0.4f;
    static constexpr float kPrizeDistance = 10;

    // Template names (the regular and big end obstacles, the prize); authored.
    std::string endGameObstaclePrefab;
    std::string endGameBigObstaclePrefab;
    std::string bigPrizePrefab;
    bool showBigPrize = false;
    EndGameParameters parameters;
    // Found once by its tag among the root's children when not set.
    ObjectHandle highscoreSign;
    bool setHighscoreCalled = false;
    float highscoreZ = 0;

    template <class V>
    void VisitFields(V& v) {
        v.Field("endGameObstaclePrefab", endGameObstaclePrefab);
        v.Field("endGameBigObstaclePrefab", endGameBigObstaclePrefab);
        v.Field("bigPrizePrefab", bigPrizePrefab);
        v.Field("showBigPrize", showBigPrize);
        v.Field("parameters", parameters);
    }

    // The rows the builder lays out, in order: per row three obstacles (-X, 0, +X) or
    // one big one; then the prize 10 behind the last row's place. Empty, with the
    // message logged by the caller, when there is no regular obstacle template.
    static std::vector<Piece> LayOut(const EndGameParameters& parameters, bool hasBigObstacle,
                                     bool placePrize);

    // Called by the first whole end obstacle the player touches, with its world Z.
    void SetHighscorePosition(float zPos);
    // The level-end builder works in the content pipeline only: in a played build it
    // returns at once.
    void CreateLevelEnd() {}

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ShowMarker();
    void PlaceMarker();
};

}  // namespace epoch
