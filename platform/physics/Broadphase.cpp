#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <bit>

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
        indexOfKey[key] = static_cast<std::uint32_t>(entries.size());
        Entry& entry = entries.emplace_back();
        entry.key = key;
        entry.live = 1;
        Store(entry, box, axis);
        return;
    }
    Store(entries[index], box, axis);
}

void Broadphase::Remove(std::uint32_t key) {
    if (!Contains(key)) return;
    // The entry stays in place, dead, until the next FindPairs compacts the array in one pass.
    entries[indexOfKey[key]].live = 0;
    indexOfKey[key] = kAbsent;
    ++removedCount;
}

bool Broadphase::Contains(std::uint32_t key) const {
    return key < indexOfKey.size() && indexOfKey[key] != kAbsent;
}

std::span<const BroadphasePair> Broadphase::FindPairs() {
    if (callsUntilSpread-- <= 0) {
        callsUntilSpread = kSpreadInterval - 1;
        ChooseAxis();
    }
    if (removedCount > 0) Compact();
    if (needsFullSort) {
        FullSort();
    } else {
        InsertionSort();
    }
    Sweep();
    return {pairBuffer.data(), pairCount};
}

void Broadphase::ChooseAxis() {
    // Variance of the box centres along each stored axis, in double: the lane's
    // far end is thousands of units out, where float squares lose the spread.
    double sum[3] = {0, 0, 0};
    double squareSum[3] = {0, 0, 0};
    std::size_t count = 0;
    for (const Entry& entry : entries) {
        if (!entry.live) continue;
        ++count;
        for (int k = 0; k < 3; ++k) {
            double centre = 0.5 * (static_cast<double>(entry.lo[k]) + static_cast<double>(entry.hi[k]));
            sum[k] += centre;
            squareSum[k] += centre * centre;
        }
    }
    if (count < 2) return;
    double variance[3];
    for (int k = 0; k < 3; ++k) {
        double mean = sum[k] / static_cast<double>(count);
        variance[(axis + k) % 3] = squareSum[k] / static_cast<double>(count) - mean * mean;
    }
    int best = axis;
    for (int world = 0; world < 3; ++world) {
        if (variance[world] > variance[best]) best = world;
    }
    // Only a clear lead switches: a switch costs a full sort, and two axes of
    // similar spread would otherwise trade places every few steps.
    if (best == axis || variance[best] <= 2.0 * variance[axis]) return;
    for (Entry& entry : entries) Store(entry, Load(entry, axis), best);
    axis = best;
    needsFullSort = true;
}

void Broadphase::Compact() {
    std::size_t write = 0;
    for (std::size_t read = 0; read < entries.size(); ++read) {
        if (!entries[read].live) continue;
        if (write != read) {
            entries[write] = entries[read];
            indexOfKey[entries[write].key] = static_cast<std::uint32_t>(write);
        }
        ++write;
    }
    entries.resize(write);
    removedCount = 0;
}

void Broadphase::InsertionSort() {
    const std::size_t n = entries.size();
    // A budget of n log n moves: beyond it a full sort is the cheaper way.
    const std::size_t budget = n * static_cast<std::size_t>(std::bit_width(n)) + 64;
    std::size_t moves = 0;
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
        if (moves > budget) {
            FullSort();
            return;
        }
    }
}

void Broadphase::FullSort() {
    std::sort(entries.begin(), entries.end(), Before);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        indexOfKey[entries[i].key] = static_cast<std::uint32_t>(i);
    }
    needsFullSort = false;
}

void Broadphase::Sweep() {
    const std::size_t n = entries.size();
    // The buffer only ever grows: once it holds the busiest step seen, a step allocates nothing.
    if (pairBuffer.size() < 256) pairBuffer.resize(256);
    const Entry* data = entries.data();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& a = data[i];
        const float end = a.hi[0];
        for (std::size_t j = i + 1; j < n && data[j].lo[0] <= end; ++j) {
            const Entry& b = data[j];
            if (count == pairBuffer.size()) pairBuffer.resize(2 * pairBuffer.size());
            // Every candidate is written and kept only if the boxes overlap, and
            // the smaller key goes first by masks: both outcomes are hard to
            // predict, and a branch on them costs more than the write.
            const std::uint32_t swapMask = 0u - static_cast<std::uint32_t>(b.key < a.key);
            const std::uint32_t flip = (a.key ^ b.key) & swapMask;
            pairBuffer[count] = {a.key ^ flip, b.key ^ flip};
            count += static_cast<std::size_t>((b.lo[1] <= a.hi[1]) & (a.lo[1] <= b.hi[1]) &
                                              (b.lo[2] <= a.hi[2]) & (a.lo[2] <= b.hi[2]));
        }
    }
    pairCount = count;
}

}  // namespace epoch
