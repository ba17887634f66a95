#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"

namespace epoch {

class Engine;
class World;

// One object of a scene: a name, a tag, a layer, an active flag, a placement, a
// place in the hierarchy and the components that give it behaviour. Objects are
// created and destroyed through the World; code keeps ObjectHandle references to
// them, never raw pointers across frames.
class SceneObject {
public:
    static constexpr const char* Untagged = "Untagged";

    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    World& GetWorld() const { return *world; }
    Engine& GetEngine() const;
    ObjectId Id() const { return id; }
    ObjectHandle Handle() { return ObjectHandle(this); }

    const std::string& Name() const { return name; }
    void SetName(std::string newName);
    const std::string& Tag() const { return tag; }
    void SetTag(std::string newTag);
    bool CompareTag(std::string_view other) const { return tag == other; }
    int Layer() const { return layer; }
    void SetLayer(int newLayer) {
        if (newLayer == layer) return;
        layer = newLayer;
        transform.NotifyWatcher();
    }
    // Sets the layer of this object and every descendant, inactive ones included.
    void SetLayerRecursively(int newLayer);

    // Activation. Changing it runs the enable/disable steps of every affected
    // component inside the call, down the hierarchy.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);

    // Hierarchy. Children keep a stable order; re-parenting appends to the new
    // parent and closes the gap in the old one.
    SceneObject* Parent() const { return parent; }
    // Moves the object under a new parent (nullptr: to the root of its scene).
    // keepWorldPlacement keeps where it is in the world; false keeps its local values.
    void SetParent(SceneObject* newParent, bool keepWorldPlacement = true);
    void Detach(bool keepWorldPlacement = true) { SetParent(nullptr, keepWorldPlacement); }
    int ChildCount() const { return static_cast<int>(children.size()); }
    SceneObject* Child(int index) const;
    SceneObject* FirstChild() const { return children.empty() ? nullptr : children.front(); }
    SceneObject* LastChild() const { return children.empty() ? nullptr : children.back(); }
    // The direct child with this exact name, or nullptr.
    SceneObject* FindChild(std::string_view childName) const;
    // A descendant by slash-separated path of names ("Hand/Weapon"), or nullptr.
    SceneObject* FindDescendant(std::string_view path) const;
    int SiblingIndex() const;
    bool IsChildOf(const SceneObject& ancestor) const;
    SceneObject& Root();

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }

    // Adds a component at run time; its creation (and enable) run inside the call
    // when the object is effectively active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    // The first component of type T (or of a subclass of T) on this object.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (!c->destroyPendingFlag)
                if (T* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (!c->destroyPendingFlag)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // On the parent object only.
    template <class T>
    T* GetComponentInParent() const {
        return parent ? parent->GetComponent<T>() : nullptr;
    }
    // On this object or the nearest ancestor that has one.
    template <class T>
    T* GetComponentInAncestors() const {
        for (const SceneObject* o = this; o; o = o->parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // On the child at an index.
    template <class T>
    T* GetComponentInChild(int index) const {
        SceneObject* child = Child(index);
        return child ? child->GetComponent<T>() : nullptr;
    }
    // Depth first, this object included.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        if (includeInactive || activeInHierarchy)
            if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    // Counts the components ever added to this object. Components only join at the end of
    // the list, so while it reads the same a search of the list that found no component of a
    // type would still find none (one being destroyed never comes back).
    std::uint32_t ComponentAdditions() const { return componentAdditions; }

    bool IsTemplate() const;
    bool IsDestroyed() const { return destroyPending; }
    // The scene the object lives in (templates and survivors have their own).
    std::uint32_t SceneId() const { return sceneId; }

private:
    friend class World;
    SceneObject(World& world, std::string name);

    void Attach(std::unique_ptr<Component> component);

    World* world;
    ObjectId id;
    std::uint64_t serial = 0;
    std::string name;
    std::string tag = Untagged;
    int layer = 0;
    bool activeSelf = true;
    bool unindexed = false;  // dropped from the name and tag indexes ahead of its freeing
    bool activeInHierarchy = false;
    bool destroyPending = false;
    std::uint32_t sceneId = 0;
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Component>> components;
    std::uint32_t componentAdditions = 0;
    Transform transform;
};

}  // namespace epoch
