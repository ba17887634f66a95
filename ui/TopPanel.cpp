/*
 * Shows the money total and the level number, and flies money images to the counter before their
 * amount is credited. A pickup enters through SlideCollectableImageOnScreen, which takes an image
 * from the idle list, records a flight and starts a tween; Arrive then credits the amount and
 * returns the image to the idle list. The counter text does not follow the flights: it changes
 * when the money channel is raised or when the counter object is activated. Initialize must run
 * first, since it subscribes to that channel and stocks the idle list, and OnDestroy undoes the
 * subscription.
 */
#include "ui/TopPanel.h"

#include <algorithm>
#include <string>

#include "core/GameController.h"
#include "feedback/VeltoExtensions.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/math/Quat.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleLiveness.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/PanelManager.h"
#include "ui/SettingsPanel.h"

namespace epoch {

void TopPanel::Initialize() {
    AdditionalPanel::Initialize();
    Engine& engine = GetEngine();
    // Room for the flights of a row of pickups, so a pickup in play does not grow the lists.
    flights.reserve(16);
    idleImages.reserve(16);
    // The money images that fly here are copied now, at the level's load, so a row
    // of pickups flies kept images and copies none in play.
    if (const GameController* game = GameController::Instance(engine))
        if (const SceneObject* source = game->collectableImagePrefab.Get())
            for (int i = 0; i < kPreparedImages; ++i) {
                // The start point does not matter here: the image is hidden at once, and TakeImage
                // sets a new position before showing it.
                SceneObject* image = MakeImage(*source, Vec3{});
                image->SetActive(false);
                idleImages.push_back({source, ObjectHandle(image)});
            }
    // The click holds a handle instead of `this`, so a click that comes after the panel is gone
    // finds null and does nothing.
    const ComponentHandle<TopPanel> self(this);
    if (Button* button = settingsButton.Get())
        button->AddClick([self] {
            if (TopPanel* panel = self.Get()) panel->OpenSettings();
        });
    GameController::Events(engine).OnCollectableChanged.Subscribe(this, &TopPanel::SetCollectableText);
}

void TopPanel::OpenSettings() {
    Engine& engine = GetEngine();
    PanelManager::ShowPanel<SettingsPanel>(engine, true, true);
    auto& channel = Events(engine).OnSettingsButtonPressed;
    if (!channel.IsEmpty()) channel.Raise();
}

void TopPanel::OnDestroy() {
    AdditionalPanel::OnDestroy();
    // This clears the button's whole click list, including clicks that other code may have added.
    if (Button* button = settingsButton.Get()) button->RemoveAllClicks();
    GameController::Events(GetEngine()).OnCollectableChanged.Unsubscribe(this, &TopPanel::SetCollectableText);
}

// Refreshes a label when its object is switched on, so it shows the record's present values. The
// size checks allow panels authored with fewer than two entries; other objects are ignored.
void TopPanel::ObjectActivated(SceneObject* activatedObject) {
    if (!activatedObject) return;
    if (!panelObjects.empty() && panelObjects[0] == activatedObject)
        RefreshCounterFromRecord();
    else if (panelObjects.size() > 1 && panelObjects[1] == activatedObject)
        RefreshLevelFromRecord();
}

void TopPanel::SetCollectableText(float totalCollectable, float sessionCollectable) {
    if (Text* counter = collectableCounterText.Get())
        counter->SetText(
            VeltoExtensions::VX_ConvertNumberToString(totalCollectable + sessionCollectable, false));
}

void TopPanel::RefreshCounterFromRecord() {
    if (const GameController* game = GameController::Instance(GetEngine()))
        SetCollectableText(game->playerData.totalCollectable, game->playerData.sessionCollectable);
}

void TopPanel::RefreshLevelFromRecord() {
    const GameController* game = GameController::Instance(GetEngine());
    Text* label = levelIndicatorText.Get();
    if (game && label) label->SetText("Level " + std::to_string(game->playerData.level));
}

// Turns a world point into a flat screen point with z at 0. Without a main camera it falls back to
// the centre, (540, 960) on a 1080 by 1920 screen, and logs that once per panel, not per pickup.
Vec3 TopPanel::ScreenPointOf(const Vec3& worldPosition) {
    Engine& engine = GetEngine();
    if (const Camera* camera = CameraSystem::Of(engine).MainCamera()) {
        const Vec3 screen = camera->WorldToScreenPoint(worldPosition);
        return {screen.x, screen.y, 0};
    }
    if (!reportedNoCamera) {
        reportedNoCamera = true;
        engine.GetLog().Error("TopPanel: no main camera; money images start at the screen centre");
    }
    return {engine.Device().ScreenWidth() * 0.5f, engine.Device().ScreenHeight() * 0.5f, 0};
}

void TopPanel::SlideCollectableImageOnScreen(const Vec3& position, const SceneObject* collectableImagePrefab,
                                             float time, bool saveCollectable, float amount,
                                             SaveAction saveAction) {
    SceneObject* target = collectableTarget.Get();
    if (!collectableImagePrefab || !target) {
        GetEngine().GetLog().Error(std::string("TopPanel: no ") +
                                   (target ? "money image" : "collectable target") +
                                   "; the money is credited at once");
        // With nothing to fly or nowhere to fly to, the money must still be counted, so the credit
        // skips the flight.
        if (saveAction) saveAction(amount, saveCollectable);
        return;
    }
    SceneObject* image = TakeImage(*collectableImagePrefab, ScreenPointOf(position));

    // Flights are found by id because erasing one moves the others within the vector, which would
    // make a captured index or pointer wrong.
    const std::uint32_t id = nextFlightId++;
    flights.push_back(
        {id, ObjectHandle(image), collectableImagePrefab, amount, saveCollectable, std::move(saveAction)});
    // The tween ends silently with the image or with this panel, so when the scene
    // goes the flight ends without a credit and the completion never sees a dead panel.
    Tweens::Move(*image, target->GetTransform().Position(), time)
        .SetOwner(HandleLiveness::ComponentOwnerId(ComponentId()))
        .OnComplete([this, id] { Arrive(id); });
}

// Reuses the most recently stored idle image of the same template, or copies a new one if none
// fits. Dead entries are dropped from the back first; those further in are skipped by the scan.
SceneObject* TopPanel::TakeImage(const SceneObject& source, const Vec3& screenPoint) {
    while (!idleImages.empty() && !idleImages.back().image) idleImages.pop_back();
    for (auto it = idleImages.rbegin(); it != idleImages.rend(); ++it) {
        SceneObject* image = it->image.Get();
        if (it->source != &source || !image) continue;
        // A reverse iterator's base() points one element past it, so the step to next is needed.
        // For the last of three entries, it.base() is end() while std::next(it).base() is index 2.
        idleImages.erase(std::next(it).base());
        // A reused image still lies where its last flight ended, so its transform is reset before
        // it becomes visible.
        image->GetTransform().SetPosition(screenPoint);
        image->GetTransform().SetRotation(Quat::Identity());
        image->GetTransform().SetLocalScale(Vec3::One());
        image->SetActive(true);
        return image;
    }
    return MakeImage(source, screenPoint);
}

SceneObject* TopPanel::MakeImage(const SceneObject& source, const Vec3& screenPoint) {
    SceneObject* image = GetWorld().Instantiate(source, screenPoint, Quat::Identity());
    if (auto* rect = image->GetComponent<RectTransform>())
        rect->SetParent(&Object(), true);
    else
        image->SetParent(&Object(), true);
    // Set after parenting, so the scale of 1 holds relative to the panel whatever the change of
    // parent did to it.
    image->GetTransform().SetLocalScale(Vec3::One());
    return image;
}

// Ends a flight: credits its amount, then hides the image and keeps it for reuse. An id no longer
// in the list is ignored, so a flight cannot credit twice.
void TopPanel::Arrive(std::uint32_t flightId) {
    auto found = std::find_if(flights.begin(), flights.end(),
                              [flightId](const Flight& f) { return f.id == flightId; });
    if (found == flights.end()) return;
    // The flight is moved out and erased before its action runs. The action may start another
    // flight, which could reallocate the vector and leave `found` dangling.
    Flight flight = std::move(*found);
    flights.erase(found);
    if (SceneObject* image = flight.image.Get()) Tweens::Kill(*image);
    if (flight.saveAction) flight.saveAction(flight.amount, flight.saveCollectable);
    // The handle is read again because the action may have destroyed the image in the meantime.
    if (SceneObject* image = flight.image.Get()) {
        image->SetActive(false);
        idleImages.push_back({flight.source, ObjectHandle(image)});
    }
}

}  // namespace epoch
