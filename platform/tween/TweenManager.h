#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ObjectId.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenAccessor.h"
#include "platform/tween/TweenBuilder.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenLiveness.h"

namespace epoch {

class Log;

// Runs every tween of one engine. The engine owns one and calls Step once a frame.
//
// Records live in a pool (slots, free list, generations), so once the pool has grown
// to the peak number of tweens, starting, stepping and ending tweens allocate nothing.
//
// Timing and order, which game code may rely on:
// - A tween never moves inside the call that starts it. Its first advance is the next
//   Step; a tween started by a callback during a Step therefore first moves in the
//   following Step. A tween with no delay and duration 0 lands on its end and completes
//   at that first Step.
// - Start values are read when the tween actually starts: at its first Step, or at the
//   Step in which its delay runs out. Time left over in that Step counts as progress.
// - Tweens step in the order they were started, so of two tweens on one property the
//   one started later writes last and wins each frame.
// - A tween whose target or owner is gone ends silently. The liveness query is asked
//   when the tween starts, and each Step before a running tween touches its property
//   unless the query reports ends itself (EndAllLinkedTo as each object goes).
// - Tweens are indexed by target and owner, so StopAllOf and EndAllLinkedTo cost time
//   in proportion to that object's tweens, not to all tweens.
// - Callbacks may start and stop tweens (their own included; a tween that stops itself
//   in its update never completes). Step itself must not be called from a callback.
//
// Time scale is the caller's business: Step takes the scaled game delta and the real
// delta, and each tween follows one of the two.
class TweenManager {
public:
    explicit TweenManager(Log& log);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The scene's liveness query; not owned, and must outlive the manager's use of it.
    // Without one every object counts as alive.
    void SetLiveness(const TweenLiveness* query) {
        liveness = query;
        checkRunning = query != nullptr && !query->ReportsEnds();
    }

    // Grows the pool ahead of time so that the first `count` concurrent tweens do not
    // allocate either.
    void Reserve(std::size_t count);

    TweenBuilder To(FloatAccessor property, float end, float duration);
    TweenBuilder To(Vec3Accessor property, const Vec3& end, float duration);
    // Rotates along the shortest arc to `end`.
    TweenBuilder To(QuatAccessor property, const Quat& end, float duration);
    // Rotates along the shortest arc to the rotation given by Euler angles in degrees.
    TweenBuilder ToEuler(QuatAccessor property, const Vec3& endDegrees, float duration);
    // Moves to `end` along `jumps` hops of the given height: the straight move plus
    // height * |sin(pi * jumps * e)| on +Y of the accessor's space, e being the eased
    // fraction, so the arcs keep their shape whatever the curve.
    TweenBuilder Jump(Vec3Accessor property, const Vec3& end, float height, int jumps, float duration);
    // A number going from `from` to `to` that only the update action sees.
    TweenBuilder Value(float from, float to, float duration);

    void Step(float gameDelta, float realDelta);

    // True while the tween waits out its delay or runs.
    bool IsRunning(TweenHandle handle) const;
    // Ends the tween without update or completion; harmless for a finished tween.
    void Stop(TweenHandle handle);
    // Ends, silently, every waiting or running tween whose target is `target`.
    void StopAllOf(ObjectId target);
    // The same for the placement tweens alone (position, rotation, scale: those marked
    // with SetPlacement), so fills, fades and blend weights of the object keep going.
    void StopPlacementOf(ObjectId target);
    // Ends, silently, every waiting or running tween whose target or owner is `id`:
    // what the scene calls as an object or component goes.
    void EndAllLinkedTo(ObjectId id);
    void StopAll();
    // Tweens waiting or running.
    std::size_t CountActive() const { return activeCount; }

private:
    friend class TweenBuilder;

    enum class Kind : std::uint8_t { Float, Vector, Rotation, Jump, Value };
    enum class State : std::uint8_t { Free, Waiting, Running, Ended };
    enum Flag : std::uint8_t {
        kRealTime = 1 << 0,  // must stay bit 0: the step indexes its two deltas with it
        kRelative = 1 << 1,
        kSpeedBased = 1 << 2,
        kHasUpdate = 1 << 3,
        kHasComplete = 1 << 4,
        kStepped = 1 << 5,
        kOwnerSet = 1 << 6,
        kPlacement = 1 << 7,
    };

    // What the step touches for every tween, in one cache line, so that thousands of
    // float tweens stream through the cache. Start-only and wide data live in Payload,
    // actions in ActionBlocks.
    struct alignas(64) Record {
        float elapsed = 0;   // negative while a delay is left; time since the start once running
        float duration = 0;  // the speed until a speed-based tween starts; once running, the end time
        float invDuration = 0;
        float from = 0;  // float and value tweens; the wider kinds keep theirs in Payload
        float to = 0;
        std::uint32_t generation = 1;
        Kind kind = Kind::Float;
        Ease ease = Easing::Default;
        State state = State::Free;
        std::uint8_t flags = 0;
        union Setter {
            void (*asFloat)(void*, float);
            void (*asVec3)(void*, Vec3);
            void (*asQuat)(void*, Quat);
        } set{nullptr};
        void* context = nullptr;
        ObjectId target;
        ObjectId owner;
    };
    static_assert(sizeof(Record) == 64, "keep the per-step record in one cache line");

    struct Payload {
        union Getter {
            float (*asFloat)(void*);
            Vec3 (*asVec3)(void*);
            Quat (*asQuat)(void*);
        } get{nullptr};
        float from[4] = {};  // vector: x, y, z and the jump height; rotation: x, y, z, w
        float to[4] = {};    // vector: x, y, z and the jump count; rotation: x, y, z, w
    };

    struct Actions {
        TweenUpdateAction update;
        TweenCompleteAction complete;
    };
    // Actions sit in fixed blocks that never move: an action may start tweens and grow
    // the pool while it runs, and the callable being run must stay where it is.
    static constexpr std::uint32_t kBlockSize = 256;
    using ActionBlock = std::array<Actions, kBlockSize>;

    enum class Phase : std::uint8_t { Waiting, Started, Ended };

    // The index by target and owner: each slot sits in up to two chains, one for its
    // target and one for its owner when that differs, so a node is slot * 2 + link.
    static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
    struct Links {
        ObjectId key[2];  // none: not in that chain
        std::uint32_t prev[2] = {kNoNode, kNoNode};
        std::uint32_t next[2] = {kNoNode, kNoNode};
    };
    // Open addressing with linear probing, from a linked id to the first node of its
    // chain. It grows to the peak number of linked ids and then stays, so linking and
    // unlinking allocate nothing in steady state.
    struct ChainHead {
        ObjectId key;  // none: an empty bucket
        std::uint32_t node = kNoNode;
    };
    std::size_t Bucket(ObjectId key) const;
    ChainHead* FindChain(ObjectId key);
    ChainHead& ChainFor(ObjectId key);
    void EraseChain(ChainHead& head);
    void Link(std::uint32_t index, int which, ObjectId key);
    void Unlink(std::uint32_t index, int which);
    // Puts the slot in the chains of its record's target and owner.
    void Relink(std::uint32_t index);
    template <class Fn>
    void ForEachLinked(ObjectId key, Fn&& fn);

    TweenBuilder Start(Kind kind, float duration);
    std::uint32_t Acquire();
    void Release(std::uint32_t index);
    void End(Record& record);
    Phase Prepare(std::uint32_t index, Record& record, float delta);
    bool RunActions(std::uint32_t index, float reported, bool done);
    static bool HasLifeLinks(const Record& record) {
        return (record.target.generation | record.owner.generation) != 0;
    }
    void Begin(std::uint32_t index, Record& record);
    float Write(std::uint32_t index, Record& record, float eased, bool done);
    bool IsAlive(const Record& record) const;
    Actions& ActionsOf(std::uint32_t index) {
        return (*actionBlocks[index / kBlockSize])[index % kBlockSize];
    }
    // The record a builder may still change, or nullptr (logged when the tween has
    // already stepped or ended).
    Record* Editable(TweenHandle handle, const char* setting);
    float CheckedDuration(float seconds, const char* what);
    static std::string Number(float value);

    Log& log;
    const TweenLiveness* liveness = nullptr;
    bool checkRunning = false;  // the liveness query is asked at every step, not only at starts
    std::vector<Record> records;
    std::vector<Links> links;  // by slot, like records
    std::vector<ChainHead> chains;
    std::size_t chainCount = 0;
    std::vector<Payload> payloads;  // by slot, like records
    std::vector<std::unique_ptr<ActionBlock>> actionBlocks;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> order;  // listed slots in start order; ended ones leave at the next Step
    std::size_t activeCount = 0;
    bool stepping = false;
};

}  // namespace epoch
