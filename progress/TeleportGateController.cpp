/*
 * Carries a gate from its first page to an open portal. Children are found in OnCreate and the
 * wider scene in OnStart, so the handles filled there, the slider's above all, are empty until
 * both have run. Pages and bought years end up as calls to the slider's Fill, while AgeUpOnRuntime
 * does the opening and CheckPointReach the weapon display. IsActive links those two: once the
 * portal has opened, a checkpoint asks the environment manager for the preview instead of showing
 * a model in the gate. Handles are tested at each use, so a gate with parts absent still runs with
 * the rest.
 */
#include "progress/TeleportGateController.h"

#include <cstdio>
#include <string>

#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelHolder.h"
#include "feedback/AudioManager.h"
#include "feedback/Velto.h"
#include "platform/base/Log.h"
#include "platform/camera/Camera.h"
#include "platform/camera/RenderTexture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RawImage.h"
#include "player/AgeController.h"
#include "progress/EnvManager.h"
#include "progress/PortalCamera.h"
#include "progress/ProgressTrace.h"
#include "progress/SliderController.h"

namespace epoch {

namespace {

// A name that matches nothing leaves the handle empty, and OnCreate relies on this to try a second
// path for the portal view.
ObjectHandle ChildNamed(const SceneObject& root, std::string_view path) {
    return ObjectHandle(root.FindDescendant(path));
}

}  // namespace

void TeleportGateController::OnCreate() {
    // Parts of the gate that a template leaves to the names of its children.
    const SceneObject& self = Object();
    // A handle the template has set is kept, since each lookup runs only for an empty one. The
    // view is looked for directly under the gate first, then inside its holder.
    if (!RendererTextureObject) RendererTextureObject = ChildNamed(self, "PortalView");
    if (!RendererTextureObject) RendererTextureObject = ChildNamed(self, "ViewHolder/PortalView");
    if (!portalEffect) portalEffect = ChildNamed(self, "PortalEffect");
    if (!GunEfect) GunEfect = ChildNamed(self, "GunEffect");
    if (!fillPoint) fillPoint = ChildNamed(self, "FillPoint");
    if (!GateMold)
        if (SceneObject* mold = self.FindDescendant("Mold"))
            GateMold = ComponentHandle<MeshRenderer>(mold->GetComponent<MeshRenderer>());
    // The mould fades in with a colour of its own when the gate fills: its material
    // copy is made here, at the level's load, not in play.
    if (MeshRenderer* mold = GateMold.Get()) mold->MaterialInstance();
    if (!openEffect)
        if (SceneObject* burst = self.FindDescendant("OpenEffect"))
            openEffect = ComponentHandle<ParticleEffect>(burst->GetComponent<ParticleEffect>());
    // Child order under the holder becomes the index that CheckPointReach compares with the weapon
    // level, so the third child is the model for level 2. Reordering these children changes which
    // weapon is shown. A list the template has begun is left as it is, not completed.
    if (guns.empty())
        if (SceneObject* holder = self.FindDescendant("Guns"))
            for (int i = 0; i < holder->ChildCount(); ++i) guns.emplace_back(holder->Child(i));
}

void TeleportGateController::OnEnable() {
    Engine& engine = GetEngine();
    InGameEventController::Events(engine).OnGameStart.Subscribe(this, &TeleportGateController::CanFillTrue);
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnSliderFillInitialYearUpgrade.Subscribe(
        this, &TeleportGateController::SetSliderValue);
}

// Mirrors OnEnable pair by pair. A subscription added there needs its counterpart here, or the
// channel would go on calling a disabled gate.
void TeleportGateController::OnDisable() {
    Engine& engine = GetEngine();
    InGameEventController::Events(engine).OnGameStart.Unsubscribe(this, &TeleportGateController::CanFillTrue);
    ChannelsOf<UpgradeButtonControllerChannels>(engine).OnSliderFillInitialYearUpgrade.Unsubscribe(
        this, &TeleportGateController::SetSliderValue);
}

// Runs the lookups that reach beyond the gate's own children. A missing camera or environment
// manager is logged and the gate carries on, but without a GameController the age handle stays
// empty and AgeUpOnRuntime refuses to open.
void TeleportGateController::OnStart() {
    World& world = GetWorld();
    Log& log = GetEngine().GetLog();
    if (SceneObject* cam = world.FindByName(PortalCamera::ObjectName))
        _portalCamera = ComponentHandle<PortalCamera>(cam->GetComponent<PortalCamera>());
    if (!_portalCamera) log.Error("TeleportGateController: no PortalCamera on \"RenderCam1\"");
    if (SceneObject* env = world.FindByName("EnvironmentsManager"))
        envManager = ComponentHandle<EnvManager>(env->GetComponent<EnvManager>());
    if (!envManager) log.Error("TeleportGateController: no EnvManager on \"EnvironmentsManager\"");
    if (GameController* game = GameController::Instance(GetEngine())) _ageController = game->AgeController;
    _slider = ComponentHandle<SliderController>(Object().GetComponent<SliderController>());
    // Taken by position, not by name: index 1 is the second child, so a new child placed before it
    // in the template would be hidden in its stead on opening.
    closedGradient = ObjectHandle(Object().Child(1));
    // On a two-gate layout the first gate hands its progress to the second one's slider.
    if (!_nextGateSlider && GateIndex == 0)
        if (const LevelHolder* layout = Object().GetComponentInAncestors<LevelHolder>())
            if (layout->PortalGates.size() > 1 && layout->PortalGates[0].Get() == &Object())
                if (SceneObject* next = layout->PortalGates[1].Get())
                    _nextGateSlider =
                        ComponentHandle<SliderController>(next->GetComponent<SliderController>());
}

// Can run more than once in a level, because StackController raises OnGameStart again after each
// filling. Setting the flag again changes nothing.
void TeleportGateController::CanFillTrue() {
    CanFill = true;
}

void TeleportGateController::SetSliderValue(float sliderFilllValue) {
    if (SliderController* slider = _slider.Get()) slider->Fill(sliderFilllValue, 0.1f);
}

// Every refusal comes before the first change, so a false result leaves the gate as it was. With a
// last age of 5, a gate opened at age 4 raises it to 5, and the next gate is then refused.
bool TeleportGateController::AgeUpOnRuntime() {
    if (!CanFill) return false;
    Engine& engine = GetEngine();
    ::epoch::AgeController* ages = _ageController.Get();
    GameController* game = GameController::Instance(engine);
    if (!ages || !game) {
        engine.GetLog().Error("TeleportGateController: no age controller; the portal stays closed");
        return false;
    }
    // The age never passes the last one the tables cover.
    if (ages->CurrentAge >= ages->LastAge()) {
        engine.GetLog().Info(Object().Name() + " Already in the last age: the portal stays closed");
        return false;
    }
    CheckPointReached = false;
    PortalEffectClose(1);
    if (ParticleEffect* burst = openEffect.Get()) burst->Play();
    PortalCamera* portal = _portalCamera.Get();
    if (portal)
        if (Camera* camera = portal->Object().GetComponent<Camera>()) camera->SetEnabled(true);
    if (SceneObject* view = RendererTextureObject.Get()) {
        // Without a portal camera the texture stays null and the opening still goes through, age
        // change included. Whichever of the two components the view has, mesh renderer or raw
        // image, receives the picture.
        std::shared_ptr<RenderTexture> texture = portal ? portal->CreateTextureAndAssign() : nullptr;
        if (MeshRenderer* renderer = view->GetComponent<MeshRenderer>())
            renderer->MaterialInstance().renderTexture = texture;
        if (RawImage* image = view->GetComponent<RawImage>())
            image->SetTexture(texture ? texture->Name() : "");
    }
    Velto::VibrateHard(engine);
    if (AudioManager* audio = AudioManager::Instance(engine)) audio->Play("LevelUp");
    IsActive = true;
    // The age goes up before the weapon level is recalculated and before the event, so code that
    // reads it from here on sees the new value. Going from 2 to 3, the trace and the OnAgeChanged
    // listeners both get 3.
    ages->CurrentAge += 1;
    game->GunLevelCalculate(false);
    if (ProgressTrace* trace = ProgressTrace::Of(engine)) {
        trace->Write("portal opened " + Object().Name());
        trace->Write("age changed to " + std::to_string(ages->CurrentAge) + ", weapon level " +
                     std::to_string(game->GunLevel));
    }
    Events(engine).OnAgeChanged.Raise(ages->CurrentAge);
    if (SceneObject* closed = closedGradient.Get()) closed->SetActive(false);
    if (SceneObject* view = RendererTextureObject.Get()) {
        view->SetActive(true);
        // The slide is finished 1.4 s after the opening: 0.4 s of delay, then 1 s of movement.
        Tweens::LocalMoveY(*view, kPortalViewHeight, kPortalViewSlideSeconds).SetDelay(kPortalViewSlideDelay);
    }
    if (SliderController* slider = _slider.Get()) slider->GetNewSlider();
    if (SceneObject* effect = GunEfect.Get()) effect->SetActive(false);
    return true;
}

void TeleportGateController::SetGunsActive(bool active) {
    for (ObjectHandle& gun : guns)
        if (SceneObject* model = gun.Get()) model->SetActive(active);
}

// Hides all the models first, so that one at most is visible afterwards. On a closed gate the
// weapon level picks the model: with three models, levels 0 to 2 are valid and level 3 logs an
// error. Without a GameController the level counts as 0.
void TeleportGateController::CheckPointReach() {
    CheckPointReached = true;
    SetGunsActive(false);
    if (SceneObject* closed = closedGradient.Get()) closed->SetActive(false);
    PortalEffectClose(1);
    if (IsActive) {
        if (EnvManager* env = envManager.Get()) env->CreateGunPreview();
        if (SceneObject* effect = GunEfect.Get()) effect->SetActive(false);
        return;
    }
    GameController* game = GameController::Instance(GetEngine());
    const std::int32_t level = game ? game->GunLevel : 0;
    if (level >= 0 && static_cast<std::size_t>(level) < guns.size()) {
        if (SceneObject* model = guns[static_cast<std::size_t>(level)].Get()) model->SetActive(true);
    } else {
        GetEngine().GetLog().Error("TeleportGateController: no gun model for weapon level " +
                                   std::to_string(level));
    }
    if (SceneObject* effect = GunEfect.Get()) effect->SetActive(true);
}

// Called by StackController as each thrown page lands, so five landed pages make five calls of one
// unit each.
void TeleportGateController::GetCalendarValue() {
    if (ProgressTrace* trace = ProgressTrace::Of(GetEngine()))
        trace->Write("portal fill unit " + Object().Name());
    if (SliderController* slider = _slider.Get()) slider->Fill(1, 0.1f);
}

void TeleportGateController::SliderTrue() {
    if (SliderController* slider = _slider.Get()) slider->CanStartFill = true;
}

// Alpha climbs from 0 to 240/255, about 0.94, within a second, so the mould ends slightly
// see-through. The renderer is enabled before the tween starts, otherwise the fade would run
// unseen.
void TeleportGateController::MoldActive() {
    MeshRenderer* mold = GateMold.Get();
    if (!mold) return;
    mold->SetEnabled(true);
    // Owned by the mould: the fade ends silently with it.
    Tweens::Value(*mold, 0, 240, 1).OnUpdate([mold](float value) {
        mold->SetColor(Color{1, 1, 1, value / 255});
    });
}

// Only the first gate of a pair passes anything on; for other gates this just hides the weapon
// models. The checkpoint flags are copied last, so they hold whatever GetNewSlider does to the
// next slider.
void TeleportGateController::SetSliderValueToNextGate() {
    SliderController* own = _slider.Get();
    SliderController* next = _nextGateSlider.Get();
    if (GateIndex == 0 && next && own) {
        next->FillAreaFiller(own->CurrentFillAmount());
        next->GetNewSlider();
        next->CanReachCheckPoint1 = own->CanReachCheckPoint1;
        next->CanReachCheckPoint2 = own->CanReachCheckPoint2;
    }
    SetGunsActive(false);
}

// Shrinks the effect to nothing but leaves its object active. A second call, as when a checkpoint
// follows the opening, merely tweens towards zero again.
void TeleportGateController::PortalEffectClose(float duration) {
    if (SceneObject* effect = portalEffect.Get()) Tweens::Scale(*effect, 0, duration);
}

}  // namespace epoch
