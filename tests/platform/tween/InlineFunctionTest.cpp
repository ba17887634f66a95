/*
 * Checks InlineFunction, a move-only wrapper that stores a callable inside itself. The tests call
 * it, leave it empty, move it and reassign it. A shared_ptr's use count shows whether captures are
 * copied, kept or destroyed, and AllocationCounter shows that the heap is not touched.
 */
#include "platform/base/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>

#include "testing/AllocationCounter.h"

namespace epoch {
namespace {

// The default wrapper fits one cache line, so arrays of them stay compact.
static_assert(sizeof(InlineFunction<void()>) <= 64);
// As the wrapper cannot be copied, a growing std::vector has to move it; only a move that cannot
// throw keeps the vector's strong exception guarantee.
static_assert(std::is_nothrow_move_constructible_v<InlineFunction<void()>>);
static_assert(!std::is_copy_constructible_v<InlineFunction<void()>>);

int Twice(int x) {
    return 2 * x;
}

TEST(InlineFunctionTest, CallsTheCallableWithItsArgumentsAndKeepsItsState) {
    int counter = 0;
    // calls lives in the stored lambda, so a second result of 2 shows that the same callable runs
    // each time, not a fresh copy.
    InlineFunction<int(int)> add([&counter, calls = 0](int amount) mutable {
        counter += amount;
        return ++calls;
    });
    EXPECT_EQ(add(5), 1);
    EXPECT_EQ(add(2), 2);
    EXPECT_EQ(counter, 7);

    InlineFunction<void(int&)> byReference([](int& value) { value = 42; });
    int value = 0;
    byReference(value);
    EXPECT_EQ(value, 42);

    InlineFunction<int(int)> pointer(&Twice);
    EXPECT_EQ(pointer(21), 42);
}

TEST(InlineFunctionTest, EmptyWrappersDoNothing) {
    InlineFunction<int()> none;
    InlineFunction<int()> fromNull(nullptr);
    // A typed null pointer is not the nullptr literal: it must be recognised as empty, not stored
    // and called.
    int (*nullPointer)() = nullptr;
    InlineFunction<int()> fromNullPointer(nullPointer);
    for (InlineFunction<int()>* f : {&none, &fromNull, &fromNullPointer}) {
        EXPECT_FALSE(*f);
        // Unlike std::function, which throws when empty, the call returns a zero value.
        EXPECT_EQ((*f)(), 0);
    }
}

// A capture with a destructor takes the relocate/destroy path; one without takes
// the plain copy. Both must move the callable and destroy it exactly once.
TEST(InlineFunctionTest, MovingHandsOverTheCallableAndDestroysItOnce) {
    auto resource = std::make_shared<int>(7);
    {
        InlineFunction<int()> first([resource] { return *resource; });
        EXPECT_EQ(resource.use_count(), 2);
        InlineFunction<int()> second(std::move(first));
        // An empty source and a count still at 2 show that the capture was handed over, not
        // duplicated.
        EXPECT_FALSE(first);
        EXPECT_EQ(second(), 7);
        EXPECT_EQ(resource.use_count(), 2);

        InlineFunction<int()> third([] { return 1; });
        third = std::move(second);
        EXPECT_EQ(third(), 7);
        EXPECT_EQ(resource.use_count(), 2);

        // Old and new lambda both hold the resource, so the count stays at 2 only if the old one
        // is destroyed.
        third = [resource, extra = 1] { return *resource + extra; };
        EXPECT_EQ(third(), 8);
        EXPECT_EQ(resource.use_count(), 2);
        third = nullptr;
        EXPECT_EQ(resource.use_count(), 1);
        // Left full on purpose, so the wrapper's destructor has to release the last capture.
        third = [resource] { return -*resource; };
    }
    EXPECT_EQ(resource.use_count(), 1);

    const std::array<int, 8> numbers{1, 2, 3, 4, 5, 6, 7, 8};
    // Reading the last element shows that the whole array moved.
    InlineFunction<int()> plain([numbers] { return numbers[7]; });
    InlineFunction<int()> moved(std::move(plain));
    EXPECT_EQ(moved(), 8);
}

TEST(InlineFunctionTest, NeverAllocates) {
    auto resource = std::make_shared<int>(3);
    const std::array<float, 6> payload{1, 2, 3, 4, 5, 6};
    int sum = 0;

    const std::size_t before = AllocationCounter::Count();
    {
        InlineFunction<void(int)> action(
            [resource, payload, &sum](int x) { sum += x * *resource + int(payload[5]); });
        InlineFunction<void(int)> moved(std::move(action));
        moved(1);
        InlineFunction<void(int)> assigned;
        assigned = std::move(moved);
        assigned(2);
    }
    // Read after the scope closes, to include destruction, and before the checks, which may
    // allocate themselves.
    const std::size_t allocations = AllocationCounter::Count() - before;

    EXPECT_EQ(allocations, 0u);
    // The calls add 1 * 3 + 6 and 2 * 3 + 6, which makes 21.
    EXPECT_EQ(sum, 3 + 6 + 6 + 6);
    EXPECT_EQ(resource.use_count(), 1);
}

}  // namespace
}  // namespace epoch
