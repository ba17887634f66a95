#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace epoch {

class Image;
class StackablePagePool;
class Text;

// A calendar target: a stand of pages that shots tear off front to back. The
// damage of a hit eats through the front page and carries over into the pages
// behind it; a bar shows the tear of the page being torn, a counter the pages
// left. Each torn page becomes a stackable page that flies into the left hand.
// Later levels give the calendar more pages (5 more every 12 levels, at most 40)
// and a deeper wire frame. Running into the calendar shrinks it away.
//
// Found by name under the calendar when a template does not set them: "Pages",
// "Counter/CounterText", "Bar/Fill", "Wire" and "RotateObject".
class CalendarManager : public Component {
public:
    EPOCH_COMPONENT(CalendarManager)

    static CalendarManagerChannels& Events(Engine& engine) {
        return ChannelsOf<CalendarManagerChannels>(engine);
    }

    static constexpr std::int32_t kMaxPages = 40;
    static constexpr float kPageSpacing = 0.15f;
    static constexpr float kStandHeight = 5.5f;

    ObjectHandle pages;
    std::int32_t pageMaxCount = 5;
    std::int32_t pageCount = 0;
    float pageRippedStepCount = 1;
    float pageStartHealthValue = 1;
    float pageHealthIncrementalValue = 1;
    // The stackable pages made for this calendar at the level's load (at most its
    // authored pages): what a run tears from it and holds at once; more are copied
    // when a run holds more.
    std::int32_t pagePoolCount = kMaxPages;
    ObjectHandle pagePrefab;
    ObjectHandle stackablePagePrefab;
    ObjectHandle calenderCounter;
    ComponentHandle<Text> calenderCounterText;
    ObjectHandle slider;
    ComponentHandle<Image> fillImage;
    ObjectHandle calendarWire;
    ObjectHandle calendarRotateObject;
    Vec3 calendarRotateObjectScale{0, 0, 0};
    ObjectHandle leftHand;
    // The level's stackable pages, on the left hand.
    ComponentHandle<StackablePagePool> pagePool;
    bool isSliderSetting = false;
    float sliderValue = 0;
    Vec3 pageScale{0, 0, 0};

    // Pages are left to tear: a hit on a calendar without them does nothing.
    bool HasPages() const;
    // A projectile hit with its damage.
    void CalendarHit(float amount);
    void StackablePageCreate(SceneObject* currentPage);
    void SetSlider(float target);
    void ResetSlider();
    void SetCounterText();

    Image* GetImage() const;
    std::int32_t GetPageCount() const { return pageCount; }
    std::int32_t SetPageCount(std::int32_t i) { return pageCount = i; }
    SceneObject* GetStackablePagePrefab() const { return stackablePagePrefab.Get(); }
    float GetSliderValue() const { return sliderValue; }
    float SetSliderValue(float i) { return sliderValue = i; }
    bool GetSliderSetting() const { return isSliderSetting; }

    template <class V>
    void VisitFields(V& v) {
        v.Field("pageMaxCount", pageMaxCount);
        v.Field("pageStartHealthValue", pageStartHealthValue);
        v.Field("pageHealthIncrementalValue", pageHealthIncrementalValue);
        v.Field("pagePoolCount", pagePoolCount);
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnContactBegin(const Contact& contact) override;

private:
    void FindNextPage(float amount);
    Routine HitScaling();
    std::shared_ptr<int> HitCounter();
    Routine StackablePageMovement(ObjectHandle stackablePage, float dur, Vec3 endPos, Vec3 endRot);

    // The hit walks' counters, kept for the next hits once their tweens let go.
    std::vector<std::shared_ptr<int>> hitCounters;
};

}  // namespace epoch
