#include "platform/physics/PhysicsSystem.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// Bit for bit, so that a placement that is not finite counts as unchanged and is
// reported once rather than every step.
bool SameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// The columns that carry turn and scale, bit for bit: the translation aside.
bool SameTurnAndScale(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m[0] * 3) == 0;
}

bool SameBits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& owningEngine)
    : engine(owningEngine), contacts(owningEngine.GetLog()), simulator(owningEngine.GetLog()) {
    engine.AddSystem(this);
    engine.GetWorld().SetWatcher(this);
}

PhysicsSystem::~PhysicsSystem() {
    engine.RemoveSystem(this);
    // A service goes after the world at shutdown, when every collider has let go of its volume.
    // Replaced while colliders live, it takes its keys off their transforms and stops watching.
    bool worldAlive = false;
    for (const VolumeRecord& r : records) {
        if (Collider* collider = r.inUse ? r.collider.Get() : nullptr) {
            collider->GetTransform().SetWatchKey(Transform::kUnwatched);
            worldAlive = true;
        }
    }
    if (worldAlive && engine.GetWorld().Watcher() == this) engine.GetWorld().SetWatcher(nullptr);
}

PhysicsSystem& PhysicsSystem::Of(Engine& engine) {
    if (PhysicsSystem* system = engine.Services().Get<PhysicsSystem>()) return *system;
    return engine.Services().Add(std::make_unique<PhysicsSystem>(engine));
}

void PhysicsSystem::SetLayerCollision(int layerA, int layerB, bool collide) {
    contacts.SetLayerCollision(layerA, layerB, collide);
}

void PhysicsSystem::SetGroundHeight(float height) {
    if (!std::isfinite(height)) {
        engine.GetLog().Error("physics: ground height " + std::to_string(height) + " ignored");
        return;
    }
    groundHeight = height;
    ApplyGround();
}

void PhysicsSystem::SetGroundEnabled(bool enabled) {
    groundEnabled = enabled;
    ApplyGround();
}

void PhysicsSystem::SetGravity(const Vec3& gravity) {
    if (!IsFinite(gravity)) {
        engine.GetLog().Error("physics: gravity that is not finite ignored");
        return;
    }
    BodySimulator::Settings settings = simulator.GetSettings();
    settings.gravity = gravity;
    simulator.SetSettings(settings);
}

void PhysicsSystem::ApplyGround() {
    BodySimulator::Settings settings = simulator.GetSettings();
    // No body's lowest point is ever at or below minus infinity, so the ground never stops one.
    settings.groundHeight = groundEnabled ? groundHeight : -std::numeric_limits<float>::infinity();
    simulator.SetSettings(settings);
}

void PhysicsSystem::MarkTeleported(SceneObject& root) {
    for (const auto& component : root.Components())
        if (auto* collider = dynamic_cast<Collider*>(component.get())) collider->MarkTeleported();
    for (int i = 0; i < root.ChildCount(); ++i) MarkTeleported(*root.Child(i));
}

// ----------------------------------------------------------------------------
// Registration

VolumeId PhysicsSystem::AddToWorld(Collider& collider, std::uint32_t record, bool enabled) {
    const Transform& transform = collider.GetTransform();
    VolumeRecord& r = records[record];
    r.placedFrom = transform.LocalToWorld();
    r.placedVersion = transform.WorldVersion();
    r.layer = collider.Object().Layer();
    collider.shapeChanged = false;
    VolumeDesc desc;
    r.placedShape = collider.ShapeAt(r.placedFrom, transform.Rotation());
    desc.shape = r.placedShape;
    desc.isTrigger = collider.trigger;
    desc.enabled = enabled;
    desc.layer = r.layer;
    desc.userData = record;
    return contacts.Add(desc);
}

void PhysicsSystem::EnableVolume(Collider& collider) {
    std::uint32_t index = collider.volume;
    if (index == Collider::kNoVolume) {
        if (!freeRecords.empty()) {
            index = freeRecords.back();
            freeRecords.pop_back();
        } else {
            index = static_cast<std::uint32_t>(records.size());
            records.emplace_back();
        }
        collider.volume = index;
        records[index] = VolumeRecord{};
        records[index].collider = ComponentHandle<Collider>(&collider);
        records[index].inUse = true;
        // The record joins its object's chain at the front and becomes the transform's key.
        Transform& transform = collider.GetTransform();
        records[index].nextOnObject = transform.WatchKey();
        transform.SetWatchKey(index);
        records[index].volume = AddToWorld(collider, index, true);
    } else {
        if (records[index].activeSlot != kNone) return;
        contacts.SetEnabled(records[index].volume, true);
    }
    VolumeRecord& r = records[index];
    // Where the object was when it was switched on is no way travelled: Instantiate
    // and pools place objects after enabling them. The first step takes it from there.
    r.teleport = true;
    r.activeSlot = static_cast<std::uint32_t>(activeVolumes.size());
    activeVolumes.push_back(index);
    ListChanged(index);
}

void PhysicsSystem::DisableVolume(Collider& collider) {
    if (collider.volume == Collider::kNoVolume) return;
    VolumeRecord& r = records[collider.volume];
    if (r.activeSlot == kNone) return;
    contacts.SetEnabled(r.volume, false);
    r.disabledInStep = stepSerial;
    const std::uint32_t last = activeVolumes.back();
    activeVolumes[r.activeSlot] = last;
    records[last].activeSlot = r.activeSlot;
    activeVolumes.pop_back();
    r.activeSlot = kNone;
}

void PhysicsSystem::RemoveVolume(Collider& collider) {
    const std::uint32_t index = collider.volume;
    if (index == Collider::kNoVolume) return;
    DisableVolume(collider);
    contacts.Remove(records[index].volume);
    Unwatch(collider, index);
    records[index] = VolumeRecord{};
    freeRecords.push_back(index);
    collider.volume = Collider::kNoVolume;
}

void PhysicsSystem::RebuildVolume(Collider& collider) {
    const std::uint32_t index = collider.volume;
    if (index == Collider::kNoVolume) return;
    const bool enabled = records[index].activeSlot != kNone;
    contacts.Remove(records[index].volume);
    const VolumeId volume = AddToWorld(collider, index, enabled);
    records[index].volume = volume;
    records[index].teleport = true;
    ListChanged(index);
}

void PhysicsSystem::MarkVolumeTeleported(Collider& collider) {
    if (collider.volume == Collider::kNoVolume) return;
    records[collider.volume].teleport = true;
    ListChanged(collider.volume);
}

void PhysicsSystem::ListShapeChanged(Collider& collider) {
    if (collider.volume != Collider::kNoVolume) ListChanged(collider.volume);
}

void PhysicsSystem::ListChanged(std::uint32_t record) {
    VolumeRecord& r = records[record];
    if (r.listed) return;
    r.listed = true;
    changed.push_back(record);
}

void PhysicsSystem::TransformChanged(std::uint32_t key) {
    for (std::uint32_t record = key; record < records.size(); record = records[record].nextOnObject)
        ListChanged(record);
}

void PhysicsSystem::Unwatch(Collider& collider, std::uint32_t record) {
    Transform& transform = collider.GetTransform();
    const std::uint32_t next = records[record].nextOnObject;
    if (transform.WatchKey() == record) {
        transform.SetWatchKey(next == kNone ? Transform::kUnwatched : next);
        return;
    }
    for (std::uint32_t at = transform.WatchKey(); at < records.size(); at = records[at].nextOnObject) {
        if (records[at].nextOnObject == record) {
            records[at].nextOnObject = next;
            return;
        }
    }
}

void PhysicsSystem::AddBody(Rigidbody& body) {
    if (body.slot != Rigidbody::kNoSlot) return;
    body.slot = static_cast<std::uint32_t>(bodies.size());
    bodies.emplace_back(&body);
}

void PhysicsSystem::RemoveBody(Rigidbody& body) {
    if (body.slot == Rigidbody::kNoSlot) return;
    if (Rigidbody* moved = bodies.back().Get()) moved->slot = body.slot;
    bodies[body.slot] = bodies.back();
    bodies.pop_back();
    body.slot = Rigidbody::kNoSlot;
}

// ----------------------------------------------------------------------------
// The step

void PhysicsSystem::Step(Phase phase) {
    if (phase != Phase::Physics) return;
    ++stepSerial;
    MoveBodies(engine.GetTime().DeltaTime());
    SyncVolumes();
    contacts.Step();
    Deliver();
}

void PhysicsSystem::MoveBodies(float dt) {
    // A frozen clock moves nothing, and leaves the placements untouched.
    if (!(dt > 0.0f)) return;
    for (const ComponentHandle<Rigidbody>& handle : bodies) {
        Rigidbody* rigidbody = handle.Get();
        if (!rigidbody || rigidbody->IsKinematic()) continue;
        Transform& transform = rigidbody->GetTransform();
        Body& body = rigidbody->body;
        // The placement may have been set since the last step; it is where the body is.
        const Vec3 start = transform.Position();
        body.position = start;
        body.bottomOffset = 0.0f;
        const Collider* collider = rigidbody->groundVolume.Get();
        const SceneObject& object = rigidbody->Object();
        const bool stillNone = rigidbody->groundSearched && rigidbody->groundNone &&
                               rigidbody->groundSearchedAt == object.ComponentAdditions();
        if (!stillNone && (collider == nullptr || collider->IsDestroyed())) {
            Collider* first = object.GetComponent<Collider>();
            rigidbody->groundVolume = ComponentHandle<Collider>(first);
            rigidbody->groundSearched = true;
            rigidbody->groundNone = first == nullptr;
            rigidbody->groundSearchedAt = object.ComponentAdditions();
            collider = first;
        }
        if (collider != nullptr) {
            const float lowest = collider->WorldShape().WorldAabb().min.y;
            if (std::isfinite(lowest)) body.bottomOffset = start.y - lowest;
        }
        simulator.Integrate(body, dt);
        if (body.position != start) transform.SetPosition(body.position);
    }
}

void PhysicsSystem::SyncVolumes() {
    // Only what was listed since the last sync: every other volume holds the placement, layer
    // and shape the contact world has.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        VolumeRecord& r = records[changed[i]];
        if (!r.listed) continue;  // freed since it was listed, or listed twice after a reuse
        r.listed = false;
        // A disabled volume is listed again when it is enabled.
        if (r.activeSlot == kNone) continue;
        Collider* collider = r.collider.Get();
        if (!collider) continue;
        const SceneObject& object = collider->Object();
        if (object.Layer() != r.layer) {
            // Remembered even when refused, so a bad layer is reported once per change.
            r.layer = object.Layer();
            contacts.SetLayer(r.volume, r.layer);
        }
        const Transform& transform = object.GetTransform();
        const std::uint32_t version = transform.WorldVersion();
        if (!r.teleport && !collider->shapeChanged) {
            // Not recomputed since the last look: the same matrix, without comparing it.
            if (version == r.placedVersion) continue;
            r.placedVersion = version;
            if (SameMatrix(transform.LocalToWorld(), r.placedFrom)) continue;
        }
        const Mat4& placement = transform.LocalToWorld();
        CollisionShape shape;
        if (!collider->shapeChanged && SameTurnAndScale(placement, r.placedFrom) &&
            (r.placedShape.kind == ShapeKind::Sphere ||
             SameBits(transform.Rotation(), r.placedShape.rotation))) {
            // Moved without turning or scaling: the size and turn are those of the last shape,
            // and the centre is computed as ShapeAt computes it.
            shape = r.placedShape;
            shape.centre = collider->CentreAt(placement);
        } else {
            shape = collider->ShapeAt(placement, transform.Rotation());
        }
        if (r.teleport) {
            contacts.Teleport(r.volume, shape);
        } else {
            contacts.SetShape(r.volume, shape);
        }
        r.placedFrom = placement;
        r.placedShape = shape;
        r.placedVersion = version;
        r.teleport = false;
        collider->shapeChanged = false;
    }
    changed.clear();
}

bool PhysicsSystem::Deliverable(std::uint32_t record, VolumeId volume) const {
    if (record >= records.size()) return false;
    const VolumeRecord& r = records[record];
    return r.inUse && r.volume == volume && r.disabledInStep != stepSerial && contacts.IsEnabled(volume) &&
           r.collider.Get() != nullptr;
}

void PhysicsSystem::Deliver() {
    // The begin list stays as it is until the next contact step, whatever the handlers do.
    for (const ContactPair& pair : contacts.Begins()) {
        const auto a = static_cast<std::uint32_t>(pair.userDataA);
        const auto b = static_cast<std::uint32_t>(pair.userDataB);
        DeliverTo(a, pair.a, b, pair.b);
        DeliverTo(b, pair.b, a, pair.a);
    }
}

void PhysicsSystem::DeliverTo(std::uint32_t ownRecord, VolumeId ownVolume, std::uint32_t otherRecord,
                              VolumeId otherVolume) {
    if (!Deliverable(ownRecord, ownVolume)) return;
    // Components added by the handlers come after these and wait for the next begin.
    const std::size_t count = records[ownRecord].collider->Object().Components().size();
    for (std::size_t i = 0; i < count; ++i) {
        // Checked before every handler: the last one may have switched either side off.
        if (!Deliverable(ownRecord, ownVolume) || !Deliverable(otherRecord, otherVolume)) return;
        Collider& own = *records[ownRecord].collider;
        Collider& other = *records[otherRecord].collider;
        Component& handler = *own.Object().Components()[i];
        if (!handler.IsActiveAndEnabled()) continue;
        const Contact contact(own, other);
        engine.GetWorld().Guard(handler, "contact step", [&] { handler.OnContactBegin(contact); });
    }
}

}  // namespace epoch
