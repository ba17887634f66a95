#pragma once

#include <filesystem>

#include "content/ContentReader.h"

namespace epoch {

// The content pipeline's level-end builder. Every level file places one object of the
// template "Level End" (its EndGameManager's fields carry the layout parameters and
// the obstacle templates); the builder lays out that section's rows of end obstacles
// and the prize as objects placed under it, with their health, and writes them into
// the level file. It runs offline (`epoch-runner build-level-end`); the game only
// loads what it wrote. Checking (write false) reports every level whose section is
// missing, differs from what the builder would write, or whose run cannot end at a
// whole end obstacle before its path ends.
class LevelEndBuilder {
public:
    static constexpr const char* RootTemplate = "Level End";

    // Returns the number of level files rewritten (write) or found out of date (check).
    static int Run(const std::filesystem::path& contentDir, bool write, ContentReport& report);
};

}  // namespace epoch
