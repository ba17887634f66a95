// What a level frame spends on its animators and its physics, by count (100, 1,000, 10,000):
//  - BM_AnimatorsInStep: N coins spinning and bobbing since the level began, one controller
//    (the shipped coin's clip), all at one time: the clip is sampled once a frame between them;
//  - BM_AnimatorsOutOfStep: the same coins each at its own phase: a sample each;
//  - BM_UnseenIdleAnimators: the same coins culled in a run nothing draws, each at its own
//    phase: they leave the frame's walk and only make up their times at a pass's end;
//  - BM_HeldPoseAnimators: N figures whose clip holds nine of its ten bones still (the
//    stickmen's idle): the held bones' turns are made once, when the controller is built;
//  - BM_StillVolumesFrame: N trigger volumes standing still and one mover crossing them: the
//    physics step looks at a still volume without reading its matrix, and tests only the
//    mover's pairs;
//  - BM_StillVolumesFewMovers: N still trigger volumes and ten movers, as a level's hand,
//    bullets and figures: four fly along the lane, three turn as they go and three ride
//    on a moving carrier; the shapes that only moved are placed by their centres;
//  - BM_ContactWorldMostlyStill: the contact core alone, N volumes of which one in fifty
//    creeps each step.
// The counter ns_per_item divides a frame (a step) by N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ContactWorld.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

constexpr const char* kCoinJson = R"({
    "name": "Coin",
    "clips": [{"name": "Spin", "length": 1.6, "loop": true,
               "tracks": [{"path": "Coin",
                           "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 180, 0]},
                                        {"time": 1, "value": [0, 360, 0]}],
                           "position": [{"time": 0, "value": [0, 0.9, 0]}, {"time": 0.5, "value": [0, 1.05, 0]},
                                        {"time": 1, "value": [0, 0.9, 0]}]}]}],
    "layers": [{"name": "Base", "states": [{"name": "Spin", "clip": "Spin"}]}]})";

constexpr const char* kFigureJson = R"({
    "name": "Figure",
    "clips": [{"name": "Idle", "length": 1.2, "loop": true, "tracks": [
        {"path": "B0", "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [-10, 0, 0]},
                                    {"time": 1, "value": [0, 0, 0]}]},
        {"path": "B1", "rotation": [{"time": 0, "value": [10, 0, 0]}, {"time": 1, "value": [10, 0, 0]}]},
        {"path": "B2", "rotation": [{"time": 0, "value": [0, 5, 0]}, {"time": 1, "value": [0, 5, 0]}]},
        {"path": "B3", "rotation": [{"time": 0, "value": [0, 0, 8]}, {"time": 1, "value": [0, 0, 8]}]},
        {"path": "B4", "rotation": [{"time": 0, "value": [3, 4, 5]}, {"time": 1, "value": [3, 4, 5]}]},
        {"path": "B5", "rotation": [{"time": 0, "value": [-3, 0, 0]}, {"time": 1, "value": [-3, 0, 0]}]},
        {"path": "B6", "rotation": [{"time": 0, "value": [0, -7, 0]}, {"time": 1, "value": [0, -7, 0]}]},
        {"path": "B7", "rotation": [{"time": 0, "value": [20, 0, 0]}, {"time": 1, "value": [20, 0, 0]}]},
        {"path": "B8", "rotation": [{"time": 0, "value": [0, 0, -20]}, {"time": 1, "value": [0, 0, -20]}]},
        {"path": "B9", "rotation": [{"time": 0, "value": [1, 2, 3]}, {"time": 1, "value": [1, 2, 3]}]}]}],
    "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}]}]})";

std::shared_ptr<const AnimatorController> Controller(const char* json, Log& log) {
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJsonText(json, log);
    return std::make_shared<AnimatorController>(desc ? std::move(*desc) : AnimatorControllerDesc{}, log);
}

void LoadEmptyScene(Engine& engine) {
    engine.Scenes().RegisterScene("Bench", [](Engine&) {});
    engine.Scenes().LoadScene("Bench");
}

void Report(benchmark::State& state) {
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("time = one frame");
}

// N animated objects, each with the children the controller's tracks name.
void AnimatorFrames(benchmark::State& state, const char* json, int children, bool inStep,
                    bool culledUnseen = false) {
    Engine engine;
    LoadEmptyScene(engine);
    if (culledUnseen) RenderWorld::Of(engine).SetUnseen(true);
    const auto controller = Controller(json, engine.GetLog());
    const int count = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i) {
        SceneObject* object = engine.GetWorld().CreateObject("Animated");
        object->GetTransform().SetLocalPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
        if (children == 1) {
            engine.GetWorld().CreateObject("Coin", object);
        } else {
            for (int c = 0; c < children; ++c)
                engine.GetWorld().CreateObject("B" + std::to_string(c), object);
        }
        animators.push_back(object->AddComponent<Animator>(controller));
        if (culledUnseen) animators.back()->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
    }
    if (!inStep) {
        for (int i = 0; i < count; ++i)
            animators[static_cast<std::size_t>(i)]->Play(animators[0]->CurrentStateName(0), 0,
                                                         static_cast<float>(i % 97) / 97.0f);
    }
    engine.StepFrames(2, kFrame);
    for (auto _ : state) engine.Tick(kFrame);
    Report(state);
}

void BM_AnimatorsInStep(benchmark::State& state) {
    AnimatorFrames(state, kCoinJson, 1, true);
}
BENCHMARK(BM_AnimatorsInStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AnimatorsOutOfStep(benchmark::State& state) {
    AnimatorFrames(state, kCoinJson, 1, false);
}
BENCHMARK(BM_AnimatorsOutOfStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UnseenIdleAnimators(benchmark::State& state) {
    AnimatorFrames(state, kCoinJson, 1, false, true);
}
BENCHMARK(BM_UnseenIdleAnimators)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HeldPoseAnimators(benchmark::State& state) {
    AnimatorFrames(state, kFigureJson, 10, false);
}
BENCHMARK(BM_HeldPoseAnimators)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Moves its object along +Z every frame, across the still volumes.
class Mover : public Component {
public:
    EPOCH_COMPONENT(Mover)

protected:
    void OnUpdate() override {
        Transform& t = GetTransform();
        float z = t.LocalPosition().z + 0.2f;
        if (z > length) z = 0;
        t.SetLocalPositionZ(z);
    }

public:
    float length = 1;
};

// Rows of three still gate triggers, 1.5 apart along the track, as a level lays them.
void AddStillGates(Engine& engine, int count) {
    for (int i = 0; i < count; ++i) {
        SceneObject* object = engine.GetWorld().CreateObject("Gate");
        object->GetTransform().SetLocalPosition(
            {static_cast<float>(i % 3) * 2.0f - 2.0f, 1, static_cast<float>(i / 3) * 1.5f});
        object->AddComponent<BoxCollider>(Vec3{}, Vec3{1.5f, 2, 0.3f}, true);
    }
}

void BM_StillVolumesFrame(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    const int count = static_cast<int>(state.range(0));
    const float length = static_cast<float>(count) * 0.5f;
    AddStillGates(engine, count);
    SceneObject* player = engine.GetWorld().CreateObject("Player");
    player->AddComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2, 0.8f}, false);
    player->AddComponent<Mover>()->length = length;
    engine.StepFrames(2, kFrame);
    for (auto _ : state) engine.Tick(kFrame);
    Report(state);
}
BENCHMARK(BM_StillVolumesFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Flies along +Z over the still volumes, turning about Y as it goes when `turn` is set.
class Flyer : public Component {
public:
    EPOCH_COMPONENT(Flyer)

protected:
    void OnUpdate() override {
        Transform& t = GetTransform();
        float z = t.LocalPosition().z + speed;
        if (z > length) z = 0;
        t.SetLocalPositionZ(z);
        if (turn) t.SetLocalEulerAngles({0, z * 10.0f, 0});
    }

public:
    float length = 1;
    float speed = 0.2f;
    bool turn = false;
};

void BM_StillVolumesFewMovers(benchmark::State& state) {
    Engine engine;
    LoadEmptyScene(engine);
    const int count = static_cast<int>(state.range(0));
    const float length = static_cast<float>(count) * 0.5f;
    AddStillGates(engine, count);
    auto flyer = [&](SceneObject* parent, float x, float speed, bool turn) {
        SceneObject* object = engine.GetWorld().CreateObject("Mover", parent);
        object->GetTransform().SetLocalPosition({x, 1, 0});
        object->AddComponent<BoxCollider>(Vec3{}, Vec3{0.3f, 0.3f, 0.6f}, false);
        Flyer* f = object->AddComponent<Flyer>();
        f->length = length;
        f->speed = speed;
        f->turn = turn;
        return object;
    };
    for (int i = 0; i < 4; ++i)
        flyer(nullptr, static_cast<float>(i) - 1.5f, 0.5f + 0.1f * static_cast<float>(i), false);
    for (int i = 0; i < 3; ++i) flyer(nullptr, static_cast<float>(i) - 1.0f, 0.15f, true);
    SceneObject* carrier = flyer(nullptr, 0, 0.2f, false);
    for (int i = 0; i < 2; ++i) {
        SceneObject* rider = engine.GetWorld().CreateObject("Rider", carrier);
        rider->GetTransform().SetLocalPosition({static_cast<float>(i) - 0.5f, 0.5f, 0});
        rider->AddComponent<SphereCollider>(Vec3{}, 0.25f, false);
    }
    engine.StepFrames(2, kFrame);
    for (auto _ : state) engine.Tick(kFrame);
    Report(state);
}
BENCHMARK(BM_StillVolumesFewMovers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ContactWorldMostlyStill(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Log log;
    ContactWorld world(log);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<VolumeId> ids;
    std::vector<CollisionShape> shapes;
    for (int i = 0; i < count; ++i) {
        VolumeDesc desc;
        desc.shape =
            CollisionShape::Box({unit(random) * 10 - 5, unit(random) * 2, unit(random) * 0.5f * count},
                                {0.25f + unit(random) * 0.5f, 0.5f, 0.25f + unit(random) * 0.5f});
        desc.isTrigger = i % 2 == 0;
        desc.userData = static_cast<std::uint64_t>(i);
        ids.push_back(world.Add(desc));
        shapes.push_back(desc.shape);
    }
    std::size_t next = 0;
    auto step = [&] {
        // One in fifty creeps, a different set each step.
        for (int moved = 0; moved < std::max(1, count / 50); ++moved) {
            next = (next + 37) % shapes.size();
            shapes[next].centre.z += 0.05f;
            world.SetShape(ids[next], shapes[next]);
        }
        world.Step();
    };
    for (int i = 0; i < 120; ++i) step();
    for (auto _ : state) step();
    Report(state);
    state.SetLabel("time = one step");
}
BENCHMARK(BM_ContactWorldMostlyStill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
