#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace epoch {

class ContentReport;

// The authored per-age tables (config/ages.json): the year each age begins, the
// pictures of each age's progress sliders, its checkpoint count and starting weapon
// level, and the weapon icon of every weapon level.
struct AgeConfig {
    std::vector<float> ages;
    std::vector<std::string> Sliders;
    std::vector<std::string> SlidersFillArea;
    std::vector<std::string> SlidersVertical;
    std::vector<std::string> SlidersFillAreaVertical;
    std::vector<std::string> gunSprites;
    std::vector<std::int32_t> CheckPoints;
    std::vector<std::int32_t> GunLevels;

    // Reports tables whose sizes do not fit together: every per-age table covers the
    // same ages, ages has one more year, and gunSprites covers the weapon level
    // after the last checkpoint of every age (GunLevels[age] + 2 where an age has
    // checkpoints). highestAge is the highest age play can reach; the tables must
    // cover it.
    void Validate(ContentReport& report, const std::string& file, std::int32_t highestAge) const;
    // The number of weapon levels play can reach: one past the highest level any
    // age's start or checkpoints give.
    std::int32_t WeaponLevelCount() const;

    template <class V>
    void VisitFields(V& v) {
        v.Field("ages", ages);
        v.Field("Sliders", Sliders);
        v.Field("SlidersFillArea", SlidersFillArea);
        v.Field("SlidersVertical", SlidersVertical);
        v.Field("SlidersFillAreaVertical", SlidersFillAreaVertical);
        v.Field("gunSprites", gunSprites);
        v.Field("CheckPoints", CheckPoints);
        v.Field("GunLevels", GunLevels);
    }
};

}  // namespace epoch
