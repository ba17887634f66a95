/*
 * Checks which element an object pool hands out, when it creates or discards one, and how it
 * answers misuse. Pools are built with recording actions from the fixture, so a test takes and
 * returns numbered elements and compares the list of events, the pool's counts and the captured
 * log. Because numbers follow the order of creation, a number also tells whether an element is new
 * or reused.
 */
#include "platform/base/ObjectPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace epoch {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Elements are numbered handles 1, 2, 3, ... in order of creation; every action is recorded.
class ObjectPoolTest : public ::testing::Test {
protected:
    ObjectPoolTest() { log.SetSink(&sink); }

    // Counting before returning makes the first element 1. This matters because 0, the default
    // int, is what the pool treats as an empty element.
    ObjectPool<int>::Actions Recording() {
        return {
            .create = [this] { return ++created; },
            .onTake = [this](const int& x) { events.push_back("take " + std::to_string(x)); },
            .onReturn = [this](const int& x) { events.push_back("return " + std::to_string(x)); },
            .onDiscard = [this](const int& x) { events.push_back("discard " + std::to_string(x)); },
        };
    }

    CapturingLogSink sink;
    Log log;
    int created = 0;
    std::vector<std::string> events;
};

TEST_F(ObjectPoolTest, TakesTheMostRecentlyReturnedElementFirst) {
    ObjectPool<int> pool(log, Recording(), 10, 100);
    // A start capacity of 10 makes no elements; the first one comes with the first Take.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(pool.CountAll(), 0u);

    const int a = pool.Take();
    const int b = pool.Take();
    const int c = pool.Take();
    EXPECT_EQ(pool.CountTaken(), 3u);
    pool.Return(a);
    pool.Return(c);
    // The last one returned, 3, comes back first and then 1. With no free element left, the next
    // Take creates 4.
    EXPECT_EQ(pool.Take(), c);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.Take(), 4);
    EXPECT_EQ(created, 4);
    EXPECT_EQ(b, 2);
    EXPECT_THAT(events, ElementsAre("take 1", "take 2", "take 3", "return 1", "return 3", "take 3", "take 1",
                                    "take 4"));
    EXPECT_EQ(sink.CountErrors(), 0u);
}

// Filled ahead, the pool makes its elements as returned ones (up to the maximum
// free count), then takes them without creating any.
TEST_F(ObjectPoolTest, FillMakesReturnedElementsAheadUpToTheMaximum) {
    ObjectPool<int> pool(log, Recording(), 0, 3);
    const int held = pool.Take();
    // The target includes the element already taken, so Fill(3) makes two more and not three.
    pool.Fill(3);
    EXPECT_EQ(pool.CountFree(), 2u);
    EXPECT_THAT(events, ElementsAre("take 1", "return 2", "return 3"));
    pool.Fill(2);
    EXPECT_EQ(created, 3) << "the pool already holds two";
    // Stops at three free elements, so this adds number 4 and no more, although ten were asked
    // for.
    pool.Fill(10);
    EXPECT_EQ(pool.CountAll(), 4u) << "one taken and the maximum of three free";
    events.clear();
    EXPECT_EQ(pool.Take(), 4);
    EXPECT_EQ(pool.Take(), 3);
    pool.Return(held);
    EXPECT_THAT(events, ElementsAre("take 4", "take 3", "return 1"));
    EXPECT_EQ(created, 4);

    // The other three actions are left empty, and a create that gives 0 must not make Fill loop or
    // count elements.
    ObjectPool<int> failing(log, {.create = [] { return 0; }}, 0, 5);
    failing.Fill(5);
    EXPECT_EQ(failing.CountAll(), 0u) << "an empty element stops the fill";
}

TEST_F(ObjectPoolTest, ReturnsBeyondTheMaximumAreDiscardedAfterOnReturn) {
    ObjectPool<int> pool(log, Recording(), 1, 2);
    // The results can be dropped, since the elements are known to be 1, 2 and 3.
    for (int i = 0; i < 3; ++i) pool.Take();
    events.clear();
    pool.Return(1);
    pool.Return(2);
    pool.Return(3);
    // Element 3 finds the two free places used. Its return action still runs, and the discard
    // follows.
    EXPECT_THAT(events, ElementsAre("return 1", "return 2", "return 3", "discard 3"));
    EXPECT_EQ(pool.CountFree(), 2u);
    EXPECT_EQ(pool.CountTaken(), 0u);
    EXPECT_EQ(pool.CountAll(), 2u);
}

TEST_F(ObjectPoolTest, MaximumOfZeroKeepsNothing) {
    ObjectPool<int> pool(log, Recording(), 4, 0);
    pool.Return(pool.Take());
    EXPECT_EQ(pool.CountFree(), 0u);
    // Element 1 was discarded on its return, so this Take has to create number 2.
    EXPECT_EQ(pool.Take(), 2);
    EXPECT_THAT(events, ElementsAre("take 1", "return 1", "discard 1", "take 2"));
}

TEST_F(ObjectPoolTest, SecondReturnIsLoggedAndIgnored) {
    ObjectPool<int> pool(log, Recording(), 4, 4);
    const int a = pool.Take();
    pool.Return(a);
    pool.Return(a);
    EXPECT_TRUE(sink.Contains("Object pool: element returned twice; ignored"));
    EXPECT_EQ(sink.CountErrors(), 1u);
    EXPECT_EQ(pool.CountFree(), 1u);
    EXPECT_THAT(events, ElementsAre("take 1", "return 1"));
    // The free list holds it once: the next two takes give it and then a new one.
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.Take(), 2);
}

TEST_F(ObjectPoolTest, ElementsNotTakenFromThisPoolAreLoggedAndIgnored) {
    ObjectPool<int> pool(log, Recording(), 4, 1);
    pool.Take();
    pool.Take();
    pool.Return(1);
    pool.Return(2);  // discarded: the free list is full
    events.clear();
    pool.Return(99);
    // Element 2 did come from this pool, but the pool forgot it on discarding it, so it is refused
    // just like the unknown 99.
    pool.Return(2);
    EXPECT_EQ(sink.CountErrors(), 2u);
    EXPECT_TRUE(sink.Contains("Object pool: element was not taken from this pool; ignored"));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(pool.CountAll(), 1u);
}

TEST_F(ObjectPoolTest, ClearDiscardsOnlyTheFreeElements) {
    ObjectPool<int> pool(log, Recording(), 4, 10);
    for (int i = 0; i < 4; ++i) pool.Take();
    pool.Return(2);
    pool.Return(3);
    events.clear();
    pool.Clear();
    // The order of the discards is left open.
    EXPECT_THAT(events, UnorderedElementsAre("discard 2", "discard 3"));
    EXPECT_EQ(pool.CountFree(), 0u);
    // Elements 1 and 4 are still out. Clearing does not cut them off, so 1 can be returned and
    // reused below.
    EXPECT_EQ(pool.CountTaken(), 2u);

    pool.Return(1);
    EXPECT_EQ(pool.CountFree(), 1u);
    EXPECT_EQ(pool.Take(), 1);
    // A new number shows that 2 and 3 were really dropped by the clear.
    EXPECT_EQ(pool.Take(), 5);
}

TEST_F(ObjectPoolTest, MisconfigurationIsLoggedAndThePoolStillWorks) {
    ObjectPool<int> pool(log, {}, -1, -5);
    EXPECT_TRUE(sink.Contains("Object pool: no create action; Take gives empty elements"));
    EXPECT_TRUE(sink.Contains("Object pool: start capacity -1 is negative; using 0"));
    EXPECT_TRUE(sink.Contains("Object pool: maximum free count -5 is negative; using 0"));
    // Without a create action Take gives the default int, and such an empty element is not counted
    // as taken.
    EXPECT_EQ(pool.Take(), 0);
    EXPECT_EQ(pool.CountAll(), 0u);
}

}  // namespace
}  // namespace epoch
