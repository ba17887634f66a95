/*
 * Attaches a Text component to a scene object, then sets its font size and colour, leaving
 * alignment at its default.
 */
#include "tests/frontend/InterfaceBuilder.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace epoch::test {

void AddText(SceneObject& object, const std::string& text, float fontSize, UiColor color) {
    Text* label = object.AddComponent<Text>(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
}

}  // namespace epoch::test
