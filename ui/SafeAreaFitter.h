#pragma once

#include "platform/base/DeviceSettings.h"
#include "platform/scene/Component.h"

namespace epoch {

// Fits its interface rectangle to the device's safe area when it is created, so
// that what it holds stays clear of notches and rounded corners; and again on the
// first frame after the screen or its safe area changes (a resized window, a
// rotated phone), so the fit never goes stale.
class SafeAreaFitter : public Component {
public:
    EPOCH_COMPONENT(SafeAreaFitter)

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Fit();

    int fittedWidth = 0;
    int fittedHeight = 0;
    PixelRect fittedArea;
};

}  // namespace epoch
