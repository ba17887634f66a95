/*
 * Switches the panel's scene object first and raises the shared channel second, so listeners run
 * after the object has been switched.
 */
#include "ui/Panel.h"

#include "platform/scene/SceneObject.h"

namespace epoch {

void Panel::Hide() {
    Object().SetActive(false);
    auto& channel = Events(GetEngine()).OnPanelHiden;
    if (!channel.IsEmpty()) channel.Raise(this);
}

void Panel::Show() {
    Object().SetActive(true);
    auto& channel = Events(GetEngine()).OnPanelShown;
    if (!channel.IsEmpty()) channel.Raise(this);
}

}  // namespace epoch
