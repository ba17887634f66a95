#pragma once

#include <string>

#include "track/GateBuffType.h"
#include "track/LayerGateController.h"

namespace epoch {

class SceneObject;
class World;

// Gate templates built in code for the tests, in the shape of the shipped template
// files, with the piece counts and steps a test asks for.

// The plain gate: panel, top bar (the positive and the negative model), label,
// trigger volume, the taken-gate burst and the four materials.
SceneObject* BuildGateTemplate(World& world, const std::string& name, GateBuffType type, float amount);
// A gate locked behind a layer of the given kind with `pieces` planks, bullet slots,
// crack stages or bricks (the glass pane always breaks into six shards).
SceneObject* BuildLayerGateTemplate(World& world, const std::string& name,
                                    LayerGateController::LayerType kind, float steps, int pieces,
                                    GateBuffType type, float amount);
// Two plain gates side by side under a DoubleGateManager.
SceneObject* BuildGateGroupTemplate(World& world, const std::string& name);

}  // namespace epoch
