#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// A group of gates side by side: taking one removes the others. Sits on the group's
// parent object; every direct child is a gate.
class DoubleGateManager : public Component {
public:
    EPOCH_COMPONENT(DoubleGateManager)

    // Every direct child of the group, in child order, listed at creation.
    std::vector<ObjectHandle> Gates;

    // Removes, without effects, every gate of the group but the chosen one. Gates
    // that are gone or already taken are skipped.
    void DeactivateGates(SceneObject* chosenGate);

    template <class V>
    void VisitFields(V&) {}

protected:
    void OnCreate() override;
};

}  // namespace epoch
