/*
 * Pays out a track pickup once: the first contact sets a flag, hands the amount to the game
 * controller, plays a sparkle and switches the box volume off.
 */
#include "track/MoneyCollectableController.h"

#include "core/GameController.h"
#include "feedback/HitFeedback.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "track/TargetTrace.h"

namespace epoch {

void MoneyCollectableController::OnCreate() {
    boxCollider = ComponentHandle<BoxCollider>(Object().GetComponent<BoxCollider>());
    if (!boxCollider)
        GetEngine().GetLog().Error("MoneyCollectableController: " + Object().Name() +
                                   " has no box volume; the player cannot collect it");
}

void MoneyCollectableController::MoneyCollected() {
    // A second contact before the removal at the end of the frame pays nothing more.
    if (collected) return;
    // Set before the payout, so a pickup without a game controller is used up as well: it logs,
    // sparkles and pays nothing on a later contact either.
    collected = true;
    GameController* game = GameController::Instance(GetEngine());
    if (!game) {
        GetEngine().GetLog().Error("MoneyCollectableController: no game controller; " + Object().Name() +
                                   " pays nothing");
    } else {
        // With an income of 3 and the default amount of 1 the trace gets 3 - 1 + 1 = 3, exactly
        // the income.
        TargetTrace::Payment(GetEngine(), Object(), game->GetIncome() - 1 + moneyAmount, false);
        game->Collect(&Object(), moneyAmount, false, true);
    }
    HitFeedback::Sparkle(GetEngine(), Object(), HitFeedback::Of(GetEngine()).TargetColor(Object()));
    if (BoxCollider* box = boxCollider.Get()) box->SetEnabled(false);
}

}  // namespace epoch
