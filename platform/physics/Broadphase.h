#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/physics/Aabb.h"
#include "platform/physics/BroadphasePair.h"

namespace epoch {

// Finds the pairs of overlapping boxes among a set of keyed boxes by sort and
// sweep: the boxes are kept sorted by their lower bound on one axis, and a
// sweep along that order only compares a box with the boxes that start before
// it ends. The sort axis is the one along which the fewest boxes overlap (the
// lane's forward axis in a runner), counted on a sample when it is due: every
// few calls, once half as many boxes as the order holds have been set (each
// counted once) or removed since the last count (a scene of still boxes and the
// same few movers keeps its layout, and its count, for long); a clear lead of
// another axis switches it. Only the boxes set since the last query can be out
// of order, so each of them is moved to its place among its neighbours (an
// insertion sort of the set ones, in time of the set boxes and their moves; when
// most boxes were set, one insertion pass over the whole order); a large
// reshuffle (a first fill, a switch of axis) falls back to a full sort once more
// than an n log n budget of moves has been spent.
//
// Most boxes of a level stand still from one step to the next, and the pairs of two
// still boxes are the pairs they were: FindMovedPairs lists only the pairs with a
// box set since the last call (the caller keeps what it learnt of the others), and
// costs the moved boxes' neighbourhoods rather than a sweep of the whole scene. A
// moved box's backward walk goes back as far as any earlier box reaches, so a long
// box early in the order would make every moved box walk past all boxes before it:
// once the walks of a query have visited as many boxes as the order holds, the query
// takes the pairs of one sweep of the whole order instead, which costs its size.
//
// Keys are small dense integers chosen by the caller (slot indices): the key
// table grows to the largest key. All buffers are reused, so once a scene has
// reached its size a step allocates nothing.
class Broadphase {
public:
    // Inserts the box under the key, or moves the key's box.
    void Set(std::uint32_t key, const Aabb& box);
    void Remove(std::uint32_t key);
    bool Contains(std::uint32_t key) const;
    std::size_t Size() const { return entries.size() - removedCount; }

    // Every pair of overlapping boxes once, in no particular order. Valid until
    // the next call to any method.
    std::span<const BroadphasePair> FindPairs();
    // Every pair of overlapping boxes of which at least one was set (inserted or
    // moved, even to where it was) since the last FindPairs or FindMovedPairs,
    // once, in no particular order: the pairs FindPairs would list that involve a
    // moved box. Valid until the next call to any method.
    std::span<const BroadphasePair> FindMovedPairs();

    // 0, 1 or 2 for X, Y or Z.
    int SortAxis() const { return axis; }
    // The boxes the last pair query compared with another (its walks, or its sweep of the
    // whole order): what the query cost, for tests and benches.
    std::size_t LastVisits() const { return visits; }

private:
    static constexpr std::uint32_t kAbsent = 0xffffffffu;

    // A box with its axes rotated so that index 0 is the sort axis; the sweep
    // then reads one cache line per box and never branches on the axis.
    struct Entry {
        float lo[3];
        float hi[3];
        std::uint32_t key;
        std::uint8_t live;
        std::uint8_t moved;    // set since the last pair query (2: its walks are taken)
        std::uint8_t counted;  // set since the sort axis was last counted
    };

    static bool Before(const Entry& a, const Entry& b) {
        // The key breaks ties so that the order, and with it the pair list, depends only on the boxes.
        return a.lo[0] < b.lo[0] || (a.lo[0] == b.lo[0] && a.key < b.key);
    }

    static void Store(Entry& entry, const Aabb& box, int sortAxis);
    static Aabb Load(const Entry& entry, int sortAxis);
    void ChooseAxis();
    std::uint64_t SampleOverlaps();
    void Prepare();
    void Compact();
    void InsertionSort();
    void SortMoved();
    void Swap(std::size_t lower);
    // An entry at this place changed (box or position): the running reach is refreshed from there.
    void Touch(std::size_t index) {
        reachLow = std::min(reachLow, index);
        reachHigh = std::max(reachHigh, index);
        if (touchedCount < kTouchedPlaces) {
            touchedPlaces[touchedCount++] = index;
        } else {
            touchedFrom = 0;  // too many to list: refreshed as one stretch
        }
    }
    // Every entry from this place on changed.
    void TouchFrom(std::size_t index) {
        Touch(index);
        reachHigh = static_cast<std::size_t>(-1);
        touchedFrom = std::min(touchedFrom, index);
    }
    void TouchAll() { TouchFrom(0); }
    void RefreshReach();
    void FullSort();
    // Every overlapping pair, or (kMovedOnly) those with a moved box.
    template <bool kMovedOnly>
    void Sweep();
    void SweepMoved();
    // Touching marks the set boxes' places for the next refresh of the reach.
    void ClearMoved(bool touch);
    void Emit(std::size_t& count, const Entry& a, const Entry& b);
    [[gnu::noinline]] void GrowPairBuffer();

    std::vector<Entry> entries;
    std::vector<std::uint32_t> indexOfKey;
    // Written past the found pairs as scratch, so that the sweep need not branch on each test.
    std::vector<BroadphasePair> pairBuffer;
    std::size_t pairCount = 0;
    // Keys set since the last pair query, each once (an entry's `moved` flag says it is listed).
    std::vector<std::uint32_t> movedKeys;
    // For each place in the sorted order, the highest upper bound along the sort
    // axis of the entries up to it: a backward walk from a moved box stops where
    // no earlier box can reach it. Kept between steps: only the places from the
    // lowest one touched since are computed again, and past the highest one
    // touched the walk stops where the reach comes out as it was.
    std::vector<float> reachBefore;
    std::size_t reachLow = 0;
    std::size_t reachHigh = static_cast<std::size_t>(-1);
    // The places touched since the last refresh, while few: between them the reach is
    // computed only until it comes out as it was, and then taken up at the next one.
    static constexpr std::size_t kTouchedPlaces = 32;
    std::size_t touchedPlaces[kTouchedPlaces] = {};
    std::size_t touchedCount = 0;
    // Every place from here on touched (none: the largest value); also set when the touched
    // places are too many to list. Either way the refresh is one stretch.
    std::size_t touchedFrom = 0;
    std::size_t removedCount = 0;
    int axis = 2;  // the runner's lane runs along Z
    bool needsFullSort = false;
    // The overlaps are counted every few calls only: they change slowly, and an
    // axis switch needs a clear lead anyway.
    static constexpr int kSpreadInterval = 64;
    // At most this many boxes are sampled for the count.
    static constexpr std::size_t kAxisSample = 256;
    int callsUntilSpread = 0;
    // Boxes set (each once) or removed since the last count: it is due again once they are
    // half as many as the boxes of the order.
    std::size_t changesSinceSpread = 0;
    std::size_t visits = 0;
    // Beyond one moved box in this many, FindMovedPairs sweeps the whole order instead.
    static constexpr std::size_t kWholeSweepShare = 4;
    // The sample's interval ends along one axis; reused, so counting allocates nothing once grown.
    std::vector<float> sampleLo;
    std::vector<float> sampleHi;
};

}  // namespace epoch
