#pragma once

#include <cstdint>

namespace epoch {

// How a level's end run is laid out: rows of end obstacles whose health grows row by
// row (the growth itself growing), every so many rows one big obstacle, and the
// spacing across and along the track. Authored with each level.
struct EndGameParameters {
    std::int32_t obstacleStartHealth = 0;
    std::int32_t obstacleHealthIncrease = 0;
    std::int32_t obstacleHealthIncreaseOfIncrease = 0;
    std::int32_t bigObstacleExtraHealth = 0;
    float obstacleXAmount = 0;
    float obstacleZAmount = 0;
    std::int32_t bigObstacleAppearanceNumber = 0;
    std::int32_t obstacleRowCount = 0;
    bool useHighScorePost = false;

    template <class V>
    void VisitFields(V& v) {
        v.Field("obstacleStartHealth", obstacleStartHealth);
        v.Field("obstacleHealthIncrease", obstacleHealthIncrease);
        v.Field("obstacleHealthIncreaseOfIncrease", obstacleHealthIncreaseOfIncrease);
        v.Field("bigObstacleExtraHealth", bigObstacleExtraHealth);
        v.Field("obstacleXAmount", obstacleXAmount);
        v.Field("obstacleZAmount", obstacleZAmount);
        v.Field("bigObstacleAppearanceNumber", bigObstacleAppearanceNumber);
        v.Field("obstacleRowCount", obstacleRowCount);
        v.Field("useHighScorePost", useHighScorePost);
    }
};

}  // namespace epoch
