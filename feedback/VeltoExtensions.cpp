/*
 * A set of static helpers for logging, object hierarchies, number text, tweens and following a
 * target. Most act at once on the object passed in and do nothing when it is null. The tween
 * helpers hand their work to Tweens and chain later steps through delays or completion callbacks.
 * Following needs a routine, and since static code has no component to run one, RoutineHost
 * supplies a per-engine object for it.
 */
#include "feedback/VeltoExtensions.h"

#include <charconv>
#include <cmath>

#include "core/ChannelHub.h"
#include "feedback/NumberFormat.h"
#include "platform/math/MathUtil.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"

namespace epoch {

void VeltoExtensions::VX_Print(Log& log, std::string_view subject, std::string_view message) {
    std::string line(subject);
    line += ' ';
    line += message;
    log.Info(line);
}

// A null subject becomes empty text, so the line then starts with the separating space.
void VeltoExtensions::VX_Print(Log& log, const SceneObject* subject, std::string_view message) {
    VX_Print(log, subject ? std::string_view(subject->Name()) : std::string_view(), message);
}

void VeltoExtensions::VX_Print(Log& log, const Component* subject, std::string_view message) {
    if (!subject) {
        VX_Print(log, std::string_view(), message);
        return;
    }
    // The joined name is a temporary that lives until this call returns, long enough for the
    // string_view made from it. A line reads "Name (Type) message".
    VX_Print(log, subject->Object().Name() + " (" + std::string(subject->TypeName()) + ")", message);
}

void VeltoExtensions::VX_DestroyChildren(SceneObject* object) {
    if (!object) return;
    // Counting down keeps the indices still to visit valid even if a destroyed child leaves the
    // list during the loop.
    for (int i = object->ChildCount() - 1; i >= 0; --i) object->GetWorld().Destroy(object->Child(i));
}

void VeltoExtensions::VX_ResetTransform(SceneObject* object) {
    if (!object) return;
    Transform& t = object->GetTransform();
    t.SetPosition(Vec3::Zero());
    t.SetRotation(Quat::Identity());
    t.SetLocalScale(Vec3::One());
}

void VeltoExtensions::VX_ResetLocalTransform(SceneObject* object) {
    if (!object) return;
    object->GetTransform().SetLocal(Vec3::Zero(), Quat::Identity(), Vec3::One());
}

void VeltoExtensions::VX_SetActiveChildren(SceneObject* object, bool boolen) {
    if (!object) return;
    for (int i = object->ChildCount() - 1; i >= 0; --i) object->Child(i)->SetActive(boolen);
}

// The whole text has to be a number: "1.5" gives 1.5, while "1.5x", " 1.5", "+1.5" and empty text
// give 0 with ok set to false. Callers that need to tell a real 0 from a failure must pass ok.
float VeltoExtensions::VX_ConvertStringToFloat(std::string_view text, bool* ok) {
    float value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool parsed = ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
    if (ok) *ok = parsed;
    return parsed ? value : 0.0f;
}

// Scales the number to one decimal with a suffix from 1000 upward: 1500 becomes "1.5K" and 2000000
// becomes "2M". Negative numbers pass none of the thresholds and are written in full.
std::string VeltoExtensions::VX_ConvertNumberToString(float number, bool /*isUI*/) {
    const char* suffix = nullptr;
    float value = number;
    if (number >= 1000000000.0f) {
        value = number / 1000000000.0f;
        suffix = "B";
    } else if (number >= 1000000.0f) {
        value = number / 1000000.0f;
        suffix = "M";
    } else if (number >= 1000.0f) {
        value = number / 1000.0f;
        suffix = "K";
    }
    if (suffix) {
        std::string text = NumberFormat::Fixed(value, 1);
        // "1.0" loses its point and zero: 1K, not 1.0K.
        if (text.find(".0") != std::string::npos) text.erase(text.size() - 2);
        return text + suffix;
    }
    // Near-whole values drop their decimal: 99.99999 lies within the tolerance of 100 and reads
    // "100", while 2.5 is too far from 2 and reads "2.5".
    float rounded = std::nearbyint(number);  // halves to even
    return NumberFormat::Approximately(rounded, number) ? NumberFormat::Fixed(number, 0)
                                                        : NumberFormat::Fixed(number, 1);
}

bool VeltoExtensions::VX_Vector3Contains(const std::vector<Vec3>& list, const Vec3& vector) {
    for (const Vec3& element : list)
        if ((element - vector).SqrLength() < 9.99999944e-11f) return true;
    return false;
}

namespace {

// Exists only so that static code has an owner on which to run a routine.
class RoutineStarter : public Component {
public:
    EPOCH_COMPONENT(RoutineStarter)
};

// Kept through ChannelsOf, so each engine remembers its own host object.
struct RoutineHostSlot {
    ObjectHandle host;
};

// Moves the follower from its starting position to wherever the target is now, reaching it after
// duration seconds. The start is read once but the goal every frame, so with a duration of 2 and
// 0.5 elapsed the follower stands a quarter of the way to the target's current position. A
// duration of zero or less skips the blend and goes straight to the target.
Routine FollowRoutine(ObjectHandle follower, ObjectHandle target, float duration, Engine& engine) {
    float elapsed = 0;
    Vec3 start = follower ? follower->GetTransform().Position() : Vec3{};
    for (;;) {
        // Checked after every wait, because either object may have gone in the meantime.
        if (!follower || !target) co_return;
        if (elapsed < duration) {
            float t = math::Clamp01(elapsed / duration);
            Vec3 goal = target->GetTransform().Position();
            follower->GetTransform().SetPosition(start + (goal - start) * t);
            elapsed += engine.GetTime().DeltaTime();
            co_await WaitFrame{};
        } else {
            // Elapsed time rarely lands exactly on duration, so the last step puts the follower on
            // the target itself.
            follower->GetTransform().SetPosition(target->GetTransform().Position());
            co_return;
        }
    }
}

}  // namespace

Component& VeltoExtensions::RoutineHost(Engine& engine) {
    RoutineHostSlot& slot = ChannelsOf<RoutineHostSlot>(engine);
    // The remembered host can be destroyed between calls; a new one is then made and stored in the
    // slot.
    if (!slot.host || slot.host->IsDestroyed()) {
        SceneObject* host = engine.GetWorld().CreateObject("VX Coroutine Starter");
        host->AddComponent<RoutineStarter>();
        slot.host = ObjectHandle(host);
    }
    return *slot.host->GetComponent<RoutineStarter>();
}

// Scales to startScale * changeAmount in the first half and back in the second. With scale 1, a
// totalTime of 0.4 and a changeAmount of 1.2, it reaches 1.2 after 0.2 seconds and is back at 1
// after 0.4. The returned handle belongs to the second tween only.
TweenHandle VeltoExtensions::VX_Bounce(SceneObject* object, const Vec3& startScale, float totalTime,
                                       float changeAmount) {
    if (!object) return {};
    // Earlier placement tweens go first, so they don't write the scale against the new ones.
    Tweens::KillPlacement(*object);
    object->GetTransform().SetLocalScale(startScale);
    float half = totalTime * 0.5f;
    Tweens::Scale(*object, startScale * changeAmount, half);
    return Tweens::Scale(*object, startScale, half).SetDelay(half);
}

// Shrinks to 0.001, not to exact zero; without shouldDestroy the object stays in the scene at that
// size.
void VeltoExtensions::VX_ScaleToZero(SceneObject* object, float time, bool shouldDestroy,
                                     bool shouldKillTweens) {
    if (!object) return;
    if (shouldKillTweens) Tweens::KillPlacement(*object);
    Tweens::Scale(*object, 0.001f, time).OnComplete([object, shouldDestroy] {
        if (shouldDestroy) object->GetWorld().Destroy(object);
    });
}

void VeltoExtensions::VX_ScaleToZeroY(SceneObject* object, float time, bool shouldDestroy,
                                      bool shouldKillTweens) {
    if (!object) return;
    if (shouldKillTweens) Tweens::KillPlacement(*object);
    Tweens::ScaleY(*object, 0.001f, time).OnComplete([object, shouldDestroy] {
        if (shouldDestroy) object->GetWorld().Destroy(object);
    });
}

void VeltoExtensions::VX_MoveUpAndMoveDown(SceneObject* object, float upY, float downY, float upTime,
                                           float downTime) {
    if (!object) return;
    // The rise is relative and the fall is not: from a height of 2, an upY of 3 leads to 5, and
    // downY is then the height to end at. The fall starts from the completion callback, so it
    // waits for the rise to finish.
    Tweens::MoveY(*object, upY, upTime).SetRelative().OnComplete([object, downY, downTime] {
        Tweens::MoveY(*object, downY, downTime);
    });
}

TweenHandle VeltoExtensions::VX_SetBlendShapeWeight(MeshRenderer* renderer, std::int32_t index,
                                                    float endValue, float duration) {
    if (!renderer) return {};
    // The starting weight is read once, at the call; the callback then writes each tweened value
    // back to the same blend shape.
    return Tweens::Value(*renderer, renderer->BlendShapeWeight(index), endValue, duration)
        .SetTarget(renderer->Object().Id())
        .OnUpdate([renderer, index](float v) { renderer->SetBlendShapeWeight(index, v); });
}

void VeltoExtensions::VX_Follow_Target(SceneObject* followingObj, SceneObject* target, float duration) {
    if (!followingObj) return;
    Engine& engine = followingObj->GetEngine();
    Component& host = RoutineHost(engine);
    // The routine gets handles instead of pointers, so it can notice when either object is gone.
    host.StartRoutine(FollowRoutine(ObjectHandle(followingObj), ObjectHandle(target), duration, engine));
}

// Gives the shortest text that reads back as the same float, so 0.1f is "0.1". to_chars writes no
// terminator, hence the string is built from the range.
std::string VeltoExtensions::TextOf(float value) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

// A separate overload keeps each type's own shortest form: 0.1f widened to double would read
// "0.10000000149011612".
std::string VeltoExtensions::TextOf(double value) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

}  // namespace epoch
