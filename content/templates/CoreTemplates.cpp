#include "content/templates/CoreTemplates.h"

#include "content/ContentLibrary.h"
#include "content/scenes/WeaponRig.h"
#include "content/templates/TrackMarker.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

void RegisterCoreTemplates(ContentLibrary& library) {
    library.RegisterTemplate("Marker", [](World& world) {
        SceneObject* marker = world.CreateTemplate("Marker");
        marker->AddComponent<TrackMarker>();
        return marker;
    });
    library.RegisterFields<TrackMarker>();
    RegisterWeaponTemplates(library);
}

}  // namespace epoch
