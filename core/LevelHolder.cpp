/*
 * Builds an object's slash-separated path by prepending parent names until an ancestor holds a
 * LevelHolder, whose name is left out.
 */
#include "core/LevelHolder.h"

#include "platform/scene/SceneObject.h"

namespace epoch {

std::string LevelHolder::PathBelowLayout(const SceneObject& object) {
    std::string path = object.Name();
    for (const SceneObject* above = object.Parent(); above && !above->GetComponent<LevelHolder>();
         above = above->Parent())
        path = above->Name() + "/" + path;
    return path;
}

}  // namespace epoch
