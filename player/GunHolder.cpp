/*
 * Completes a weapon model's references at creation from the objects below it, leaving those
 * already set as they are.
 */
#include "player/GunHolder.h"

#include "platform/anim/Animator.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

void GunHolder::OnCreate() {
    SceneObject& model = Object();
    if (!bulletPreview)
        if (SceneObject* preview = model.FindChild(kBulletPreviewName)) bulletPreview = ObjectHandle(preview);
    if (!Effect)
        if (ParticleEffect* muzzle = model.GetComponentInChildren<ParticleEffect>(true))
            Effect = ComponentHandle<ParticleEffect>(muzzle);
    // Needs both the "Hand" child and an animator on it; otherwise handHolder stays empty and
    // GunController skips the hand.
    if (!handHolder)
        if (SceneObject* hand = model.FindChild(kHandName))
            if (Animator* animator = hand->GetComponent<Animator>())
                handHolder = ComponentHandle<Animator>(animator);
}

}  // namespace epoch
