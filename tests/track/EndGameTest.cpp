/*
 * Checks the obstacle run at a level's end, first as a computed layout and then as live objects.
 * The layout tests pass parameters from Rows to the static LayOut and read the returned pieces, so
 * they need no scene. The marker tests build a level-end root with obstacles in the fixture's
 * world, run a frame, call SetHighScore on obstacles and compare the sign's local Z with the one
 * kept in playerData. That stored value and the manager's setHighscoreCalled flag carry over from
 * one step to the next, so the order of the calls matters.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/track/TargetFixture.h"
#include "track/EndGameManager.h"
#include "track/EndGameObstacleController.h"

namespace epoch::test {
namespace {

using Kind = EndGameManager::Piece::Kind;

// Health starts at 5 and the gain, 2 at first, itself grows by 1 a row, which gives 5, 7, 10, 14,
// 19.
EndGameParameters Rows(int count, int big) {
    EndGameParameters p;
    p.obstacleStartHealth = 5;
    p.obstacleHealthIncrease = 2;
    p.obstacleHealthIncreaseOfIncrease = 1;
    p.bigObstacleExtraHealth = 10;
    p.obstacleXAmount = 1.5f;
    p.obstacleZAmount = 4;
    p.bigObstacleAppearanceNumber = big;
    p.obstacleRowCount = count;
    return p;
}

TEST(EndGameLayoutTest, RowsGrowTheirHealthAndEveryBthRowIsOneBigObstacle) {
    const auto pieces = EndGameManager::LayOut(Rows(5, 5), true, true);
    // Four rows of three, one big row, the prize.
    ASSERT_EQ(pieces.size(), 4u * 3 + 1 + 1);
    const float healths[] = {5, 7, 10, 14};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 3; ++i) {
            // Pieces come row by row, three to a row from left to right: index 7 is row 2, the
            // middle obstacle, at x 0 and z 8.
            const auto& piece = pieces[static_cast<std::size_t>(row * 3 + i)];
            EXPECT_EQ(piece.kind, Kind::Obstacle);
            EXPECT_FLOAT_EQ(piece.health, healths[row]) << "row " << row;
            EXPECT_FLOAT_EQ(piece.position.x, (i - 1) * 1.5f);
            EXPECT_FLOAT_EQ(piece.position.z, row * 4.0f);
        }
    EXPECT_EQ(pieces[12].kind, Kind::BigObstacle);
    // The big row carries on the regular series, 14 + 5 = 19, and adds bigObstacleExtraHealth on
    // top.
    EXPECT_FLOAT_EQ(pieces[12].health, 19 + 10);
    EXPECT_FLOAT_EQ(pieces[12].position.z, 16);
    EXPECT_EQ(pieces[13].kind, Kind::BigPrize);
    EXPECT_FLOAT_EQ(pieces[13].position.z, 20 + 10) << "10 behind the last row's place";
}

TEST(EndGameLayoutTest, EdgeCountsAndMissingTemplates) {
    struct Case {
        int rows, big;
        bool hasBig, prize;
        std::size_t pieces, bigPieces;
    };
    const Case cases[] = {
        {3, 1, true, false, 3, 3},   // every row big
        {3, 0, true, false, 9, 0},   // no big rows
        {3, 1, false, false, 9, 0},  // no big template: big rows are built as regular ones
        {0, 5, true, true, 1, 0},    // only the prize
    };
    for (const Case& c : cases) {
        const auto pieces = EndGameManager::LayOut(Rows(c.rows, c.big), c.hasBig, c.prize);
        EXPECT_EQ(pieces.size(), c.pieces) << c.rows << " rows, every " << c.big;
        std::size_t big = 0;
        for (const auto& p : pieces) big += p.kind == Kind::BigObstacle;
        EXPECT_EQ(big, c.bigPieces);
        // With no rows the prize stands at 0 * 4 + 10, so its place must not depend on a last row.
        if (c.rows == 0) {
            EXPECT_FLOAT_EQ(pieces[0].position.z, 10);
        }
    }
}

// The high-score marker on a level-end root: placed at the stored position, moved by
// the first stop of the level beyond it, stored as its local Z.
class HighScoreTest : public TargetFixture {
protected:
    // The root stands at Z 100, so that a world position mistaken for a local one is off by 100
    // and fails the checks.
    EndGameManager* Root(bool usePost) {
        SceneObject* root = engine.GetWorld().CreateObject("Level End");
        root->GetTransform().SetPosition({0, 0, 100});
        engine.GetWorld().CreateObject("LevelEndStart", root);
        SceneObject* sign = engine.GetWorld().CreateObject("Highscore Post", root);
        sign->SetTag("Highscore");
        auto* manager = root->AddComponent<EndGameManager>();
        manager->parameters.useHighScorePost = usePost;
        return manager;
    }
    EndGameObstacleController* ObstacleAt(EndGameManager& manager, float localZ) {
        SceneObject* body = Body("End Obstacle");
        body->SetParent(&manager.Object());
        // Set after the parent, because localZ is measured from the root: 12 means world Z 112.
        body->GetTransform().SetLocalPosition({0, 0, localZ});
        return body->AddComponent<EndGameObstacleController>();
    }
};

TEST_F(HighScoreTest, TheFirstStopBeyondTheMarkerMovesItAndStoresItsLocalZ) {
    StartPlaying();
    // The record has to be stored before the root's first frame, since the sign is expected to
    // start there.
    Game().playerData.highScoreZPosition = 8;
    EndGameManager* manager = Root(true);
    EndGameObstacleController* near = ObstacleAt(*manager, 4);
    EndGameObstacleController* far = ObstacleAt(*manager, 12);
    EndGameObstacleController* farther = ObstacleAt(*manager, 20);
    Frames(1);
    SceneObject* sign = manager->highscoreSign.Get();
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->ActiveSelf());
    EXPECT_FLOAT_EQ(sign->GetTransform().LocalPosition().z, 8) << "placed at the stored position";

    near->SetHighScore();  // short of the marker: nothing moves, and the level's one call is spent
    far->SetHighScore();
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(sign->GetTransform().LocalPosition().z, 8);
    EXPECT_FLOAT_EQ(Game().playerData.highScoreZPosition, 8);

    // Without this reset the next call would be ignored like the one from far, although 20 lies
    // beyond 8.
    manager->setHighscoreCalled = false;  // a new level
    farther->SetHighScore();
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(sign->GetTransform().LocalPosition().z, 20);
    EXPECT_FLOAT_EQ(Game().playerData.highScoreZPosition, 20) << "the local Z is stored";
}

TEST_F(HighScoreTest, WithoutThePostTheMarkerIsHiddenAndNothingIsStored) {
    StartPlaying();
    EndGameManager* manager = Root(false);
    EndGameObstacleController* obstacle = ObstacleAt(*manager, 12);
    Frames(1);
    EXPECT_FALSE(manager->highscoreSign.Get()->ActiveSelf());
    obstacle->SetHighScore();
    Seconds(0.6f);
    // An obstacle at 12 would beat a record of 0, so the unchanged 0 shows that useHighScorePost
    // also stops the storing.
    EXPECT_FLOAT_EQ(Game().playerData.highScoreZPosition, 0);
}

}  // namespace
}  // namespace epoch::test
