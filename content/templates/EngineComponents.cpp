/*
 * Lets template and level files configure engine components. Each registered callback receives a
 * component and its JSON, reads the JSON through a small description struct whose VisitFields
 * pairs keys with values, and applies the outcome to the component. Some descriptions hold copies
 * that are written back through setters, others refer to the component and are filled in place.
 * Animators also name a controller file, which goes through a cache kept among the engine's
 * services. Problems are added to the content report with the file and JSON path they came from.
 */
#include "content/templates/EngineComponents.h"
#include "content/FontWeightNames.h"

#include <cmath>
#include <map>
#include <memory>

#include "content/ContentLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/Trail.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace epoch {

// The name tables pair the text in a content file with an enumerator, so a new enumerator cannot
// be named in files until it has a pair here. They stand outside the unnamed namespace below
// because a template can be specialized only in a namespace that encloses it.
template <>
struct EnumNames<LabelAlignment> {
    static constexpr std::pair<const char*, LabelAlignment> values[] = {
        {"Left", LabelAlignment::Left}, {"Center", LabelAlignment::Center}, {"Right", LabelAlignment::Right}};
};

template <>
struct EnumNames<CanvasRenderMode> {
    static constexpr std::pair<const char*, CanvasRenderMode> values[] = {
        {"ScreenSpace", CanvasRenderMode::ScreenSpace}, {"WorldSpace", CanvasRenderMode::WorldSpace}};
};

template <>
struct EnumNames<AnimatorCullingMode> {
    static constexpr std::pair<const char*, AnimatorCullingMode> values[] = {
        {"AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate},
        {"CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms}};
};

// Serves two separate fields of a virtual camera, followSpace and lookAtSpace, which may differ.
template <>
struct EnumNames<FollowSpace> {
    static constexpr std::pair<const char*, FollowSpace> values[] = {{"Target", FollowSpace::Target},
                                                                     {"World", FollowSpace::World}};
};

namespace {

// A virtual camera's framing; its follow and look-at targets are set by whoever owns it.
struct VirtualCameraDesc {
    // The registration fills this struct by position, so the order of the members has to match the
    // list there. The initial values here are replaced by the camera's own before any JSON is
    // read.
    int priority = 10;
    Vec3 followOffset;
    FollowSpace followSpace = FollowSpace::Target;
    Vec3 lookAtOffset;
    FollowSpace lookAtSpace = FollowSpace::World;
    float fieldOfView = 0;
    float sideFollow = 0;
    template <class V>
    void VisitFields(V& v) {
        v.Field("priority", priority);
        v.Field("followOffset", followOffset);
        v.Field("followSpace", followSpace);
        v.Field("lookAtOffset", lookAtOffset);
        v.Field("lookAtSpace", lookAtSpace);
        v.Field("fieldOfView", fieldOfView);
        v.Field("sideFollow", sideFollow);
    }
};

// Each desc starts from the component's current settings, so a level that overrides
// one field of a template's component keeps the others.
struct BoxDesc {
    Vec3 center;
    Vec3 size;
    bool isTrigger = false;
    template <class V>
    void VisitFields(V& v) {
        v.Field("center", center);
        v.Field("size", size);
        v.Field("isTrigger", isTrigger);
    }
};

// Filled by position from the collider's centre, radius and trigger flag; the 0.5 radius therefore
// never reaches a collider whose file leaves the radius out.
struct SphereDesc {
    Vec3 center;
    float radius = 0.5f;
    bool isTrigger = false;
    template <class V>
    void VisitFields(V& v) {
        v.Field("center", center);
        v.Field("radius", radius);
        v.Field("isTrigger", isTrigger);
    }
};

struct BodyDesc {
    bool isKinematic = false;
    float mass = 1;
    bool useGravity = true;
    template <class V>
    void VisitFields(V& v) {
        v.Field("isKinematic", isKinematic);
        v.Field("mass", mass);
        v.Field("useGravity", useGravity);
    }
};

struct LabelDesc {
    // A reference, so reading a field writes straight into the label and nothing has to be copied
    // back. The struct must not outlive the component it was made for.
    TextLabel3D& label;
    template <class V>
    void VisitFields(V& v) {
        v.Field("text", label.text);
        v.Field("color", label.color);
        v.Field("size", label.size);
        v.Field("alignment", label.alignment);
        v.Field("faceCamera", label.faceCamera);
        v.Field("weight", label.weight);
    }
};

// The JSON keys are flat although the values live at two levels: count to gravity belong to the
// effect's burst, playOnCreate to the effect itself.
struct ParticleDesc {
    ParticleEffect& effect;
    template <class V>
    void VisitFields(V& v) {
        v.Field("count", effect.burst.count);
        v.Field("color", effect.burst.color);
        v.Field("speed", effect.burst.speed);
        v.Field("lifetime", effect.burst.lifetime);
        v.Field("spreadAngle", effect.burst.spreadAngle);
        v.Field("size", effect.burst.size);
        v.Field("gravity", effect.burst.gravity);
        v.Field("playOnCreate", effect.playOnCreate);
    }
};

// A streak behind a moving object (the flying gun bullets).
struct TrailDesc {
    // Works on the trail in place, as the label and particle descriptions do; a key that is absent
    // leaves that trail setting alone.
    Trail& trail;
    template <class V>
    void VisitFields(V& v) {
        v.Field("time", trail.time);
        v.Field("minVertexDistance", trail.minVertexDistance);
        v.Field("startWidth", trail.startWidth);
        v.Field("endWidth", trail.endWidth);
        v.Field("startColor", trail.startColor);
        v.Field("endColor", trail.endColor);
    }
};

// Interface pieces that stand in the world (gate sliders, health bars): a canvas, its
// rectangles and their images. Sizes and anchors are [x, y].
struct CanvasDesc {
    CanvasRenderMode renderMode = CanvasRenderMode::WorldSpace;
    template <class V>
    void VisitFields(V& v) {
        v.Field("renderMode", renderMode);
    }
};

// Lists instead of vectors, so that the registration can tell a key that was not given (empty)
// from one with the wrong number of entries.
struct RectDesc {
    std::vector<float> size;
    std::vector<float> anchorMin;
    std::vector<float> anchorMax;
    template <class V>
    void VisitFields(V& v) {
        v.Field("size", size);
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
    }
};

// The image's type appears in files as a plain yes or no, and its colour as the content colour
// type; the registration converts both ways.
struct ImageDesc {
    Color color = Color::White();
    bool filled = false;
    float fillAmount = 1;
    template <class V>
    void VisitFields(V& v) {
        v.Field("color", color);
        v.Field("filled", filled);
        v.Field("fillAmount", fillAmount);
    }
};

// Animation controllers read from content files once per engine and shared by every
// animator that names them; a file that fails to read is remembered as absent.
struct AnimatorControllerFiles {
    // Keyed by the name exactly as the content file spells it, so two spellings of one path are
    // two entries. A null value marks a file that failed.
    std::map<std::string, std::shared_ptr<const AnimatorController>> loaded;
};

// Returns the shared controller for a name relative to the content root, or null when it cannot be
// had. The file and path arguments tell where the name was written, so that a bad controller is
// reported at the place that asked for it.
std::shared_ptr<const AnimatorController> ControllerFile(Engine& engine, const std::string& name,
                                                         ContentReport& report, const std::string& file,
                                                         const std::string& path) {
    // The cache is created on first use and handed to the engine's services, which gives each
    // engine its own set of controllers.
    auto* files = engine.Services().Get<AnimatorControllerFiles>();
    if (!files) files = &engine.Services().Add(std::make_unique<AnimatorControllerFiles>());
    // A remembered failure comes back as null without a new report, so ten animators naming the
    // same broken file produce its problems once, not ten times.
    if (auto found = files->loaded.find(name); found != files->loaded.end()) return found->second;
    nlohmann::json json;
    std::shared_ptr<const AnimatorController> controller;
    // Problems in reading the file are reported under the controller file's own name. JSON that
    // reads well but does not describe a controller is reported against the file that named it,
    // with the engine log passed along for the parser's messages.
    if (ContentReader::ReadFile(ContentLibrary::Of(engine).Root() / name, name, json, report)) {
        if (auto desc = AnimatorControllerDesc::FromJson(json, engine.GetLog()))
            controller = std::make_shared<AnimatorController>(std::move(*desc), engine.GetLog());
        else
            report.Add(file, path, "\"" + name + "\" is not an animation controller");
    }
    // Stored on failure too: the null entry is what stops the file from being read again.
    files->loaded[name] = controller;
    return controller;
}

// "Animator": {"controller": "animations/x.json", "cullingMode": "CullUpdateTransforms",
// "cullingRadius": 3}.
struct AnimatorDesc {
    // Empty means that the JSON names no controller.
    std::string controller;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    float cullingRadius = 1;
    template <class V>
    void VisitFields(V& v) {
        v.Field("controller", controller);
        v.Field("cullingMode", cullingMode);
        v.Field("cullingRadius", cullingRadius);
    }
};

}  // namespace

void RegisterEngineComponents(ContentLibrary& library) {
    library.RegisterComponent<Animator>([](Component& component, const nlohmann::json& source,
                                           ContentReport& report, const std::string& file,
                                           const std::string& path) {
        auto& animator = static_cast<Animator&>(component);
        // The controller starts empty instead of from the current one, since the animator's
        // controller cannot be turned back into a file name here. With {"cullingRadius": 3} the
        // mode is written back unchanged, the radius becomes 3 and the controller stays as it was.
        AnimatorDesc desc{{}, animator.cullingMode, animator.cullingRadius};
        ContentReader::Read(source, desc, report, file, path);
        // Applied before the radius is checked, so a refused radius does not cost the file its
        // culling mode.
        animator.cullingMode = desc.cullingMode;
        // A negative or non-finite sphere would cull the animator wrongly or never: kept as it was.
        if (std::isfinite(desc.cullingRadius) && desc.cullingRadius >= 0)
            animator.cullingRadius = desc.cullingRadius;
        else
            report.Add(file, path + ".cullingRadius", "must be a finite number of 0 or more; ignored");
        // Leaves a controller set earlier, for instance by the template, in place when a level
        // overrides just the culling. The same holds below when the named file gives no
        // controller.
        if (desc.controller.empty()) return;
        if (auto controller =
                ControllerFile(component.GetEngine(), desc.controller, report, file, path + ".controller"))
            animator.SetController(controller);
    });
    library.RegisterComponent<VirtualCamera>([](Component& component, const nlohmann::json& source,
                                                ContentReport& report, const std::string& file,
                                                const std::string& path) {
        auto& camera = static_cast<VirtualCamera&>(component);
        // The values are matched by position, not by name: adding or moving a member of the
        // description means changing this list, and a new member also needs a line in the copy
        // back below.
        VirtualCameraDesc desc{camera.Priority(),   camera.followOffset, camera.followSpace,
                               camera.lookAtOffset, camera.lookAtSpace,  camera.fieldOfView,
                               camera.sideFollow};
        ContentReader::Read(source, desc, report, file, path);
        camera.SetPriority(desc.priority);
        camera.followOffset = desc.followOffset;
        camera.followSpace = desc.followSpace;
        camera.lookAtOffset = desc.lookAtOffset;
        camera.lookAtSpace = desc.lookAtSpace;
        camera.fieldOfView = desc.fieldOfView;
        camera.sideFollow = desc.sideFollow;
    });
    library.RegisterComponent<BoxCollider>([](Component& component, const nlohmann::json& source,
                                              ContentReport& report, const std::string& file,
                                              const std::string& path) {
        auto& box = static_cast<BoxCollider&>(component);
        // For a box of size (1, 2, 1), a file with just {"isTrigger": true} leaves centre and size
        // at the values taken here, and the calls below write them back unchanged.
        BoxDesc desc{box.Centre(), box.Size(), box.IsTrigger()};
        ContentReader::Read(source, desc, report, file, path);
        box.SetCentre(desc.center);
        box.SetSize(desc.size);
        box.SetTrigger(desc.isTrigger);
    });
    library.RegisterComponent<SphereCollider>([](Component& component, const nlohmann::json& source,
                                                 ContentReport& report, const std::string& file,
                                                 const std::string& path) {
        auto& sphere = static_cast<SphereCollider&>(component);
        SphereDesc desc{sphere.Centre(), sphere.Radius(), sphere.IsTrigger()};
        ContentReader::Read(source, desc, report, file, path);
        sphere.SetCentre(desc.center);
        sphere.SetRadius(desc.radius);
        sphere.SetTrigger(desc.isTrigger);
    });
    library.RegisterComponent<Rigidbody>([](Component& component, const nlohmann::json& source,
                                            ContentReport& report, const std::string& file,
                                            const std::string& path) {
        auto& body = static_cast<Rigidbody&>(component);
        // Taken from the body as it stands, so a level that gives only a mass keeps the template's
        // kinematic and gravity settings.
        BodyDesc desc{body.IsKinematic(), body.Mass(), body.UseGravity()};
        ContentReader::Read(source, desc, report, file, path);
        body.SetKinematic(desc.isKinematic);
        body.SetMass(desc.mass);
        body.SetUseGravity(desc.useGravity);
    });
    library.RegisterComponent<TextLabel3D>([](Component& component, const nlohmann::json& source,
                                              ContentReport& report, const std::string& file,
                                              const std::string& path) {
        // The read itself changes the label; there is no copy to write back, and so no step after
        // it.
        LabelDesc desc{static_cast<TextLabel3D&>(component)};
        ContentReader::Read(source, desc, report, file, path);
    });
    library.RegisterComponent<ParticleEffect>([](Component& component, const nlohmann::json& source,
                                                 ContentReport& report, const std::string& file,
                                                 const std::string& path) {
        ParticleDesc desc{static_cast<ParticleEffect&>(component)};
        ContentReader::Read(source, desc, report, file, path);
    });
    library.RegisterComponent<Trail>([](Component& component, const nlohmann::json& source,
                                        ContentReport& report, const std::string& file,
                                        const std::string& path) {
        TrailDesc desc{static_cast<Trail&>(component)};
        ContentReader::Read(source, desc, report, file, path);
    });
    library.RegisterComponent<Canvas>([](Component& component, const nlohmann::json& source,
                                         ContentReport& report, const std::string& file,
                                         const std::string& path) {
        auto& canvas = static_cast<Canvas&>(component);
        // Starts from the canvas's present mode, so an empty object in the file does not switch it
        // to the description's WorldSpace default.
        CanvasDesc desc{canvas.RenderMode()};
        ContentReader::Read(source, desc, report, file, path);
        canvas.SetRenderMode(desc.renderMode);
    });
    library.RegisterComponent<RectTransform>([](Component& component, const nlohmann::json& source,
                                                ContentReport& report, const std::string& file,
                                                const std::string& path) {
        auto& rect = static_cast<RectTransform&>(component);
        // Left empty on purpose, unlike the other descriptions: the current values come in further
        // down, where the lists are turned into vectors.
        RectDesc desc;
        ContentReader::Read(source, desc, report, file, path);
        // Copies a list into out only when it has exactly two numbers. An empty list counts as not
        // given and passes silently; [100] is reported and leaves out at its current value, while
        // [100, 20] sets it.
        const auto pair = [&](const std::vector<float>& values, const char* key, Vec2& out) {
            if (values.empty()) return;
            if (values.size() == 2)
                out = {values[0], values[1]};
            else
                report.Add(file, path + "." + key, "wrong type: expected [x, y]");
        };
        // These hold the rectangle's current values, which survive for each key that is absent or
        // malformed.
        Vec2 low = rect.AnchorMin(), high = rect.AnchorMax(), size = rect.SizeDelta();
        pair(desc.anchorMin, "anchorMin", low);
        pair(desc.anchorMax, "anchorMax", high);
        pair(desc.size, "size", size);
        // Both anchors go in with one call, so a file that gives only one still passes the other's
        // current value: "anchorMin": [0.5, 0] over a current maximum of (1, 1) sets (0.5, 0) and
        // (1, 1).
        rect.SetAnchors(low, high);
        rect.SetSizeDelta(size);
    });
    library.RegisterComponent<Image>([](Component& component, const nlohmann::json& source,
                                        ContentReport& report, const std::string& file,
                                        const std::string& path) {
        auto& image = static_cast<Image&>(component);
        const UiColor& c = image.Color();
        // The description gets its own copy of the colour, channel by channel, because the
        // interface image and the content reader use different colour types.
        ImageDesc desc{Color(c.r, c.g, c.b, c.a), image.Type() == ImageType::Filled, image.FillAmount()};
        ContentReader::Read(source, desc, report, file, path);
        image.SetColor({desc.color.r, desc.color.g, desc.color.b, desc.color.a});
        // The type always comes out as Filled or Simple, decided by the flag alone; without the
        // key, the flag repeats what the image was.
        image.SetType(desc.filled ? ImageType::Filled : ImageType::Simple);
        // Written whether or not the image is filled, so a template can store an amount that a
        // level's "filled": true then makes use of.
        image.SetFillAmount(desc.fillAmount);
    });
}

}  // namespace epoch
