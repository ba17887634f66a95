#pragma once

#include <array>

#include "platform/math/Vec3.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Engine;
class MeshRenderer;
class ParticleEffect;
class PostProcessVolume;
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
// Show floats the amount up from the target in a big label (the game's number
// format), bursts a few particles in the target's colour and flashes the target's
// meshes white for a moment. The pieces are pooled on one "Hit Feedback" object in
// the active scene, made at the first call: numbers, bursts and flashes reuse the
// oldest slot when all are busy, so nothing is allocated per hit once the pool
// exists. Everything runs in game time (a paused game holds it).
class HitFeedback : public Component {
public:
    EPOCH_COMPONENT(HitFeedback)

    static constexpr int kNumbers = 12;
    static constexpr int kBursts = 8;
    static constexpr int kFlashes = 8;
    static constexpr float kNumberSeconds = 0.7f;
    static constexpr float kFlashSeconds = 0.08f;
    static constexpr float kEdgeFlashSeconds = 0.35f;

    HitFeedback() = default;
    HitFeedback(const HitFeedback&) = default;

    // The scene's feedback component, made when the scene has none.
    static HitFeedback& Of(Engine& engine);

    static void Show(Engine& engine, SceneObject& target, float amount, Color color);
    static void Break(Engine& engine, SceneObject& target, Color color);
    static void Shake(Engine& engine, float strength = 1.0f);
    static void EdgeFlash(Engine& engine, Color color);
    static void Sparkle(Engine& engine, SceneObject& at, Color color);
    // A burst of light from the weapon and a flash of its meshes.
    static void Evolve(Engine& engine, SceneObject& weapon);

    // The pieces, for tests and the renderer's golden images.
    TextLabel3D* Number(int index) const;
    float ShakeLeft() const { return shakeLeft; }
    float EdgeFlashLeft() const { return edgeLeft; }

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
        Color emission;
        float left = 0;
    };

    void ShowNumber(const Vec3& at, float amount, Color color);
    void Burst(const Vec3& at, Color color, int count, float speed);
    void FlashRenderers(SceneObject& target);
    void StartShake(float strength);
    void StartEdgeFlash(Color color);

    std::array<FloatingNumber, kNumbers> numbers{};
    std::array<ObjectHandle, kBursts> bursts{};
    std::array<Flash, kFlashes> flashes{};
    int nextNumber = 0;
    int nextBurst = 0;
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
};

}  // namespace epoch
