#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/physics/BodySimulator.h"
#include "platform/physics/ContactWorld.h"
#include "platform/physics/VolumeId.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"
#include "platform/scene/TransformWatcher.h"

namespace epoch {

class Collider;
class Rigidbody;
class SceneObject;

// The engine's physics: the volumes of the enabled Collider components and the
// enabled Rigidbody components of active objects, stepped once per frame in the
// physics phase. One per engine, made on first use by the first volume or body
// (or installed at start-up through Of).
//
// One step per frame, of the frame's game time: the contact core sweeps fast
// movers, so sub-steps would buy nothing but cost. The physics phase comes
// before the per-frame steps, so what those (and tweens) move this frame is seen
// at the next frame's step. A step, in this order:
//  1. Dynamic bodies move by the frame's game time (a time scale of 0 moves
//     nothing); their objects get the new world positions.
//  2. Every enabled volume takes its world shape from its object's current
//     placement and layer. A volume whose placement is unchanged is skipped;
//     one enabled since the last step, or marked teleported, is placed without a
//     sweep; any other is swept from where it was at the last step, so a fast
//     thin mover cannot skip a thin trigger. Only the volumes that may have
//     changed are visited: the system watches the transforms of the objects with
//     volumes (see Transform::SetWatchKey), and a transform whose world placement
//     went stale (moved itself or under a moved parent, re-parented) or whose
//     object changed layer lists its volumes; so do an enable, a teleport mark
//     and a change of a collider's centre, size or kind. A level of a thousand
//     still volumes costs what its few movers cost.
//  3. The contacts are found (only pairs with a trigger, whose layers meet).
//     Frozen time does not stop this: volumes placed by code still meet.
//  4. Each contact that began is delivered to the OnContactBegin of the enabled
//     components on both volumes' objects, each hearing about the other volume.
//
// Delivery order: pairs in the order of their volumes' slots (the smaller slot
// of each pair first, then the larger); a volume gets its slot when its Collider
// is first enabled, and slots freed by destroyed colliders (or by a switch
// between trigger and solid) are reused, the last freed first. Within a pair the
// side with the smaller slot hears first. On one object the components hear in
// the order they were added. The order is therefore the same on every run of the
// same game.
//
// Before every single handler call both volumes are checked: once a volume has
// been disabled or its object deactivated in this step, no later begin of this
// step goes to it or mentions it, even when it is enabled again at once (a
// projectile ended by its first hit cannot be ended by a second one). Objects
// destroyed in this step still hear their begins: destruction waits for the end
// of the frame. Handlers may deactivate, destroy, add components and
// instantiate objects; volumes enabled during the delivery take part from the
// next step, and components added to an object do not hear the begin that is
// being delivered. An exception escaping a handler is logged and the delivery
// goes on.
class PhysicsSystem : public FrameSystem, private TransformWatcher {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The engine's physics system, made on first use.
    static PhysicsSystem& Of(Engine& engine);

    // Whether volumes on the two object layers (0..31) are tested against each
    // other; all pairs are at the start.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const { return contacts.LayersCollide(layerA, layerB); }

    // The flat ground that stops falling bodies: a world height, on by default at 0.
    void SetGroundHeight(float height);
    float GroundHeight() const { return groundHeight; }
    void SetGroundEnabled(bool enabled);
    bool GroundEnabled() const { return groundEnabled; }
    void SetGravity(const Vec3& gravity);
    const Vec3& Gravity() const { return simulator.GetSettings().gravity; }

    // Marks every volume of the object and its descendants teleported (see
    // Collider::MarkTeleported): for an object tree put somewhere new at once.
    static void MarkTeleported(SceneObject& root);

    std::size_t VolumeCount() const { return contacts.VolumeCount(); }
    const ContactWorld& Contacts() const { return contacts; }
    const BodySimulator& Bodies() const { return simulator; }

    void Step(Phase phase) override;

private:
    friend class Collider;
    friend class Rigidbody;

    static constexpr std::uint32_t kNone = 0xffffffffu;

    // One volume of a Collider, kept from its first enable to its destruction.
    struct VolumeRecord {
        ComponentHandle<Collider> collider;
        VolumeId volume;
        Mat4 placedFrom;  // the object's matrix when the shape was last computed
        // The shape computed then: while the matrix's turn and scale columns and the world
        // rotation hold their bits, a move changes only its centre.
        CollisionShape placedShape;
        // The transform's WorldVersion() when placedFrom was read: while it holds, the
        // matrix is the same and the volume is not looked at further.
        std::uint32_t placedVersion = 0;
        std::uint64_t disabledInStep = 0;
        int layer = 0;
        std::uint32_t activeSlot = kNone;  // index in activeVolumes while enabled
        // The next record on the same object: the transform's watch key is the first, and
        // a change of the transform lists every record of the chain.
        std::uint32_t nextOnObject = kNone;
        bool teleport = true;
        bool inUse = false;
        bool listed = false;  // in `changed`, waiting for the next sync
    };

    // Called by the components.
    void EnableVolume(Collider& collider);
    void DisableVolume(Collider& collider);
    void RemoveVolume(Collider& collider);
    void RebuildVolume(Collider& collider);
    void MarkVolumeTeleported(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

    VolumeId AddToWorld(Collider& collider, std::uint32_t record, bool enabled);
    // The volume's shape, layer or placement may differ from what the contact world holds.
    void ListChanged(std::uint32_t record);
    void ListShapeChanged(Collider& collider);
    void TransformChanged(std::uint32_t key) override;
    void Unwatch(Collider& collider, std::uint32_t record);
    void MoveBodies(float dt);
    void SyncVolumes();
    void Deliver();
    void DeliverTo(std::uint32_t ownRecord, VolumeId ownVolume, std::uint32_t otherRecord,
                   VolumeId otherVolume);
    bool Deliverable(std::uint32_t record, VolumeId volume) const;
    void ApplyGround();

    Engine& engine;
    ContactWorld contacts;
    BodySimulator simulator;
    std::vector<VolumeRecord> records;
    std::vector<std::uint32_t> freeRecords;
    std::vector<std::uint32_t> activeVolumes;  // records of the enabled volumes
    // Records that may have changed since the last sync, each once (their `listed` flag); a
    // record freed while listed is skipped by its cleared flag.
    std::vector<std::uint32_t> changed;
    std::vector<ComponentHandle<Rigidbody>> bodies;
    std::uint64_t stepSerial = 0;
    float groundHeight = 0.0f;
    bool groundEnabled = true;
};

}  // namespace epoch
