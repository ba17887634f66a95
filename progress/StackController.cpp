#include "progress/StackController.h"

#include "core/InGameEventController.h"
#include "feedback/Velto.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "progress/CalendarStackMovement.h"
#include "progress/TeleportGateController.h"

namespace epoch {

void StackController::OnEnable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnTeleportAreaFiller.Subscribe(this, &StackController::FillGate);
    events.OnLevelEndStart.Subscribe(this, &StackController::LeftHandClose);
}

void StackController::OnDisable() {
    auto& events = InGameEventController::Events(GetEngine());
    events.OnTeleportAreaFiller.Unsubscribe(this, &StackController::FillGate);
    events.OnLevelEndStart.Unsubscribe(this, &StackController::LeftHandClose);
}

void StackController::AddStack(SceneObject* stacked) {
    if (!stacked) return;
    if (StackIndex > 0) {
        // A pooled page carries its follower already, disabled.
        auto* follower = stacked->GetComponent<CalendarStackMovement>();
        if (!follower) follower = stacked->AddComponent<CalendarStackMovement>();
        follower->SetEnabled(true);
        follower->Follow = true;
        follower->connectedNode = stackedCalendars[static_cast<std::size_t>(StackIndex - 1)];
        SceneObject* parent = Object().Parent();
        stacked->SetParent(parent ? parent->Parent() : nullptr, true);
    }
    stackedCalendars.emplace_back(stacked);
    StackIndex = static_cast<std::int32_t>(stackedCalendars.size());
}

void StackController::FillGate(TeleportGateController* teleportGateController) {
    InGameEventController::Events(GetEngine()).OnGameStop.Raise();
    StartRoutine(FillGateCourotine(ComponentHandle<TeleportGateController>(teleportGateController)));
}

void StackController::ThrowPage(SceneObject& page, const ComponentHandle<TeleportGateController>& gate) {
    page.Detach(true);
    if (auto* follower = page.GetComponent<CalendarStackMovement>()) follower->SetEnabled(false);
    Tweens::LocalRotate(page, {-25, 0, 0}, 0.3f);
    TeleportGateController* target = gate.Get();
    if (!target) {
        page.SetActive(false);
        return;
    }
    const SceneObject* point = target->fillPoint.Get();
    const Vec3 end = point ? point->GetTransform().Position() : target->GetTransform().Position();
    // The jump ends silently with the page or with the gate.
    SceneObject* thrown = &page;
    Tweens::Jump(page, end, 1, 1, 0.5f)
        .SetEase(Ease::Linear)
        .SetOwner(target->Object().Id())
        .OnComplete([thrown, target] {
            thrown->SetActive(false);
            target->GetCalendarValue();
        });
}

Routine StackController::FillGateCourotine(ComponentHandle<TeleportGateController> gate) {
    co_await WaitSeconds{1};
    // Top page first. The walk takes pages off the top until none is left, so a page
    // that lands while it runs joins this filling; no iterator over the list that
    // AddStack appends to is ever held across a wait.
    while (!stackedCalendars.empty()) {
        const ObjectHandle top = stackedCalendars.back();
        stackedCalendars.pop_back();
        StackIndex = static_cast<std::int32_t>(stackedCalendars.size());
        if (SceneObject* page = top.Get()) ThrowPage(*page, gate);
        co_await WaitSeconds{0.1f};
        Velto::VibrateSoft(GetEngine());
    }
    co_await WaitSeconds{2};
    // Pages that landed during the last wait stay for the next filling.
    StackIndex = static_cast<std::int32_t>(stackedCalendars.size());
    stackStartValue = kStartValue + kPageHeight * static_cast<float>(StackIndex);
    InGameEventController::Events(GetEngine()).OnGameStart.Raise();
}

void StackController::LeftHandClose() {
    Tweens::Scale(Object(), 0, 0.4f);
}

}  // namespace epoch
