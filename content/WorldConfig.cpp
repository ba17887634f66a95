#include "content/WorldConfig.h"

#include "content/ContentReader.h"

namespace epoch {

void WorldConfig::Validate(ContentReport& report, const std::string& file, std::size_t ageCount) const {
    if (worlds.size() < ageCount)
        report.Add(file, "worlds",
                   "has " + std::to_string(worlds.size()) + " worlds, expected one per age (" +
                       std::to_string(ageCount) + ")");
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (worlds[i].props.empty())
            report.Add(file, "worlds[" + std::to_string(i) + "].props", "missing: a world needs a prop");
    if (!(layout.step > 0)) report.Add(file, "layout.step", "must be above 0");
    if (!(layout.reach > layout.start)) report.Add(file, "layout.reach", "must be beyond layout.start");
    // The road is 6 wide with its edges, its path swings up to 2 units aside, and a
    // prop is up to 6 units across.
    if (layout.nearSide < 10)
        report.Add(file, "layout.nearSide", "must be 10 or more: props stay off the road");
    if (layout.farSide < layout.nearSide)
        report.Add(file, "layout.farSide", "must be at least layout.nearSide");
}

}  // namespace epoch
