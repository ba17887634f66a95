#include "content/scenes/AudioSetup.h"

namespace epoch {

void BuildAudio(Engine& engine) {
    (void)engine;
}

}  // namespace epoch
