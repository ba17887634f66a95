/*
 * Puts a layer of breakable steps in front of a gate. While steps remain, TakeDamage turns each
 * hit into one broken step, whatever its damage, and DeactivateGate refuses the taking; after that
 * both fall through to the plain gate. A hit runs through BreakOneStep to the routine of its layer
 * kind, which moves the pieces, calls StepCounted and then, at once or after a delay,
 * AssignGateText. That last call must not be left out: it moves the slider and, through
 * AssignGateModel, hides the spent layer and unlocks the gate.
 */
#include "track/LayerGateController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "feedback/HitFeedback.h"
#include "feedback/VeltoExtensions.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "track/GateEvents.h"
#include "track/LayerGateBulletController.h"
#include "track/LayerGateProjectile.h"

namespace epoch {

namespace {

std::shared_ptr<const Material> MaterialOf(const SceneObject* object) {
    const MeshRenderer* renderer = object ? object->GetComponent<MeshRenderer>() : nullptr;
    return renderer ? renderer->SharedMaterial() : nullptr;
}

// The accessor carries a bare pointer to the image, so it must not be used once the image is gone.
FloatAccessor FillOf(Image& image) {
    return {[](void* c) { return static_cast<Image*>(c)->FillAmount(); },
            [](void* c, float v) { static_cast<Image*>(c)->SetFillAmount(v); }, &image};
}

// A weak reference small enough and safe to move inside tween actions.
struct WeakObject {
    HandleSpace* space = nullptr;
    ObjectId id;
    explicit WeakObject(SceneObject* object)
        : space(object ? &object->GetWorld().Handles() : nullptr), id(object ? object->Id() : ObjectId{}) {}
    SceneObject* Get() const { return ObjectHandle(space, id).Get(); }
};

// These two kinds keep the projectile alive after the hit, because it still has to fly into its
// slot.
bool IsBulletLayer(LayerGateController::LayerType type) {
    return type == LayerGateController::LayerType::bulletLayer ||
           type == LayerGateController::LayerType::multipleBulletLayer;
}

}  // namespace

// The names are also used to find the layer objects under "Layers", so changing a string here
// breaks the lookup in levels that use the old child name.
const char* LayerGateController::LayerTypeName(LayerType type) {
    switch (type) {
        case LayerType::woodLayer:
            return "woodLayer";
        case LayerType::bulletLayer:
            return "bulletLayer";
        case LayerType::multipleBulletLayer:
            return "multipleBulletLayer";
        case LayerType::rubberLayer:
            return "rubberLayer";
        case LayerType::glassLayer:
            return "glassLayer";
        case LayerType::brickLayer:
            return "brickLayer";
    }
    return "";
}

void LayerGateController::ResolveLayerReferences() {
    SceneObject& gate = Object();
    if (!layerModel) layerModel = gate.FindChild("Layer Model");
    // The list is filled in the order of the enum, because LayerObject uses the layer type as its
    // index. A kind without a child still takes its place, which keeps the later ones aligned.
    if (layerGates.empty())
        if (const SceneObject* layers = gate.FindChild("Layers"))
            for (int i = 0; i < kLayerTypeCount; ++i)
                layerGates.emplace_back(layers->FindChild(LayerTypeName(static_cast<LayerType>(i))));
    // This needs layerGates to be filled already; the pane and the rubber band are then looked for
    // only inside the layer in use.
    SceneObject* layer = LayerObject();
    if (!glassGateObject && layerType == LayerType::glassLayer && layer)
        glassGateObject = layer->FindChild("Pane");
    if (!rubberGateGradientObject && layerType == LayerType::rubberLayer && layer)
        if (SceneObject* band = layer->FindChild("Rubber Gradient"))
            rubberGateGradientObject = band->GetComponent<MeshRenderer>();
    if (!sliderParent) sliderParent = gate.FindChild("Slider");
    if (!slider && sliderParent)
        if (SceneObject* fill = sliderParent->FindDescendant("Fill")) slider = fill->GetComponent<Image>();
    const SceneObject* materials = gate.FindChild("Materials");
    if (!layerMaterial && materials) layerMaterial = MaterialOf(materials->FindChild("Layer"));
    if (!layerMaterial) layerMaterial = MaterialOf(layerModel.Get());
    // The order of the children under "Cracks" is the order in which the cracks appear. A child
    // without a material is passed over and leaves no gap.
    if (glassGateCrackMaterials.empty() && materials)
        if (const SceneObject* cracks = materials->FindChild("Cracks"))
            for (int i = 0; i < cracks->ChildCount(); ++i)
                if (auto material = MaterialOf(cracks->Child(i))) glassGateCrackMaterials.push_back(material);
}

// An authored list that is too short gives null here rather than a read past its end, so callers
// have to check the result.
SceneObject* LayerGateController::LayerObject() const {
    const auto index = static_cast<std::size_t>(layerType);
    return index < layerGates.size() ? layerGates[index].Get() : nullptr;
}

// The references and the step count must be ready before the base creation step, because that step
// already calls this class's AssignGateText and AssignGateModel, which read both.
void LayerGateController::OnCreate() {
    ResolveLayerReferences();
    currentStepCount = layerStepCount;
    if (currentStepCount > 0) {
        // The lock is set only when there are steps. A gate without any keeps its default of
        // unlocked, and so raises no unlock event when its model is first chosen.
        isGateUnlocked = false;
    } else {
        // Nothing to break: the gate stands open as a plain one.
        GetEngine().GetLog().Error("Layer gate \"" + Object().Name() +
                                   "\" has no layer steps (layerStepCount must be above 0); it stays open");
    }
    if (!LayerObject())
        GetEngine().GetLog().Error("Layer gate \"" + Object().Name() + "\" has no layer object for " +
                                   LayerTypeName(layerType));
    GateController::OnCreate();
    if (isSliderActive)
        if (SceneObject* holder = sliderParent.Get()) holder->SetActive(true);

    SceneObject* layer = LayerObject();
    int pieces = 0;
    switch (layerType) {
        case LayerType::bulletLayer:
        case LayerType::multipleBulletLayer: {
            // The slots are found by position: the first child of the layer is the drum, and the
            // drum's first child holds the slots. FillBulletSlots walks the same path and also
            // takes the layer's second child as the holder of the doors.
            SceneObject* drum = layer ? layer->Child(0) : nullptr;
            SceneObject* slots = drum ? drum->Child(0) : nullptr;
            pieces = slots ? slots->ChildCount() : 0;
            break;
        }
        case LayerType::rubberLayer:
            if (SceneObject* label = GateText ? &GateText->Object() : nullptr) {
                // The label's own x scale is kept as the size to return to, and the label starts
                // 0.1 smaller on each axis, so 1 becomes 0.9. The first hit in StretchRubber
                // brings it back to full size.
                gateTextScale = label->GetTransform().LocalScale().x;
                label->GetTransform().SetLocalScale(Vec3::One() * (gateTextScale - 0.1f));
            }
            if (SceneObject* model = layerModel.Get()) model->SetActive(false);
            if (MeshRenderer* panel = GradientMeshRenderer.Get()) panel->SetEnabled(false);
            gateDoorScale = 1;
            gateDoorScaleValue = currentStepCount > 0 ? 1 / currentStepCount : 0;
            // Rubber has no loose pieces to share out over the hits, so it leaves before hitAmount
            // is worked out.
            return;
        case LayerType::glassLayer:
            pieces = static_cast<int>(glassGateCrackMaterials.size());
            break;
        case LayerType::woodLayer:
        case LayerType::brickLayer:
            pieces = layer ? layer->ChildCount() : 0;
            break;
    }
    // This is the number of pieces due per hit, fraction included: 10 planks over 4 steps give
    // 2.5. BreakOneStep carries the fraction on to later hits.
    hitAmount = currentStepCount > 0 ? static_cast<float>(pieces) / currentStepCount : 0;
    gateDoorScale = 1;
    gateDoorScaleValue = currentStepCount > 0 ? 1 / currentStepCount : 0;
}

void LayerGateController::AssignGateText() {
    // The bar shows the share of steps already broken. It is full when none are left, or when none
    // were authored, and a full bar hides its holder.
    SetSlider(layerStepCount > 0 ? 1 - currentStepCount / layerStepCount : 1, 0.25f, true);
    GateController::AssignGateText();
}

void LayerGateController::AssignGateModel() {
    SceneObject* layer = LayerObject();
    const bool rubber = layerType == LayerType::rubberLayer;
    if (currentStepCount <= 0) {
        if (layer) layer->SetActive(false);
        if (rubber) {
            if (SceneObject* model = layerModel.Get()) model->SetActive(true);
            if (MeshRenderer* panel = GradientMeshRenderer.Get()) panel->SetEnabled(true);
        }
        // The old state is read before it is overwritten, so the unlock is announced only on the
        // first pass with no steps left. Later hits come through here again with every new label
        // text and must not repeat it.
        const bool wasLocked = !isGateUnlocked;
        isGateUnlocked = true;
        GateController::AssignGateModel();
        if (wasLocked) Events(GetEngine()).OnGateUnlocked.Raise(this);
        return;
    }
    // A locked gate shows neither sign model; the layer and its own model stand in their place.
    if (SceneObject* negative = NegativeModel.Get()) negative->SetActive(false);
    if (SceneObject* positive = PositiveModel.Get()) positive->SetActive(false);
    if (layer) layer->SetActive(true);
    if (SceneObject* model = layerModel.Get())
        if (auto* renderer = model->GetComponent<MeshRenderer>()) renderer->SetMaterial(layerMaterial);
    currentLayerGate = ObjectHandle(layer);
    // The rubber layer carries the gradient on its own band, so the common layer model and panel
    // stay hidden until the gate opens.
    if (rubber) {
        if (SceneObject* model = layerModel.Get()) model->SetActive(false);
        if (MeshRenderer* panel = GradientMeshRenderer.Get()) panel->SetEnabled(false);
    }
    // The gradient follows the sign of the amount even while the gate is locked, so the player can
    // tell good from bad before breaking it.
    const auto& gradient = BuffAmount >= 0 ? GatePositiveGradientMaterial : GateNegativeGradientMaterial;
    if (MeshRenderer* band = rubberGateGradientObject.Get()) band->SetMaterial(gradient);
    if (MeshRenderer* panel = GradientMeshRenderer.Get()) panel->SetMaterial(gradient);
}

void LayerGateController::SetSlider(float fillAmount, float duration, bool shouldDeactiveWhenFull) {
    SceneObject* holder = sliderParent.Get();
    if (!isSliderActive) {
        if (holder) holder->SetActive(false);
        return;
    }
    Image* bar = slider.Get();
    if (!bar) return;
    // Hits can follow each other faster than the bar moves. The running tween is stopped first so
    // that two of them do not pull the same fill in different directions.
    Tweens::Kill(bar->Object());
    Tweens::Property(*bar, FillOf(*bar), fillAmount, duration).OnComplete([this, shouldDeactiveWhenFull] {
        Image* image = slider.Get();
        // Only a completely full bar hides its holder. The references are read again here because
        // this runs when the tween ends, not when it is set up.
        if (shouldDeactiveWhenFull && image && image->FillAmount() == 1)
            if (SceneObject* parent = sliderParent.Get()) parent->SetActive(false);
    });
}

void LayerGateController::DeactivateGate(bool shouldShowEffects) {
    // The refusal comes before the base call, so isDeactivated stays false, the trigger stays on
    // and the group is not told. The gate can still be taken once its steps are gone.
    if (currentStepCount > 0) {
        VeltoExtensions::VX_Print(GetEngine().GetLog(),
                                  std::string_view("gate layer is active so gate could not be collected"),
                                  "");
        return;
    }
    GateController::DeactivateGate(shouldShowEffects);
}

// The projectile may be absent, as when a stickman pushes the gate. One that has the projectile
// component ends itself; anything else is only switched off.
void LayerGateController::EndProjectile(SceneObject* currentBullet) {
    if (!currentBullet) return;
    if (auto* projectile = currentBullet->GetComponent<LayerGateProjectile>())
        projectile->DestroyThrowable();
    else
        currentBullet->SetActive(false);
}

void LayerGateController::TakeDamage(float damage, SceneObject* currentBullet) {
    if (currentStepCount > 0) {
        VeltoExtensions::VX_Bounce(&Object(), startScale, 0.1f, 1.1f);
        // The share of this hit is added to what earlier hits left over, and BreakOneStep takes
        // the whole pieces out of it.
        hitValue += hitAmount;
        // The step breaks in the layer's own paint (planks, bricks, glass).
        if (layerMaterial)
            HitFeedback::Break(GetEngine(), Object(), layerMaterial->color.WithAlpha(1));
        else
            HitFeedback::Break(GetEngine(), Object());
        BreakOneStep(currentBullet);
        // A bullet layer ends the projectile itself when it reaches its slot; ending it here would
        // cut off its flight.
        if (!IsBulletLayer(layerType)) EndProjectile(currentBullet);
        return;
    }
    EndProjectile(currentBullet);
    BuffGateAmount(damage);
}

// Listeners get the count after the loss. This changes only the number, so the caller still has to
// bring about AssignGateText for the gate to show it or to open.
void LayerGateController::StepCounted() {
    currentStepCount -= 1;
    Events(GetEngine()).OnLayerStep.Raise(this, currentStepCount);
}

void LayerGateController::BreakOneStep(SceneObject* currentBullet) {
    // With 2.5 pieces due per hit, the hits release 2, 3, 2 and 3 pieces: the first leaves 0.5,
    // which makes the second a whole 3. At least one piece is asked for even when the share is
    // below 1. Rubber and glass do not use the number.
    const int pieces = std::max(1, static_cast<int>(std::trunc(hitValue)));
    hitValue -= static_cast<float>(pieces);
    switch (layerType) {
        case LayerType::woodLayer:
            BreakWood(pieces);
            break;
        case LayerType::bulletLayer:
        case LayerType::multipleBulletLayer:
            FillBulletSlots(pieces, currentBullet);
            break;
        case LayerType::rubberLayer:
            StretchRubber();
            break;
        case LayerType::glassLayer:
            CrackGlass();
            break;
        case LayerType::brickLayer:
            BreakBricks(pieces);
            break;
    }
}

void LayerGateController::ReleasePiece(SceneObject& piece, const Vec3& impulse, float vanishDelay,
                                       float vanishScale) {
    if (auto* volume = piece.GetComponent<Collider>()) volume->SetEnabled(true);
    // The piece moves from the layer to the gate with its place in the world kept. This lowers the
    // layer's child count, so the callers' next look at the first or last child finds a new piece,
    // and it keeps the loose piece visible when the layer is hidden.
    piece.SetParent(&Object(), true);
    if (auto* body = piece.GetComponent<Rigidbody>()) {
        // The body must stop being kinematic before the push, since a kinematic body does not
        // respond to forces.
        body->SetKinematic(false);
        body->AddForce(impulse);
    }
    // The piece is held by a handle because it may be gone before the delay ends. It then shrinks
    // over 0.1 s.
    CallAfter(vanishDelay, [handle = ObjectHandle(&piece), vanishScale] {
        if (SceneObject* p = handle.Get()) Tweens::Scale(*p, vanishScale, 0.1f);
    });
}

void LayerGateController::BreakWood(int pieces) {
    SceneObject* layer = LayerObject();
    // A count above 0 also proves that the layer exists, which the loop relies on. When the planks
    // run out early the hit still counts its step.
    const int before = layer ? layer->ChildCount() : 0;
    for (int i = 0; i < pieces; ++i)
        if (before > 0 && layer->ChildCount() > 0)
            ReleasePiece(*layer->FirstChild(), {0, 1.5f, -4}, 1.0f, 0.001f);
    StepCounted();
    AssignGateText();
}

void LayerGateController::FillBulletSlots(int pieces, SceneObject* currentBullet) {
    gateDoorScale -= gateDoorScaleValue;
    GetEngine().GetLog().Info(std::to_string(pieces));
    SceneObject* layer = LayerObject();
    SceneObject* drum = layer ? layer->Child(0) : nullptr;
    SceneObject* slots = drum ? drum->Child(0) : nullptr;
    // One slot is claimed for each piece due. When no free slot is left the turn is skipped, and
    // the step is still counted below.
    for (int turn = 0; turn < pieces && slots; ++turn) {
        SceneObject* found = nullptr;
        LayerGateBulletController* slot = nullptr;
        for (int i = 0; i < slots->ChildCount() && !found; ++i) {
            SceneObject* candidate = slots->Child(i);
            auto* controller = candidate->GetComponent<LayerGateBulletController>();
            // Being inactive is not enough to call a slot free: it is shown only 0.05 s after it
            // is claimed, so without the isActivated check a second turn in the same hit would
            // pick it again.
            if (!candidate->ActiveSelf() && controller && !controller->isActivated) {
                found = candidate;
                slot = controller;
            }
        }
        if (!found) continue;
        slot->isActivated = true;
        if (currentBullet) {
            // When one hit claims several slots, each turn redirects the same projectile, so its
            // earlier flight has to be stopped first.
            Tweens::KillPlacement(*currentBullet);
            Tweens::Move(*currentBullet, found->GetTransform().Position(), 0.06f)
                .SetEase(Ease::Linear)
                .OnComplete([bullet = WeakObject(currentBullet)] { EndProjectile(bullet.Get()); });
        }
        // The slot's own bullet appears at 0.05 s, just before the flying one arrives at 0.06 s
        // and is ended, so there is no moment with neither in view.
        CallAfter(0.05f, [handle = ObjectHandle(found)] {
            if (SceneObject* s = handle.Get()) s->SetActive(true);
        });
    }
    if (layer && layer->ChildCount() > 1) {
        SceneObject* doors = layer->Child(1);
        for (int i = 0; i < doors->ChildCount(); ++i)
            Tweens::Scale(*doors->Child(i), Vec3{gateDoorScale, 1, 1}, 0.1f).SetEase(Ease::Linear);
    }
    if (drum)
        Tweens::LocalRotate(*drum, drum->GetTransform().LocalRotation().EulerAngles() - Vec3{0, 0, 10}, 0.1f)
            .SetEase(Ease::Linear);
    // The step is counted once the doors and the drum have moved, which takes 0.1 s. Until this
    // runs, TakeDamage and DeactivateGate still see the step as standing.
    CallAfter(0.2f, [this] {
        StepCounted();
        AssignGateText();
    });
}

void LayerGateController::StretchRubber() {
    // The count has to drop first, because the target weight and the choice between the two
    // endings below are worked out from it.
    StepCounted();
    if (SceneObject* label = GateText ? &GateText->Object() : nullptr)
        Tweens::Scale(*label, gateTextScale, 0.15f).SetEase(Ease::Linear);
    MeshRenderer* band = rubberGateGradientObject.Get();
    // The stretch continues from the band's present weight, so a hit during an earlier stretch
    // does not make it jump. Without a band it starts from 100.
    const float from = band ? band->BlendShapeWeight(0) : 100;
    const float to = layerStepCount > 0 ? currentStepCount / layerStepCount * 100 : 0;
    Tweens::Value(*this, from, to, 0.15f)
        .SetEase(Ease::Linear)
        .OnUpdate([this](float v) {
            const float weight = std::max(v, 0.0f);
            if (MeshRenderer* gradient = rubberGateGradientObject.Get())
                if (gradient->BlendShapeCount() > 0) gradient->SetBlendShapeWeight(0, weight);
            SceneObject* layer = LayerObject();
            // The layer's other skins follow the band's weight, but one whose weight is already 0
            // is left as it is.
            for (int i = 0; layer && i < layer->ChildCount(); ++i)
                if (auto* skin = layer->Child(i)->GetComponent<MeshRenderer>())
                    if (skin->BlendShapeCount() > 0 && skin->BlendShapeWeight(0) != 0)
                        skin->SetBlendShapeWeight(0, weight);
        })
        .OnComplete([this, to] {
            // Only the last step, with a target of 0, goes on to snap the band. The layer's
            // children have fixed places: the fourth is the intact band, the third the snapped
            // one.
            if (to > 0) return;
            SceneObject* layer = LayerObject();
            if (!layer) return;
            if (SceneObject* intact = layer->Child(3)) intact->SetActive(false);
            if (SceneObject* snapped = layer->Child(2)) snapped->SetActive(true);
            if (auto* animator = layer->GetComponent<Animator>()) animator->SetEnabled(true);
        });
    // AssignGateText hides the layer when no steps are left. The last call therefore waits 0.35 s:
    // 0.15 s for the stretch and 0.2 s in which the snapped band can be seen.
    if (currentStepCount <= 0)
        CallAfter(0.35f, [this] { AssignGateText(); });
    else
        AssignGateText();
}

void LayerGateController::CrackGlass() {
    SceneObject* pane = glassGateObject.Get();
    SceneObject* overlay = pane && pane->Parent() ? pane->Parent()->Child(0) : nullptr;
    if (overlay && !glassGateCrackMaterials.empty()) {
        overlay->SetActive(true);
        // The index stops at the last material: starting from 0 with three of them, successive
        // hits show 0, 1, 2 and 2.
        const auto last = static_cast<std::int32_t>(glassGateCrackMaterials.size()) - 1;
        if (auto* renderer = overlay->GetComponent<MeshRenderer>())
            renderer->SetMaterial(
                glassGateCrackMaterials[static_cast<std::size_t>(std::clamp(glassMaterialIndex, 0, last))]);
        if (glassMaterialIndex < last) ++glassMaterialIndex;
    }
    StepCounted();
    if (currentStepCount > 0) {
        AssignGateText();
        return;
    }
    if (pane) {
        // Only the pane's renderer is switched off. The shards are its children, and switching off
        // the object would hide them too.
        if (auto* renderer = pane->GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
        if (SceneObject* shards = pane->Child(0)) {
            shards->SetActive(true);
            // The number is taken before the loop because each released shard leaves this parent.
            // Six shards give five turns, and with none the loop does not run.
            const int loose = shards->ChildCount() - 1;  // the last shard stays in place
            for (int i = 0; i < loose; ++i) ReleasePiece(*shards->FirstChild(), {0, 1.5f, -3}, 1.4f, 0);
        }
    }
    // The wait leaves the break in view before the layer is hidden. The released shards fly on
    // after that, since they now belong to the gate.
    CallAfter(0.5f, [this] { AssignGateText(); });
}

void LayerGateController::BreakBricks(int pieces) {
    SceneObject* layer = LayerObject();
    // The count is taken once, before the hit. A layer that has only one brick at that point
    // releases nothing, and the brick goes when the layer is hidden.
    const int before = layer ? layer->ChildCount() : 0;
    for (int i = 0; i < pieces; ++i)
        if (before - 1 > 0 && layer->ChildCount() > 0)
            ReleasePiece(*layer->LastChild(), {0, 0.8f, -2}, 1.0f, 0);
    StepCounted();
    // The step counts at once but the label, the slider and the unlocking follow 0.2 s later, so
    // the loosened bricks are seen moving first.
    CallAfter(0.2f, [this] { AssignGateText(); });
}

}  // namespace epoch
