#pragma once

#include <string>
#include <vector>

#include "tools/modelgen/GlbWriter.h"

namespace epoch::modelgen {

struct NamedModel {
    // The file name under content/models/, without ".glb".
    std::string name;
    GlbWriter writer;
};

// Every model the game ships, built from low-poly solids in the one palette.
std::vector<NamedModel> BuildModels();

}  // namespace epoch::modelgen
