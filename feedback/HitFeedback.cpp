/*
 * Shows hits through floating numbers, particle bursts, glowing meshes, a coloured screen edge and
 * camera shake. The static calls go through Of, which finds the component or makes it, and
 * OnCreate builds fixed pools so that a hit creates no scene objects. Each pool is used as a ring,
 * so a new effect takes over the next slot even when that one is still busy. The calls set up
 * state and timers; OnUpdate then runs the timers down and puts borrowed materials and camera
 * offsets back. While a shake runs, the camera's two offsets belong to this component.
 */
#include "feedback/HitFeedback.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "feedback/VeltoExtensions.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

namespace {

// Where the engine keeps the scene's feedback component between calls.
struct HitFeedbackSlot {
    // A handle instead of a pointer, so a component that went away with its scene reads as absent
    // and Of makes a new one.
    ComponentHandle<HitFeedback> handle;
};

// The whole height a number gains over its life, not a speed.
constexpr float kNumberRise = 1.6f;
constexpr float kShakeSeconds = 0.25f;
// The largest offset at strength 1; it fades evenly to zero over kShakeSeconds.
constexpr float kShakeAmplitude = 0.18f;

// Used for a target without a box collider.
constexpr float kDefaultTop = 1.2f;
// Numbers start a little over the target's top and a step towards the camera
// (behind the runner), so they stand clear of the target's own label.
constexpr float kNumberClearance = 0.35f;
constexpr float kNumberTowardsCamera = -0.6f;

}  // namespace

HitFeedback& HitFeedback::Of(Engine& engine) {
    HitFeedbackSlot* slot = engine.Services().Get<HitFeedbackSlot>();
    if (!slot) slot = &engine.Services().Add(std::make_unique<HitFeedbackSlot>());
    // A component already marked as destroyed is passed over even if the handle still reaches it.
    if (HitFeedback* live = slot->handle.Get(); live && !live->IsDestroyed()) return *live;
    SceneObject* object = engine.GetWorld().CreateObject("Hit Feedback");
    auto* feedback = object->AddComponent<HitFeedback>();
    slot->handle = ComponentHandle<HitFeedback>(feedback);
    return *feedback;
}

void HitFeedback::OnCreate() {
    World& world = GetWorld();
    for (FloatingNumber& number : numbers) {
        SceneObject* object = world.CreateObject("Hit Number", &Object());
        auto* label = object->AddComponent<TextLabel3D>();
        label->size = 0.85f;
        object->SetActive(false);
        number.object = object->Handle();
    }
    // Count and speed are only starting values, since Burst sets them and the colour for each use;
    // lifetime, spread, size and gravity stay as given here.
    ParticleBurst look;
    look.count = 14;
    look.speed = 5;
    look.lifetime = 0.45f;
    look.spreadAngle = 300;
    look.size = 0.18f;
    look.gravity = 12;
    for (ObjectHandle& burst : bursts) {
        SceneObject* object = world.CreateObject("Hit Burst", &Object());
        object->AddComponent<ParticleEffect>(look);
        burst = object->Handle();
    }
    // The flash copies: room for a material's names, so a copy into them makes no string.
    for (Flash& flash : flashes) {
        flash.glow = std::make_shared<Material>();
        flash.glow->name = "Hit Flash";
        flash.glow->textureName.reserve(128);
    }
    // The gate flash: a vignette in the gate's colour over everything else.
    SceneObject* edgeObject = world.CreateObject("Edge Flash", &Object());
    auto* volume = edgeObject->AddComponent<PostProcessVolume>();
    volume->priority = 1000;
    volume->vignette.intensity = 0;
    volume->vignette.smoothness = 0.45f;
    // Stays off until StartEdgeFlash turns it on; OnUpdate turns it off again when the time is up.
    volume->SetEnabled(false);
    edge = ComponentHandle<PostProcessVolume>(volume);
}

TextLabel3D* HitFeedback::Number(int index) const {
    if (index < 0 || index >= kNumbers) return nullptr;
    SceneObject* object = numbers[static_cast<std::size_t>(index)].object.Get();
    return object ? object->GetComponent<TextLabel3D>() : nullptr;
}

Color HitFeedback::ColorOf(const SceneObject& target) {
    // Breadth first over a few levels: a model's body is near its root.
    const SceneObject* level[2][32];
    // Two fixed rows take turns as the current and the next level, with "at" naming the current
    // one, so the search needs no heap. It covers the target and three levels below it, and the
    // first renderer with a material wins.
    int counts[2] = {1, 0};
    level[0][0] = &target;
    for (int depth = 0, at = 0; depth < 4 && counts[at] > 0; ++depth, at ^= 1) {
        counts[at ^ 1] = 0;
        for (int i = 0; i < counts[at]; ++i) {
            const SceneObject* object = level[at][i];
            if (const auto* renderer = object->GetComponent<MeshRenderer>())
                if (const Material* material = renderer->DrawnMaterial()) return material->color.WithAlpha(1);
            // A level holds at most 32 objects; further children are left out of the search.
            for (int c = 0; c < object->ChildCount() && counts[at ^ 1] < 32; ++c)
                if (const SceneObject* child = object->Child(c)) level[at ^ 1][counts[at ^ 1]++] = child;
        }
    }
    // White has no colour spread, so ShowNumber will replace it with its red or green.
    return Color::White();
}

float HitFeedback::TopOf(const SceneObject& target) {
    const auto* box = target.GetComponent<BoxCollider>();
    if (!box) return kDefaultTop;
    const float scale = target.GetTransform().LossyScale().y;
    // The height of the box's upper face above the target's origin: centre 0.5, size 1 and scale 2
    // give 2. The floor of 0.3 keeps effects off the ground for very flat or sunken boxes.
    return std::max((box->Centre().y + box->Size().y * 0.5f) * scale, 0.3f);
}

// Remembers colour and top per target, so repeated hits skip the search. The values date from the
// first request: a later change of material or size goes unseen while the entry lasts. The
// returned reference points into the ring, and a request for another target may overwrite it.
HitFeedback::KnownColor& HitFeedback::Known(SceneObject& target) {
    for (KnownColor& known : knownColors)
        if (known.target.Get() == &target) return known;
    KnownColor& slot = knownColors[static_cast<std::size_t>(nextKnownColor)];
    nextKnownColor = (nextKnownColor + 1) % kKnownColors;
    slot.target = target.Handle();
    slot.color = ColorOf(target);
    slot.top = TopOf(target);
    return slot;
}

Color HitFeedback::TargetColor(SceneObject& target) {
    return Known(target).color;
}

// The colour outlasts the flash, so this tells the last one used and not whether an edge is
// showing.
Color HitFeedback::EdgeFlashColor() const {
    const PostProcessVolume* volume = edge.Get();
    return volume ? volume->vignette.color : Color::Clear();
}

const ParticleEffect* HitFeedback::LastBurst() const {
    if (!lastBurst) return nullptr;
    const SceneObject* object = lastBurst.Get();
    return object ? object->GetComponent<ParticleEffect>() : nullptr;
}

void HitFeedback::Show(Engine& engine, SceneObject& target, float amount) {
    HitFeedback& feedback = Of(engine);
    Show(engine, target, amount, feedback.TargetColor(target));
}

void HitFeedback::Break(Engine& engine, SceneObject& target) {
    HitFeedback& feedback = Of(engine);
    Break(engine, target, feedback.TargetColor(target));
}

void HitFeedback::Show(Engine& engine, SceneObject& target, float amount, Color color) {
    HitFeedback& feedback = Of(engine);
    const Vec3 placed = target.GetTransform().Position();
    // With the default top of 1.2 the number starts 1.55 above the target's position and the burst
    // sits 0.72 above it.
    const Vec3 at = placed + Vec3{0, feedback.Known(target).top + kNumberClearance, kNumberTowardsCamera};
    // The burst where the shot lands, on the target's face rather than over it.
    feedback.Burst(placed + Vec3{0, feedback.Known(target).top * 0.6f, kNumberTowardsCamera * 0.5f}, color,
                   12, 4.5f);
    feedback.ShowNumber(at, amount, color);
    feedback.FlashRenderers(target);
}

// Nothing started here depends on the target staying alive: the burst plays on a pooled object,
// and EndFlash copes with a renderer that is gone.
void HitFeedback::Break(Engine& engine, SceneObject& target, Color color) {
    HitFeedback& feedback = Of(engine);
    feedback.Burst(target.GetTransform().Position() + Vec3{0, 0.6f, 0}, color, 40, 7.0f);
    feedback.FlashRenderers(target);
}

void HitFeedback::Shake(Engine& engine, float strength) {
    Of(engine).StartShake(strength);
}

void HitFeedback::EdgeFlash(Engine& engine, Color color) {
    Of(engine).StartEdgeFlash(color);
}

void HitFeedback::Sparkle(Engine& engine, SceneObject& at, Color color) {
    Of(engine).Burst(at.GetTransform().Position(), Color::Lerp(color, Color::White(), 0.4f), 18, 3.0f);
}

void HitFeedback::Evolve(Engine& engine, SceneObject& weapon) {
    HitFeedback& feedback = Of(engine);
    const Vec3 at = weapon.GetTransform().Position();
    // These take two slots of the burst ring, a larger fast burst and a smaller slow one, so they
    // play together.
    feedback.Burst(at, Color::FromHex(0xFFE08AFF), 48, 6.0f);
    feedback.Burst(at, Color::White(), 24, 3.5f);
    feedback.FlashRenderers(weapon);
}

void HitFeedback::ShowNumber(const Vec3& at, float amount, Color color) {
    FloatingNumber& number = numbers[static_cast<std::size_t>(nextNumber)];
    nextNumber = (nextNumber + 1) % kNumbers;
    SceneObject* object = number.object.Get();
    if (!object) return;
    auto* label = object->GetComponent<TextLabel3D>();
    // A little sideways scatter so numbers of quick hits do not stack into one.
    const float side = (random.Range(0.0f, 1.0f) - 0.5f) * 0.8f;
    number.start = at + Vec3{side, 0, 0};
    // A zero age is what puts the number back into OnUpdate's animation.
    number.age = 0;
    object->GetTransform().SetPosition(number.start);
    object->GetTransform().SetLocalScale(1.0f);
    // Damage reads as a loss, a gain (a gate's value raised) as a plus.
    label->text = (amount > 0   ? "-"
                   : amount < 0 ? "+"
                                : "") +
                  VeltoExtensions::VX_ConvertNumberToString(std::fabs(amount));
    // The target's colour, deeper the paler it is: it reads on the sky and on the sand alike.
    // A colourless target (glass, stone, paper) would give a grey number that reads
    // as nothing: a loss is then red, a gain green.
    Color solid = color.WithAlpha(1);
    // The gap between the strongest and weakest channel measures how colourful the target is: 0.7,
    // 0.7, 0.75 gives 0.05 and counts as colourless.
    const float spread = std::max({solid.r, solid.g, solid.b}) - std::min({solid.r, solid.g, solid.b});
    if (spread < 0.2f) solid = amount >= 0 ? Color::FromHex(0xE4483AFF) : Color::FromHex(0x2FB24CFF);
    const float luma = 0.3f * solid.r + 0.59f * solid.g + 0.11f * solid.b;
    // Mixing in black by this share scales the brightness by the rest, which brings it to 0.5 or
    // less. A luma of 0.8 gives 0.375 and ends at 0.5; 0.55 would give only 0.09, so the floor of
    // 0.2 applies and it ends at 0.44.
    const float deepen = luma > 0.5f ? std::max(0.2f, 1.0f - 0.5f / luma) : 0.2f;
    label->color = Color::Lerp(solid, Color::Black(), deepen);
    object->SetActive(true);
}

void HitFeedback::Burst(const Vec3& at, Color color, int count, float speed) {
    SceneObject* object = bursts[static_cast<std::size_t>(nextBurst)].Get();
    // The ring moves on before the null check, so a lost object costs one burst and does not block
    // the ones after it.
    nextBurst = (nextBurst + 1) % kBursts;
    if (!object) return;
    lastBurst = object->Handle();
    auto* effect = object->GetComponent<ParticleEffect>();
    object->GetTransform().SetPosition(at);
    effect->burst.color = color;
    effect->burst.count = count;
    effect->burst.speed = speed;
    effect->Play();
}

// Undoes a flash and frees its slot. If flash.shared is set, the renderer was given the slot's
// glow copy and gets its asset back; if it is empty, the saved emission returns to the renderer's
// own material. A renderer that is gone is skipped.
void HitFeedback::EndFlash(Flash& flash) {
    flash.left = 0;
    MeshRenderer* renderer = flash.renderer.Get();
    if (flash.shared) {
        // Handed back only while the renderer still draws the slot's copy. A renderer
        // that made a copy of its own meanwhile (a tint) keeps it, with its glow taken
        // off: handing the asset back would drop the tint.
        if (renderer && renderer->SharedMaterial() == flash.glow) {
            if (renderer->HasMaterialInstance())
                renderer->MaterialInstance().emission = flash.shared->emission;
            else
                renderer->SetMaterial(flash.shared);
        }
        // Has to be emptied, because the next flash in this slot may light a renderer's own
        // material, and a leftover asset would send EndFlash down the wrong branch.
        flash.shared.reset();
    } else if (renderer) {
        renderer->MaterialInstance().emission = flash.emission;
    }
    flash.renderer = {};
}

void HitFeedback::FlashRenderers(SceneObject& target) {
    constexpr Color kGlow{0.55f, 0.55f, 0.55f, 1};
    // The target's own meshes and its children's (a model's nodes), as many as there are slots.
    auto flashOne = [&](MeshRenderer& renderer) {
        // A mesh that already glows only gets more time. Saving its state again would record the
        // glow as its normal look, and it would never fade.
        for (Flash& flash : flashes)
            if (flash.left > 0 && flash.renderer.Get() == &renderer) {
                flash.left = kFlashSeconds;
                return;
            }
        Flash& flash = flashes[static_cast<std::size_t>(nextFlash)];
        nextFlash = (nextFlash + 1) % kFlashes;
        // The slot's record is about to be overwritten, so its earlier renderer must get its look
        // back now or it would keep glowing.
        if (flash.left > 0) EndFlash(flash);
        flash.renderer = ComponentHandle<MeshRenderer>(&renderer);
        flash.left = kFlashSeconds;
        // A material of the renderer's own can be lit in place, which keeps its tint; only the
        // emission has to be remembered.
        if (renderer.HasMaterialInstance()) {
            flash.emission = renderer.MaterialInstance().emission;
            renderer.MaterialInstance().emission = kGlow;
            return;
        }
        // Other renderers may draw the same asset, so it is left untouched and this renderer is
        // switched to the slot's copy for the length of the flash.
        flash.shared = renderer.SharedMaterial();
        // The drawn fields of the asset, into the room the copy keeps; the name stays the
        // slot's own (a copy of a long name would make a string).
        Material& glow = *flash.glow;
        if (const Material* from = flash.shared.get()) {
            glow.color = from->color;
            glow.textureName = from->textureName;
            glow.renderTexture = from->renderTexture;
            glow.renderMode = from->renderMode;
        } else {
            glow.color = Color::White();
            glow.textureName.clear();
            glow.renderTexture.reset();
            glow.renderMode = RenderMode::Opaque;
        }
        flash.glow->emission = kGlow;
        renderer.SetMaterial(flash.glow);
    };
    int flashed = 0;
    auto visit = [&](auto&& self, SceneObject& object, int depth) -> void {
        // One target may light at most half the slots, so a model with many meshes does not use up
        // the whole ring. Depths 0 to 3 are visited.
        if (flashed >= kFlashes / 2 || depth > 3) return;
        if (auto* renderer = object.GetComponent<MeshRenderer>();
            renderer && renderer->IsActiveAndEnabled()) {
            flashOne(*renderer);
            ++flashed;
        }
        for (int i = 0; i < object.ChildCount(); ++i)
            if (SceneObject* child = object.Child(i)) self(self, *child, depth + 1);
    };
    visit(visit, target, 0);
}

void HitFeedback::StartShake(float strength) {
    VirtualCamera* live = CameraSystem::Of(GetEngine()).LiveCamera();
    if (!live) return;
    // The base offsets are taken only when no shake is running on this camera. During a shake the
    // offsets contain jitter, and saving them would leave the camera shifted for good.
    if (shakeLeft <= 0 || shakenCamera.Get() != &live->Object()) {
        // The live camera changed in mid-shake: the earlier one gets its offsets back first,
        // because there is room for just one saved pair.
        if (SceneObject* previous = shakenCamera.Get(); previous && shakeLeft > 0)
            if (auto* camera = previous->GetComponent<VirtualCamera>()) {
                camera->followOffset = shakeBaseFollow;
                camera->lookAtOffset = shakeBaseLook;
            }
        shakenCamera = live->Object().Handle();
        shakeBaseFollow = live->followOffset;
        shakeBaseLook = live->lookAtOffset;
    }
    // A new shake restarts the time and replaces the strength, so quick hits do not add up. A
    // negative strength counts as none.
    shakeLeft = kShakeSeconds;
    shakeStrength = std::max(strength, 0.0f);
}

void HitFeedback::StartEdgeFlash(Color color) {
    PostProcessVolume* volume = edge.Get();
    if (!volume) return;
    volume->vignette.color = color;
    volume->vignette.intensity = 0.55f;
    // Kept as the peak from which OnUpdate fades the edge evenly to zero.
    edgeStrength = 0.55f;
    edgeLeft = kEdgeFlashSeconds;
    volume->SetEnabled(true);
}

void HitFeedback::OnUpdate() {
    const float dt = GetEngine().GetTime().DeltaTime();
    for (FloatingNumber& number : numbers) {
        if (number.age >= kNumberSeconds) continue;
        SceneObject* object = number.object.Get();
        if (!object) continue;
        number.age += dt;
        // Held at 1 so a long frame cannot carry the number past its final height and size.
        const float t = std::min(number.age / kNumberSeconds, 1.0f);
        // Pops up quickly, then drifts and shrinks away.
        const float rise = 1.0f - (1.0f - t) * (1.0f - t);
        // Halfway through its life rise is 1 - 0.5 x 0.5 = 0.75, so the number already stands 1.2
        // of its 1.6 above the start.
        object->GetTransform().SetPosition(number.start + Vec3{0, kNumberRise * rise, 0});
        // The scale grows from 0.6 to 1.2 in the first 15% of the life, then shrinks to 0.7 at the
        // end; both formulas give 1.2 where they meet.
        const float pop = t < 0.15f ? 0.6f + t / 0.15f * 0.6f : 1.2f - 0.5f * (t - 0.15f) / 0.85f;
        object->GetTransform().SetLocalScale(pop);
        if (t >= 1.0f) object->SetActive(false);
    }
    for (Flash& flash : flashes) {
        if (flash.left <= 0) continue;
        flash.left -= dt;
        if (flash.left <= 0) EndFlash(flash);
    }
    if (edgeLeft > 0) {
        edgeLeft -= dt;
        if (PostProcessVolume* volume = edge.Get()) {
            // The last step can take edgeLeft below zero, and the max keeps the intensity from
            // turning negative.
            volume->vignette.intensity = edgeStrength * std::max(edgeLeft, 0.0f) / kEdgeFlashSeconds;
            if (edgeLeft <= 0) volume->SetEnabled(false);
        }
    }
    if (shakeLeft > 0) {
        shakeLeft -= dt;
        SceneObject* object = shakenCamera.Get();
        auto* camera = object ? object->GetComponent<VirtualCamera>() : nullptr;
        if (camera) {
            // The final frame writes the exact base offsets, so no jitter is left behind.
            if (shakeLeft <= 0) {
                camera->followOffset = shakeBaseFollow;
                camera->lookAtOffset = shakeBaseLook;
            } else {
                // At strength 1 with 0.125 of the 0.25 seconds left, the amplitude is 0.09.
                const float amplitude = kShakeAmplitude * shakeStrength * shakeLeft / kShakeSeconds;
                const Vec3 jitter{random.Range(-1.0f, 1.0f) * amplitude,
                                  random.Range(-1.0f, 1.0f) * amplitude, 0};
                // Every frame starts again from the saved base, so jitters do not pile up into a
                // drift.
                camera->followOffset = shakeBaseFollow + jitter;
                camera->lookAtOffset = shakeBaseLook + jitter * 0.5f;
            }
        }
    }
}

}  // namespace epoch
