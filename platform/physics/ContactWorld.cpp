#include "platform/physics/ContactWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/ShapeOverlap.h"

namespace epoch {
namespace {

Aabb Shifted(const Aabb& box, const Vec3& by) {
    return {box.min + by, box.max + by};
}

std::string Describe(VolumeId id) {
    return "volume " + std::to_string(id.index) + "#" + std::to_string(id.generation);
}

}  // namespace

ContactWorld::ContactWorld(Log& logRef) : log(logRef) {}

VolumeId ContactWorld::Add(const VolumeDesc& desc) {
    std::uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(volumes.size());
        volumes.emplace_back();
    }
    Volume& v = volumes[slot];
    // A slot removed earlier in this step may still sit in the dirty list; the flag must survive the reset.
    const bool wasDirty = v.dirty;
    const std::uint32_t generation = v.generation;
    v = Volume{};
    v.generation = generation;
    v.dirty = wasDirty;
    v.alive = true;
    v.isTrigger = desc.isTrigger;
    v.enabled = desc.enabled;
    v.userData = desc.userData;
    if (LayerMatrix::IsLayer(desc.layer)) {
        v.layer = desc.layer;
    } else {
        log.Error("physics: layer " + std::to_string(desc.layer) +
                  " is outside 0..31; the volume is put on layer 0");
    }
    CollisionShape shape = desc.shape;
    if (Sanitise(shape, "Add")) Place(slot, shape, desc.shape, false);
    return {slot, v.generation};
}

void ContactWorld::Remove(VolumeId id) {
    Volume* v = Find(id, "Remove");
    if (!v) return;
    if (InBroadphase(*v)) broadphase.Remove(id.index);
    Forget(id.index);
    v->alive = false;
    v->enabled = false;
    // Generation 0 means "no volume", so the counter skips it when it wraps.
    if (++v->generation == 0) v->generation = 1;
    freeSlots.push_back(id.index);
}

void ContactWorld::SetShape(VolumeId id, const CollisionShape& shape) {
    Volume* v = Find(id, "SetShape");
    if (!v) return;
    if (v->placed && shape.SameSizeAndTurn(v->given)) {
        // Only the centre may have moved: the size and turn were checked when they were given.
        MoveCentre(id.index, shape.centre);
        return;
    }
    CollisionShape clean = shape;
    if (Sanitise(clean, "SetShape")) Place(id.index, clean, shape, true);
}

void ContactWorld::Teleport(VolumeId id, const CollisionShape& shape) {
    if (!Find(id, "Teleport")) return;
    CollisionShape clean = shape;
    if (Sanitise(clean, "Teleport")) Place(id.index, clean, shape, false);
}

void ContactWorld::SetEnabled(VolumeId id, bool enabled) {
    Volume* v = Find(id, "SetEnabled");
    if (!v || v->enabled == enabled) return;
    if (!enabled) {
        if (InBroadphase(*v)) broadphase.Remove(id.index);
        Forget(id.index);
        v->enabled = false;
        return;
    }
    v->enabled = true;
    v->stepStart = v->shape.centre;
    if (v->placed) MarkDirty(id.index);
}

void ContactWorld::SetLayer(VolumeId id, int layer) {
    Volume* v = Find(id, "SetLayer");
    if (!v) return;
    if (!LayerMatrix::IsLayer(layer)) {
        log.Error("physics: layer " + std::to_string(layer) + " is outside 0..31; " + Describe(id) +
                  " keeps its layer");
        return;
    }
    if (v->layer == layer) return;
    v->layer = layer;
    // Its pairs meet other layers now: they are tested again.
    if (InBroadphase(*v)) MarkDirty(id.index);
}

bool ContactWorld::Contains(VolumeId id) const {
    return Find(id) != nullptr;
}

bool ContactWorld::IsEnabled(VolumeId id) const {
    const Volume* v = Find(id);
    return v && v->enabled;
}

bool ContactWorld::AreInContact(VolumeId a, VolumeId b) const {
    if (!Find(a) || !Find(b) || a.index == b.index) return false;
    return std::binary_search(contacts.begin(), contacts.end(), PairKey(a.index, b.index));
}

CollisionShape ContactWorld::Shape(VolumeId id) const {
    const Volume* v = Find(id);
    return v ? v->shape : CollisionShape{};
}

std::uint64_t ContactWorld::UserData(VolumeId id) const {
    const Volume* v = Find(id);
    return v ? v->userData : 0;
}

void ContactWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!LayerMatrix::IsLayer(a) || !LayerMatrix::IsLayer(b)) {
        log.Error("physics: layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                  " ignored; layers are 0..31");
        return;
    }
    if (layers.Collide(a, b) == collide) return;
    layers.Set(a, b, collide);
    // Any pair may meet or part now: every volume is tested again at the next step.
    for (std::uint32_t slot = 0; slot < volumes.size(); ++slot) {
        if (InBroadphase(volumes[slot])) MarkDirty(slot);
    }
}

void ContactWorld::Step() {
    // Refresh the broadphase boxes of what moved. A mover that went far gets the
    // box of its whole way, and stays dirty so that the next step shrinks it back.
    for (std::uint32_t slot : dirtySlots) {
        Volume& v = volumes[slot];
        v.dirty = false;
        if (!InBroadphase(v)) continue;
        v.retest = true;
        const float limit = kSweepFraction * std::max(v.shape.SmallestHalfSize(), 0.0f);
        v.swept = (v.shape.centre - v.stepStart).SqrLength() > limit * limit;
        v.box = {v.shape.centre - v.halfSize, v.shape.centre + v.halfSize};
        if (v.swept) {
            broadphase.Set(slot, Aabb::Union(v.box, Shifted(v.box, v.stepStart - v.shape.centre)));
            sweptSlots.push_back(slot);
        } else {
            broadphase.Set(slot, v.box);
        }
    }

    // Pairs of two volumes that did not change stay as the last step found them; the
    // broadphase lists the pairs of the ones that did, to be tested.
    nextContacts.clear();
    for (std::uint64_t key : contacts) {
        if (!volumes[key >> 32].retest && !volumes[static_cast<std::uint32_t>(key)].retest)
            nextContacts.push_back(key);
    }
    const std::size_t kept = nextContacts.size();
    for (const BroadphasePair& pair : broadphase.FindMovedPairs()) {
        if (Touching(pair.first, pair.second)) nextContacts.push_back(PairKey(pair.first, pair.second));
    }
    if (nextContacts.size() > kept) std::sort(nextContacts.begin(), nextContacts.end());

    // Both lists are sorted, so one merge finds what is new and what is gone.
    begins.clear();
    ends.assign(forgotten.begin(), forgotten.end());
    forgotten.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < nextContacts.size() || j < contacts.size()) {
        if (j == contacts.size() || (i < nextContacts.size() && nextContacts[i] < contacts[j])) {
            begins.push_back(MakePair(nextContacts[i++]));
        } else if (i == nextContacts.size() || contacts[j] < nextContacts[i]) {
            ends.push_back(MakePair(contacts[j++]));
        } else {
            ++i;
            ++j;
        }
    }
    contacts.swap(nextContacts);

    // This step's places are where the next step's sweeps start.
    for (std::uint32_t slot : dirtySlots) {
        volumes[slot].stepStart = volumes[slot].shape.centre;
        volumes[slot].retest = false;
    }
    dirtySlots.clear();
    for (std::uint32_t slot : sweptSlots) {
        volumes[slot].swept = false;
        MarkDirty(slot);
    }
    sweptSlots.clear();
}

void ContactWorld::ReportUnknown(VolumeId id, const char* operation) {
    log.Error(std::string("physics: ") + operation + " on unknown " + Describe(id) + " ignored");
}

const ContactWorld::Volume* ContactWorld::Find(VolumeId id) const {
    if (id.IsNone() || id.index >= volumes.size()) return nullptr;
    const Volume& v = volumes[id.index];
    return v.alive && v.generation == id.generation ? &v : nullptr;
}

bool ContactWorld::Sanitise(CollisionShape& shape, const char* operation) {
    if (!shape.IsFinite()) {
        log.Error(std::string("physics: ") + operation + " with a shape that is not finite ignored");
        return false;
    }
    if (shape.radius < 0 || shape.halfExtents.x < 0 || shape.halfExtents.y < 0 || shape.halfExtents.z < 0) {
        log.Error(std::string("physics: ") + operation + " with a negative size; its magnitude is used");
        shape.radius = std::fabs(shape.radius);
        shape.halfExtents = {std::fabs(shape.halfExtents.x), std::fabs(shape.halfExtents.y),
                             std::fabs(shape.halfExtents.z)};
    }
    // World rotations drift from unit length after many products; the narrowphase needs unit ones.
    const Quat& q = shape.rotation;
    if (std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) > 1e-5f) {
        shape.rotation = q.Normalized();
    }
    return true;
}

void ContactWorld::MarkDirty(std::uint32_t slot) {
    if (volumes[slot].dirty) return;
    volumes[slot].dirty = true;
    dirtySlots.push_back(slot);
}

void ContactWorld::Place(std::uint32_t slot, const CollisionShape& shape, const CollisionShape& given,
                         bool sweep) {
    Volume& v = volumes[slot];
    // Callers may hand every volume its shape every step; a still one costs nothing.
    if (sweep && v.placed && v.shape == shape) return;
    v.shape = shape;
    v.given = given;
    v.halfSize = shape.WorldHalfSize();
    // A first placement has no way behind it to sweep.
    if (!sweep || !v.placed) v.stepStart = shape.centre;
    v.placed = true;
    if (v.enabled) MarkDirty(slot);
}

void ContactWorld::MoveCentre(std::uint32_t slot, const Vec3& centre) {
    // The same test as CollisionShape::IsFinite, on the three values that are new.
    if (!(0.0f * centre.x + 0.0f * centre.y + 0.0f * centre.z == 0.0f)) {
        log.Error("physics: SetShape with a shape that is not finite ignored");
        return;
    }
    Volume& v = volumes[slot];
    // As in Place: the rest of the shape is what it holds, so only the centre can differ.
    if (v.shape.centre == centre) return;
    v.shape.centre = centre;
    if (v.enabled) MarkDirty(slot);
}

void ContactWorld::Forget(std::uint32_t slot) {
    // Pairs stay sorted after erasing, so no re-sort is needed.
    auto involves = [slot](std::uint64_t key) {
        return static_cast<std::uint32_t>(key >> 32) == slot || static_cast<std::uint32_t>(key) == slot;
    };
    for (std::uint64_t key : contacts) {
        if (involves(key)) forgotten.push_back(MakePair(key));
    }
    contacts.erase(std::remove_if(contacts.begin(), contacts.end(), involves), contacts.end());
}

bool ContactWorld::Touching(std::uint32_t a, std::uint32_t b) const {
    const Volume& va = volumes[a];
    const Volume& vb = volumes[b];
    if (!va.isTrigger && !vb.isTrigger) return false;
    if (!layers.Collide(va.layer, vb.layer)) return false;
    // The boxes reject most candidates of a swept mover before any shape test.
    if (va.box.Overlaps(vb.box) && ShapesOverlap(va.shape, vb.shape)) return true;
    if (!va.swept && !vb.swept) return false;
    // Apart now: they are in contact at this step only if they met on the way.
    // A pair that touched at the start and is apart now was leaving; its contact
    // belonged to the last step, and counting it again would delay its end.
    const CollisionShape startA = va.shape.MovedTo(va.stepStart);
    const CollisionShape startB = vb.shape.MovedTo(vb.stepStart);
    const bool startBoxesMeet = Shifted(va.box, va.stepStart - va.shape.centre)
                                    .Overlaps(Shifted(vb.box, vb.stepStart - vb.shape.centre));
    if (startBoxesMeet && ShapesOverlap(startA, startB)) return false;
    // Sweep a against b at rest by their relative motion.
    const Vec3 motion = (va.shape.centre - va.stepStart) - (vb.shape.centre - vb.stepStart);
    return ShapesOverlapSwept(startA, motion, startB);
}

ContactPair ContactWorld::MakePair(std::uint64_t key) const {
    const auto a = static_cast<std::uint32_t>(key >> 32);
    const auto b = static_cast<std::uint32_t>(key);
    return {{a, volumes[a].generation}, {b, volumes[b].generation}, volumes[a].userData, volumes[b].userData};
}

}  // namespace epoch
