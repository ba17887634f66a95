#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class LevelHolder;
class LevelLayouts;

// Chooses the level layout for the record's level (the tutorial first, then the
// authored order), spawns it as its only child, and on its first frame places an
// offset copy of it with only the second portal gate active. The layouts are either
// given (Levels, TutorialLevel) or asked of Layouts, which builds each one when it is
// first played; a layout that cannot be built is skipped for the next in play order.
class LevelManager : public Component {
public:
    EPOCH_COMPONENT(LevelManager)

    static constexpr Vec3 kOffsetCopyPosition{638, -2, 0};

    std::vector<ObjectHandle> Levels;  // templates, in play order (without Layouts)
    ObjectHandle TutorialLevel;        // template; may be empty (without Layouts)
    // When set (the game's content library, which outlives every scene), the layouts
    // come from here in place of Levels and TutorialLevel.
    LevelLayouts* Layouts = nullptr;
    ObjectHandle curLevel;
    ObjectHandle tempLevel;

    void SetNewLevel();
    LevelHolder* CurrentLevel() const;
    LevelHolder* CurrentTempLevel() const;

protected:
    void OnStart() override;

private:
    std::size_t LevelCount() const;
    ObjectHandle LayoutAt(std::size_t index) const;
    void Spawn(const ObjectHandle& layout);
};

}  // namespace epoch
