/*
 * Puts off posing animators until just before drawing, so that only those a camera may show are
 * posed. Defer queues an animator; the BeforeDraw step rebuilds the camera views, tests each
 * queued animator's bounding sphere against them and calls PoseSeen on those that pass. The queue
 * is then emptied, so an animator left unposed must be deferred again to be tested again.
 */
#include "platform/anim/AnimatorCulling.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

AnimatorCulling::AnimatorCulling(Engine& owningEngine) : engine(owningEngine) {
    engine.AddSystem(this);
}

AnimatorCulling::~AnimatorCulling() {
    engine.RemoveSystem(this);
}

AnimatorCulling& AnimatorCulling::Of(Engine& engine) {
    if (AnimatorCulling* culling = engine.Services().Get<AnimatorCulling>()) return *culling;
    return engine.Services().Add(std::make_unique<AnimatorCulling>(engine));
}

void AnimatorCulling::Defer(Animator& animator) {
    deferred.emplace_back(&animator);
}

void AnimatorCulling::Step(Phase phase) {
    if (phase == Phase::BeforeDraw) PoseVisible();
}

bool AnimatorCulling::MayShow(const Animator& animator) const {
    // With no camera to test against, everything counts as visible.
    if (views.empty()) return true;
    const Mat4& placement = animator.GetTransform().LocalToWorld();
    // The longest axis scales the radius, so the sphere still covers a child stretched unevenly:
    // scales 1, 2 and 3 turn radius 2 into 6.
    const float scale = std::sqrt(std::max(
        {placement.Column(0).SqrLength(), placement.Column(1).SqrLength(), placement.Column(2).SqrLength()}));
    const float radius = std::max(animator.cullingRadius, 0.0f) * scale;
    const Vec3 centre = placement.Translation();
    for (const View& view : views) {
        if (!view.volume.MayShow(centre, radius)) continue;
        // A reach of 0 means no distance limit. Otherwise the sphere's near edge counts: reach 50
        // and radius 6 pass centres up to 56 away.
        if (view.reach > 0) {
            const float reach = view.reach + radius;
            if ((centre - view.position).SqrLength() > reach * reach) continue;
        }
        return true;
    }
    return false;
}

void AnimatorCulling::PoseVisible() {
    if (deferred.empty()) return;
    views.clear();
    if (const CameraSystem* cameras = engine.Services().Get<CameraSystem>())
        for (const Camera* camera : cameras->Cameras())
            if (camera)
                views.push_back({ViewVolume::Of(*camera), camera->GetTransform().Position(),
                                 camera->clear == CameraClear::SolidColor ? drawDistance : 0.0f});
    // By index: posing runs no game code, but stay safe should the list grow meanwhile.
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        Animator* animator = deferred[i].Get();
        // An inactive object's children are not drawn; it poses in the frame that it shows.
        if (animator == nullptr || !animator->Object().ActiveInHierarchy()) continue;
        if (MayShow(*animator)) animator->PoseSeen();
    }
    deferred.clear();
}

}  // namespace epoch
