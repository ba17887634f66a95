/*
 * Gathers the component registrations of the engine, track, target, weapon and progress code
 * behind one call, so that whoever sets up a content library needs no separate lists.
 */
#include "content/templates/CoreTemplates.h"

#include "content/ContentLibrary.h"
#include "content/scenes/WeaponRig.h"
#include "content/templates/EngineComponents.h"
#include "content/templates/ProgressTemplates.h"
#include "content/templates/TargetTemplates.h"
#include "content/templates/TrackMarker.h"

namespace epoch {

void RegisterCoreTemplates(ContentLibrary& library) {
    RegisterEngineComponents(library);
    library.RegisterComponent<TrackMarker>();
    RegisterTargetComponents(library);
    RegisterWeaponTemplates(library);
    RegisterProgressTemplates(library);
}

}  // namespace epoch
