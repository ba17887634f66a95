#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Log.h"
#include "platform/physics/Broadphase.h"
#include "platform/physics/CollisionShape.h"
#include "platform/physics/ContactPair.h"
#include "platform/physics/LayerMatrix.h"
#include "platform/physics/VolumeDesc.h"
#include "platform/physics/VolumeId.h"

namespace epoch {

// Detects trigger contacts between volumes given in world space. The caller
// adds a volume per trigger or solid shape, hands it its world shape whenever
// it moves, and calls Step() once per physics step; Step() then lists the
// contacts that began (and ended) since the previous step.
//
// A contact is a pair of enabled, placed volumes whose layers meet, at least one
// of them a trigger, whose shapes overlap at this step, or met on the way here
// from apart: a volume that moved more than half its smallest half size since
// the last step is swept along its motion, so a fast projectile cannot skip a
// thin gate (sweeps follow the translation; a turn within one step is not
// swept). A pair begins when it is in contact at this step and was not at the
// last one.
//
// Begins() and Ends() are sorted by (smaller slot index, larger slot index) and
// stay untouched until the next Step(): the caller may disable, remove or add
// volumes while walking them. Disabling or removing a volume forgets its
// contacts at once (they show up in the next Ends()), so a volume enabled again
// while still overlapping begins anew. To drop begins about a volume switched
// off earlier in the same delivery, check IsEnabled() on both ids before each one.
//
// A step tests only the pairs with a volume that changed since the last one
// (placed, enabled, moved to another layer, or swept at the last step); a pair of
// two unchanged volumes keeps the answer of the step that last tested it, which is
// what testing it again would give. A change of the layer matrix tests them all.
//
// Misuse (an unknown id, a layer outside 0..31, a shape with NaN or infinity)
// is logged and ignored. The world allocates nothing per step once its buffers
// have grown to the scene.
class ContactWorld {
public:
    // The part of its smallest half size a volume may move in a step before its motion is swept.
    static constexpr float kSweepFraction = 0.5f;

    explicit ContactWorld(Log& log);

    VolumeId Add(const VolumeDesc& desc);
    void Remove(VolumeId id);

    // The volume's shape at this step. Where it was at the last step is kept, so
    // that a long move is swept from there.
    void SetShape(VolumeId id, const CollisionShape& shape);
    // Places the volume without sweeping the way there (a pooled projectile put back at the gun).
    void Teleport(VolumeId id, const CollisionShape& shape);
    // A volume enabled again starts from its current shape; it is not swept from where it was switched off.
    void SetEnabled(VolumeId id, bool enabled);
    void SetLayer(VolumeId id, int layer);

    bool Contains(VolumeId id) const;
    // False for removed and unknown ids, so a delivery loop can ask about any id it holds.
    bool IsEnabled(VolumeId id) const;
    // Whether the pair was in contact at the last step and neither has been disabled since.
    bool AreInContact(VolumeId a, VolumeId b) const;
    CollisionShape Shape(VolumeId id) const;
    std::uint64_t UserData(VolumeId id) const;
    std::size_t VolumeCount() const { return volumes.size() - freeSlots.size(); }

    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return layers.Collide(a, b); }

    void Step();
    const std::vector<ContactPair>& Begins() const { return begins; }
    // Pairs that stopped touching at this step, after the pairs forgotten since
    // the last step because one of them was disabled or removed.
    const std::vector<ContactPair>& Ends() const { return ends; }

private:
    struct Volume {
        CollisionShape shape;
        // The shape as last handed in and placed, before its checks: the next one of the same
        // size and turn to the bit needs only its centre checked (a mover's every step).
        CollisionShape given;
        Vec3 halfSize;   // shape.WorldHalfSize(), kept while only the centre moves
        Aabb box;        // of shape, refreshed with the broadphase
        Vec3 stepStart;  // the centre at the last step: the start of this step's sweep
        std::uint64_t userData = 0;
        std::uint32_t generation = 1;
        int layer = 0;
        bool alive = false;
        bool isTrigger = false;
        bool enabled = false;
        bool placed = false;  // has had a valid shape; until then it meets nothing
        bool dirty = false;   // its broadphase box must be refreshed at the next step
        bool swept = false;   // moved far at this step; valid inside Step() only
        bool retest = false;  // its pairs are tested again at this step; valid inside Step() only
    };

    static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
    }
    static bool InBroadphase(const Volume& v) { return v.alive && v.enabled && v.placed; }

    // The live volume of the id, or nullptr after logging the operation on an unknown one.
    Volume* Find(VolumeId id, const char* operation) {
        if (id.index < volumes.size()) {
            Volume& v = volumes[id.index];
            if (v.alive && v.generation == id.generation && !id.IsNone()) return &v;
        }
        ReportUnknown(id, operation);
        return nullptr;
    }
    void ReportUnknown(VolumeId id, const char* operation);
    const Volume* Find(VolumeId id) const;
    bool Sanitise(CollisionShape& shape, const char* operation);
    void MarkDirty(std::uint32_t slot);
    // Stores the checked shape; `given` is what the caller handed in.
    void Place(std::uint32_t slot, const CollisionShape& shape, const CollisionShape& given, bool sweep);
    void MoveCentre(std::uint32_t slot, const Vec3& centre);
    void Forget(std::uint32_t slot);
    bool Touching(std::uint32_t a, std::uint32_t b) const;
    ContactPair MakePair(std::uint64_t key) const;

    Log& log;
    std::vector<Volume> volumes;
    std::vector<std::uint32_t> freeSlots;
    Broadphase broadphase;
    LayerMatrix layers;
    std::vector<std::uint32_t> dirtySlots;
    std::vector<std::uint32_t> sweptSlots;
    // Sorted pair keys in contact at the last step, and the ones being built by Step().
    std::vector<std::uint64_t> contacts;
    std::vector<std::uint64_t> nextContacts;
    std::vector<ContactPair> forgotten;
    std::vector<ContactPair> begins;
    std::vector<ContactPair> ends;
};

}  // namespace epoch
