#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/time/Routine.h"

namespace epoch {

// The hand-over scene's only logic: loads "Level Base" one frame after it starts.
class LevelController : public Component {
public:
    EPOCH_COMPONENT(LevelController)

    ObjectHandle loadObject;
    bool isNextSceneLoaded = false;

    // Loads the level scene now unless it is already being loaded.
    void StopLoadRoutine();

protected:
    void OnStart() override;

private:
    Routine HandOver();
};

}  // namespace epoch
