#pragma once

#include <string>

#include "platform/ui/UiColor.h"

namespace epoch {
class SceneObject;
}

namespace epoch::test {

// Adds an interface label to an object. Kept out of the render tests' own files:
// the interface's text alignment and the 3D label's share one name, so no file
// can see both headers.
void AddText(SceneObject& object, const std::string& text, float fontSize, UiColor color = UiColor::Black());

}  // namespace epoch::test
