#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace epoch {

class Component;
class Engine;
class SceneObject;
class TransformWatcher;

// Told by the world before each walk of the update phase (see World::SetWalkListener).
class UpdateWalkListener {
public:
    virtual ~UpdateWalkListener() = default;
    // Before the walk begins: UpdateWalks() does not count it yet.
    virtual void BeforeUpdateWalk() = 0;
};

// Owns every scene object of one engine and runs their components' lifecycle.
//
// Objects live in realms: the templates (never active, outside every scene), the
// objects kept across loads, and one realm per loaded scene. Destruction is
// deferred to the end of the frame; handles read as absent from then on.
class World {
public:
    static constexpr std::uint32_t NoScene = 0;
    static constexpr std::uint32_t TemplateRealm = 1;
    static constexpr std::uint32_t PersistentRealm = 2;

    World(Engine& engine, HandleSpace& handles);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& GetEngine() const { return engine; }
    HandleSpace& Handles() { return handles; }

    // Creates an empty, active object under a parent (nullptr: a root of the
    // scene being built or the active scene).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Creates the root of a new template: an object tree outside every scene, never
    // active, whose components never run. Content code builds templates once.
    SceneObject* CreateTemplate(std::string name);

    // Copies a template or a live subtree as a new object: active flags, names,
    // tags, layers, placements and components (with their enabled flags and field
    // values). References inside the copied subtree are redirected to the copies.
    // Under a parent the copy keeps the source's local placement.
    SceneObject* Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    // The copy is placed at a world position with the given world rotation.
    SceneObject* Instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // The copy is placed at a world position and keeps the source's rotation.
    SceneObject* InstantiateAt(const SceneObject& source, const Vec3& position,
                               SceneObject* parent = nullptr);

    // Deferred to the end of the frame (disable steps, then destroy steps).
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Keeps a root object and its subtree (components, routines, tweens) across
    // scene loads. Logs and does nothing for an object that is not a root.
    void KeepAcrossLoads(SceneObject* object);

    // The first effectively active object with this exact name / tag (by creation
    // order), through an index.
    SceneObject* FindByName(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;

    std::size_t ObjectCount() const { return handles.objects.LiveCount(); }
    // Bumped whenever an object changes parent, so that a service that depends on
    // parents (the interface layout) looks again only after a change.
    std::uint64_t HierarchyVersion() const { return hierarchyVersion; }
    std::size_t ComponentCount() const { return handles.components.LiveCount(); }

    // The one system told about watched transforms (see Transform::SetWatchKey); nullptr for none.
    TransformWatcher* Watcher() const { return transformWatcher; }
    void SetWatcher(TransformWatcher* watcher) { transformWatcher = watcher; }

    // The update phase's walk. A component may park its per-frame step: the walk passes over it
    // as over a disabled one until it is unparked; nothing else of its lifecycle changes (a
    // disable, a destruction and a copy see it as any other). What it owes for the walks it
    // missed is its own to make up (the animators, see Animator).
    void ParkFrameStep(Component& component);
    void UnparkFrameStep(Component& component);
    // Walks of the update phase begun so far (one a frame).
    std::uint64_t UpdateWalks() const { return updateWalks; }
    // The walks that have gone past this component's place: those begun, less the current one
    // while the component's place in it (its execution order and creation) is still ahead.
    std::uint64_t WalksPassed(const Component& component) const;
    // The one listener told before each walk; nullptr for none.
    UpdateWalkListener* WalkListener() const { return walkListener; }
    void SetWalkListener(UpdateWalkListener* listener) { walkListener = listener; }

    // Frame phases, called by the engine.
    void RunStartPhase();
    void RunUpdatePhase();
    void RunEndOfFrame();
    void BroadcastAppPause(bool paused);

    // Scene realms, used by the scene manager.
    std::uint32_t ActiveScene() const { return activeScene; }
    void SetActiveScene(std::uint32_t sceneId) { activeScene = sceneId; }
    // Runs a builder that creates the scene's objects; their components' creation
    // steps run after the builder has returned, in execution order.
    void BuildScene(std::uint32_t sceneId, const std::function<void()>& builder);
    // Destroys every object of a realm now (disable, then destroy steps).
    void TearDownScene(std::uint32_t sceneId);
    // Destroys every live object of every realm now (templates are freed without steps).
    void TearDownAll();

    // Runs one lifecycle step of a component; an escaping exception is logged.
    template <class Fn>
    void Guard(Component& component, const char* step, Fn&& fn);
    void ReportException(const Component& component, const char* step, const char* what);

private:
    friend class SceneObject;
    friend class Component;

    // `tag`, when given, is the new object's tag from the start (a copy's), so it is
    // indexed once under it rather than under the default and then moved.
    SceneObject* NewObject(std::string name, std::uint32_t realm, const std::string* tag = nullptr);
    std::uint32_t DefaultRealm() const { return building ? buildingScene : activeScene; }
    static bool IsLiveRealm(std::uint32_t realm) { return realm != NoScene && realm != TemplateRealm; }

    // Lifecycle plumbing.
    void OnComponentAttached(Component& component);
    void OnComponentEnabledChanged(Component& component);
    void OnParentChanged(SceneObject& object);
    void OnActiveSelfChanged(SceneObject& object);
    void UpdateActivity(SceneObject& top);
    void RunActivation(std::vector<Component*>& batch);
    void Refresh(Component& component);
    void SetRealm(SceneObject& object, std::uint32_t realm);

    // Source id to copy id, in copying order; sorted by source id before the lookups.
    using CopyMap = std::vector<std::pair<ObjectId, ObjectId>>;
    SceneObject* CloneSubtree(const SceneObject& source, std::uint32_t realm, CopyMap& objectMap,
                              CopyMap& componentMap);
    SceneObject* FinishInstantiate(SceneObject* copy);

    void DestroyNow(std::vector<SceneObject*>& objects, std::vector<Component*>& components);
    void FreeObject(SceneObject* object);
    void FreeComponent(Component* component);
    void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) const;

    // Name and tag indexes.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;
    void IndexAdd(Index& index, const std::string& key, SceneObject* object);
    void IndexRemove(Index& index, const std::string& key, SceneObject* object);
    // From this many objects freed at once, they leave the indexes in one pass.
    static constexpr std::size_t kBulkUnindex = 64;
    // Drops the objects marked unindexed from every list in one pass.
    static void IndexDropUnindexed(Index& index);
    static SceneObject* IndexFirstActive(const Index& index, std::string_view key);

    // Reusable scratch lists; nested lifecycle calls each take their own.
    std::vector<Component*>& AcquireScratch();
    void ReleaseScratch();

    Engine& engine;
    HandleSpace& handles;
    std::vector<std::unique_ptr<SceneObject>> objects;  // by slot index
    std::uint64_t nextSerial = 1;
    std::uint64_t hierarchyVersion = 0;
    TransformWatcher* transformWatcher = nullptr;
    std::uint32_t activeScene = NoScene;
    std::uint32_t buildingScene = NoScene;
    bool building = false;
    std::vector<Component*> buildBatch;

    std::vector<Component*> frameList;  // sorted by (execution order, serial)
    std::vector<Component*> frameAdds;  // created this frame, merged before the update phase
    std::vector<Component*> frameMerge;
    // The end of frame's destroy batches and their working lists, kept for reuse.
    std::vector<SceneObject*> endObjects;
    std::vector<Component*> endComponents;
    std::vector<SceneObject*> destroyDoomed;
    std::vector<SceneObject*> destroyFreeing;
    int endOfFrameDepth = 0;
    int destroyDepth = 0;  // the merge's room, kept so a merge does not allocate
    bool frameListHasHoles = false;
    // The walk: how many began, whether one is under way, the component it runs (its place is
    // read only when asked) and that place, kept when the component is freed meanwhile.
    std::uint64_t updateWalks = 0;
    bool walking = false;
    const Component* walkCurrent = nullptr;
    mutable int walkOrder = 0;
    mutable std::uint64_t walkSerial = 0;
    UpdateWalkListener* walkListener = nullptr;
    std::vector<ObjectId> startQueue;  // component ids
    std::vector<ObjectId> startBatch;
    // A batch's sort keys, read once per component before the sort (kept room).
    struct StartEntry {
        std::uint64_t serial;
        ObjectId id;
        int order;
        bool alive;
    };
    std::vector<StartEntry> startOrder;
    std::vector<SceneObject*> destroyObjects;
    std::vector<Component*> destroyComponents;

    std::deque<std::vector<Component*>> scratch;  // a deque: a nested take keeps the outer lists in place
    std::size_t scratchDepth = 0;
    std::vector<SceneObject*> objectScratch;

    Index byName;
    Index byTag;
};

}  // namespace epoch

#include <exception>

#include "platform/scene/Component.h"

namespace epoch {

template <class Fn>
void World::Guard(Component& component, const char* step, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ReportException(component, step, e.what());
    } catch (...) {
        ReportException(component, step, "unknown exception");
    }
}

}  // namespace epoch
