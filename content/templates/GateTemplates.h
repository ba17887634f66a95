#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include "content/ContentReader.h"
#include "track/GateBuffType.h"
#include "track/LayerGateController.h"

namespace epoch {

class ContentLibrary;
class Mesh;

// Makes the gate components available to template and level files
// (NormalGateController, LayerGateController, DoubleGateManager,
// LayerGateBulletController). The gates are the files templates/Gate*.json and
// templates/LayerGate_*.json; the rubber layer's band and panel ("Rubber Band",
// "Rubber Band Panel") are models whose blend shape 0 at 100 holds them flat and at 0
// lets their middle bulge back, stretched by the shots.
void RegisterGateTemplates(ContentLibrary& library);

// Checks the gate groups of the template files under contentRoot/templates: every
// direct child of an object with a DoubleGateManager must be a gate (carry a gate
// component, or copy a template that does). Problems go to the report as
// "templates/File.json: children[1]: ...".
void CheckGateGroups(const ContentLibrary& library, const std::filesystem::path& contentRoot,
                     ContentReport& report);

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
