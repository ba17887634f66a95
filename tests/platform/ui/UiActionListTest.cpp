/*
 * Checks an ordered list of callbacks: running them, removing them by token, and changing or
 * copying the list, even from inside a running callback. The callbacks write to local variables,
 * which are compared after each run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiActionList.h"

namespace epoch {
namespace {

TEST(UiActionList, RunsInOrderAndRemovesByToken) {
    std::vector<int> ran;
    UiActionList list;
    const UiActionToken first = list.Add([&ran] { ran.push_back(1); });
    list.Add([&ran] { ran.push_back(2); });
    // A null action is refused: its token is invalid and it adds nothing to the runs below.
    EXPECT_FALSE(list.Add(nullptr).Valid());
    list.Invoke();
    EXPECT_TRUE(list.Remove(first));
    EXPECT_FALSE(list.Remove(first));
    list.Invoke();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 2}));
    list.Clear();
    list.Invoke();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(ran.size(), 3u);
}

TEST(UiActionList, ChangesMadeWhileRunningApplyAtOnceOrFromTheNextRun) {
    std::vector<std::string> ran;
    UiActionList list;
    // Declared ahead of the first action, which captures it by reference, and filled in before the
    // list runs.
    UiActionToken second;
    list.Add([&] {
        ran.push_back("a");
        list.Remove(second);                           // skipped in this very run
        list.Add([&ran] { ran.push_back("added"); });  // first runs next time
    });
    second = list.Add([&ran] { ran.push_back("b"); });
    list.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    ran.clear();
    list.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "added"}));
    // Each run adds one more entry: "a" plus two "added", the newest not yet run.
    EXPECT_EQ(list.Count(), 3u);
}

TEST(UiActionList, AnActionMayClearTheListItRunsFrom) {
    int ran = 0;
    UiActionList list;
    list.Add([&] {
        ++ran;
        list.Clear();
    });
    // Adds 10 so that any run of it would show; a result of 1 rules it out in both passes.
    list.Add([&ran] { ran += 10; });
    list.Invoke();
    list.Invoke();
    EXPECT_EQ(ran, 1);
}

TEST(UiActionList, CopiesKeepTheirOwnEntries) {
    int ran = 0;
    UiActionList original;
    const UiActionToken token = original.Add([&ran] { ++ran; });
    UiActionList copy = original;
    // A copy keeps the tokens, so the original's token removes the copy's entry and leaves the
    // original's.
    EXPECT_TRUE(copy.Remove(token));
    original.Invoke();
    copy.Invoke();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace epoch
