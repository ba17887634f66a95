#pragma once

#include "platform/scene/Component.h"

namespace epoch {

// Fits its interface rectangle to the device's safe area when it is created, so
// that what it holds stays clear of notches and rounded corners.
class SafeAreaFitter : public Component {
public:
    EPOCH_COMPONENT(SafeAreaFitter)

protected:
    void OnCreate() override;
};

}  // namespace epoch
