/*
 * Keeps bullet models in a list indexed by weapon level and controls which one is visible.
 * Creation fills the list once; after that a subclass hides all models and then opens one, in that
 * order, because opening a model does not hide the others.
 */
#include "player/BulletHolder.h"

#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

namespace {

// Searches depth first: a child's whole subtree is tried before its next sibling, and the root
// itself is not tested.
SceneObject* FindBelow(SceneObject& root, const std::string& name) {
    for (int i = 0; i < root.ChildCount(); ++i) {
        SceneObject* child = root.Child(i);
        if (!child) continue;
        if (child->Name() == name) return child;
        if (SceneObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void BulletHolder::OnCreate() {
    if (!bulletMeshes.empty()) return;
    for (int level = 0;; ++level) {
        // The first missing number ends the list, so index and level stay equal: with models 0, 1
        // and 3 present, only 0 and 1 are stored.
        SceneObject* model = FindBelow(Object(), BulletName(level));
        if (!model) break;
        bulletMeshes.push_back(ObjectHandle(model));
    }
}

std::int32_t BulletHolder::WeaponLevel() const {
    const GameController* game = GameController::Instance(GetEngine());
    return game ? game->GunLevel : 0;
}

void BulletHolder::DisableAllBulletMesh() {
    for (const ObjectHandle& entry : bulletMeshes)
        if (SceneObject* model = entry.Get()) model->SetActive(false);
}

void BulletHolder::OpenCurrentBulletMesh(std::int32_t MeshIndex) {
    // A negative index, one past the end, or an empty handle all end up as null here.
    SceneObject* model = MeshIndex >= 0 && MeshIndex < static_cast<std::int32_t>(bulletMeshes.size())
                             ? bulletMeshes[static_cast<std::size_t>(MeshIndex)].Get()
                             : nullptr;
    if (model) {
        model->SetActive(true);
    } else if (!reportedMissingMesh) {
        reportedMissingMesh = true;
        GetEngine().GetLog().Error(std::string(TypeName()) + " on " + Object().Name() + ": no bullet model " +
                                   std::to_string(MeshIndex));
    }
}

}  // namespace epoch
