/*
 * Keeps a scene object's name, tag, activation, components and place in the hierarchy. Activation,
 * parent and component changes are stored first and then reported to the world, which acts on the
 * finished state. Parent and child links are raw pointers held on both sides, and SetParent
 * updates the two together.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/World.h"

namespace epoch {

ObjectHandle::ObjectHandle(SceneObject* object) {
    if (object) {
        space = &object->GetWorld().Handles();
        id = object->Id();
        kind = Kind::Object;
    }
}

SceneObject::SceneObject(World& owningWorld, std::string objectName)
    : world(&owningWorld), name(std::move(objectName)), transform(*this) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const {
    return world->GetEngine();
}

void SceneObject::SetName(std::string newName) {
    if (newName == name) return;
    // The index is keyed by the name, so the entry leaves under the old name and returns under the
    // new one. Templates skip both steps.
    if (!IsTemplate()) world->IndexRemove(world->byName, name, this);
    name = std::move(newName);
    if (!IsTemplate()) world->IndexAdd(world->byName, name, this);
}

void SceneObject::SetTag(std::string newTag) {
    if (newTag == tag) return;
    if (!IsTemplate()) world->IndexRemove(world->byTag, tag, this);
    tag = std::move(newTag);
    if (!IsTemplate()) world->IndexAdd(world->byTag, tag, this);
}

void SceneObject::SetLayerRecursively(int newLayer) {
    SetLayer(newLayer);
    for (SceneObject* child : children) child->SetLayerRecursively(newLayer);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    world->OnActiveSelfChanged(*this);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPlacement) {
    if (newParent == parent) return;
    // Walking up from the new parent also catches newParent == this. A loop in the parent chain
    // would keep Root and IsChildOf from ending.
    for (SceneObject* p = newParent; p; p = p->parent)
        if (p == this) {
            GetEngine().GetLog().Error("Cannot make \"" + name + "\" a child of its own descendant \"" +
                                       newParent->name + "\"");
            return;
        }
    // Read while the old parent is still linked, because the world placement depends on it.
    Vec3 worldPosition = transform.Position();
    Quat worldRotation = transform.Rotation();
    Vec3 worldScale = transform.LossyScale();
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent = newParent;
    if (parent) parent->children.push_back(this);
    transform.InvalidateSubtree();
    if (keepWorldPlacement) {
        transform.SetPosition(worldPosition);
        transform.SetRotation(worldRotation);
        // Keep the world scale where the new parent's scale allows it.
        Vec3 parentScale = parent ? parent->transform.LossyScale() : Vec3::One();
        // Per axis: world scale 6 under parent scale 2 gives local 3. Under parent scale 0 no
        // local value can restore it, so 6 itself becomes the local scale.
        auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
        transform.SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                                 divide(worldScale.z, parentScale.z)});
    }
    world->OnParentChanged(*this);
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children[static_cast<std::size_t>(index)];
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (SceneObject* child : children)
        if (child->name == childName) return child;
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view path) const {
    // For "Hand/Weapon" the first pass finds Hand and leaves "Weapon"; the second finds Weapon and
    // empties the path. A missing name makes current null and ends the loop. An empty path never
    // leaves this object, which the return turns into nullptr.
    const SceneObject* current = this;
    while (current && !path.empty()) {
        std::size_t slash = path.find('/');
        current = current->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

int SceneObject::SiblingIndex() const {
    if (!parent) return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    // Starts at the object itself, so an object counts as a child of itself.
    for (const SceneObject* p = this; p; p = p->parent)
        if (p == &ancestor) return true;
    return false;
}

SceneObject& SceneObject::Root() {
    SceneObject* top = this;
    while (top->parent) top = top->parent;
    return *top;
}

bool SceneObject::IsTemplate() const {
    return sceneId == World::TemplateRealm;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& raw = *component;
    // The owner is set and the component listed before the world hears of it, since its creation
    // steps may run inside that call and use both. Moving the unique_ptr leaves the component
    // where it is, so raw stays valid.
    raw.ownerObject = this;
    components.push_back(std::move(component));
    ++componentAdditions;
    world->OnComponentAttached(raw);
}

}  // namespace epoch
