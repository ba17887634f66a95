#include "platform/input/ProgrammableInputSource.h"

namespace epoch {

void ProgrammableInputSource::Poll(double, std::vector<PointerEvent>& out) {
    out.insert(out.end(), queued.begin(), queued.end());
    queued.clear();  // keeps its capacity: a bot pressing every frame allocates nothing
}

}  // namespace epoch
