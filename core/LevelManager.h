#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class LevelHolder;

// Chooses the level layout for the record's level (the tutorial first, then the
// authored order), spawns it as its only child, and on its first frame places an
// offset copy of it with only the second portal gate active.
class LevelManager : public Component {
public:
    EPOCH_COMPONENT(LevelManager)

    static constexpr Vec3 kOffsetCopyPosition{638, -2, 0};

    std::vector<ObjectHandle> Levels;  // templates, in play order
    ObjectHandle TutorialLevel;        // template; may be empty
    ObjectHandle curLevel;
    ObjectHandle tempLevel;

    void SetNewLevel();
    LevelHolder* CurrentLevel() const;
    LevelHolder* CurrentTempLevel() const;

protected:
    void OnStart() override;

private:
    void Spawn(const ObjectHandle& layout);
};

}  // namespace epoch
