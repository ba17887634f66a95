#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/scene/ObjectId.h"

namespace epoch {

class Component;
class SceneObject;
class HandleBase;

// Records every handle copied while a subtree is being copied, so that the copy's
// references into its own subtree can be redirected afterwards. Because every
// handle copy is seen, a component cannot forget to declare a reference field:
// there is nothing to declare.
class HandleCopyTracker {
public:
    void Add(HandleBase* handle) { handles.push_back(handle); }
    void Remove(HandleBase* handle);
    const std::vector<HandleBase*>& Handles() const { return handles; }

private:
    std::vector<HandleBase*> handles;
};

// The slot tables behind weak handles. A slot keeps a pointer and a generation;
// freeing a slot bumps the generation, so handles to it read as absent from then on.
class HandleTable {
public:
    struct Slot {
        void* pointer = nullptr;
        std::uint32_t generation = 1;
    };

    ObjectId Allocate(void* pointer);
    void Free(ObjectId id);
    void* Get(ObjectId id) const {
        if (id.index >= slots.size()) return nullptr;
        const Slot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.pointer : nullptr;
    }
    std::size_t LiveCount() const { return slots.size() - freeList.size(); }

private:
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeList;
};

// Everything a handle needs to resolve: the object and component tables of one
// world, and the tracker of a copy in progress.
struct HandleSpace {
    HandleTable objects;
    HandleTable components;
    HandleCopyTracker* copyInProgress = nullptr;
};

// Common part of object and component handles: which table, which slot.
class HandleBase {
public:
    enum class Kind : std::uint8_t { Object, Component };

    HandleBase() = default;
    HandleBase(const HandleBase& other) : space(other.space), id(other.id), kind(other.kind) { Track(); }
    HandleBase& operator=(const HandleBase& other) {
        space = other.space;
        id = other.id;
        kind = other.kind;
        Track();
        return *this;
    }
    ~HandleBase() {
        if (space && space->copyInProgress) space->copyInProgress->Remove(this);
    }

    ObjectId Id() const { return id; }
    Kind GetKind() const { return kind; }
    void Reset() { id = {}; }

    // Used by the copy machinery to point a copied reference at the copy.
    void Redirect(ObjectId newId) { id = newId; }

protected:
    HandleBase(HandleSpace* handleSpace, ObjectId handleId, Kind handleKind)
        : space(handleSpace), id(handleId), kind(handleKind) {}

    void* Resolve() const {
        return space ? (kind == Kind::Object ? space->objects : space->components).Get(id) : nullptr;
    }

    HandleSpace* space = nullptr;
    ObjectId id;
    Kind kind = Kind::Object;

private:
    void Track() {
        if (space && space->copyInProgress) space->copyInProgress->Add(this);
    }
};

// A weak reference to a scene object. Reads as absent (nullptr) once the object
// is destroyed; never dangles.
class ObjectHandle : public HandleBase {
public:
    ObjectHandle() = default;
    ObjectHandle(std::nullptr_t) {}
    // Defined in SceneObject.h.
    ObjectHandle(SceneObject* object);
    ObjectHandle(HandleSpace* handleSpace, ObjectId objectId)
        : HandleBase(handleSpace, objectId, Kind::Object) {}

    SceneObject* Get() const { return static_cast<SceneObject*>(Resolve()); }
    SceneObject* operator->() const { return Get(); }
    SceneObject& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectHandle& other) const { return id == other.id && space == other.space; }
    bool operator==(const SceneObject* object) const { return Get() == object; }
};

// A weak reference to a component of type T (or a subclass). Reads as absent once
// the component or its object is destroyed.
template <class T>
class ComponentHandle : public HandleBase {
public:
    ComponentHandle() = default;
    ComponentHandle(std::nullptr_t) {}
    template <class U>
    ComponentHandle(U* component) {
        if (component) {
            space = component->GetHandleSpace();
            id = component->ComponentId();
            kind = Kind::Component;
            // The tracker only matters when copying handles, not when making fresh ones.
        }
    }
    template <class U>
    ComponentHandle(const ComponentHandle<U>& other) : HandleBase(other) {
        static_assert(std::is_base_of_v<T, U>, "a handle converts only to a handle of a base class");
    }

    T* Get() const { return static_cast<T*>(static_cast<Component*>(Resolve())); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ComponentHandle& other) const { return id == other.id && space == other.space; }
    bool operator==(const T* component) const { return Get() == component; }

private:
    template <class>
    friend class ComponentHandle;
};

}  // namespace epoch
