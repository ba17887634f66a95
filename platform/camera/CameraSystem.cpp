#include "platform/camera/CameraSystem.h"

#include <memory>

#include "platform/scene/SceneObject.h"

namespace epoch {

namespace {

// Frame times are floats; a remainder below this counts as the blend's end, so that a
// blend of n frames ends on frame n whichever way the float sum rounds.
constexpr double kBlendEndTolerance = 1e-6;

}  // namespace

CameraSystem::CameraSystem(Engine& owningEngine) : engine(owningEngine) {
    engine.AddSystem(this);
}

CameraSystem::~CameraSystem() {
    engine.RemoveSystem(this);
}

CameraSystem& CameraSystem::Of(Engine& engine) {
    if (CameraSystem* system = engine.Services().Get<CameraSystem>()) return *system;
    return engine.Services().Add(std::make_unique<CameraSystem>(engine));
}

void CameraSystem::AddCamera(Camera& camera) {
    if (cameras.Contains(camera)) return;
    camera.enableOrder = ++stamp;
    cameras.Add(camera);
}

void CameraSystem::AddVirtualCamera(VirtualCamera& camera) {
    if (virtualCameras.Contains(camera)) return;
    Restamp(camera);
    virtualCameras.Add(camera);
}

Camera* CameraSystem::MainCamera() const {
    if (Camera* chosen = explicitMain.Get())
        if (cameras.Contains(*chosen)) return chosen;
    // A handful of cameras at most: a scan is cheaper than keeping an index up to date
    // with tag changes the scene does not report.
    Camera* first = nullptr;
    for (Camera* camera : cameras)
        if (camera && camera->Object().CompareTag(Camera::MainCameraTag) &&
            (!first || camera->enableOrder < first->enableOrder))
            first = camera;
    return first;
}

float CameraSystem::BlendProgress() const {
    if (!blending || blend.seconds <= 0) return 1.0f;
    return math::Clamp01(static_cast<float>(blendElapsed / blend.seconds));
}

VirtualCamera* CameraSystem::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : virtualCameras)
        if (camera && (!best || camera->priority > best->priority ||
                       (camera->priority == best->priority && camera->raiseOrder > best->raiseOrder)))
            best = camera;
    return best;
}

void CameraSystem::SwitchTo(VirtualCamera* next, Camera* main) {
    VirtualCamera* previous = live.Get();
    live = next;
    const bool cut = !next || !hadLive || !main;
    hadLive = next != nullptr;
    blending = false;
    if (cut) return;

    const std::string_view fromName =
        previous ? std::string_view(previous->Object().Name()) : std::string_view();
    blend = blendTable.Find(fromName, next->Object().Name());
    if (blend.seconds <= 0) return;
    const Transform& t = main->GetTransform();
    blendFrom = {t.Position(), t.Rotation(), main->fieldOfView};
    blendElapsed = 0;
    blending = true;
}

void CameraSystem::Step(Phase phase) {
    if (phase != Phase::LateFrame) return;
    Camera* main = MainCamera();
    VirtualCamera* next = ChooseLive();
    // A live camera that was destroyed reads as nullptr and is replaced here too.
    if (next != live.Get() || (!next && hadLive)) SwitchTo(next, main);
    if (!next) return;

    if (blending) {
        const Time& time = engine.GetTime();
        blendElapsed += realTime ? time.UnscaledDeltaTime() : time.DeltaTime();
        if (blendElapsed >= blend.seconds - kBlendEndTolerance) blending = false;
    }
    if (!main) return;

    CameraPlacement placement = next->ComputePlacement(blending ? blendFrom.fieldOfView : main->fieldOfView);
    if (blending) {
        const float t = Easing::Evaluate(blend.ease, static_cast<float>(blendElapsed / blend.seconds));
        placement = CameraPlacement::Lerp(blendFrom, placement, t);
    }
    Transform& transform = main->GetTransform();
    transform.SetPosition(placement.position);
    transform.SetRotation(placement.rotation);
    main->fieldOfView = placement.fieldOfView;
}

}  // namespace epoch
