#pragma once

#include <array>
#include <memory>

#include "platform/base/Random.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Engine;
class MeshRenderer;
class ParticleEffect;
class PostProcessVolume;
struct Material;
class SceneObject;
class TextLabel3D;

// The feel of every hit, as one call for the game's components:
//
//   HitFeedback::Show(engine, target, amount, color);   // a shot lands
//   HitFeedback::Break(engine, target, color);          // a target breaks apart
//   HitFeedback::Shake(engine, strength);               // the runner is knocked back
//   HitFeedback::EdgeFlash(engine, color);              // a gate is taken
//   HitFeedback::Sparkle(engine, object, color);        // a pickup is collected
//   HitFeedback::Evolve(engine, weapon);                // the weapon moves up a level
//
// Show floats the amount up from the target (a positive amount is damage and reads
// "-5", a negative one a gain and reads "+5") in a big label (the game's number
// format), bursts a few particles in the target's colour and flashes the target's
// meshes white for a moment. The pieces are pooled on one "Hit Feedback" object in
// the active scene, made at the first call: numbers, bursts and flashes reuse the
// oldest slot when all are busy, so nothing is allocated per hit once the pool
// exists. Everything runs in game time (a paused game holds it). The numbers' scatter
// and the shake draw from the feedback's own random numbers, never the engine's, so
// the feel of a hit cannot move anything the game decides.
//
// A flash gives a renderer that draws a shared material a slot's own copy with a
// white glow and hands the shared one back after; a renderer with a material of its
// own glows in it. Either way no material is made per hit.
class HitFeedback : public Component {
public:
    EPOCH_COMPONENT(HitFeedback)

    static constexpr int kNumbers = 12;
    static constexpr int kBursts = 8;
    static constexpr int kFlashes = 8;
    static constexpr float kNumberSeconds = 0.7f;
    static constexpr float kFlashSeconds = 0.08f;
    static constexpr float kEdgeFlashSeconds = 0.35f;
    static constexpr int kKnownColors = 48;

    HitFeedback() = default;
    HitFeedback(const HitFeedback&) = default;

    // The scene's feedback component, made when the scene has none.
    static HitFeedback& Of(Engine& engine);

    static void Show(Engine& engine, SceneObject& target, float amount, Color color);
    static void Break(Engine& engine, SceneObject& target, Color color);
    // The same in the target's own colour (TargetColor).
    static void Show(Engine& engine, SceneObject& target, float amount);
    static void Break(Engine& engine, SceneObject& target);
    static void Shake(Engine& engine, float strength = 1.0f);
    static void EdgeFlash(Engine& engine, Color color);
    static void Sparkle(Engine& engine, SceneObject& at, Color color);
    // A burst of light from the weapon and a flash of its meshes.
    static void Evolve(Engine& engine, SceneObject& weapon);

    // The colour a target's feedback is drawn in: the colour of the first material
    // drawn on the target or below it (breadth first), white when it draws nothing.
    // A search: targets call it once, when they are made, and keep the colour.
    static Color ColorOf(const SceneObject& target);

    // The target's colour (ColorOf), looked up once per target and kept in a small
    // ring of recent targets, so a target hit again is not searched again.
    Color TargetColor(SceneObject& target);
    // How far above its placement a target's number starts: over the top of its box
    // volume when it has one (a gate's frame, a block), else a little over its head.
    static float TopOf(const SceneObject& target);

    // The pieces, for tests and the renderer's golden images.
    TextLabel3D* Number(int index) const;
    float ShakeLeft() const { return shakeLeft; }
    float EdgeFlashLeft() const { return edgeLeft; }
    Color EdgeFlashColor() const;
    // The burst started last (none before the first).
    const ParticleEffect* LastBurst() const;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct FloatingNumber {
        ObjectHandle object;
        float age = kNumberSeconds;
        Vec3 start;
    };
    struct Flash {
        ComponentHandle<MeshRenderer> renderer;
        // The shared material given back at the end (empty: the renderer's own copy glowed).
        std::shared_ptr<const Material> shared;
        // The slot's copy, made with the pool and reused.
        std::shared_ptr<Material> glow;
        Color emission;
        float left = 0;
    };

    void ShowNumber(const Vec3& at, float amount, Color color);
    void Burst(const Vec3& at, Color color, int count, float speed);
    void FlashRenderers(SceneObject& target);
    void StartShake(float strength);
    void StartEdgeFlash(Color color);
    void EndFlash(Flash& flash);

    struct KnownColor {
        ObjectHandle target;
        Color color;
        float top = 0;
    };
    KnownColor& Known(SceneObject& target);

    std::array<FloatingNumber, kNumbers> numbers{};
    std::array<KnownColor, kKnownColors> knownColors{};
    int nextKnownColor = 0;
    std::array<ObjectHandle, kBursts> bursts{};
    std::array<Flash, kFlashes> flashes{};
    int nextNumber = 0;
    int nextBurst = 0;
    ObjectHandle lastBurst;
    int nextFlash = 0;
    ComponentHandle<PostProcessVolume> edge;
    float edgeLeft = 0;
    float edgeStrength = 0;
    float shakeLeft = 0;
    float shakeStrength = 0;
    // The live virtual camera's offsets before the shake, put back when it ends.
    ObjectHandle shakenCamera;
    Vec3 shakeBaseFollow;
    Vec3 shakeBaseLook;
    Random random{0x48495446u};
};

}  // namespace epoch
