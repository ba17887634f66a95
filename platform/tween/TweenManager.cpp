/*
 * Runs tweens from a pool of reusable slots: a start call fills a slot and lists it in start
 * order, and Step advances the list, writes values through accessors, runs actions and releases
 * the slots of ended tweens. Stopping merely marks a tween as ended, so its slot and actions stay
 * intact until Step or StopAll releases them. Chains keyed by object id find the tweens of a
 * target or owner without a scan. Actions may start and stop tweens during a Step, so references
 * into the pool must be fetched again after an action has run.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/base/Log.h"
#include "platform/math/MathUtil.h"

namespace epoch {

namespace {

// Float time sums drift by a few ulps: without this slack a 0.3 s tween stepped three
// times by 0.1 s could need a fourth frame.
constexpr float kTimeSlack = 1e-6f;

Vec3 LoadVec3(const float* values) {
    return {values[0], values[1], values[2]};
}

// Leaves the fourth float of a payload array untouched, which matters for jumps: they keep their
// height and count there.
void StoreVec3(float* values, const Vec3& v) {
    values[0] = v.x;
    values[1] = v.y;
    values[2] = v.z;
}

Quat LoadQuat(const float* values) {
    return {values[0], values[1], values[2], values[3]};
}

void StoreQuat(float* values, const Quat& q) {
    values[0] = q.x;
    values[1] = q.y;
    values[2] = q.z;
    values[3] = q.w;
}

}  // namespace

TweenManager::TweenManager(Log& engineLog) : log(engineLog) {}

TweenManager::~TweenManager() = default;

std::string TweenManager::Number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// Grows the storage ahead of time without starting tweens. The chain table is not covered and
// still grows in ChainFor.
void TweenManager::Reserve(std::size_t count) {
    records.reserve(count);
    payloads.reserve(count);
    links.reserve(count);
    freeSlots.reserve(count);
    order.reserve(count);
    while (actionBlocks.size() * kBlockSize < count) actionBlocks.push_back(std::make_unique<ActionBlock>());
}

float TweenManager::CheckedDuration(float seconds, const char* what) {
    // Written so that NaN fails the test and becomes 0 as well.
    if (seconds >= 0.0f) return seconds;
    log.Error(std::string("Tween: ") + what + " " + Number(seconds) + " is negative; using 0");
    return 0.0f;
}

// ---- pool ---------------------------------------------------------------------------

std::uint32_t TweenManager::Acquire() {
    // The slot released last is reused first. Records, payloads and links grow together, so one
    // index serves all three; actions live in separately allocated blocks, which stay in place
    // when more are added.
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records.size());
        records.emplace_back();
        payloads.emplace_back();
        links.emplace_back();
        if (actionBlocks.size() * kBlockSize <= index)
            actionBlocks.push_back(std::make_unique<ActionBlock>());
    }
    order.push_back(index);
    ++activeCount;
    return index;
}

// Frees the slot of a tween that End has already marked. The actions are reset here and not in
// End, because a tween may be stopped from within its own action, whose callable must outlive that
// call. Taking the index out of the order list is left to the caller.
void TweenManager::Release(std::uint32_t index) {
    Actions& actions = ActionsOf(index);
    actions.update.Reset();
    actions.complete.Reset();
    Unlink(index, 0);
    Unlink(index, 1);
    records[index].state = State::Free;
    freeSlots.push_back(index);
}

void TweenManager::End(Record& record) {
    record.state = State::Ended;
    // Moving the generation on makes existing handles stale at once. It skips 0 on overflow, since
    // 0 marks a handle that names nothing.
    if (++record.generation == 0) record.generation = 1;
    --activeCount;
}

// ---- starting -----------------------------------------------------------------------

TweenBuilder TweenManager::Start(Kind kind, float duration) {
    const std::uint32_t index = Acquire();
    Record& record = records[index];
    // A reused slot still holds the previous tween's fields, so they are reset here, except the
    // generation, which goes into the new handle.
    record.elapsed = 0;
    record.duration = CheckedDuration(duration, "duration");
    record.invDuration = 0;
    record.from = 0;
    record.to = 0;
    record.kind = kind;
    record.ease = Easing::Default;
    record.state = State::Waiting;
    record.flags = 0;
    record.set.asFloat = nullptr;
    record.context = nullptr;
    record.target = {};
    record.owner = {};
    return TweenBuilder(*this, {index, record.generation});
}

TweenBuilder TweenManager::To(FloatAccessor property, float end, float duration) {
    if (!property.IsValid()) {
        log.Error("Tween: float accessor without get or set; no tween started");
        return TweenBuilder(*this, {});
    }
    TweenBuilder builder = Start(Kind::Float, duration);
    // Looked up after Start, which may have moved the records. The start value is not read here:
    // Begin calls the getter once any delay is over.
    Record& record = records[builder.handle.index];
    record.set.asFloat = property.set;
    record.context = property.context;
    record.to = end;
    payloads[builder.handle.index].get.asFloat = property.get;
    return builder;
}

TweenBuilder TweenManager::To(Vec3Accessor property, const Vec3& end, float duration) {
    if (!property.IsValid()) {
        log.Error("Tween: vector accessor without get or set; no tween started");
        return TweenBuilder(*this, {});
    }
    TweenBuilder builder = Start(Kind::Vector, duration);
    Record& record = records[builder.handle.index];
    record.set.asVec3 = property.set;
    record.context = property.context;
    Payload& payload = payloads[builder.handle.index];
    payload.get.asVec3 = property.get;
    StoreVec3(payload.to, end);
    return builder;
}

TweenBuilder TweenManager::To(QuatAccessor property, const Quat& end, float duration) {
    if (!property.IsValid()) {
        log.Error("Tween: rotation accessor without get or set; no tween started");
        return TweenBuilder(*this, {});
    }
    TweenBuilder builder = Start(Kind::Rotation, duration);
    Record& record = records[builder.handle.index];
    record.set.asQuat = property.set;
    record.context = property.context;
    Payload& payload = payloads[builder.handle.index];
    payload.get.asQuat = property.get;
    StoreQuat(payload.to, end);
    return builder;
}

// The angles are turned into one quaternion, so whole turns are not kept: 360 degrees is the same
// orientation as 0.
TweenBuilder TweenManager::ToEuler(QuatAccessor property, const Vec3& endDegrees, float duration) {
    return To(property, Quat::Euler(endDegrees), duration);
}

TweenBuilder TweenManager::Jump(Vec3Accessor property, const Vec3& end, float height, int jumps,
                                float duration) {
    if (!property.IsValid()) {
        log.Error("Tween: jump accessor without get or set; no tween started");
        return TweenBuilder(*this, {});
    }
    if (jumps < 1) {
        log.Error("Tween: jump count " + std::to_string(jumps) + " is below 1; using 1");
        jumps = 1;
    }
    TweenBuilder builder = Start(Kind::Jump, duration);
    Record& record = records[builder.handle.index];
    record.set.asVec3 = property.set;
    record.context = property.context;
    Payload& payload = payloads[builder.handle.index];
    payload.get.asVec3 = property.get;
    StoreVec3(payload.to, end);
    // The fourth floats carry the jump's height and count, from which Write adds the arcs to the
    // straight path.
    payload.from[3] = height;
    payload.to[3] = static_cast<float>(jumps);
    return builder;
}

TweenBuilder TweenManager::Value(float from, float to, float duration) {
    TweenBuilder builder = Start(Kind::Value, duration);
    Record& record = records[builder.handle.index];
    record.from = from;
    record.to = to;
    return builder;
}

// ---- queries and stopping -----------------------------------------------------------

bool TweenManager::IsRunning(TweenHandle handle) const {
    // Rejects an index beyond the pool before it is used; the generation test then rejects a
    // handle whose tween has ended, even if the slot has been reused.
    if (handle.index >= records.size()) return false;
    const Record& record = records[handle.index];
    return record.generation == handle.generation &&
           (record.state == State::Waiting || record.state == State::Running);
}

// A stale handle changes nothing. The slot stays listed until the next Step or StopAll releases
// it, and the completion action does not run.
void TweenManager::Stop(TweenHandle handle) {
    if (IsRunning(handle)) End(records[handle.index]);
}

void TweenManager::StopAllOf(ObjectId target) {
    if (target.IsNone()) return;  // tweens without a target belong to nobody
    ForEachLinked(target, [this](std::uint32_t index, int which) {
        Record& record = records[index];
        // The second argument is 0 for a target link and 1 for an owner link, so tweens that
        // merely have this object as a separate owner keep running.
        if (which == 0 && (record.state == State::Waiting || record.state == State::Running)) End(record);
    });
}

// Ends tweens tied to the object by either link. A liveness query that reports ends depends on
// this call, as running tweens are then stepped without a check.
void TweenManager::EndAllLinkedTo(ObjectId id) {
    if (id.IsNone()) return;
    ForEachLinked(id, [this](std::uint32_t index, int) {
        Record& record = records[index];
        if (record.state == State::Waiting || record.state == State::Running) End(record);
    });
}

void TweenManager::StopPlacementOf(ObjectId target) {
    if (target.IsNone()) return;
    ForEachLinked(target, [this](std::uint32_t index, int which) {
        Record& record = records[index];
        if (which == 0 && (record.flags & kPlacement) &&
            (record.state == State::Waiting || record.state == State::Running))
            End(record);
    });
}

void TweenManager::StopAll() {
    // During a Step the list can hold duplicates and released slots, because entries are shifted
    // down in place. The state test keeps a tween from being ended twice, which would also lower
    // activeCount twice.
    for (const std::uint32_t index : order) {
        Record& record = records[index];
        if (record.state == State::Waiting || record.state == State::Running) End(record);
    }
    // Inside a Step the loop still walks the list; it releases the slots itself.
    if (stepping) return;
    for (const std::uint32_t index : order) Release(index);
    order.clear();
}

// ---- the index by target and owner ------------------------------------------------

std::size_t TweenManager::Bucket(ObjectId key) const {
    // Index and generation are packed into one number and spread by the multiplication. The mask
    // works as a modulus because the table size is a power of two: 64 at first, then doubled.
    const std::uint64_t bits = (std::uint64_t{key.generation} << 32) | key.index;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (chains.size() - 1);
}

TweenManager::ChainHead* TweenManager::FindChain(ObjectId key) {
    if (chains.empty()) return nullptr;
    const std::size_t mask = chains.size() - 1;
    // Linear probing stops at an empty entry, and there is one to find because ChainFor keeps the
    // table at most half full.
    for (std::size_t i = Bucket(key);; i = (i + 1) & mask) {
        if (chains[i].key == key) return &chains[i];
        if (chains[i].key.IsNone()) return nullptr;
    }
}

TweenManager::ChainHead& TweenManager::ChainFor(ObjectId key) {
    if (ChainHead* found = FindChain(key)) return *found;
    // With 64 entries, the 33rd chain doubles the table to 128. Growing rehashes the heads and
    // invalidates pointers and references to them; node numbers refer to slots and stay valid.
    if ((chainCount + 1) * 2 > chains.size()) {
        // At most half full keeps the probes short; growing is the only allocation.
        std::vector<ChainHead> old(std::max<std::size_t>(64, chains.size() * 2));
        old.swap(chains);
        const std::size_t mask = chains.size() - 1;
        for (const ChainHead& head : old) {
            if (head.key.IsNone()) continue;
            std::size_t i = Bucket(head.key);
            while (!chains[i].key.IsNone()) i = (i + 1) & mask;
            chains[i] = head;
        }
    }
    const std::size_t mask = chains.size() - 1;
    std::size_t i = Bucket(key);
    while (!chains[i].key.IsNone()) i = (i + 1) & mask;
    chains[i] = ChainHead{key, kNoNode};
    ++chainCount;
    return chains[i];
}

void TweenManager::EraseChain(ChainHead& head) {
    // Backward-shift deletion: later entries of the probe run move up, so lookups
    // never meet a hole before their key.
    const std::size_t mask = chains.size() - 1;
    std::size_t hole = static_cast<std::size_t>(&head - chains.data());
    // The scan ends at the first empty entry, where the probe run stops. With the hole at 5, an
    // entry at 6 whose home is 5 moves up, while one whose home is 6 stays, because a lookup
    // starting at 6 would miss it at 5.
    for (std::size_t j = (hole + 1) & mask; !chains[j].key.IsNone(); j = (j + 1) & mask) {
        const std::size_t home = Bucket(chains[j].key);
        // Move entry j into the hole unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!homeBetween) {
            chains[hole] = chains[j];
            hole = j;
        }
    }
    chains[hole] = ChainHead{};
    --chainCount;
}

void TweenManager::Link(std::uint32_t index, int which, ObjectId key) {
    // A node number packs slot and link kind: slot 5 has node 10 for its target and 11 for its
    // owner. Dividing by 2 and taking the remainder recover both.
    const std::uint32_t node = index * 2 + static_cast<std::uint32_t>(which);
    ChainHead& head = ChainFor(key);
    Links& own = links[index];
    own.key[which] = key;
    own.prev[which] = kNoNode;
    // New nodes go in at the head, so linking needs no walk and a chain runs from the newest link
    // to the oldest.
    own.next[which] = head.node;
    if (head.node != kNoNode) links[head.node / 2].prev[head.node % 2] = node;
    head.node = node;
}

void TweenManager::Unlink(std::uint32_t index, int which) {
    Links& own = links[index];
    // An empty key means this link is not in use, so unlinking twice does no harm to the chains.
    if (own.key[which].IsNone()) return;
    const std::uint32_t prev = own.prev[which];
    const std::uint32_t next = own.next[which];
    if (prev != kNoNode) {
        links[prev / 2].next[prev % 2] = next;
    } else if (ChainHead* head = FindChain(own.key[which])) {
        // With no predecessor the node was the chain's first. A chain left without nodes is
        // removed, so objects without tweens take up no table entry.
        if (next == kNoNode)
            EraseChain(*head);
        else
            head->node = next;
    }
    if (next != kNoNode) links[next / 2].prev[next % 2] = prev;
    own.key[which] = {};
    own.prev[which] = kNoNode;
    own.next[which] = kNoNode;
}

void TweenManager::Relink(std::uint32_t index) {
    Unlink(index, 0);
    Unlink(index, 1);
    const Record& record = records[index];
    if (!record.target.IsNone()) Link(index, 0, record.target);
    // An owner equal to the target gets no second link, so a tween appears at most once in an
    // object's chain.
    if (!record.owner.IsNone() && record.owner != record.target) Link(index, 1, record.owner);
}

template <class Fn>
void TweenManager::ForEachLinked(ObjectId key, Fn&& fn) {
    const ChainHead* head = FindChain(key);
    if (head == nullptr) return;
    // The callers only end tweens; slots leave the chains when they are released.
    for (std::uint32_t node = head->node; node != kNoNode;) {
        const std::uint32_t next = links[node / 2].next[node % 2];
        fn(node / 2, static_cast<int>(node % 2));
        node = next;
    }
}

// ---- stepping -----------------------------------------------------------------------

inline bool TweenManager::IsAlive(const Record& record) const {
    // Without a liveness query, objects count as alive. An empty id ties the tween to nothing, and
    // an owner equal to the target is not asked about twice.
    if (liveness == nullptr) return true;
    if (!record.target.IsNone() && !liveness->IsAlive(record.target)) return false;
    if (!record.owner.IsNone() && record.owner != record.target && !liveness->IsAlive(record.owner))
        return false;
    return true;
}

// Runs once per tween, when its delay is over: it reads the start value, turns a relative end into
// an absolute one and fixes the duration.
void TweenManager::Begin(std::uint32_t index, Record& record) {
    Payload& payload = payloads[index];
    float distance = 0;
    switch (record.kind) {
        case Kind::Float:
            record.from = payload.get.asFloat(record.context);
            [[fallthrough]];
        // Value tweens enter here because their start was given at the call and there is no getter
        // to ask. A relative end of 3 with a start of 2 becomes 5.
        case Kind::Value:
            if (record.flags & kRelative) record.to += record.from;
            distance = std::fabs(record.to - record.from);
            break;
        case Kind::Vector:
        case Kind::Jump: {
            const Vec3 from = payload.get.asVec3(record.context);
            StoreVec3(payload.from, from);
            if (record.flags & kRelative) StoreVec3(payload.to, from + LoadVec3(payload.to));
            // For a jump this is the straight line, so a speed-based jump takes no account of the
            // height of its arcs.
            distance = Vec3::Distance(from, LoadVec3(payload.to));
            break;
        }
        case Kind::Rotation: {
            const Quat from = payload.get.asQuat(record.context);
            StoreQuat(payload.from, from);
            if (record.flags & kRelative) StoreQuat(payload.to, from * LoadQuat(payload.to));
            distance = Quat::Angle(from, LoadQuat(payload.to));
            break;
        }
    }
    // A speed-based tween holds its speed (always > 0, see SetSpeed) in `duration`.
    if (record.flags & kSpeedBased) record.duration = distance / record.duration;
    // Taken before the slack comes off, so progress is measured over the full duration. A zero
    // duration gives 0 here and then drops below 0, so the tween is done in its first step and
    // writes its exact end.
    record.invDuration = record.duration > 0.0f ? 1.0f / record.duration : 0.0f;
    record.duration -= kTimeSlack;  // from here on, the time at which it ends
    record.state = State::Running;
}

// Writes the value at `eased` (the exact end when done) and returns what the update
// action is given.
float TweenManager::Write(std::uint32_t index, Record& record, float eased, bool done) {
    if (record.kind == Kind::Float || record.kind == Kind::Value) {
        // The end is written as stored, since the interpolation could miss it by rounding.
        const float value = done ? record.to : record.from + (record.to - record.from) * eased;
        // A value tween has no setter; its number reaches the game through the update action,
        // which is given the return value.
        if (record.kind == Kind::Float) record.set.asFloat(record.context, value);
        return value;
    }
    const Payload& payload = payloads[index];
    switch (record.kind) {
        case Kind::Vector: {
            const Vec3 to = LoadVec3(payload.to);
            record.set.asVec3(record.context, done ? to : Vec3::Lerp(LoadVec3(payload.from), to, eased));
            break;
        }
        case Kind::Jump: {
            Vec3 position = LoadVec3(payload.to);
            if (!done) {
                position = Vec3::Lerp(LoadVec3(payload.from), position, eased);
                // With height 2, two jumps and eased 0.25, the sine is sin(pi/2) = 1 and adds 2 to
                // y; at eased 0.5 it is about 0, the landing between the jumps. The absolute value
                // makes the second arc rise like the first.
                position.y += payload.from[3] * std::fabs(std::sin(math::Pi * payload.to[3] * eased));
            }
            record.set.asVec3(record.context, position);
            break;
        }
        case Kind::Rotation: {
            const Quat to = LoadQuat(payload.to);
            record.set.asQuat(record.context, done ? to : Quat::Slerp(LoadQuat(payload.from), to, eased));
            break;
        }
        case Kind::Float:
        case Kind::Value:
            break;
    }
    return eased;
}

TweenManager::Phase TweenManager::Prepare(std::uint32_t index, Record& record, float delta) {
    if (record.state == State::Ended) return Phase::Ended;
    // Set even while the delay is running, so Editable refuses settings from the first step on.
    record.flags |= kStepped;
    record.elapsed += delta;
    if (record.elapsed + kTimeSlack < 0.0f) return Phase::Waiting;
    // Must come before Begin, which reads through the accessor of an object that may be gone.
    if (!IsAlive(record)) {
        End(record);
        return Phase::Ended;
    }
    // Time beyond the delay counts: a 0.25 s delay stepped by 0.1 s starts with 0.05 s elapsed. A
    // tiny negative rest within the slack is raised to 0.
    if (record.elapsed < 0.0f) record.elapsed = 0.0f;
    Begin(index, record);
    return Phase::Started;
}

bool TweenManager::RunActions(std::uint32_t index, float reported, bool done) {
    Record* record = &records[index];
    if (record->flags & kHasUpdate) {
        ActionsOf(index).update(reported);
        record = &records[index];                           // the action may have grown the pool
        if (record->state != State::Running) return false;  // it stopped its own tween
    }
    if (!done) return true;
    const bool hasComplete = (record->flags & kHasComplete) != 0;
    // Comes before the completion action, so inside it the handle already reads as not running and
    // a stop call cannot end the tween again. The slot is not released yet, so a tween started by
    // the action cannot take it over and overwrite the callable in use.
    End(*record);
    if (hasComplete) ActionsOf(index).complete();
    return false;
}

void TweenManager::Step(float gameDelta, float realDelta) {
    // A nested Step would compact the same list that the outer loop is walking.
    if (stepping) {
        log.Error("Tween: Step called from inside a tween action; ignored");
        return;
    }
    // The negated tests catch NaN too, which would otherwise stay in the elapsed times for good.
    if (!(gameDelta >= 0.0f) || !(realDelta >= 0.0f)) {
        log.Error("Tween: negative or invalid frame delta (game " + Number(gameDelta) + ", real " +
                  Number(realDelta) + "); using 0");
        if (!(gameDelta >= 0.0f)) gameDelta = 0.0f;
        if (!(realDelta >= 0.0f)) realDelta = 0.0f;
    }
    stepping = true;
    // This needs kRealTime to be the lowest bit, so that the masked flags are 0 or 1.
    const float deltas[2] = {gameDelta, realDelta};  // indexed by the kRealTime bit
    // Tweens that actions start during this loop are appended past `count`: they wait
    // for the next Step and keep their place in start order.
    const std::size_t count = order.size();
    // Kept entries move down in place: with 4, 7, 9 listed and 7 ended, 4, 9 remain. The count of
    // kept entries never passes i, so no unread entry is overwritten.
    std::size_t kept = 0;
    // This loop is the per-tween cost of every frame. Accessors and the liveness query
    // cannot start tweens, so the array bases only change when actions run; the common
    // case, a running float tween without actions, stays inline.
    Record* base = records.data();
    std::uint32_t* listed = order.data();
    const bool checkLinks = checkRunning;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = listed[i];
        Record& record = base[index];
        const float delta = deltas[record.flags & kRealTime];
        bool keep;
        if (record.state == State::Running) [[likely]] {
            record.elapsed += delta;
            keep = !checkLinks || !HasLifeLinks(record) || IsAlive(record);
            if (!keep) End(record);
        } else {
            // Waiting tweens come here, and so do those stopped since the last step; the latter
            // yield Phase::Ended and are released below.
            const Phase phase = Prepare(index, record, delta);
            keep = phase != Phase::Ended;
            if (phase == Phase::Waiting) {
                listed[kept++] = index;
                continue;
            }
        }
        if (keep) [[likely]] {
            const bool done = record.elapsed >= record.duration;
            const float eased =
                done ? 1.0f : Easing::Evaluate(record.ease, record.elapsed * record.invDuration);
            if (record.kind == Kind::Float && !done && !(record.flags & kHasUpdate)) [[likely]] {
                // Listed before the write so that nothing but loop counters lives across
                // the accessor call.
                listed[kept++] = index;
                record.set.asFloat(record.context, record.from + (record.to - record.from) * eased);
                continue;
            }
            // Reached by tweens that are not plain floats, have an update action or are at their
            // end.
            const float reported = Write(index, record, eased, done);
            if (done || (record.flags & kHasUpdate)) {
                // The record reference must not be used after this call, as it may point into
                // storage that has been replaced.
                keep = RunActions(index, reported, done);
                base = records.data();  // the actions may have started tweens and grown the pool
                listed = order.data();
            }
        }
        if (keep) {
            listed[kept++] = index;
        } else {
            Release(index);
        }
    }
    // Removes the leftover entries between the kept ones and those appended by actions, which move
    // down behind the kept ones.
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(kept),
                order.begin() + static_cast<std::ptrdiff_t>(count));
    stepping = false;
}

// ---- builder access -----------------------------------------------------------------

TweenManager::Record* TweenManager::Editable(TweenHandle handle, const char* setting) {
    if (!handle.IsValid()) return nullptr;  // the failed start was logged already
    // A tween that was stopped before its first step fails this test too and gets the same
    // message. The returned pointer holds only until a start grows the pool.
    if (IsRunning(handle)) {
        Record& record = records[handle.index];
        if (!(record.flags & kStepped)) return &record;
    }
    log.Error(std::string("Tween: ") + setting + " given after the tween has stepped; ignored");
    return nullptr;
}

}  // namespace epoch
