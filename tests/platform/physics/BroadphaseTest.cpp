#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/Broadphase.h"

namespace epoch {
namespace {

using PairList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

PairList Sorted(std::span<const BroadphasePair> pairs) {
    PairList list;
    for (const BroadphasePair& p : pairs) {
        EXPECT_LT(p.first, p.second);
        list.emplace_back(p.first, p.second);
    }
    std::sort(list.begin(), list.end());
    return list;
}

PairList BruteForce(const std::map<std::uint32_t, Aabb>& boxes) {
    PairList list;
    for (auto a = boxes.begin(); a != boxes.end(); ++a) {
        for (auto b = std::next(a); b != boxes.end(); ++b) {
            if (a->second.Overlaps(b->second)) list.emplace_back(a->first, b->first);
        }
    }
    return list;
}

Aabb BoxAt(const Vec3& centre, const Vec3& half) {
    return {centre - half, centre + half};
}

struct Scene {
    std::string name;
    Vec3 spread;  // the size of the region the boxes are scattered over
    int expectedAxis;
};

// Boxes move a little every step, a few jump far (a pooled projectile
// refired), and some vanish and come back, sometimes within one step.
TEST(BroadphaseTest, MatchesBruteForceWhileBoxesMoveJumpAndVanish) {
    const Scene scenes[] = {
        {"lane along z", {10, 2, 200}, 2},
        {"lane along x", {200, 2, 10}, 0},
        {"tower along y", {6, 150, 6}, 1},
    };
    for (const Scene& scene : scenes) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto somewhere = [&] {
            return Vec3{unit(random) * scene.spread.x, unit(random) * scene.spread.y,
                        unit(random) * scene.spread.z};
        };
        Broadphase broadphase;
        std::map<std::uint32_t, Aabb> boxes;
        std::map<std::uint32_t, Vec3> halves;
        for (std::uint32_t key = 0; key < 300; ++key) {
            halves[key] = Vec3{0.2f, 0.2f, 0.2f} + Vec3{unit(random), unit(random), unit(random)};
            boxes[key] = BoxAt(somewhere(), halves[key]);
            broadphase.Set(key, boxes[key]);
        }
        for (int step = 0; step < 60; ++step) {
            for (auto& [key, box] : boxes) {
                Vec3 centre = (box.min + box.max) * 0.5f;
                if (unit(random) < 0.02f) {
                    centre = somewhere();
                } else {
                    centre += Vec3{unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f} * 0.3f;
                }
                box = BoxAt(centre, halves[key]);
                broadphase.Set(key, box);
            }
            for (int change = 0; change < 5; ++change) {
                auto key = static_cast<std::uint32_t>(random() % 300);
                if (boxes.erase(key) > 0) {
                    broadphase.Remove(key);
                    if (change % 2 == 0) continue;
                }
                boxes[key] = BoxAt(somewhere(), halves[key]);
                broadphase.Set(key, boxes[key]);
            }
            ASSERT_EQ(broadphase.Size(), boxes.size()) << scene.name;
            ASSERT_EQ(Sorted(broadphase.FindPairs()), BruteForce(boxes)) << scene.name << " step " << step;
        }
        EXPECT_EQ(broadphase.SortAxis(), scene.expectedAxis) << scene.name;
    }
}

// Two copies of a lane set far apart across it: the centres spread widest
// across the lane, but each copy is a thin column there, so sorting across the
// lane would compare every box with half the scene. The fewer overlaps are along it.
TEST(BroadphaseTest, SortsAlongTheAxisWithFewestOverlapsNotTheWidestSpread) {
    Broadphase broadphase;
    std::map<std::uint32_t, Aabb> boxes;
    std::uint32_t key = 0;
    for (float copyX : {0.0f, 640.0f}) {
        for (int row = 0; row < 50; ++row) {
            for (float lane : {-2.0f, 0.0f, 2.0f}) {
                boxes[key] =
                    BoxAt({copyX + lane, 1, 15.0f + 6.0f * static_cast<float>(row)}, {0.8f, 0.8f, 0.5f});
                broadphase.Set(key, boxes[key]);
                ++key;
            }
        }
    }
    EXPECT_EQ(Sorted(broadphase.FindPairs()), BruteForce(boxes));
    EXPECT_EQ(broadphase.SortAxis(), 2);
}

TEST(BroadphaseTest, TouchingAndCoincidentBoxesArePairs) {
    Broadphase broadphase;
    broadphase.Set(4, BoxAt({0, 0, 0}, {1, 1, 1}));
    broadphase.Set(2, BoxAt({2, 0, 0}, {1, 1, 1}));     // shares a face with 4
    broadphase.Set(9, BoxAt({0, 0, 0}, {1, 1, 1}));     // the same box as 4
    broadphase.Set(7, BoxAt({0, 2.5f, 0}, {1, 1, 1}));  // clear of all
    EXPECT_EQ(Sorted(broadphase.FindPairs()), (PairList{{2, 4}, {2, 9}, {4, 9}}));
    broadphase.Remove(4);
    broadphase.Remove(4);  // a second removal changes nothing
    EXPECT_FALSE(broadphase.Contains(4));
    EXPECT_EQ(Sorted(broadphase.FindPairs()), (PairList{{2, 9}}));
}

// The moved-pairs query lists exactly the brute-force pairs with a box set since the last
// query: a few boxes move each step, or most of them (some to where they were), some vanish,
// come back or are set twice, and the scene sometimes changes its sort axis on the way.
TEST(BroadphaseTest, MovedPairsAreTheOverlapsOfTheBoxesSetSinceTheLastQuery) {
    const Scene scenes[] = {
        {"lane along z", {10, 2, 200}, 2},
        {"crowded lane", {4, 2, 30}, 2},
        {"tower along y", {6, 150, 6}, 1},
    };
    for (const Scene& scene : scenes)
        for (float moving : {0.08f, 0.6f}) {
            std::mt19937 random(11);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            auto somewhere = [&] {
                return Vec3{unit(random) * scene.spread.x, unit(random) * scene.spread.y,
                            unit(random) * scene.spread.z};
            };
            Broadphase broadphase;
            std::map<std::uint32_t, Aabb> boxes;
            std::map<std::uint32_t, Vec3> halves;
            std::set<std::uint32_t> moved;
            for (std::uint32_t key = 0; key < 200; ++key) {
                halves[key] = Vec3{0.2f, 0.2f, 0.2f} + Vec3{unit(random), unit(random), unit(random)} * 3.0f;
                boxes[key] = BoxAt(somewhere(), halves[key]);
                broadphase.Set(key, boxes[key]);
                moved.insert(key);
            }
            for (int step = 0; step < 80; ++step) {
                SCOPED_TRACE(scene.name + " moving " + std::to_string(moving) + " step " +
                             std::to_string(step));
                if (step % 20 == 10) {
                    // Now and then the full query, which starts the moved set afresh too.
                    ASSERT_EQ(Sorted(broadphase.FindPairs()), BruteForce(boxes));
                    moved.clear();
                } else {
                    PairList expected;
                    for (const auto& pair : BruteForce(boxes))
                        if (moved.count(pair.first) || moved.count(pair.second)) expected.push_back(pair);
                    ASSERT_EQ(Sorted(broadphase.FindMovedPairs()), expected);
                    moved.clear();
                }
                for (auto& [key, box] : boxes) {
                    const float roll = unit(random) * 0.08f / moving;
                    if (roll < 0.05f) {
                        Vec3 centre = (box.min + box.max) * 0.5f;
                        centre += Vec3{unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f};
                        box = BoxAt(centre, halves[key]);
                    } else if (roll < 0.06f) {
                        box = BoxAt(somewhere(), halves[key]);
                    } else if (roll < 0.08f) {
                        // Set where it stands: still counted as moved.
                    } else {
                        continue;
                    }
                    broadphase.Set(key, box);
                    if (roll > 0.07f) broadphase.Set(key, box);
                    moved.insert(key);
                }
                for (int change = 0; change < 4; ++change) {
                    auto key = static_cast<std::uint32_t>(random() % 200);
                    if (boxes.erase(key) > 0) {
                        broadphase.Remove(key);
                        moved.erase(key);
                        if (change % 2 == 0) continue;
                    }
                    boxes[key] = BoxAt(somewhere(), halves[key]);
                    broadphase.Set(key, boxes[key]);
                    moved.insert(key);
                }
            }
        }
}

// The backward walk from a moved box stops where no earlier box reaches it, by a
// running reach kept between queries. A box that grew or shrank at an earlier
// query must change the reach seen by later walks, also when it stands still then.
TEST(BroadphaseTest, TheReachOfABoxThatGrewOrShrankHoldsForLaterWalks) {
    Broadphase broadphase;
    std::map<std::uint32_t, Aabb> boxes;
    auto set = [&](std::uint32_t key, const Aabb& box) {
        boxes[key] = box;
        broadphase.Set(key, box);
    };
    const Vec3 small{0.2f, 0.2f, 0.2f};
    // The long box 0 along z, twenty small ones after it and the mover 99 among them.
    set(0, {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}});
    for (std::uint32_t key = 1; key <= 20; ++key)
        set(key, BoxAt({3, 0, 2.0f * static_cast<float>(key)}, small));
    set(99, BoxAt({0, 0, 30}, small));
    (void)broadphase.FindMovedPairs();
    // A walk while the long box is short: the reach is taken with it short.
    set(99, BoxAt({0, 0, 30}, small));
    EXPECT_EQ(Sorted(broadphase.FindMovedPairs()), PairList{});

    auto movedPairs = [&](std::uint32_t key) {
        PairList expected;
        for (const auto& pair : BruteForce(boxes))
            if (pair.first == key || pair.second == key) expected.push_back(pair);
        return expected;
    };
    // The long box's end, and whether the query that sees it is the full one.
    const std::pair<float, bool> ends[] = {{35, false}, {1, false}, {60, true}, {1, true}, {29.95f, false}};
    float z = 30;
    for (const auto& [end, full] : ends) {
        SCOPED_TRACE(end);
        set(0, {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, end}});
        if (full) {
            EXPECT_EQ(Sorted(broadphase.FindPairs()), BruteForce(boxes));
        } else {
            (void)broadphase.FindMovedPairs();
        }
        // Then only the mover moves, twice.
        for (int step = 0; step < 2; ++step) {
            z += 0.01f;
            set(99, BoxAt({0, 0, z}, small));
            EXPECT_EQ(Sorted(broadphase.FindMovedPairs()), movedPairs(99));
        }
    }
    EXPECT_EQ(movedPairs(99), (PairList{{0, 99}}));
}

// Boxes set since the last query are moved into place among the others; one moving past its
// neighbours may leave another set box next to a new neighbour, out of order. Set boxes side by
// side jump across each other and past still ones, and the pairs must be those of every box.
TEST(BroadphaseTest, SetBoxesSideBySideSortIntoPlaceAcrossEachOther) {
    const Vec3 half{0.5f, 0.5f, 0.5f};
    // Each case: the boxes at z = 0, 2, ..., 14 (keys 0..7), then some of them put elsewhere.
    const std::vector<std::vector<std::pair<std::uint32_t, float>>> cases = {
        {{3, 14.2f}, {4, -0.4f}},              // neighbours jumping to either end
        {{3, 9.1f}, {4, 5.1f}},                // neighbours trading places
        {{2, 12.9f}, {3, 13.1f}, {4, 12.8f}},  // three running past the same still ones
        {{5, 1.2f}, {6, 0.9f}, {1, 12.2f}},    // two going down past one going up
        {{7, -0.2f}, {0, 14.4f}, {6, 0.1f}},   // the ends crossing
        // 4 drops behind 2 but is looked at first, next to 3; 3 then moves past 2, which is
        // left next to 4, out of order.
        {{4, 3.0f}, {3, 1.0f}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        Broadphase broadphase;
        std::map<std::uint32_t, Aabb> boxes;
        for (std::uint32_t key = 0; key < 8; ++key) {
            boxes[key] = BoxAt({0, 0, 2.0f * static_cast<float>(key)}, half);
            broadphase.Set(key, boxes[key]);
        }
        (void)broadphase.FindMovedPairs();
        // A query with one mover, so that the order is settled and the next one sorts the set boxes.
        broadphase.Set(7, boxes[7]);
        (void)broadphase.FindMovedPairs();
        for (const auto& [key, z] : cases[c]) {
            boxes[key] = BoxAt({0, 0, z}, half);
            broadphase.Set(key, boxes[key]);
        }
        PairList expected;
        for (const auto& pair : BruteForce(boxes))
            for (const auto& [key, z] : cases[c])
                if (pair.first == key || pair.second == key) {
                    expected.push_back(pair);
                    break;
                }
        EXPECT_EQ(Sorted(broadphase.FindMovedPairs()), expected);
        // The whole order's pairs, without a box set: a sweep that a box out of place cuts short.
        EXPECT_EQ(Sorted(broadphase.FindPairs()), BruteForce(boxes));
    }
}

// The reach is refreshed from each place touched at a query until it comes out as it was,
// then taken up again at the next touched place. A box far along the order that grew at the
// same query as one near its start changed the reach, which a later walk must see.
TEST(BroadphaseTest, EveryPlaceTouchedAtAQueryRefreshesTheReach) {
    Broadphase broadphase;
    std::map<std::uint32_t, Aabb> boxes;
    auto set = [&](std::uint32_t key, const Aabb& box) {
        boxes[key] = box;
        broadphase.Set(key, box);
    };
    auto movedPairs = [&](std::uint32_t key) {
        PairList expected;
        for (const auto& pair : BruteForce(boxes))
            if (pair.first == key || pair.second == key) expected.push_back(pair);
        return expected;
    };
    const Vec3 small{0.2f, 0.2f, 0.2f};
    for (std::uint32_t key = 1; key <= 300; ++key)
        set(key, BoxAt({3, 0, 2.0f * static_cast<float>(key)}, small));
    set(50, BoxAt({0, 0, 1}, small));
    set(60, BoxAt({0, 0, 401}, small));
    set(99, BoxAt({0, 0, 470}, small));
    EXPECT_EQ(Sorted(broadphase.FindPairs()), BruteForce(boxes));
    set(99, BoxAt({0, 0, 470}, small));
    EXPECT_EQ(Sorted(broadphase.FindMovedPairs()), PairList{});
    // One query: the box near the start creeps, and the one at 401, two hundred places on, grows
    // to reach past 470.
    set(50, BoxAt({0, 0, 1.01f}, small));
    set(60, {{-0.2f, -0.2f, 400.8f}, {0.2f, 0.2f, 475}});
    (void)broadphase.FindMovedPairs();
    // Then only the box at 470 moves: its backward walk must get back to the long one.
    for (float z : {470.01f, 470.02f}) {
        set(99, BoxAt({0, 0, z}, small));
        EXPECT_EQ(Sorted(broadphase.FindMovedPairs()), movedPairs(99));
    }
    EXPECT_EQ(movedPairs(99), (PairList{{60, 99}}));
}

// A long box first in the sort order reaches every box behind it, so each moved box's
// backward walk would go all the way back: forty movers in two thousand boxes would cost
// forty times the order. The walks stop once they have visited as many boxes as the order
// holds and the query sweeps the whole order once instead, with the same pairs.
TEST(BroadphaseTest, MovedBoxesBehindALongBoxCostAboutOneSweepOfTheOrder) {
    Broadphase broadphase;
    std::map<std::uint32_t, Aabb> boxes;
    auto set = [&](std::uint32_t key, const Aabb& box) {
        boxes[key] = box;
        broadphase.Set(key, box);
    };
    constexpr std::uint32_t kSmall = 2000;
    // Beside the lane, so that it overlaps the small boxes along the sort axis only; and one
    // small box beside it too, so that it has a pair.
    set(0, {{100, -1, -1}, {101, 1, 3000}});
    for (std::uint32_t key = 1; key <= kSmall; ++key)
        set(key, BoxAt({0, 0, 1.5f * static_cast<float>(key)}, {0.5f, 0.5f, 0.5f}));
    set(kSmall + 1, BoxAt({100.5f, 0, 1500}, {0.5f, 0.5f, 0.5f}));
    (void)broadphase.FindMovedPairs();
    ASSERT_EQ(broadphase.SortAxis(), 2);
    const std::size_t order = broadphase.Size();

    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        std::set<std::uint32_t> moved;
        for (std::uint32_t key = 7 + static_cast<std::uint32_t>(step); key <= kSmall + 1; key += 50) {
            Aabb box = boxes[key];
            box.min.z += 0.6f;
            box.max.z += 0.6f;
            set(key, box);
            moved.insert(key);
        }
        PairList expected;
        for (const auto& pair : BruteForce(boxes))
            if (moved.count(pair.first) || moved.count(pair.second)) expected.push_back(pair);
        ASSERT_EQ(Sorted(broadphase.FindMovedPairs()), expected);
        EXPECT_FALSE(expected.empty());
        // The walks up to the budget, then the whole order once (the long box's walk is most of it).
        EXPECT_LE(broadphase.LastVisits(), 4 * order);
    }
    // A mover far from the long box's start still walks only its neighbourhood when alone.
    Aabb box = boxes[10];
    box.min.z += 0.1f;
    box.max.z += 0.1f;
    set(10, box);
    (void)broadphase.FindMovedPairs();
    EXPECT_LE(broadphase.LastVisits(), order + 4);
}

// The sort axis is counted again only once about as many boxes were set or removed as the
// order holds. A layout that turns from a lane along z into one along x (every box set
// again), then along y (every box removed and others added), must still get its axis.
TEST(BroadphaseTest, TheSortAxisFollowsALayoutThatChanged) {
    Broadphase broadphase;
    auto lay = [&](std::uint32_t first, int along) {
        for (std::uint32_t i = 0; i < 300; ++i) {
            Vec3 centre{static_cast<float>(i % 3), 0, 0};
            centre[along] = 2.0f * static_cast<float>(i);
            broadphase.Set(first + i, BoxAt(centre, {0.8f, 0.8f, 0.8f}));
        }
    };
    lay(0, 2);
    auto settle = [&] {
        for (int query = 0; query < 70; ++query) {
            (void)broadphase.FindMovedPairs();
            broadphase.Set(5, BoxAt({0, 0, 10}, {0.8f, 0.8f, 0.8f}));
        }
    };
    settle();
    EXPECT_EQ(broadphase.SortAxis(), 2);
    lay(0, 0);
    settle();
    EXPECT_EQ(broadphase.SortAxis(), 0);
    for (std::uint32_t key = 0; key < 300; ++key) broadphase.Remove(key);
    lay(300, 1);
    settle();
    EXPECT_EQ(broadphase.SortAxis(), 1);
}

}  // namespace
}  // namespace epoch
