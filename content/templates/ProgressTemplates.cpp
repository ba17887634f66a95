#include "content/templates/ProgressTemplates.h"

#include <string>

#include "content/ContentLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "progress/CalendarManager.h"
#include "progress/CalendarPageController.h"
#include "progress/FakeSliderManager.h"
#include "progress/PortalCamera.h"
#include "progress/SliderController.h"
#include "progress/StackController.h"
#include "progress/TeleportGateController.h"

namespace epoch {

namespace {

// A world canvas: its rectangle lies in the object's x-y plane, in local units.
struct WorldCanvasDesc {
    Vec3 size{1, 1, 0};
    template <class V>
    void VisitFields(V& v) {
        v.Field("size", size);
    }
};

// A rectangle under a canvas; sizes and anchors are [x, y] with z ignored.
struct RectDesc {
    Vec3 size{0, 0, 0};
    Vec3 anchorMin{0.5f, 0.5f, 0};
    Vec3 anchorMax{0.5f, 0.5f, 0};
    Vec3 pivot{0.5f, 0.5f, 0};
    Vec3 position{0, 0, 0};
    template <class V>
    void VisitFields(V& v) {
        v.Field("size", size);
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("pivot", pivot);
        v.Field("position", position);
    }
};

// A picture; "fill" is "", "horizontal" or "vertical" (a bar filled part-way).
struct ImageDesc {
    std::string picture;
    Color color = Color::White();
    std::string fill;
    float fillAmount = 1;
    template <class V>
    void VisitFields(V& v) {
        v.Field("picture", picture);
        v.Field("color", color);
        v.Field("fill", fill);
        v.Field("fillAmount", fillAmount);
    }
};

}  // namespace

void RegisterProgressTemplates(ContentLibrary& library) {
    library.RegisterComponent<Canvas>([](Component& component, const nlohmann::json& source,
                                         ContentReport& report, const std::string& file,
                                         const std::string& path) {
        auto& canvas = static_cast<Canvas&>(component);
        WorldCanvasDesc desc;
        ContentReader::Read(source, desc, report, file, path);
        canvas.SetRenderMode(CanvasRenderMode::WorldSpace);
        RectTransform* rect = canvas.Object().GetComponent<RectTransform>();
        if (!rect) rect = canvas.Object().AddComponent<RectTransform>();
        rect->SetSizeDelta({desc.size.x, desc.size.y});
    });
    library.RegisterComponent<RectTransform>([](Component& component, const nlohmann::json& source,
                                                ContentReport& report, const std::string& file,
                                                const std::string& path) {
        auto& rect = static_cast<RectTransform&>(component);
        RectDesc desc;
        ContentReader::Read(source, desc, report, file, path);
        rect.SetAnchors({desc.anchorMin.x, desc.anchorMin.y}, {desc.anchorMax.x, desc.anchorMax.y});
        rect.SetPivot({desc.pivot.x, desc.pivot.y});
        rect.SetSizeDelta({desc.size.x, desc.size.y});
        rect.SetAnchoredPosition({desc.position.x, desc.position.y});
    });
    library.RegisterComponent<Image>([](Component& component, const nlohmann::json& source,
                                        ContentReport& report, const std::string& file,
                                        const std::string& path) {
        auto& image = static_cast<Image&>(component);
        ImageDesc desc;
        ContentReader::Read(source, desc, report, file, path);
        image.SetPicture(desc.picture);
        image.SetColor({desc.color.r, desc.color.g, desc.color.b, desc.color.a});
        image.SetRaycastTarget(false);
        if (desc.fill == "horizontal" || desc.fill == "vertical") {
            image.SetType(ImageType::Filled);
            image.SetFillMethod(desc.fill == "vertical" ? ImageFillMethod::Vertical
                                                        : ImageFillMethod::Horizontal);
        } else if (!desc.fill.empty()) {
            report.Add(file, path + ".fill", "is \"horizontal\", \"vertical\" or left out");
        }
        image.SetFillAmount(desc.fillAmount);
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
