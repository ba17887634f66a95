#pragma once

#include <string>
#include <vector>

#include "platform/render/Color.h"

namespace epoch {

class ContentReport;

// How the track of one age is dressed (config/worlds.json): the colour of the ground
// beside the road, the sky, the burst where the new world begins, and the models of
// the era's props, which stand in turn along both sides of the road.
struct AgeWorld {
    std::string name;
    Color ground = Color::White();
    Color sky = Color::White();
    Color effect = Color::White();
    std::vector<std::string> props;

    template <class V>
    void VisitFields(V& v) {
        v.Field("name", name);
        v.Field("ground", ground);
        v.Field("sky", sky);
        v.Field("effect", effect);
        v.Field("props", props);
    }
};

// Where the props stand: rows beside the road from `start` to `reach` along the track,
// one prop every `step` units on each side, the near row `nearSide` units from the
// road's centre line and the far row `farSide` units, so nothing stands on the road
// or in the camera's view of the road ahead.
struct WorldLayout {
    float start = -20;
    float reach = 640;
    float step = 18;
    float nearSide = 12;
    float farSide = 22;
    // The ground beside the road begins this far from the centre line.
    float groundFrom = 4;
    float groundWidth = 60;

    template <class V>
    void VisitFields(V& v) {
        v.Field("start", start);
        v.Field("reach", reach);
        v.Field("step", step);
        v.Field("nearSide", nearSide);
        v.Field("farSide", farSide);
        v.Field("groundFrom", groundFrom);
        v.Field("groundWidth", groundWidth);
    }
};

// The worlds of the ages, indexed by the age.
struct WorldConfig {
    WorldLayout layout;
    std::vector<AgeWorld> worlds;

    // Reports a config that cannot dress every age: fewer worlds than ages, a world
    // without props, rows that reach onto the road or run backwards.
    void Validate(ContentReport& report, const std::string& file, std::size_t ageCount) const;

    template <class V>
    void VisitFields(V& v) {
        v.Field("layout", layout);
        v.Field("worlds", worlds);
    }
};

}  // namespace epoch
