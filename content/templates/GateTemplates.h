#pragma once

#include <string>

#include "content/ContentReader.h"
#include "track/GateBuffType.h"
#include "track/LayerGateController.h"

namespace epoch {

class ContentLibrary;
class SceneObject;
class World;

// Registers the gate templates: "Gate Power +", "Gate Power -", "Gate Range +",
// "Gate Range -", "Gate Fire Rate +", "Gate Fire Rate -", "Gate Group" (two gates
// side by side) and one layer gate per kind, "Layer Gate woodLayer" and so on.
// Level files override their fields ("NormalGateController", "LayerGateController").
void RegisterGateTemplates(ContentLibrary& library);

// The plain gate: a translucent panel coloured by sign, a coloured top bar (the
// positive and the negative model), the big signed number over the statistic's
// name, a trigger volume, the taken-gate burst and the four materials.
SceneObject* BuildGateTemplate(World& world, const std::string& name, GateBuffType type, float amount);
// A gate locked behind a layer of the given kind with `pieces` planks, bullet slots,
// crack stages or bricks (the glass pane always breaks into six shards).
SceneObject* BuildLayerGateTemplate(World& world, const std::string& name,
                                    LayerGateController::LayerType kind, float steps, int pieces,
                                    GateBuffType type, float amount);
// Two plain gates side by side under a DoubleGateManager.
SceneObject* BuildGateGroupTemplate(World& world, const std::string& name);

template <>
struct EnumNames<GateBuffType> {
    static constexpr std::pair<const char*, GateBuffType> values[] = {
        {"Power", GateBuffType::Power}, {"Range", GateBuffType::Range}, {"FireRate", GateBuffType::FireRate}};
};

template <>
struct EnumNames<LayerGateController::LayerType> {
    using L = LayerGateController::LayerType;
    static constexpr std::pair<const char*, L> values[] = {{"woodLayer", L::woodLayer},
                                                           {"bulletLayer", L::bulletLayer},
                                                           {"multipleBulletLayer", L::multipleBulletLayer},
                                                           {"rubberLayer", L::rubberLayer},
                                                           {"glassLayer", L::glassLayer},
                                                           {"brickLayer", L::brickLayer}};
};

}  // namespace epoch
