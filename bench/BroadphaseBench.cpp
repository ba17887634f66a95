// The broadphase against Bullet's dynamic-tree broadphase on a runner's lane.
//
// N boxes (100, 1,000, 10,000) on a lane 10 units wide, 2 high and N / 2 long:
// 70% slow bodies of 0.5 to 1.5 units drifting about at under a unit per
// second, 30% projectiles of 0.2 units flying along +Z at 100 units/s and
// coming back to the start of the lane at its end. One iteration moves every
// box one 60 fps frame and finds all overlapping box pairs: Broadphase::Set
// and FindPairs on our side, btDbvtBroadphase::setAabb and
// calculateOverlappingPairs with a btHashedOverlappingPairCache on Bullet's.
// Before timing, both run the same frames side by side and must report the
// same set of overlapping pairs (Bullet's pair cache works on boxes grown by a
// margin, so its pairs are filtered by an exact box test for the comparison).
//
// Goal: at most half of Bullet's time per step at every N, i.e. the counter
// ratio_vs_bullet of BM_EpochBroadphase at or below 0.5. BM_ContactWorldStep
// shows the whole contact step (projectiles as triggers, swept, with the
// narrowphase) for scale; its allocs_per_step stays at 0 but for the rare
// step that is busier than any before and grows a buffer once.
//
// BM_LongBoxFewMovers: N still boxes along the lane behind one box as long as the lane
// (a floor or a wall beside it), ten of them creeping each step; the moved boxes' pairs
// are asked for (FindMovedPairs). The long box reaches every box, so a moved box's
// backward walk would pass all the boxes before it: the query's walks are bounded by
// the size of the order, past which it sweeps the order once.

#include <benchmark/benchmark.h>
#include "testing/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/base/Log.h"
#include "platform/physics/Broadphase.h"
#include "platform/physics/ContactWorld.h"

namespace epoch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLaneHalfWidth = 5.0f;
constexpr float kLaneHeight = 2.0f;
constexpr float kProjectileSpeed = 100.0f;

// The moving boxes, the same on both sides.
class LaneScene {
public:
    struct Mover {
        Vec3 centre;
        Vec3 half;
        Vec3 velocity;
        bool projectile;
    };

    explicit LaneScene(int count) : length(static_cast<float>(count) * 0.5f) {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < count; ++i) {
            Mover m;
            m.projectile = i % 10 >= 7;
            m.centre = {(unit(random) * 2 - 1) * kLaneHalfWidth, unit(random) * kLaneHeight,
                        unit(random) * length};
            if (m.projectile) {
                m.half = {0.1f, 0.1f, 0.1f};
                m.velocity = {0, 0, kProjectileSpeed};
            } else {
                m.half = Vec3{0.25f, 0.25f, 0.25f} + Vec3{unit(random), unit(random), unit(random)} * 0.5f;
                m.velocity = Vec3{unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f} * 1.6f;
            }
            movers.push_back(m);
        }
    }

    void Advance() {
        for (Mover& m : movers) {
            m.centre += m.velocity * kFrame;
            if (m.projectile) {
                if (m.centre.z > length) m.centre.z -= length;  // back to the gun
                continue;
            }
            // Slow bodies turn back at the lane's sides.
            if (std::fabs(m.centre.x) > kLaneHalfWidth) m.velocity.x = -m.velocity.x;
            if (m.centre.y < 0 || m.centre.y > kLaneHeight) m.velocity.y = -m.velocity.y;
            if (m.centre.z < 0 || m.centre.z > length) m.velocity.z = -m.velocity.z;
        }
    }

    Aabb Box(std::size_t i) const {
        return {movers[i].centre - movers[i].half, movers[i].centre + movers[i].half};
    }
    std::size_t Size() const { return movers.size(); }
    const Mover& At(std::size_t i) const { return movers[i]; }

private:
    float length;
    std::vector<Mover> movers;
};

btVector3 ToBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}

// Bullet's dynamic-tree broadphase with a hashed pair cache over the same boxes.
class BulletLane {
public:
    explicit BulletLane(const LaneScene& scene) : dispatcher(&configuration), broadphase(&pairCache) {
        for (std::size_t i = 0; i < scene.Size(); ++i) {
            Aabb box = scene.Box(i);
            proxies.push_back(broadphase.createProxy(ToBullet(box.min), ToBullet(box.max),
                                                     BOX_SHAPE_PROXYTYPE, reinterpret_cast<void*>(i + 1), 1,
                                                     -1, &dispatcher));
        }
    }

    void Step(const LaneScene& scene) {
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            Aabb box = scene.Box(i);
            broadphase.setAabb(proxies[i], ToBullet(box.min), ToBullet(box.max), &dispatcher);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
    }

    int PairCount() const { return pairCache.getNumOverlappingPairs(); }

    // The cached pairs whose exact boxes overlap, as sorted index pairs.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ExactPairs(const LaneScene& scene) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
        const btBroadphasePairArray& pairs = pairCache.getOverlappingPairArray();
        for (int k = 0; k < pairs.size(); ++k) {
            auto a = static_cast<std::uint32_t>(
                reinterpret_cast<std::uintptr_t>(pairs[k].m_pProxy0->m_clientObject) - 1);
            auto b = static_cast<std::uint32_t>(
                reinterpret_cast<std::uintptr_t>(pairs[k].m_pProxy1->m_clientObject) - 1);
            if (!scene.Box(a).Overlaps(scene.Box(b))) continue;
            list.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::sort(list.begin(), list.end());
        return list;
    }

private:
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btHashedOverlappingPairCache pairCache;
    btDbvtBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
};

// Our broadphase over the boxes, keyed by their index.
class EpochLane {
public:
    explicit EpochLane(const LaneScene& scene) {
        for (std::size_t i = 0; i < scene.Size(); ++i) {
            broadphase.Set(static_cast<std::uint32_t>(i), scene.Box(i));
        }
    }

    std::span<const BroadphasePair> Step(const LaneScene& scene) {
        for (std::size_t i = 0; i < scene.Size(); ++i) {
            broadphase.Set(static_cast<std::uint32_t>(i), scene.Box(i));
        }
        return broadphase.FindPairs();
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> SortedPairs(std::span<const BroadphasePair> pairs) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
        for (const BroadphasePair& p : pairs) list.emplace_back(p.first, p.second);
        std::sort(list.begin(), list.end());
        return list;
    }

private:
    Broadphase broadphase;
};

// Runs both for a few frames side by side; false when any frame's pair sets differ.
bool SamePairsAsBullet(int count) {
    LaneScene sceneE(count);
    LaneScene sceneB(count);
    EpochLane epoch(sceneE);
    BulletLane bullet(sceneB);
    for (int frame = 0; frame < 30; ++frame) {
        sceneE.Advance();
        sceneB.Advance();
        auto ours = epoch.SortedPairs(epoch.Step(sceneE));
        bullet.Step(sceneB);
        if (ours != bullet.ExactPairs(sceneB) || ours.empty()) return false;
    }
    return true;
}

double BulletNanosPerStep(int count) {
    LaneScene scene(count);
    BulletLane bullet(scene);
    const int steps = std::max(30, 300000 / count);
    for (int i = 0; i < steps; ++i) {  // warm-up: let the tree settle into its steady shape
        scene.Advance();
        bullet.Step(scene);
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        scene.Advance();
        bullet.Step(scene);
    }
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / steps;
}

void BM_BulletDbvtBroadphase(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LaneScene scene(count);
    BulletLane bullet(scene);
    for (int i = 0; i < 60; ++i) {
        scene.Advance();
        bullet.Step(scene);
    }
    for (auto _ : state) {
        scene.Advance();
        bullet.Step(scene);
        benchmark::DoNotOptimize(bullet.PairCount());
    }
    state.counters["pairs"] = bullet.PairCount();
}

void BM_EpochBroadphase(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!SamePairsAsBullet(count)) {
        state.SkipWithError("the overlapping pairs differ from Bullet's");
        return;
    }
    const double bulletNanos = BulletNanosPerStep(count);
    LaneScene scene(count);
    EpochLane epoch(scene);
    for (int i = 0; i < 60; ++i) {
        scene.Advance();
        epoch.Step(scene);
    }
    std::size_t pairs = 0;
    std::int64_t steps = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Advance();
        pairs = epoch.Step(scene).size();
        benchmark::DoNotOptimize(pairs);
        ++steps;
    }
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["bullet_ns"] = bulletNanos;
    state.counters["ratio_vs_bullet"] = elapsed.count() / static_cast<double>(steps) / bulletNanos;
}

void BM_ContactWorldStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LaneScene scene(count);
    Log log;
    ContactWorld world(log);
    std::vector<VolumeId> ids;
    auto shapeOf = [&](std::size_t i) { return CollisionShape::Box(scene.At(i).centre, scene.At(i).half); };
    for (std::size_t i = 0; i < scene.Size(); ++i) {
        VolumeDesc desc;
        desc.shape = shapeOf(i);
        desc.isTrigger = scene.At(i).projectile;
        desc.userData = i;
        ids.push_back(world.Add(desc));
    }
    auto step = [&] {
        scene.Advance();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // A projectile coming back to the start is put there, not swept down the lane.
            bool wrapped = scene.At(i).projectile && scene.At(i).centre.z < world.Shape(ids[i]).centre.z;
            if (wrapped) {
                world.Teleport(ids[i], shapeOf(i));
            } else {
                world.SetShape(ids[i], shapeOf(i));
            }
        }
        world.Step();
    };
    for (int i = 0; i < 600; ++i) step();  // long enough for every buffer to reach its size
    std::size_t begins = 0;
    const std::size_t allocationsBefore = AllocationCounter::Count();
    for (auto _ : state) {
        step();
        begins += world.Begins().size();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocationCounter::Count() - allocationsBefore) / iterations;
    state.counters["begins_per_step"] = static_cast<double>(begins) / iterations;
}

void BM_LongBoxFewMovers(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    Broadphase broadphase;
    const float length = 1.5f * static_cast<float>(count);
    broadphase.Set(0, {{100, -1, -1}, {101, 1, length + 1}});
    std::vector<Aabb> boxes(count + 1);
    for (std::uint32_t key = 1; key <= count; ++key) {
        const float z = 1.5f * static_cast<float>(key);
        boxes[key] = {{-0.5f, -0.5f, z - 0.5f}, {0.5f, 0.5f, z + 0.5f}};
        broadphase.Set(key, boxes[key]);
    }
    (void)broadphase.FindMovedPairs();
    std::uint32_t next = 1;
    std::size_t pairs = 0;
    for (auto _ : state) {
        for (int moved = 0; moved < 10; ++moved) {
            next = 1 + (next + count / 10 + 7) % count;
            boxes[next].min.z += 0.01f;
            boxes[next].max.z += 0.01f;
            broadphase.Set(next, boxes[next]);
        }
        pairs += broadphase.FindMovedPairs().size();
    }
    benchmark::DoNotOptimize(pairs);
    state.SetLabel("time = one query");
}

BENCHMARK(BM_BulletDbvtBroadphase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EpochBroadphase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContactWorldStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongBoxFewMovers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace epoch

BENCHMARK_MAIN();
