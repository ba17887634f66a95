#pragma once

#include "platform/scene/Handle.h"
#include "track/ObstacleController.h"

namespace epoch {

// An obstacle of the level-end run. It always shows its health and is never immune
// once the run starts. When it breaks its first child tips over, its volumes switch
// off (later shots pass through) and it pays twice the income, banked, through the
// money fly-in. The level-end builder places it and sets its health.
class EndGameObstacleController : public ObstacleController {
public:
    EPOCH_COMPONENT(EndGameObstacleController)

    // Seconds the first child takes to tip over to 90 degrees about X.
    static constexpr float kTipSeconds = 0.5f;

    // The level-end run that placed the obstacle (set by the level-end builder).
    ObjectHandle endGameManager;

    void DecreaseHealth(float amount) override;

    template <class V>
    void VisitFields(V& v) {
        ObstacleController::VisitFields(v);
    }

protected:
    void OnStart() override;
};

}  // namespace epoch
