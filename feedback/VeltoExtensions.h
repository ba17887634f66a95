#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenHandle.h"

namespace epoch {

class Engine;
class MeshRenderer;

// Small helpers the whole game uses on objects, numbers, text and lists: the one
// counter format, the hit bounce, the shrink-aways, logging with a subject, and a
// few object and list utilities.
class VeltoExtensions {
public:
    VeltoExtensions() = delete;

    // One information line: the subject's text, a space, the message.
    static void VX_Print(Log& log, std::string_view subject, std::string_view message);
    static void VX_Print(Log& log, const SceneObject* subject, std::string_view message);
    static void VX_Print(Log& log, const Component* subject, std::string_view message);
    template <class T>
    static void VX_Print(Log& log, const T& subject, std::string_view message)
        requires std::is_arithmetic_v<T>
    {
        VX_Print(log, TextOf(subject), message);
    }

    static void VX_Show(SceneObject* object) {
        if (object) object->SetActive(true);
    }
    static void VX_Hide(SceneObject* object) {
        if (object) object->SetActive(false);
    }
    static void VX_DestroyChildren(SceneObject* object);
    static void VX_ResetTransform(SceneObject* object);
    static void VX_ResetLocalTransform(SceneObject* object);
    static void VX_SetLayerRecursively(SceneObject* object, std::int32_t layerNumber) {
        if (object) object->SetLayerRecursively(layerNumber);
    }
    static void VX_SetActiveChildren(SceneObject* object, bool boolen);
    template <class T>
    static T* VX_GetOrAddComponent(SceneObject* object) {
        if (T* found = object->GetComponent<T>()) return found;
        return object->AddComponent<T>();
    }
    template <class T>
    static const T& VX_GetRandomItem(const std::vector<T>& list, Random& random) {
        return list[static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())))];
    }
    // Parses a point-separated decimal number; text that is not a number gives 0 and
    // reports false through ok.
    static float VX_ConvertStringToFloat(std::string_view text, bool* ok = nullptr);
    // The counter format: K, M and B above a thousand, one decimal unless it is .0;
    // below a thousand whole numbers without decimals, others with one.
    static std::string VX_ConvertNumberToString(float number, bool isUI = false);
    static bool VX_Vector3Contains(const std::vector<Vec3>& list, const Vec3& vector);
    static bool VX_Vector2Contains(const std::vector<Vec3>& list, const Vec3& vector) {
        return VX_Vector3Contains(list, vector);
    }
    template <class T, class U>
    static bool VX_Contains(const std::vector<T>& list, const U& member) {
        for (const T& element : list)
            if (element == member) return true;
        return false;
    }
    // Tweens, with the default ease. Stopping every tween of an object stops its
    // position, rotation and scale tweens without completing them.
    // Kills the object's tweens, sets its scale and bounces it to startScale x changeAmount
    // and back over totalTime; returns the tween back down.
    static TweenHandle VX_Bounce(SceneObject* bounceObject, const Vec3& startScale, float totalTime,
                                 float changeAmount);
    // Shrinks to 0.001 over time (not to zero); destroys the object at the end when asked.
    static void VX_ScaleToZero(SceneObject* scaleObject, float time, bool shouldDestroy, bool shouldKillTweens);
    // The same for the Y of the scale alone.
    static void VX_ScaleToZeroY(SceneObject* scaleObject, float time, bool shouldDestroy, bool shouldKillTweens);
    // World Y up by upY (relative), then to downY.
    static void VX_MoveUpAndMoveDown(SceneObject* bounceObject, float upY, float downY, float upTime, float downTime);
    // Tweens blend shape `index` from its current weight to endValue.
    static TweenHandle VX_SetBlendShapeWeight(MeshRenderer* renderer, std::int32_t index, float endValue,
                                              float duration);
    // Moves the follower onto the moving target over duration, on the routine host.
    static void VX_Follow_Target(SceneObject* followingObj, SceneObject* target, float duration);
    // The hidden object on which routines started by static code run; made on need and
    // gone with the scene.
    static Component& RoutineHost(Engine& engine);

    template <class T>
    static void VX_PrintArray(Log& log, const std::vector<T>& list) {
        std::string line;
        for (const T& element : list) line += TextOf(element) + ", ";
        log.Info(line);
    }
    template <class T>
    static void VX_PrintList(Log& log, const std::vector<T>& list) {
        std::string line;
        for (const T& element : list) line += TextOf(element) + "\n";
        log.Info(line);
    }

private:
    static std::string TextOf(const std::string& text) { return text; }
    static std::string TextOf(const char* text) { return text ? text : ""; }
    static std::string TextOf(float value);
    static std::string TextOf(double value);
    template <class T>
    static std::string TextOf(const T& value)
        requires std::is_integral_v<T>
    {
        if constexpr (std::is_same_v<T, bool>) return value ? "True" : "False";
        return std::to_string(value);
    }
};

}  // namespace epoch
