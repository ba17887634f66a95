/*
 * Runs a calendar target from level start until its pages are gone. OnStart sizes the shared page
 * pool, grows the calendar for the level and lays out the pages. A hit then goes two ways: a
 * routine sends a scale pulse through the pages, while the damage walks the page holder from the
 * front. Pages call back to move the bar, and a torn one also lowers the counter and asks for a
 * stackable page, which a second routine flies into the left hand. The pages share isSliderSetting
 * and sliderValue with this class, so a bar value that arrives during a reset waits for its end.
 */
#include "progress/CalendarManager.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "content/ContentLibrary.h"
#include "core/GameController.h"
#include "feedback/AudioManager.h"
#include "feedback/VeltoExtensions.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "progress/CalendarPageController.h"
#include "progress/StackController.h"
#include "progress/StackablePagePool.h"

namespace epoch {

namespace {

// The accessor stores a bare pointer to the image and owns nothing, so it must not outlive the
// image.
FloatAccessor FillAmountOf(Image& image) {
    return {[](void* c) { return static_cast<Image*>(c)->FillAmount(); },
            [](void* c, float v) { static_cast<Image*>(c)->SetFillAmount(v); }, &image};
}

}  // namespace

void CalendarManager::OnCreate() {
    // Parts that a template leaves to the names of its children and to the library.
    const SceneObject& self = Object();
    // Handles that are already set are kept. A child that is not found leaves its handle empty,
    // which the code using these handles checks for.
    if (!pages) pages = ObjectHandle(self.FindDescendant("Pages"));
    if (!calenderCounter) calenderCounter = ObjectHandle(self.FindDescendant("Counter"));
    if (!calenderCounterText)
        if (SceneObject* text = self.FindDescendant("Counter/CounterText"))
            calenderCounterText = ComponentHandle<Text>(text->GetComponent<Text>());
    if (!slider) slider = ObjectHandle(self.FindDescendant("Bar"));
    if (!fillImage)
        if (SceneObject* fill = self.FindDescendant("Bar/Fill"))
            fillImage = ComponentHandle<Image>(fill->GetComponent<Image>());
    if (!calendarWire) calendarWire = ObjectHandle(self.FindDescendant("Wire"));
    if (!calendarRotateObject) calendarRotateObject = ObjectHandle(self.FindDescendant("RotateObject"));
    if (const ContentLibrary* library = GetEngine().Services().Get<ContentLibrary>()) {
        if (!pagePrefab) pagePrefab = ObjectHandle(library->Template("CalendarPage"));
        if (!stackablePagePrefab) stackablePagePrefab = ObjectHandle(library->Template("StackablePage"));
    }
}

void CalendarManager::OnStart() {
    World& world = GetWorld();
    GameController* game = GameController::Instance(GetEngine());
    // The level's stackable pages are made now: what a run tears from this calendar and
    // holds at once, at most its authored pages (the pool is shared, so the level's
    // calendars make the most one of them asks for). More are copied when a run holds more.
    leftHand = ObjectHandle(world.FindByName(StackController::ObjectName));
    if (SceneObject* hand = leftHand.Get())
        if (auto* pool = hand->GetComponent<StackablePagePool>()) {
            pagePool = ComponentHandle<StackablePagePool>(pool);
            if (!pool->stackablePagePrefab) pool->stackablePagePrefab = stackablePagePrefab;
            // This must stay ahead of the level growth below: with the defaults, a calendar of 5
            // authored pages at level 24 asks for 5 here, but would ask for 15 once pageMaxCount
            // had grown.
            pool->Fill(std::min(pagePoolCount, pageMaxCount));
            if (auto* stack = hand->GetComponent<StackController>())
                stack->stackedCalendars.reserve(static_cast<std::size_t>(pool->Size()));
        }
    // 1. Later levels: 5 more pages every 12 levels (at most 40) and a deeper wire.
    const std::int32_t level = game ? game->playerData.level : 0;
    if (level >= 12) {
        // Integer division counts whole steps: level 30 gives 2, so 5 pages become 15 and the
        // wire's z scale becomes 1.6. The cap holds for the pages alone: at level 96 the 8 steps
        // would make 45 pages and stop at 40, while the wire still reaches 3.4.
        const std::int32_t steps = level / 12;
        pageMaxCount = std::min(pageMaxCount + steps * 5, kMaxPages);
        if (SceneObject* wire = calendarWire.Get()) {
            const Vec3 scale = wire->GetTransform().LocalScale();
            wire->GetTransform().SetLocalScale({scale.x, scale.y, static_cast<float>(steps) * 0.3f + 1});
        }
    }
    // 2. The pages, front first.
    SceneObject* holder = pages.Get();
    const SceneObject* prefab = pagePrefab.Get();
    if (holder && prefab) {
        const ComponentHandle<CalendarManager> self(this);
        for (std::int32_t i = 0; i < pageMaxCount; ++i) {
            SceneObject* page =
                world.Instantiate(*prefab, holder->GetTransform().Position(), Quat::Identity());
            page->SetParent(holder, true);
            page->GetTransform().SetLocalPosition({0, 0, kPageSpacing * static_cast<float>(i)});
            if (auto* controller = page->GetComponent<CalendarPageController>()) {
                // Health rises toward the back: with the defaults the first five pages hold 1, 2,
                // 3, 4 and 5. It has to be set before the page's OnStart runs, which copies
                // maxHealth into currentHealth.
                controller->maxHealth =
                    pageStartHealthValue + pageHealthIncrementalValue * static_cast<float>(i);
                controller->calendarManager = self;
            }
            // Read after parenting, so this is the local scale under the holder, the rest size
            // that each hit pulse returns to.
            pageScale = page->GetTransform().LocalScale();
        }
    } else {
        GetEngine().GetLog().Error("CalendarManager: no pages holder or page template on " + Object().Name());
    }
    // 3.-6.
    if (SceneObject* rotate = calendarRotateObject.Get())
        calendarRotateObjectScale = rotate->GetTransform().LocalScale();
    // Taken after the level growth, so the counter starts from the grown number.
    pageCount = pageMaxCount;
    SetCounterText();
    GetTransform().SetLocalPositionY(kStandHeight);
}

Image* CalendarManager::GetImage() const {
    return fillImage.Get();
}

void CalendarManager::SetCounterText() {
    // The clamp is written back to the member, so a count that fell below zero is corrected and
    // not just shown as zero.
    pageCount = std::max(pageCount, 0);
    const std::string shown = VeltoExtensions::VX_ConvertNumberToString(static_cast<float>(pageCount));
    if (Text* text = calenderCounterText.Get()) text->SetText(shown);
    // A counter in the world may be a 3D label instead of an interface text.
    if (SceneObject* counter = calenderCounter.Get())
        if (auto* label = counter->GetComponent<TextLabel3D>()) label->text = shown;
}

// Torn pages detach from the holder, so its children are the pages still hanging, including one
// whose health is spent but whose tear is still playing.
bool CalendarManager::HasPages() const {
    const SceneObject* holder = pages.Get();
    return holder && holder->ChildCount() > 0;
}

void CalendarManager::CalendarHit(float amount) {
    if (!HasPages()) return;
    StartRoutine(HitScaling());
    FindNextPage(amount);
}

// Hands each page the whole remaining damage, then takes off the health the page had before the
// hit. With healths 1, 2, 3 and a hit of 4, the first page gets 4 and leaves 3, the second gets 3
// and leaves 1, and the third gets 1 and keeps 2 health; 1 - 3 is negative, which ends the walk.
void CalendarManager::FindNextPage(float amount) {
    SceneObject* holder = pages.Get();
    // A torn page leaves the holder during its scrub's update, never inside this walk
    // (the scrub tween first moves at the next frame), so the child list is stable.
    for (int i = 0; holder && i < holder->ChildCount() && amount > 0; ++i) {
        auto* page = holder->Child(i)->GetComponent<CalendarPageController>();
        if (!page) continue;
        // Saved first, because the call below lowers currentHealth.
        const float health = page->currentHealth;
        page->PageAnimationMovement(amount);
        // A page that is already spent but still hanging absorbs nothing, so the damage passes on
        // undiminished.
        if (health > 0) amount -= health;
    }
}

// Starts one more page each frame, front to back. A page shrinks by 0.1 in 0.05 s, swells past its
// rest size and then settles back in 0.12 s.
Routine CalendarManager::HitScaling() {
    // The walk's counter outlives the walk: a stretch that starts after the walk has
    // finished reads the page count it reached.
    const std::shared_ptr<int> counter = HitCounter();
    const ObjectId owner = Object().Id();
    for (;;) {
        SceneObject* holder = pages.Get();
        // The child count is read again each frame because pages can detach while the pulse is
        // running.
        if (!holder || *counter >= holder->ChildCount()) break;
        SceneObject* page = holder->Child(*counter);
        // Each tween ends silently with its page or with the calendar.
        Tweens::Scale(*page, pageScale - Vec3{0.1f, 0.1f, 0.1f}, 0.05f)
            .SetOwner(owner)
            .OnComplete([this, page, counter, owner] {
                // This is the counter at the moment the shrink ends, not the page's own index, so
                // the swell depends on how far the walk has got. At 10 the page grows to rest +
                // 0.12 over 0.135 s.
                const float k = static_cast<float>(*counter);
                const Vec3 rest = pageScale;
                Tweens::Scale(*page, rest + Vec3{0.1f, 0.1f, 0.1f} + Vec3{k, k, k} * 0.002f,
                              k * 0.0015f + 0.12f)
                    .SetEase(Ease::Linear)
                    .SetOwner(owner)
                    .OnComplete([page, rest, owner] {
                        Tweens::Scale(*page, rest, 0.12f).SetEase(Ease::Linear).SetOwner(owner);
                    });
            });
        co_await WaitFrame{};
        *counter += 1;
    }
}

// A use count of 1 means that just this list holds the counter; a running walk and its pending
// tween callbacks each hold a share of their own. Zeroing a counter that is still shared would
// send an earlier walk back to the front page. The returned copy adds a share, so an overlapping
// hit gets a different counter.
std::shared_ptr<int> CalendarManager::HitCounter() {
    // A counter no tween holds any more is taken again, so hits in play make none.
    for (std::shared_ptr<int>& kept : hitCounters)
        if (kept.use_count() == 1) {
            *kept = 0;
            return kept;
        }
    return hitCounters.emplace_back(std::make_shared<int>(0));
}

// Moves the bar forward only: a target below the shown fill is dropped, so after a tear
// ResetSlider has to empty the bar before the next page's smaller share can show.
void CalendarManager::SetSlider(float target) {
    if (isSliderSetting) return;
    Image* image = fillImage.Get();
    if (!image || target < image->FillAmount()) return;
    // The earlier fill tween is removed first, or two tweens would write the same fill amount
    // toward different targets.
    Tweens::Kill(image->Object());
    Tweens::Property(*image, FillAmountOf(*image), target, 0.15f)
        .SetEase(Ease::Linear)
        .SetOwner(Object().Id())
        .OnComplete([this, target] {
            if (target == 1) ResetSlider();
        });
}

// Fills the bar in 0.05 s, empties it, then replays the share that arrived meanwhile. SetSlider
// ignores calls while the flag is up and the pages overwrite sliderValue instead, so just the
// latest share is replayed.
void CalendarManager::ResetSlider() {
    isSliderSetting = true;
    Image* image = fillImage.Get();
    if (!image) {
        // With no image there is no tween to lower the flag later, and leaving it up would block
        // SetSlider for good.
        isSliderSetting = false;
        return;
    }
    Tweens::Kill(image->Object());
    Tweens::Property(*image, FillAmountOf(*image), 1, 0.05f)
        .SetOwner(Object().Id())
        .OnComplete([this, image] {
            image->SetEnabled(false);
            image->SetFillAmount(0);
            image->SetEnabled(true);
            // Lowered before the SetSlider call below, which would otherwise return at once and
            // lose the stored share.
            isSliderSetting = false;
            char line[32];
            std::snprintf(line, sizeof line, "%g", static_cast<double>(sliderValue));
            GetEngine().GetLog().Info(line);
            SetSlider(sliderValue);
            // Cleared so that the next reset does not replay an old share.
            sliderValue = 0;
        });
}

void CalendarManager::StackablePageCreate(SceneObject* currentPage) {
    StackablePagePool* pool = pagePool.Get();
    if (!currentPage || !pool) {
        GetEngine().GetLog().Error("CalendarManager: no stackable page pool on \"LeftHand\" for " +
                                   Object().Name());
        return;
    }
    SceneObject* page = pool->Take(currentPage->GetTransform().Position());
    if (!page) return;
    page->SetParent(&Object(), true);
    // The pose is written while the page is a child of the calendar, so these numbers are in the
    // calendar's space. The flight below works in the space of the hand, the page's parent from
    // then on.
    page->GetTransform().SetLocalPosition({2, -1.7f, -1});
    page->GetTransform().SetLocalEulerAngles({-25, -60, -180});
    page->SetActive(true);
    if (auto* animator = page->GetComponent<Animator>()) {
        animator->SetTrigger("Stackable");
        animator->SetTrigger("Wave");
    }
    SceneObject* hand = leftHand.Get();
    StackController* stack = hand ? hand->GetComponent<StackController>() : nullptr;
    if (!stack) {
        GetEngine().GetLog().Error("CalendarManager: no \"LeftHand\" with a StackController");
        return;
    }
    page->SetParent(hand, true);
    // The height is copied into the argument before the routine raises stackStartValue, so this
    // page flies to the current top slot.
    StartRoutine(StackablePageMovement(ObjectHandle(page), 0.8f, {0, stack->stackStartValue, 0}, {0, 0, 0}));
}

// Claims a slot in the hand's stack by raising stackStartValue at the start of the flight, so a
// page created after that aims one page height higher even while this one is still in the air.
// AddStack is called on arrival.
Routine CalendarManager::StackablePageMovement(ObjectHandle stackablePage, float dur, Vec3 endPos,
                                               Vec3 endRot) {
    SceneObject* page = stackablePage.Get();
    if (!page) co_return;
    Vec3 start = page->GetTransform().LocalPosition();
    float elapsed = 0;
    // The caller's 0.8 s leaves 0.2 s for this turn, so dur has to stay above 0.6.
    Tweens::Rotate(*page, endRot, dur - 0.6f).SetEase(Ease::Linear);
    if (SceneObject* hand = leftHand.Get())
        if (auto* stack = hand->GetComponent<StackController>())
            stack->stackStartValue += StackController::kPageHeight;
    Tweens::LocalRotate(*page, {-15, 0, 0}, 0.1f);
    for (;;) {
        // The handle is resolved again each frame because the page can disappear between frames.
        // The flight then ends early and AddStack receives null.
        page = stackablePage.Get();
        if (elapsed >= dur || !page) {
            SceneObject* hand = leftHand.Get();
            if (auto* stack = hand ? hand->GetComponent<StackController>() : nullptr) stack->AddStack(page);
            if (page)
                if (auto* animator = page->GetComponent<Animator>()) animator->SetTrigger("Stacked");
            co_return;
        }
        const float t = std::clamp(elapsed / dur, 0.0f, 1.0f);
        // Since start moves along with the page, t is a share of the remaining way and not of the
        // whole. With 0.2 s frames over 0.8 s, t runs 0, 0.25, 0.5, 0.75 and leaves 1, 0.75, 0.375
        // and about 0.09 of the way.
        const Vec3 next = start + (endPos - start) * t;
        page->GetTransform().SetLocalPosition(next);
        start = next;
        co_await WaitFrame{};
        elapsed += GetEngine().GetTime().DeltaTime();
    }
}

// Reacts to the player alone; damage comes in through CalendarHit. The collider is switched off at
// once so that the calendar, still visible while it shrinks, begins no further contacts.
void CalendarManager::OnContactBegin(const Contact& contact) {
    if (!contact.OtherObject().GetComponent<PlayerController>()) return;
    VeltoExtensions::VX_ScaleToZero(&Object(), 0.3f, false, false);
    if (Collider* own = &contact.Own()) own->SetEnabled(false);
}

}  // namespace epoch
