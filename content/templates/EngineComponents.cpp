#include "content/templates/EngineComponents.h"

#include "content/ContentLibrary.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"

namespace epoch {

template <>
struct EnumNames<LabelAlignment> {
    static constexpr std::pair<const char*, LabelAlignment> values[] = {
        {"Left", LabelAlignment::Left}, {"Center", LabelAlignment::Center}, {"Right", LabelAlignment::Right}};
};

namespace {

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
    TextLabel3D& label;
    template <class V>
    void VisitFields(V& v) {
        v.Field("text", label.text);
        v.Field("color", label.color);
        v.Field("size", label.size);
        v.Field("alignment", label.alignment);
        v.Field("faceCamera", label.faceCamera);
    }
};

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

}  // namespace

void RegisterEngineComponents(ContentLibrary& library) {
    library.RegisterComponent<BoxCollider>([](Component& component, const nlohmann::json& source,
                                              ContentReport& report, const std::string& file,
                                              const std::string& path) {
        auto& box = static_cast<BoxCollider&>(component);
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
        BodyDesc desc{body.IsKinematic(), body.Mass(), body.UseGravity()};
        ContentReader::Read(source, desc, report, file, path);
        body.SetKinematic(desc.isKinematic);
        body.SetMass(desc.mass);
        body.SetUseGravity(desc.useGravity);
    });
    library.RegisterComponent<TextLabel3D>([](Component& component, const nlohmann::json& source,
                                              ContentReport& report, const std::string& file,
                                              const std::string& path) {
        LabelDesc desc{static_cast<TextLabel3D&>(component)};
        ContentReader::Read(source, desc, report, file, path);
    });
    library.RegisterComponent<ParticleEffect>([](Component& component, const nlohmann::json& source,
                                                 ContentReport& report, const std::string& file,
                                                 const std::string& path) {
        ParticleDesc desc{static_cast<ParticleEffect&>(component)};
        ContentReader::Read(source, desc, report, file, path);
    });
}

}  // namespace epoch
