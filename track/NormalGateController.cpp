#include "track/NormalGateController.h"

#include "feedback/VeltoExtensions.h"

namespace epoch {

void NormalGateController::TakeDamage(float damage, SceneObject* /*currentBullet*/) {
    // The longer bounce of BuffGateAmount replaces this one at once.
    if (!isDeactivated) VeltoExtensions::VX_Bounce(&Object(), startScale, 0.1f, 1.1f);
    BuffGateAmount(damage);
}

}  // namespace epoch
