/*
 * Registers the target components with a content library and adds a check that walks a built
 * template tree from its root down. At each object CheckTree looks for the stickman and money
 * pickup components and tests that the children, parent tag or box volume their kind needs are
 * there. A missing part becomes an entry in the report, with the path PathOf spells from the root;
 * the walk goes on, so one pass gathers the problems of the whole tree.
 */
#include "content/templates/TargetTemplates.h"

#include <map>
#include <memory>

#include "content/ContentLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "track/EndGameManager.h"
#include "track/EndGameObstacleController.h"
#include "track/GameObstacleController.h"
#include "track/MoneyCollectableController.h"
#include "track/StackableController.h"
#include "track/StickmanBulletController.h"

namespace epoch {

namespace {

// The JSON path of a descendant, as the template file writes it.
std::string PathOf(const SceneObject& object, const SceneObject& root) {
    // The root itself, or an object without a parent, gives the empty path. The third child of the
    // root's first child gives "children[0].children[2]", since the recursion spells the parents
    // first.
    if (&object == &root || !object.Parent()) return "";
    const std::string above = PathOf(*object.Parent(), root);
    return (above.empty() ? "" : above + ".") + "children[" + std::to_string(object.SiblingIndex()) + "]";
}

// Searches depth first, at any depth, and returns the first match in child order, or null; the
// object itself is never tested.
SceneObject* FindBelow(const SceneObject& object, std::string_view name) {
    for (int i = 0; i < object.ChildCount(); ++i) {
        SceneObject* child = object.Child(i);
        if (child->Name() == name) return child;
        if (SceneObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

void CheckTree(const SceneObject& object, const SceneObject& root, const std::string& file,
               ContentReport& report) {
    // The path is spelled only for a problem: the check walks every object of every template built.
    auto problem = [&](const std::string& message) { report.Add(file, PathOf(object, root), message); };
    if (const auto* stickman = object.GetComponent<StickmanController>()) {
        using T = StickmanController::StickmanType;
        const T type = stickman->stickmanType;
        if (type == T::ShooterStickman || type == T::ThrowerStickman) {
            // The age decides between rocks and bullets, so either kind needs both.
            if (!object.FindChild("Bullet")) problem("stickman has no \"Bullet\" template child");
            if (!object.FindChild("Rock")) problem("stickman has no \"Rock\" template child");
            // Hand and Launch Point may sit anywhere below the stickman, for example inside a limb
            // of its model.
            if (!FindBelow(object, "Hand")) problem("thrower has no \"Hand\" to hold its rock");
            if (!FindBelow(object, "Launch Point")) problem("stickman has no \"Launch Point\"");
        }
        if (type == T::PusherStickman || type == T::KickerStickman || type == T::PuncherStickman) {
            // Only the direct parent counts: a gate further up the tree doesn't satisfy the check.
            const SceneObject* parent = object.Parent();
            if (!parent || !parent->CompareTag("Gate"))
                problem("stickman has no gate (a parent tagged \"Gate\")");
        }
    }
    if (object.GetComponent<MoneyCollectableController>() && !object.GetComponent<BoxCollider>())
        problem("money pickup has no box volume");
    for (int i = 0; i < object.ChildCount(); ++i) CheckTree(*object.Child(i), root, file, report);
}

}  // namespace

void CheckTargetTemplate(const SceneObject& root, const std::string& file, ContentReport& report) {
    CheckTree(root, root, file, report);
}

void RegisterTargetComponents(ContentLibrary& library) {
    library.AddTemplateCheck(&CheckTargetTemplate);
    library.RegisterComponent<GameObstacleController>();
    library.RegisterComponent<EndGameObstacleController>();
    library.RegisterComponent<EndGameManager>();
    library.RegisterComponent<StackableController>();
    library.RegisterComponent<MoneyCollectableController>();
    library.RegisterComponent<StickmanController>();
    library.RegisterComponent<StickmanBulletController>();
}

}  // namespace epoch
