#pragma once

#include <string>

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"
#include "ui/AdditionalPanel.h"

namespace epoch {

class Image;

// A hand that follows the finger on screen, for recording gameplay videos. Off
// unless its first activation mask selects some panel.
class RecordingPanel : public AdditionalPanel {
public:
    EPOCH_COMPONENT(RecordingPanel)

    // Where the hand sits relative to the pointer, in pixels: right of and below it.
    static constexpr Vec3 kHandOffset{20, -30, 0};

    // Authored.
    std::string handImage;
    std::string tapHandImage;
    ObjectHandle imageObject;
    bool showHandAlways = false;
    // Taken from imageObject on the first frame.
    ComponentHandle<Image> handImageComponent;

    template <class V>
    void VisitFields(V& v) {
        AdditionalPanel::VisitFields(v);
        v.Field("handImage", handImage);
        v.Field("tapHandImage", tapHandImage);
        v.Field("imageObject", imageObject);
        v.Field("showHandAlways", showHandAlways);
    }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void PlaceAtPointer();
};

}  // namespace epoch
