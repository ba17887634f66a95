#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/Log.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathTriggers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

// Counts every allocation made through operator new in this test program, so a test can check
// that a stretch of frames allocates nothing. The counter is global only because operator new
// is; the program holds only this test.
namespace {
std::atomic<long> allocationCount{0};

void* CountedAllocateOrNull(std::size_t size) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* CountedAllocate(std::size_t size) {
    if (void* memory = CountedAllocateOrNull(size)) return memory;
    throw std::bad_alloc();
}

// Out of line, so the compiler cannot pair the free() with an inlined operator new and warn.
[[gnu::noinline]] void FreeMemory(void* memory) noexcept {
    std::free(memory);
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The standard library's temporary buffers (stable_sort) use the non-throwing forms; they must
// come from the same heap as the deletes below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
    FreeMemory(memory);
}
void operator delete[](void* memory) noexcept {
    FreeMemory(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    FreeMemory(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    FreeMemory(memory);
}

namespace epoch {
namespace {

TEST(PathFollowerAllocationTest, FramesOfAMovingFollowerAllocateNothing) {
    CapturingLogSink log;
    Engine engine;
    engine.GetLog().SetSink(&log);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");

    // A long curved track with marks inside the measured stretch, one authored, one of its own.
    std::vector<Vec3> points;
    for (int i = 0; i < 200; ++i) points.push_back({(i % 2) * 3.0f, 0, i * 10.0f});
    auto marks = std::make_shared<PathTriggers>();
    marks->Add(0.02, 1);
    SceneObject* object = engine.GetWorld().CreateObject("Player Parent");
    auto* follower = object->AddComponent<PathFollower>(std::make_shared<const Path>(points), marks);
    int passed = 0;
    follower->SetTriggerHandler(1, [&passed](PathFollower&, const PathTrigger&) { ++passed; });
    follower->AddTrigger(0.03, [&passed](PathFollower&, const PathTrigger&) { ++passed; });
    follower->SetFollowSpeed(60);
    engine.StepFrames(5, 1.0f / 60.0f);

    const long before = allocationCount.load();
    engine.StepFrames(120, 1.0f / 60.0f);
    EXPECT_EQ(allocationCount.load() - before, 0);
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(log.CountErrors(), 0u);
}

}  // namespace
}  // namespace epoch
