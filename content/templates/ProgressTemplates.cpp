/*
 * Hands seven component types to the content library, one registration each and with no checks or
 * state of its own, so the call belongs before any template or level that uses those types is read
 * from that library.
 */
#include "content/templates/ProgressTemplates.h"

#include "content/ContentLibrary.h"
#include "progress/CalendarManager.h"
#include "progress/CalendarPageController.h"
#include "progress/FakeSliderManager.h"
#include "progress/PortalCamera.h"
#include "progress/SliderController.h"
#include "progress/StackController.h"
#include "progress/TeleportGateController.h"

namespace epoch {

void RegisterProgressTemplates(ContentLibrary& library) {
    library.RegisterComponent<SliderController>();
    library.RegisterComponent<TeleportGateController>();
    library.RegisterComponent<PortalCamera>();
    library.RegisterComponent<FakeSliderManager>();
    library.RegisterComponent<StackController>();
    library.RegisterComponent<CalendarManager>();
    library.RegisterComponent<CalendarPageController>();
}

}  // namespace epoch
