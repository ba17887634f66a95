#include "content/templates/ProgressTemplates.h"

#include <map>
#include <memory>
#include <string>

#include "content/ContentLibrary.h"
#include "core/ChannelHub.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorControllerDesc.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "progress/CalendarManager.h"
#include "progress/CalendarPageController.h"
#include "progress/FakeSliderManager.h"
#include "progress/PortalCamera.h"
#include "progress/SliderController.h"
#include "progress/StackController.h"
#include "progress/TeleportGateController.h"

namespace epoch {

namespace {

// An animation controller by the name of its file, animations/<name>.json: read once per
// engine, shared by every animator that plays it.
struct AnimatorDesc {
    std::string controller;
    template <class V>
    void VisitFields(V& v) {
        v.Field("controller", controller);
    }
};

struct ControllerCache {
    std::map<std::string, std::shared_ptr<const AnimatorController>> byName;
};

std::shared_ptr<const AnimatorController> ControllerNamed(Engine& engine, const std::string& name,
                                                          ContentReport& report, const std::string& file,
                                                          const std::string& path) {
    ControllerCache& cache = ChannelsOf<ControllerCache>(engine);
    if (auto found = cache.byName.find(name); found != cache.byName.end()) return found->second;
    // Names are plain file names: no folders, so a template can only name a file of animations/.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
        report.Add(file, path + ".controller",
                   "is the name of a file in animations/, without folders or suffix");
        return nullptr;
    }
    nlohmann::json json;
    const std::string relative = "animations/" + name + ".json";
    if (!ContentReader::ReadFile(ContentLibrary::Of(engine).Root() / "animations" / (name + ".json"),
                                 relative, json, report))
        return nullptr;
    std::optional<AnimatorControllerDesc> desc = AnimatorControllerDesc::FromJson(json, engine.GetLog());
    if (!desc) {
        report.Add(file, path + ".controller", "\"" + relative + "\" is not an animation controller");
        return nullptr;
    }
    auto controller = std::make_shared<const AnimatorController>(std::move(*desc), engine.GetLog());
    cache.byName[name] = controller;
    return controller;
}

}  // namespace

void RegisterProgressTemplates(ContentLibrary& library) {
    library.RegisterComponent<Animator>([](Component& component, const nlohmann::json& source,
                                           ContentReport& report, const std::string& file,
                                           const std::string& path) {
        AnimatorDesc desc;
        ContentReader::Read(source, desc, report, file, path);
        if (auto controller = ControllerNamed(component.GetEngine(), desc.controller, report, file, path))
            static_cast<Animator&>(component).SetController(std::move(controller));
    });

    library.RegisterComponent<SliderController>();
    library.RegisterComponent<TeleportGateController>();
    library.RegisterComponent<PortalCamera>();
    library.RegisterComponent<FakeSliderManager>();
    library.RegisterComponent<StackController>();
    library.RegisterComponent<CalendarManager>();
    library.RegisterComponent<CalendarPageController>();
}

}  // namespace epoch
