#include "track/EndGameObstacleController.h"

#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "track/TargetTrace.h"

namespace epoch {

void EndGameObstacleController::OnStart() {
    // The base step runs with the authored showHealthText: an end obstacle authored
    // with it off keeps its authored label text until its first loss.
    ObstacleController::OnStart();
    showHealthText = true;
    isObstacleImmune = false;
}

void EndGameObstacleController::DecreaseHealth(float amount) {
    if (isObstacleImmune || IsBroken()) return;
    if (LoseHealth(amount)) {
        if (SceneObject* look = Object().FirstChild()) Tweens::LocalRotate(*look, {90, 0, 0}, kTipSeconds);
        if (GameController* game = GameController::Instance(GetEngine())) {
            const float income = game->GetIncome();
            TargetTrace::Payment(GetEngine(), Object(), income - 1 + (income + 1), true);
            const float amountPaid = income + 1;
            game->Collect(&Object(), amountPaid, true, false);
        } else {
            GetEngine().GetLog().Error("EndGameObstacleController: no game controller; " + Object().Name() +
                                       " pays nothing");
        }
    }
    if (showHealthText) UpdateHealthText();
}

}  // namespace epoch
