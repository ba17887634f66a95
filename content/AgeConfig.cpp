/*
 * Works out how many weapon levels the per-age tables give and checks that the tables fit
 * together. GunLevels decides the number of ages, and the other tables are measured against it.
 * Validate only reports, so WeaponLevelCount has to cope with tables that failed the check.
 */
#include "content/AgeConfig.h"

#include <algorithm>

#include "content/ContentReader.h"

namespace epoch {

// An age's highest level is its start plus its checkpoints, and the 1 turns that level, counted
// from 0, into a count. GunLevels {0, 2} with CheckPoints {2, 1} gives max(3, 4) = 4, levels 0 to
// 3. An age beyond the end of CheckPoints counts as having none.
std::int32_t AgeConfig::WeaponLevelCount() const {
    std::int32_t count = 0;
    for (std::size_t age = 0; age < GunLevels.size(); ++age) {
        const std::int32_t checkPoints = age < CheckPoints.size() ? CheckPoints[age] : 0;
        count = std::max(count, GunLevels[age] + checkPoints + 1);
    }
    return count;
}

void AgeConfig::Validate(ContentReport& report, const std::string& file, std::int32_t highestAge) const {
    const std::size_t count = GunLevels.size();
    // With no ages there is nothing to measure the other tables against, so this is the one
    // problem reported.
    if (count == 0) {
        report.Add(file, "GunLevels", "missing: one weapon level per age is required");
        return;
    }
    // An age is an index: three entries cover ages 0 to 2, and a highestAge of 3 is reported.
    if (highestAge >= static_cast<std::int32_t>(count))
        report.Add(file, "GunLevels",
                   "covers " + std::to_string(count) + " ages, but play can reach age " +
                       std::to_string(highestAge));
    const auto sameSize = [&](const char* name, std::size_t size, std::size_t expected) {
        if (size != expected)
            report.Add(file, name,
                       "has " + std::to_string(size) + " entries, expected " + std::to_string(expected) +
                           " (one per age" + (expected == count + 1 ? ", plus the year after the last" : "") +
                           ")");
    };
    sameSize("ages", ages.size(), count + 1);
    sameSize("Sliders", Sliders.size(), count);
    sameSize("SlidersFillArea", SlidersFillArea.size(), count);
    sameSize("SlidersVertical", SlidersVertical.size(), count);
    sameSize("SlidersFillAreaVertical", SlidersFillAreaVertical.size(), count);
    sameSize("CheckPoints", CheckPoints.size(), count);
    for (std::size_t age = 0; age < count; ++age) {
        const std::string at = "[" + std::to_string(age) + "]";
        if (GunLevels[age] < 0) report.Add(file, "GunLevels" + at, "a weapon level cannot be negative");
        if (age > 0 && GunLevels[age] < GunLevels[age - 1])
            report.Add(file, "GunLevels" + at,
                       "an age cannot start at a lower weapon level than the one before");
        // A short CheckPoints table was reported above; here it must only not be read past its
        // end.
        if (age >= CheckPoints.size()) continue;
        const std::int32_t checkPoints = CheckPoints[age];
        if (checkPoints < 1 || checkPoints > 2) {
            report.Add(file, "CheckPoints" + at, "an age has 1 or 2 checkpoints");
            continue;
        }
        // The slider shows the icons of the levels its checkpoints give, both of them
        // for two checkpoints and the next one for one.
        const std::int32_t needed = GunLevels[age] + 2;
        // An age that starts at weapon level 3 needs icon 5, so gunSprites must hold at least 6
        // entries.
        if (needed >= static_cast<std::int32_t>(gunSprites.size()))
            report.Add(file, "gunSprites",
                       "has " + std::to_string(gunSprites.size()) + " entries; age " + std::to_string(age) +
                           " needs weapon icon " + std::to_string(needed));
    }
}

}  // namespace epoch
