/*
 * Plans rows of obstacles as plain data, and keeps a sign at the saved record's z. LayOut depends
 * only on its arguments and touches no scene object. The sign is found at creation, shown and
 * placed at start, and moved at most once by SetHighscorePosition, which saves the new record when
 * the move ends.
 */
#include "track/EndGameManager.h"

#include "core/GameController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"

namespace epoch {

std::vector<EndGameManager::Piece> EndGameManager::LayOut(const EndGameParameters& p, bool hasBigObstacle,
                                                          bool placePrize) {
    std::vector<Piece> pieces;
    // Health grows by a step that itself grows: start 10, step 5 and increase 2 give rows of 10,
    // 15, 22 and 31.
    double health = p.obstacleStartHealth;
    double step = p.obstacleHealthIncrease;
    double z = 0;
    const std::int32_t big = p.bigObstacleAppearanceNumber;
    for (std::int32_t i = 0; i < p.obstacleRowCount; ++i) {
        const float zf = static_cast<float>(z);
        // With 3 this picks rows 2, 5 and 8, counted from 0; the zero test also guards the
        // remainder. The extra health stays out of the running total.
        if (big != 0 && i % big == big - 1 && hasBigObstacle) {
            pieces.push_back({Piece::Kind::BigObstacle,
                              {0, 0, zf},
                              static_cast<float>(health + p.bigObstacleExtraHealth)});
        } else {
            const float x = p.obstacleXAmount;
            for (float across : {-x, 0.0f, x})
                pieces.push_back({Piece::Kind::Obstacle, {across, 0, zf}, static_cast<float>(health)});
        }
        z += p.obstacleZAmount;
        health += step;
        step += p.obstacleHealthIncreaseOfIncrease;
    }
    // By now z is one spacing past the last row, so the prize stands that much plus kPrizeDistance
    // behind it.
    if (placePrize)
        pieces.push_back({Piece::Kind::BigPrize, {0, 0, static_cast<float>(z) + kPrizeDistance}, 0});
    return pieces;
}

void EndGameManager::OnCreate() {
    // A sign that is already set wins over the search by tag.
    if (highscoreSign.Get()) return;
    for (int i = 0; i < Object().ChildCount(); ++i)
        if (SceneObject* child = Object().Child(i); child->Tag() == "Highscore") {
            highscoreSign = child->Handle();
            break;
        }
}

void EndGameManager::OnStart() {
    ShowMarker();
    PlaceMarker();
}

void EndGameManager::ShowMarker() {
    if (SceneObject* sign = highscoreSign.Get()) sign->SetActive(parameters.useHighScorePost);
}

void EndGameManager::PlaceMarker() {
    SceneObject* sign = highscoreSign.Get();
    GameController* game = GameController::Instance(GetEngine());
    if (!sign || !game) return;
    highscoreZ = game->playerData.highScoreZPosition;
    Transform& placement = sign->GetTransform();
    const Vec3 local = placement.LocalPosition();
    placement.SetLocalPosition({local.x, local.y, highscoreZ});
}

void EndGameManager::SetHighscorePosition(float zPos) {
    if (!parameters.useHighScorePost || setHighscoreCalled) return;
    // Set before the distance check, so a first call that falls short of the sign also uses up the
    // single move.
    setHighscoreCalled = true;
    SceneObject* sign = highscoreSign.Get();
    if (!sign || zPos <= sign->GetTransform().Position().z) return;
    Tweens::MoveZ(*sign, zPos, kMarkerSeconds).OnComplete([this] {
        // Looked up again because the sign may have gone during the move. PlaceMarker reads the
        // record from the player data, so it follows the save.
        SceneObject* marker = highscoreSign.Get();
        GameController* game = GameController::Instance(GetEngine());
        if (!marker || !game) return;
        game->SetHighScoreZPosition(marker->GetTransform().LocalPosition().z);
        PlaceMarker();
    });
}

}  // namespace epoch
