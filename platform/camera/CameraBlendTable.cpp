/*
 * Stores blends in a flat list, scanned from the exact pair through the wildcards to the default.
 * SetBlend keeps each name pair unique, so insertion order never affects a lookup.
 */
#include "platform/camera/CameraBlendTable.h"

namespace epoch {

void CameraBlendTable::SetBlend(std::string from, std::string to, const Blend& blend) {
    for (Entry& entry : entries)
        if (entry.from == from && entry.to == to) {
            entry.blend = blend;
            return;
        }
    entries.push_back({std::move(from), std::move(to), blend});
}

const CameraBlendTable::Entry* CameraBlendTable::Match(std::string_view from, std::string_view to) const {
    for (const Entry& entry : entries)
        if (entry.from == from && entry.to == to) return &entry;
    return nullptr;
}

// With entries ("", "B") and ("A", ""), going from A to B takes the first. The reference may point
// into `entries`, so copy it before the next SetBlend or Clear.
const CameraBlendTable::Blend& CameraBlendTable::Find(std::string_view from, std::string_view to) const {
    // A camera without a name (or one destroyed before the blend) matches only wildcard entries.
    if (!from.empty() && !to.empty())
        if (const Entry* e = Match(from, to)) return e->blend;
    if (!to.empty())
        if (const Entry* e = Match("", to)) return e->blend;
    if (!from.empty())
        if (const Entry* e = Match(from, "")) return e->blend;
    return fallback;
}

}  // namespace epoch
