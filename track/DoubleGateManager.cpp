#include "track/DoubleGateManager.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "track/GateController.h"
#include "track/GateEvents.h"

namespace epoch {

void DoubleGateManager::OnCreate() {
    // The gates' own creation runs after this one when the group is made in one
    // piece (parents are created first), and looks the group up by its parent.
    Gates.clear();
    for (int i = 0; i < Object().ChildCount(); ++i) {
        SceneObject* child = Object().Child(i);
        if (!child->GetComponent<GateController>())
            GetEngine().GetLog().Error("Gate group \"" + Object().Name() + "\": child \"" + child->Name() +
                                       "\" is not a gate");
        Gates.emplace_back(child);
    }
}

void DoubleGateManager::DeactivateGates(SceneObject* chosenGate) {
    bool removedAny = false;
    // Index loop: a gate's removal calls back into this group.
    for (std::size_t i = 0; i < Gates.size(); ++i) {
        SceneObject* gate = Gates[i].Get();
        if (!gate || gate == chosenGate || gate->IsDestroyed()) continue;
        GateController* controller = gate->GetComponent<GateController>();
        if (!controller || controller->IsDeactivated()) continue;
        controller->DeactivateGate(false);
        removedAny = removedAny || controller->IsDeactivated();  // a standing layer refuses
    }
    if (removedAny)
        GateController::Events(GetEngine())
            .OnGroupTaken.Raise(chosenGate ? chosenGate->GetComponent<GateController>() : nullptr);
}

}  // namespace epoch
