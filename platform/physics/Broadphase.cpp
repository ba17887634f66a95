#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace epoch {

void Broadphase::Store(Entry& entry, const Aabb& box, int sortAxis) {
    // Spelled out per axis: Set runs for every moving box every step.
    switch (sortAxis) {
        case 0:
            entry.lo[0] = box.min.x, entry.lo[1] = box.min.y, entry.lo[2] = box.min.z;
            entry.hi[0] = box.max.x, entry.hi[1] = box.max.y, entry.hi[2] = box.max.z;
            break;
        case 1:
            entry.lo[0] = box.min.y, entry.lo[1] = box.min.z, entry.lo[2] = box.min.x;
            entry.hi[0] = box.max.y, entry.hi[1] = box.max.z, entry.hi[2] = box.max.x;
            break;
        default:
            entry.lo[0] = box.min.z, entry.lo[1] = box.min.x, entry.lo[2] = box.min.y;
            entry.hi[0] = box.max.z, entry.hi[1] = box.max.x, entry.hi[2] = box.max.y;
            break;
    }
}

Aabb Broadphase::Load(const Entry& entry, int sortAxis) {
    Aabb box;
    for (int k = 0; k < 3; ++k) {
        int world = (sortAxis + k) % 3;
        box.min[world] = entry.lo[k];
        box.max[world] = entry.hi[k];
    }
    return box;
}

void Broadphase::Set(std::uint32_t key, const Aabb& box) {
    if (key >= indexOfKey.size()) indexOfKey.resize(static_cast<std::size_t>(key) + 1, kAbsent);
    std::uint32_t index = indexOfKey[key];
    if (index == kAbsent) {
        index = static_cast<std::uint32_t>(entries.size());
        indexOfKey[key] = index;
        Entry& entry = entries.emplace_back();
        entry.key = key;
        entry.live = 1;
        entry.moved = 0;
        entry.counted = 0;
    }
    Entry& entry = entries[index];
    Store(entry, box, axis);
    if (!entry.moved) {
        entry.moved = 1;
        movedKeys.push_back(key);
        if (!entry.counted) {
            entry.counted = 1;
            ++changesSinceSpread;
        }
    }
}

void Broadphase::Remove(std::uint32_t key) {
    if (!Contains(key)) return;
    // The entry stays in place, dead, until the next FindPairs compacts the array in one pass.
    entries[indexOfKey[key]].live = 0;
    indexOfKey[key] = kAbsent;
    ++removedCount;
    ++changesSinceSpread;
}

bool Broadphase::Contains(std::uint32_t key) const {
    return key < indexOfKey.size() && indexOfKey[key] != kAbsent;
}

void Broadphase::Prepare() {
    // Counting costs a few sorts of the sample: a layout that has hardly changed since the
    // last count would give the same answer.
    if (callsUntilSpread > 0) --callsUntilSpread;
    if (callsUntilSpread == 0 && 2 * changesSinceSpread >= entries.size() - removedCount) {
        callsUntilSpread = kSpreadInterval;
        changesSinceSpread = 0;
        for (Entry& entry : entries) entry.counted = 0;
        ChooseAxis();
    }
    if (removedCount > 0) Compact();
    if (needsFullSort) {
        FullSort();
    } else if (movedKeys.size() * kWholeSweepShare > entries.size()) {
        InsertionSort();
    } else {
        SortMoved();
    }
    // The buffer only ever grows: once it holds the busiest step seen, a step allocates nothing.
    if (pairBuffer.size() < 256) pairBuffer.resize(256);
}

std::span<const BroadphasePair> Broadphase::FindPairs() {
    Prepare();
    Sweep<false>();
    ClearMoved(true);
    return {pairBuffer.data(), pairCount};
}

std::span<const BroadphasePair> Broadphase::FindMovedPairs() {
    Prepare();
    if (movedKeys.size() * kWholeSweepShare > entries.size()) {
        // Most boxes moved: one sweep of the whole order, keeping the pairs with a moved box,
        // costs less than walking each moved box's neighbourhood both ways.
        Sweep<true>();
        ClearMoved(true);
    } else {
        SweepMoved();
    }
    return {pairBuffer.data(), pairCount};
}

void Broadphase::ClearMoved(bool touch) {
    // The set boxes changed their places' reach, refreshed at the next backward walks: when
    // most boxes were set, the whole of it.
    if (touch && movedKeys.size() * kWholeSweepShare > entries.size()) {
        TouchAll();
        touch = false;
    }
    for (std::uint32_t key : movedKeys) {
        if (!Contains(key)) continue;
        const std::size_t index = indexOfKey[key];
        entries[index].moved = 0;
        if (touch) Touch(index);
    }
    movedKeys.clear();
}

std::uint64_t Broadphase::SampleOverlaps() {
    // Two intervals are apart when one ends before the other starts; the rest
    // overlap. With the starts and the ends each sorted, one merge counts, for
    // every start, the ends before it.
    std::sort(sampleLo.begin(), sampleLo.end());
    std::sort(sampleHi.begin(), sampleHi.end());
    const std::size_t m = sampleLo.size();
    std::uint64_t apart = 0;
    std::size_t ends = 0;
    for (float lo : sampleLo) {
        while (ends < m && sampleHi[ends] < lo) ++ends;
        apart += ends;
    }
    return static_cast<std::uint64_t>(m) * (m - 1) / 2 - apart;
}

void Broadphase::ChooseAxis() {
    // The sweep compares every box with the boxes that overlap it along the sort
    // axis, so the axis to sort on is the one with the fewest such overlaps. The
    // spread of the centres does not tell: a level laid out twice side by side
    // spreads widest across the lane while each copy is a thin column there.
    // The overlaps are counted on an even sample of the boxes (in sort order,
    // so it covers the whole scene), which keeps the count cheap at any size.
    const std::size_t n = entries.size() - removedCount;
    if (n < 2) return;
    const std::size_t stride = (n + kAxisSample - 1) / kAxisSample;
    std::uint64_t overlaps[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        sampleLo.clear();
        sampleHi.clear();
        std::size_t seen = 0;
        for (const Entry& entry : entries) {
            if (!entry.live) continue;
            if (seen++ % stride != 0) continue;
            sampleLo.push_back(entry.lo[k]);
            sampleHi.push_back(entry.hi[k]);
        }
        overlaps[(axis + k) % 3] = SampleOverlaps();
    }
    int best = axis;
    for (int world = 0; world < 3; ++world) {
        if (overlaps[world] < overlaps[best]) best = world;
    }
    // Only a clear lead switches: a switch costs a full sort, and two axes of
    // similar overlap would otherwise trade places every few steps.
    if (best == axis || 2 * overlaps[best] >= overlaps[axis]) return;
    for (Entry& entry : entries) Store(entry, Load(entry, axis), best);
    axis = best;
    needsFullSort = true;
}

void Broadphase::Compact() {
    std::size_t write = 0;
    for (std::size_t read = 0; read < entries.size(); ++read) {
        // A key removed after it moved stays listed; its flag goes with its entry.
        if (!entries[read].live) continue;
        if (write != read) {
            if (write + 1 == read) TouchFrom(write);  // the first shifted: all after it shift too
            entries[write] = entries[read];
            indexOfKey[entries[write].key] = static_cast<std::uint32_t>(write);
        }
        ++write;
    }
    // The places past the new end are gone; a shorter order is computed again from its touched part.
    if (write < entries.size()) TouchFrom(write == 0 ? 0 : write - 1);
    entries.resize(write);
    removedCount = 0;
}

void Broadphase::InsertionSort() {
    // Most boxes were set: one pass over the whole order, as the set boxes are most of it.
    const std::size_t n = entries.size();
    // A budget of n log n moves: beyond it a full sort is the cheaper way.
    const std::size_t budget = n * static_cast<std::size_t>(std::bit_width(n)) + 64;
    std::size_t moves = 0;
    std::size_t firstShifted = n;
    for (std::size_t i = 1; i < n; ++i) {
        if (!Before(entries[i], entries[i - 1])) continue;
        Entry moving = entries[i];
        std::size_t j = i;
        do {
            entries[j] = entries[j - 1];
            indexOfKey[entries[j].key] = static_cast<std::uint32_t>(j);
            --j;
            ++moves;
        } while (j > 0 && Before(moving, entries[j - 1]));
        entries[j] = moving;
        indexOfKey[moving.key] = static_cast<std::uint32_t>(j);
        firstShifted = std::min(firstShifted, j);
        if (moves > budget) {
            FullSort();
            return;
        }
    }
    if (firstShifted < n) TouchFrom(firstShifted);
}

void Broadphase::Swap(std::size_t lower) {
    std::swap(entries[lower], entries[lower + 1]);
    indexOfKey[entries[lower].key] = static_cast<std::uint32_t>(lower);
    indexOfKey[entries[lower + 1].key] = static_cast<std::uint32_t>(lower + 1);
    Touch(lower);
    Touch(lower + 1);
}

void Broadphase::SortMoved() {
    // The boxes not set since the last query are in order among themselves, so the order is
    // whole once no set box stands out of order with either neighbour: each set box is moved
    // toward its place, and the set boxes are looked at again until none moves (a box moved
    // past another set box may have left that one out of order).
    const std::size_t n = entries.size();
    // A budget of n log n moves: beyond it a full sort is the cheaper way.
    const std::size_t budget = n * static_cast<std::size_t>(std::bit_width(n)) + 64;
    // Each look at the set boxes counts too, so that many rounds of few moves stay in the budget.
    std::size_t moves = 0;
    bool moved = true;
    while (moved) {
        moved = false;
        moves += movedKeys.size();
        for (std::uint32_t key : movedKeys) {
            if (!Contains(key)) continue;
            std::size_t i = indexOfKey[key];
            while (i > 0 && Before(entries[i], entries[i - 1])) {
                Swap(i - 1);
                --i;
                ++moves;
                moved = true;
            }
            while (i + 1 < n && Before(entries[i + 1], entries[i])) {
                Swap(i);
                ++i;
                ++moves;
                moved = true;
            }
            if (moves > budget) {
                FullSort();
                return;
            }
        }
    }
}

void Broadphase::FullSort() {
    TouchAll();
    std::sort(entries.begin(), entries.end(), Before);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        indexOfKey[entries[i].key] = static_cast<std::uint32_t>(i);
    }
    needsFullSort = false;
}

template <bool kMovedOnly>
void Broadphase::Sweep() {
    const std::size_t n = entries.size();
    const Entry* data = entries.data();
    std::size_t count = 0;
    std::size_t visited = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& a = data[i];
        const float end = a.hi[0];
        std::size_t j = i + 1;
        for (; j < n && data[j].lo[0] <= end; ++j) {
            const Entry& b = data[j];
            if (count == pairBuffer.size()) pairBuffer.resize(2 * pairBuffer.size());
            // Every candidate is written and kept only if the boxes overlap, and
            // the smaller key goes first by masks: both outcomes are hard to
            // predict, and a branch on them costs more than the write.
            const std::uint32_t swapMask = 0u - static_cast<std::uint32_t>(b.key < a.key);
            const std::uint32_t flip = (a.key ^ b.key) & swapMask;
            pairBuffer[count] = {a.key ^ flip, b.key ^ flip};
            bool keep =
                (b.lo[1] <= a.hi[1]) & (a.lo[1] <= b.hi[1]) & (b.lo[2] <= a.hi[2]) & (a.lo[2] <= b.hi[2]);
            if constexpr (kMovedOnly) keep &= (a.moved | b.moved) != 0;
            count += static_cast<std::size_t>(keep);
        }
        visited += j - i - 1;
    }
    pairCount = count;
    visits = visited;
}

}  // namespace epoch

namespace epoch {

void Broadphase::GrowPairBuffer() {
    pairBuffer.resize(2 * pairBuffer.size());
}

inline void Broadphase::Emit(std::size_t& count, const Entry& a, const Entry& b) {
    // The rare growth is out of line, so that the walks inline the rest.
    if (count == pairBuffer.size()) [[unlikely]]
        GrowPairBuffer();
    // As in Sweep: written always, kept when the other two axes overlap too.
    const std::uint32_t swapMask = 0u - static_cast<std::uint32_t>(b.key < a.key);
    const std::uint32_t flip = (a.key ^ b.key) & swapMask;
    pairBuffer[count] = {a.key ^ flip, b.key ^ flip};
    count += static_cast<std::size_t>((b.lo[1] <= a.hi[1]) & (a.lo[1] <= b.hi[1]) & (b.lo[2] <= a.hi[2]) &
                                      (a.lo[2] <= b.hi[2]));
}

void Broadphase::RefreshReach() {
    const std::size_t n = entries.size();
    if (reachBefore.size() != n) {
        // Places past the old end hold nothing yet.
        TouchFrom(std::min(reachBefore.size(), n == 0 ? 0 : n - 1));
        reachBefore.resize(n);
    }
    // The touched places' own walks cost a sort of them; when they lie close together, one
    // stretch over them all costs less.
    const bool stretch = touchedFrom != static_cast<std::size_t>(-1) ||
                         reachHigh - reachLow <= kTouchedPlaces * (touchedCount + 1);
    if (reachLow < n && stretch) {
        // One stretch from the lowest place touched.
        float reach = reachLow == 0 ? -std::numeric_limits<float>::infinity() : reachBefore[reachLow - 1];
        for (std::size_t i = reachLow; i < n; ++i) {
            reach = std::max(reach, entries[i].hi[0]);
            // Past the touched places the entries are as they were: once the reach is too, so is the rest.
            if (i > reachHigh && reachBefore[i] == reach) break;
            reachBefore[i] = reach;
        }
    } else if (reachLow < n) {
        // From each touched place until the reach comes out as it was: the entries up to the
        // next touched place are as they were, and so is the reach up to it.
        // An insertion sort: the places are few, and a box's swaps list them in order already.
        for (std::size_t a = 1; a < touchedCount; ++a) {
            const std::size_t place = touchedPlaces[a];
            std::size_t b = a;
            for (; b > 0 && touchedPlaces[b - 1] > place; --b) touchedPlaces[b] = touchedPlaces[b - 1];
            touchedPlaces[b] = place;
        }
        std::size_t next = 0;
        std::size_t i = touchedPlaces[0];
        float reach = i == 0 ? -std::numeric_limits<float>::infinity() : reachBefore[i - 1];
        while (i < n) {
            reach = std::max(reach, entries[i].hi[0]);
            if (next < touchedCount && touchedPlaces[next] == i) {
                while (next < touchedCount && touchedPlaces[next] == i) ++next;
            } else if (reachBefore[i] == reach) {
                if (next == touchedCount) break;
                i = touchedPlaces[next];
                reach = reachBefore[i - 1];
                continue;
            }
            reachBefore[i] = reach;
            ++i;
        }
    }
    reachLow = static_cast<std::size_t>(-1);
    reachHigh = 0;
    touchedCount = 0;
    touchedFrom = static_cast<std::size_t>(-1);
}

void Broadphase::SweepMoved() {
    const std::size_t n = entries.size();
    std::size_t count = 0;
    if (!movedKeys.empty()) {
        for (std::uint32_t key : movedKeys)
            if (Contains(key)) Touch(indexOfKey[key]);
        RefreshReach();
    }
    const Entry* data = entries.data();
    // A pair at places p < q in the order is a pair when q starts before p ends (and
    // the other axes overlap), as in Sweep. Each moved box takes the pairs it starts
    // first in going forward, and those it starts second in going backward, where a
    // moved partner is left to that partner's forward walk, so each pair comes once.
    // The walks may visit as many boxes as the order holds; past that, one sweep of the
    // whole order is the cheaper way (a long box early in the order reaches every moved
    // box behind it, and would take each one's backward walk all the way back).
    const std::size_t budget = n;
    std::size_t walked = 0;
    for (std::uint32_t key : movedKeys) {
        if (!Contains(key)) continue;
        const std::size_t i = indexOfKey[key];
        // A key removed and set again is listed twice: its walks are taken once.
        if (entries[i].moved != 1) continue;
        entries[i].moved = 2;
        const Entry& a = data[i];
        std::size_t j = i + 1;
        for (; j < n && data[j].lo[0] <= a.hi[0]; ++j) Emit(count, a, data[j]);
        std::size_t k = i;
        while (k-- > 0 && reachBefore[k] >= a.lo[0]) {
            const Entry& b = data[k];
            if (!b.moved && a.lo[0] <= b.hi[0]) Emit(count, b, a);
        }
        walked += (j - i - 1) + (i - 1 - k);
        if (walked > budget) {
            Sweep<true>();
            visits += walked;
            ClearMoved(false);
            return;
        }
    }
    visits = walked;
    ClearMoved(false);
    pairCount = count;
}

}  // namespace epoch
