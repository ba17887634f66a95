/*
 * Keeps a gate's amount, its label and its models in step, from creation until the gate is taken.
 * Creation finds the references, notes the group and the rest scale, then writes the label and
 * applies the level growth. Whatever changes the amount must end in AssignGateText, which also
 * calls AssignGateModel, so text and sign agree. Both are virtual, so a derived gate's versions
 * already run during creation. Taking the gate goes through DeactivateGate, which acts once, sets
 * the burst free and passes the taking on to the group.
 */
#include "track/GateController.h"

#include <algorithm>
#include <cctype>

#include "core/ChannelHub.h"
#include "core/GameController.h"
#include "feedback/Velto.h"
#include "feedback/VeltoExtensions.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "track/DoubleGateManager.h"
#include "track/GateEvents.h"

namespace epoch {

namespace {

const char* EnumName(GateBuffType type) {
    switch (type) {
        case GateBuffType::Power:
            return "Power";
        case GateBuffType::Range:
            return "Range";
        case GateBuffType::FireRate:
            return "FireRate";
    }
    return "";
}

std::shared_ptr<const Material> MaterialOf(const SceneObject* object) {
    const MeshRenderer* renderer = object ? object->GetComponent<MeshRenderer>() : nullptr;
    return renderer ? renderer->SharedMaterial() : nullptr;
}

void Fill(std::shared_ptr<const Material>& slot, const SceneObject* holder, const char* name) {
    if (!slot && holder) slot = MaterialOf(holder->FindChild(name));
}

}  // namespace

GateEvents& GateController::Events(Engine& engine) {
    return ChannelsOf<GateEvents>(engine);
}

// "FireRate" first becomes " Fire Rate", then the leading space is cut. A value outside the enum
// gives an empty string.
std::string GateController::ParseGateBuffName(GateBuffType type) {
    std::string spaced;
    for (const char c : std::string(EnumName(type))) {
        if (std::isupper(static_cast<unsigned char>(c))) spaced += ' ';
        spaced += c;
    }
    const std::size_t first = spaced.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : spaced.substr(first);
}

void GateController::ResolveReferences() {
    SceneObject& gate = Object();
    if (!GateText)
        if (SceneObject* label = gate.FindChild("Label")) GateText = label->GetComponent<TextLabel3D>();
    if (!PositiveModel) PositiveModel = gate.FindChild("Positive Model");
    if (!NegativeModel) NegativeModel = gate.FindChild("Negative Model");
    if (!GradientMeshRenderer)
        if (SceneObject* panel = gate.FindChild("Gradient"))
            GradientMeshRenderer = panel->GetComponent<MeshRenderer>();
    if (!GateParticle) GateParticle = gate.FindChild("Gate Particle");
    const SceneObject* materials = gate.FindChild("Materials");
    Fill(GatePositiveMaterial, materials, "Positive");
    Fill(GateNegativeMaterial, materials, "Negative");
    Fill(GatePositiveGradientMaterial, materials, "Positive Gradient");
    Fill(GateNegativeGradientMaterial, materials, "Negative Gradient");
    if (!GatePositiveMaterial) GatePositiveMaterial = MaterialOf(PositiveModel.Get());
    if (!GateNegativeMaterial) GateNegativeMaterial = MaterialOf(NegativeModel.Get());
    if (!GatePositiveGradientMaterial && GradientMeshRenderer)
        GatePositiveGradientMaterial = GradientMeshRenderer->SharedMaterial();
    if (!GateNegativeGradientMaterial) GateNegativeGradientMaterial = GatePositiveGradientMaterial;
}

// The references must be found before the label is written, and the rest scale must be read before
// any bounce, because BuffGateAmount hands it to the bounce as the scale to work from.
void GateController::OnCreate() {
    ResolveReferences();
    if (SceneObject* parent = Object().Parent())
        if (auto* group = parent->GetComponent<DoubleGateManager>()) {
            doubleGateManager = ComponentHandle<DoubleGateManager>(group);
            isDoubleGate = true;
        }
    startScale = GetTransform().LocalScale();
    AssignGateText();
    IncreaseGateAmountPerLevel(numOfIncreasePerLevel, increasePerLevelMultiplier);
}

void GateController::OnStart() {
    // Turning the gate's own hidden burst on and off once makes its particle buffer now
    // (an effect makes it when first enabled) instead of when the gate is taken; the
    // burst plays then with an explicit Play.
    SceneObject* burst = GateParticle.Get();
    // The warm-up is limited to a plain burst: a direct child of the gate, hidden, with no
    // children and with an effect of its own. The gate itself must be active too, since a child of
    // an inactive object does not become active in the scene when it is switched on.
    if (!burst || burst->Parent() != &Object() || burst->ActiveSelf() || burst->ChildCount() > 0 ||
        !burst->GetComponent<ParticleEffect>() || !Object().ActiveInHierarchy())
        return;
    burst->SetActive(true);
    burst->SetActive(false);
    warmedParticle = true;
}

std::int32_t GateController::LevelNumber() const {
    const GameController* game = GameController::Instance(GetEngine());
    return game ? game->playerData.level : 1;
}

void GateController::IncreaseGateAmountPerLevel(std::int32_t numOfIncrease, float multiplier) {
    if (!shouldIncreaseAmountPerLevel) return;
    // This is a division of whole numbers, so growth comes in jumps: on level 9 with N = 4 there
    // are 2 steps, and with multiplier 1 an amount of 10 becomes 30. A negative amount moves
    // further from zero, -10 to -30. An N of 0 means no growth.
    const std::int32_t steps = numOfIncrease == 0 ? 0 : LevelNumber() / numOfIncrease;
    BuffAmount = BuffAmount + BuffAmount * (static_cast<float>(steps) * multiplier);
    AssignGateText();
}

void GateController::AssignGateText() {
    if (TextLabel3D* label = GateText.Get())
        label->text = std::string(BuffAmount >= 0 ? "+" : "") +
                      VeltoExtensions::VX_ConvertNumberToString(BuffAmount, false) + "\n" +
                      ParseGateBuffName(currentGateBuffType);
    // The model is chosen again with each new text because a hit can carry the amount across zero,
    // as from -2 to +3, which turns a negative gate into a positive one. Zero counts as positive
    // in both places.
    AssignGateModel();
}

Color GateController::SignColor() const {
    const bool positive = BuffAmount >= 0;
    const Material* material = (positive ? GatePositiveMaterial : GateNegativeMaterial).get();
    // A white or grey material (a glass gate) says nothing of the sign: the sign's own colour then.
    if (material) {
        const Color c = material->color;
        // The gap between the strongest and the weakest channel measures how colourful the paint
        // is. Channels of 0.9, 0.9 and 0.95 give 0.05, which is too grey to use; 0.2, 0.8 and 0.3
        // give 0.6, and the material's colour is taken.
        const float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
        if (spread > 0.25f) return c.WithAlpha(1);
    }
    return positive ? Color::FromHex(0x3FBF5AFF) : Color::FromHex(0xE0453AFF);
}

void GateController::AssignGateModel() {
    const bool positive = BuffAmount >= 0;
    SceneObject* shown = positive ? PositiveModel.Get() : NegativeModel.Get();
    SceneObject* hidden = positive ? NegativeModel.Get() : PositiveModel.Get();
    // Hiding comes before showing, so if both references name the same object it still ends up
    // visible.
    if (hidden) hidden->SetActive(false);
    if (shown) {
        shown->SetActive(true);
        if (auto* renderer = shown->GetComponent<MeshRenderer>())
            renderer->SetMaterial(positive ? GatePositiveMaterial : GateNegativeMaterial);
    }
    if (MeshRenderer* panel = GradientMeshRenderer.Get())
        panel->SetMaterial(positive ? GatePositiveGradientMaterial : GateNegativeGradientMaterial);
}

void GateController::BuffGateAmount(float amount) {
    const float before = BuffAmount;
    // A taken gate keeps flattening: a bounce would stop its scale-out for good.
    if (!isDeactivated) VeltoExtensions::VX_Bounce(&Object(), startScale, 0.2f, 1.1f);
    BuffAmount += amount;
    if (BuffAmount > maxValue) BuffAmount = maxValue;
    AssignGateText();
    // Listeners get the amount after the cap: a hit of 10 on 95 with maxValue 100 reports 95 and
    // 100.
    Events(GetEngine()).OnGateHit.Raise(this, before, BuffAmount);
}

void GateController::BuffGateAmount(float cooldown, float amount) {
    // The timer grows by one frame's time on each call that adds nothing, and the call that adds
    // sets it back to 0 without carrying a remainder. With a cooldown of 0.5 and frames of 0.2 it
    // reads 0.2, 0.4, 0.6, and the fourth call adds.
    if (cooldown <= gateAmountTimer) {
        BuffAmount = BuffAmount < maxValue ? BuffAmount + amount : maxValue;
        AssignGateText();
        gateAmountTimer = 0;
    } else {
        gateAmountTimer += GetEngine().GetTime().DeltaTime();
    }
}

// Only trigger colliders on the gate object itself are switched; solid ones and those on its
// children keep their state.
void GateController::SetTriggerEnabled(bool enabled) {
    for (const auto& component : Object().Components())
        if (auto* collider = dynamic_cast<Collider*>(component.get()))
            if (collider->IsTrigger()) collider->SetEnabled(enabled);
}

void GateController::DeactivateGate(bool shouldShowEffects) {
    if (isDeactivated) return;
    // The flag is set before the group is told, so a call that comes back to this gate ends at the
    // check above.
    isDeactivated = true;
    SetTriggerEnabled(false);
    VeltoExtensions::VX_ScaleToZeroY(&Object(), 0.4f, true, false);
    if (shouldShowEffects) {
        if (SceneObject* source = GateParticle.Get()) {
            // The gate is taken once and goes in 0.4 s, so its own hidden burst is set free
            // instead of copied, placed at the root as a copy would be (its local
            // placement kept, then the point above the gate, turned as it stood). A burst
            // that is not the gate's own child is copied.
            const Vec3 at = GetTransform().Position() + Vec3{0, 1, 0};
            // Position and rotation are read before the burst leaves its parent, because keeping
            // only its local placement changes where it stands in the world.
            const Quat turn = source->GetTransform().Rotation();
            SceneObject* copy = source;
            if (source->Parent() == &Object()) {
                source->SetParent(nullptr, false);
                GateParticle = ObjectHandle();
            } else {
                copy = GetWorld().Instantiate(*source);
            }
            copy->GetTransform().SetPosition(at);
            copy->GetTransform().SetRotation(turn);
            copy->SetActive(true);
            if (auto* effect = copy->GetComponent<ParticleEffect>();
                effect && warmedParticle && effect->playOnCreate)
                effect->Play();
            // The burst outlives the gate; it goes once its particles are gone.
            float lifetime = 1;
            if (const auto* effect = copy->GetComponent<ParticleEffect>()) lifetime = effect->burst.lifetime;
            // The removal is timed on a host outside the gate, which is gone after 0.4 s, while a
            // burst with the default lifetime of 1 is removed after 1.5 s.
            VeltoExtensions::RoutineHost(GetEngine())
                .CallAfter(lifetime + 0.5f, [space = GetHandleSpace(), burst = copy->Id()] {
                    // A space and an id, not a handle: the action fits in the call's own room.
                    if (SceneObject* b = ObjectHandle(space, burst).Get()) b->GetWorld().Destroy(b);
                });
        }
        Velto::VibrateMedium(GetEngine());
        Events(GetEngine()).OnGateTaken.Raise(this, currentGateBuffType, BuffAmount);
    }
    // The group is told even when the gate goes without effects, as the choice belongs to the
    // whole group.
    if (isDoubleGate)
        if (DoubleGateManager* group = doubleGateManager.Get()) group->DeactivateGates(&Object());
}

}  // namespace epoch
