#include "platform/scene/World.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

World::World(Engine& owningEngine, HandleSpace& handleSpace) : engine(owningEngine), handles(handleSpace) {}

World::~World() {
    // Tear down without running game steps: the engine is going away.
    for (auto& object : objects)
        if (object) object->components.clear();
    objects.clear();
}

SceneObject* World::NewObject(std::string name, std::uint32_t realm, const std::string* tag) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject* raw = object.get();
    if (tag) raw->tag = *tag;
    raw->id = handles.objects.Allocate(raw);
    raw->serial = nextSerial++;
    raw->sceneId = realm;
    if (objects.size() <= raw->id.index) objects.resize(raw->id.index + 1);
    objects[raw->id.index] = std::move(object);
    if (realm != TemplateRealm) {
        IndexAdd(byName, raw->name, raw);
        IndexAdd(byTag, raw->tag, raw);
    }
    return raw;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* object = NewObject(std::move(name), parent ? parent->sceneId : DefaultRealm());
    if (parent) {
        object->parent = parent;
        parent->children.push_back(object);
    }
    object->activeInHierarchy =
        object->activeSelf && (parent ? parent->activeInHierarchy : IsLiveRealm(object->sceneId));
    return object;
}

SceneObject* World::CreateTemplate(std::string name) {
    SceneObject* object = NewObject(std::move(name), TemplateRealm);
    object->activeInHierarchy = false;
    return object;
}

// ----------------------------------------------------------------------------
// Copies

SceneObject* World::CloneSubtree(const SceneObject& source, std::uint32_t realm, CopyMap& objectMap,
                                 CopyMap& componentMap) {
    SceneObject* copy = NewObject(source.name, realm, &source.tag);
    objectMap.emplace_back(source.id, copy->id);
    copy->components.reserve(source.components.size());
    copy->children.reserve(source.children.size());
    copy->layer = source.layer;
    copy->activeSelf = source.activeSelf;
    const Transform& t = source.transform;
    copy->transform.SetLocal(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    for (const auto& component : source.components) {
        if (component->destroyPendingFlag) continue;
        std::unique_ptr<Component> clone = component->CloneComponent();
        const Component* cloned = clone.get();
        const Component* original = component.get();
        if (!cloned || typeid(*cloned) != typeid(*original)) {
            engine.GetLog().Error("Copy of \"" + source.name + "\": component " +
                                  std::string(component->TypeName()) +
                                  " cannot be copied (its class lacks EPOCH_COMPONENT); left out");
            continue;
        }
        Component* raw = clone.get();
        raw->ownerObject = copy;
        raw->componentId = handles.components.Allocate(raw);
        raw->creationSerial = nextSerial++;
        componentMap.emplace_back(component->componentId, raw->componentId);
        copy->components.push_back(std::move(clone));
        ++copy->componentAdditions;
    }
    for (const SceneObject* child : source.children) {
        if (child->destroyPending) continue;
        SceneObject* childCopy = CloneSubtree(*child, realm, objectMap, componentMap);
        childCopy->parent = copy;
        copy->children.push_back(childCopy);
    }
    return copy;
}

SceneObject* World::Instantiate(const SceneObject& source, SceneObject* parent) {
    // Flat maps: a copy made in play (a pooled projectile, a whole model's subtree)
    // then costs two lists instead of a node per object and per component.
    CopyMap objectMap;
    CopyMap componentMap;
    objectMap.reserve(32);
    componentMap.reserve(64);
    HandleCopyTracker tracker;
    HandleCopyTracker* outer = handles.copyInProgress;
    handles.copyInProgress = &tracker;
    std::uint32_t realm = parent ? parent->sceneId : DefaultRealm();
    SceneObject* copy = CloneSubtree(source, realm, objectMap, componentMap);
    handles.copyInProgress = outer;

    // Point references into the copied subtree at the copies; others stay.
    auto bySource = [](const std::pair<ObjectId, ObjectId>& a, const std::pair<ObjectId, ObjectId>& b) {
        return a.first.index != b.first.index ? a.first.index < b.first.index
                                              : a.first.generation < b.first.generation;
    };
    std::sort(objectMap.begin(), objectMap.end(), bySource);
    std::sort(componentMap.begin(), componentMap.end(), bySource);
    for (HandleBase* handle : tracker.Handles()) {
        const CopyMap& map = handle->GetKind() == HandleBase::Kind::Object ? objectMap : componentMap;
        const std::pair<ObjectId, ObjectId> key{handle->Id(), ObjectId{}};
        auto found = std::lower_bound(map.begin(), map.end(), key, bySource);
        if (found != map.end() && found->first == handle->Id()) handle->Redirect(found->second);
    }

    if (parent) {
        copy->parent = parent;
        parent->children.push_back(copy);
    }
    copy->transform.InvalidateSubtree();
    return FinishInstantiate(copy);
}

SceneObject* World::Instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    SceneObject* copy = Instantiate(source, parent);
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(rotation);
    return copy;
}

SceneObject* World::InstantiateAt(const SceneObject& source, const Vec3& position, SceneObject* parent) {
    SceneObject* copy = Instantiate(source, parent);
    copy->transform.SetPosition(position);
    return copy;
}

SceneObject* World::FinishInstantiate(SceneObject* copy) {
    // Work out activity for the new subtree, then run creation and enable steps.
    objectScratch.clear();
    CollectSubtree(*copy, objectScratch);
    std::vector<Component*>& batch = AcquireScratch();
    for (SceneObject* object : objectScratch) {
        object->activeInHierarchy = object->activeSelf && (object->parent ? object->parent->activeInHierarchy
                                                                          : IsLiveRealm(object->sceneId));
        for (auto& component : object->components) batch.push_back(component.get());
    }
    if (copy->sceneId == TemplateRealm) {
        // A copy made into a template stays a template.
    } else if (building) {
        buildBatch.insert(buildBatch.end(), batch.begin(), batch.end());
    } else {
        RunActivation(batch);
    }
    ReleaseScratch();
    return copy;
}

// ----------------------------------------------------------------------------
// Lifecycle

std::vector<Component*>& World::AcquireScratch() {
    if (scratch.size() <= scratchDepth) scratch.emplace_back();
    std::vector<Component*>& list = scratch[scratchDepth++];
    list.clear();
    return list;
}

void World::ReleaseScratch() {
    --scratchDepth;
}

void World::OnComponentAttached(Component& component) {
    component.componentId = handles.components.Allocate(&component);
    component.creationSerial = nextSerial++;
    SceneObject& object = *component.ownerObject;
    if (object.sceneId == TemplateRealm) return;
    if (building) {
        buildBatch.push_back(&component);
        return;
    }
    std::vector<Component*>& batch = AcquireScratch();
    batch.push_back(&component);
    RunActivation(batch);
    ReleaseScratch();
}

void World::RunActivation(std::vector<Component*>& batch) {
    // Creation serials are unique, so the order is total and a plain sort gives the
    // stable order without the buffer a stable sort allocates on every activation.
    std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->creationSerial < b->creationSerial;
    });
    for (Component* component : batch) {
        if (!component->ownerObject->activeInHierarchy || component->ownerObject->sceneId == TemplateRealm)
            continue;
        if (!component->createdFlag) {
            if (component->destroyPendingFlag) continue;
            component->createdFlag = true;
            // Components without a per-frame step of their own never enter the list.
            if (component->HasFrameStep()) frameAdds.push_back(component);
            Guard(*component, "creation step", [&] { component->OnCreate(); });
        }
        Refresh(*component);
    }
}

void World::Refresh(Component& component) {
    bool shouldRun = component.createdFlag && component.enabledFlag &&
                     component.ownerObject->activeInHierarchy &&
                     component.ownerObject->sceneId != TemplateRealm;
    if (shouldRun == component.enableRunFlag) return;
    component.enableRunFlag = shouldRun;
    if (shouldRun) {
        if (!component.startedFlag && !component.startQueuedFlag) {
            component.startQueuedFlag = true;
            startQueue.push_back(component.componentId);
        }
        Guard(component, "enable step", [&] { component.OnEnable(); });
    } else {
        Guard(component, "disable step", [&] { component.OnDisable(); });
    }
}

void World::OnComponentEnabledChanged(Component& component) {
    if (building) return;
    Refresh(component);
}

void World::OnActiveSelfChanged(SceneObject& object) {
    if (object.sceneId == TemplateRealm) return;
    UpdateActivity(object);
}

void World::OnParentChanged(SceneObject& object) {
    ++hierarchyVersion;
    std::uint32_t realm = object.parent ? object.parent->sceneId
                                        : (object.sceneId == TemplateRealm ? TemplateRealm : object.sceneId);
    if (realm != object.sceneId) SetRealm(object, realm);
    UpdateActivity(object);
}

void World::SetRealm(SceneObject& object, std::uint32_t realm) {
    bool wasTemplate = object.sceneId == TemplateRealm;
    object.sceneId = realm;
    if (wasTemplate && realm != TemplateRealm) {
        IndexAdd(byName, object.name, &object);
        IndexAdd(byTag, object.tag, &object);
    } else if (!wasTemplate && realm == TemplateRealm) {
        IndexRemove(byName, object.name, &object);
        IndexRemove(byTag, object.tag, &object);
    }
    for (SceneObject* child : object.children) SetRealm(*child, realm);
}

void World::UpdateActivity(SceneObject& top) {
    // Set every flag of the subtree first, so that steps see a consistent hierarchy,
    // then run the steps of the components whose object changed.
    std::vector<Component*>& changed = AcquireScratch();
    bool activated = false;
    struct Walker {
        World& world;
        std::vector<Component*>& changed;
        bool& activated;
        void Walk(SceneObject& object) {
            bool parentActive =
                object.parent ? object.parent->activeInHierarchy : IsLiveRealm(object.sceneId);
            bool now = object.activeSelf && parentActive && object.sceneId != TemplateRealm;
            if (now == object.activeInHierarchy) return;  // nothing below changes either
            object.activeInHierarchy = now;
            activated = now;
            for (auto& component : object.components) changed.push_back(component.get());
            for (SceneObject* child : object.children) Walk(*child);
        }
    };
    Walker{*this, changed, activated}.Walk(top);
    if (!building && !changed.empty()) {
        if (activated) {
            RunActivation(changed);
        } else {
            for (Component* component : changed) Refresh(*component);
        }
    }
    ReleaseScratch();
}

void World::RunStartPhase() {
    while (!startQueue.empty()) {
        startBatch.swap(startQueue);
        startQueue.clear();
        // Each component's order and serial are read once, not at every comparison (a
        // level's first frame starts a few thousand). Creation serials are unique, so
        // the order of the live components is total (the gone ones, skipped below, come
        // last): a plain sort gives the stable order without the buffer a stable sort
        // allocates.
        startOrder.clear();
        for (ObjectId id : startBatch) {
            if (auto* c = static_cast<Component*>(handles.components.Get(id)))
                startOrder.push_back({c->creationSerial, id, c->ExecutionOrder(), true});
            else
                startOrder.push_back({0, id, 0, false});
        }
        std::sort(startOrder.begin(), startOrder.end(), [](const StartEntry& a, const StartEntry& b) {
            if (!a.alive || !b.alive) return a.alive && !b.alive;
            return a.order != b.order ? a.order < b.order : a.serial < b.serial;
        });
        for (const StartEntry& entry : startOrder) {
            const ObjectId id = entry.id;
            auto* component = static_cast<Component*>(handles.components.Get(id));
            if (!component) continue;
            component->startQueuedFlag = false;
            if (component->startedFlag || !component->enableRunFlag) continue;
            component->startedFlag = true;
            Guard(*component, "before-first-frame step", [&] { component->OnStart(); });
        }
        startBatch.clear();
    }
}

void World::RunUpdatePhase() {
    if (!frameAdds.empty()) {
        auto before = [](const Component* a, const Component* b) {
            int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
            return oa != ob ? oa < ob : a->creationSerial < b->creationSerial;
        };
        // The order is total (unique serials): plain sorts, and a merge into a kept
        // room, give the stable order without the buffers the stable forms allocate.
        std::sort(frameAdds.begin(), frameAdds.end(), before);
        for (Component* component : frameAdds) component->inFrameListFlag = true;
        if (frameListHasHoles) {
            frameList.erase(std::remove(frameList.begin(), frameList.end(), nullptr), frameList.end());
            frameListHasHoles = false;
        }
        frameMerge.clear();
        frameMerge.reserve(frameList.size() + frameAdds.size());
        std::merge(frameList.begin(), frameList.end(), frameAdds.begin(), frameAdds.end(),
                   std::back_inserter(frameMerge), before);
        frameList.swap(frameMerge);
        frameAdds.clear();
    }
    if (walkListener) walkListener->BeforeUpdateWalk();
    ++updateWalks;
    walking = true;
    const std::size_t count = frameList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = frameList[i];
        // The parked first: in a busy level most of the list is parked animators.
        if (component && !component->frameStepParkedFlag && component->enableRunFlag &&
            component->startedFlag) {
            walkCurrent = component;
            Guard(*component, "per-frame step", [component] { component->OnUpdate(); });
        }
    }
    walking = false;
    walkCurrent = nullptr;
}

void World::ParkFrameStep(Component& component) {
    component.frameStepParkedFlag = true;
}

void World::UnparkFrameStep(Component& component) {
    component.frameStepParkedFlag = false;
}

std::uint64_t World::WalksPassed(const Component& component) const {
    if (!walking) return updateWalks;
    if (walkCurrent != nullptr) {
        walkOrder = walkCurrent->ExecutionOrder();
        walkSerial = walkCurrent->creationSerial;
    }
    const int order = component.ExecutionOrder();
    const bool ahead = order != walkOrder ? order > walkOrder : component.creationSerial > walkSerial;
    return ahead ? updateWalks - 1 : updateWalks;
}

void World::BroadcastAppPause(bool paused) {
    // Rare, so it walks every object rather than keeping a list of its own: the frame
    // list holds only components with a per-frame step.
    std::vector<Component*> listeners;
    for (const auto& object : objects) {
        if (!object || object->sceneId == TemplateRealm) continue;
        for (const auto& component : object->components)
            if (component->enableRunFlag) listeners.push_back(component.get());
    }
    std::stable_sort(listeners.begin(), listeners.end(), [](const Component* a, const Component* b) {
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->creationSerial < b->creationSerial;
    });
    for (Component* component : listeners)
        if (component->enableRunFlag && !component->destroyStepRunFlag)
            Guard(*component, "app pause step", [&] { component->OnAppPause(paused); });
}

void World::ReportException(const Component& component, const char* step, const char* what) {
    engine.GetLog().Error("Exception in " + std::string(component.TypeName()) + " " + step + " on \"" +
                          component.ownerObject->name + "\": " + what);
}

// ----------------------------------------------------------------------------
// Destruction

void World::Destroy(SceneObject* object) {
    if (!object || object->destroyPending) return;
    object->destroyPending = true;
    destroyObjects.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroyPendingFlag) return;
    component->destroyPendingFlag = true;
    destroyComponents.push_back(component);
}

void World::CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) const {
    out.push_back(&object);
    for (SceneObject* child : object.children) CollectSubtree(*child, out);
}

void World::RunEndOfFrame() {
    // Steps run here may destroy more; keep going until nothing is left.
    // The batches are kept lists swapped with the pending ones, so a destroy in play
    // (a pickup's flight ending) allocates nothing; a nested call uses its own.
    const bool nested = endOfFrameDepth > 0;
    ++endOfFrameDepth;
    while (!destroyObjects.empty() || !destroyComponents.empty()) {
        std::vector<SceneObject*> nestedObjects;
        std::vector<Component*> nestedComponents;
        std::vector<SceneObject*>& objectBatch = nested ? nestedObjects : endObjects;
        std::vector<Component*>& componentBatch = nested ? nestedComponents : endComponents;
        objectBatch.swap(destroyObjects);
        componentBatch.swap(destroyComponents);
        DestroyNow(objectBatch, componentBatch);
        objectBatch.clear();
        componentBatch.clear();
    }
    --endOfFrameDepth;
}

void World::DestroyNow(std::vector<SceneObject*>& roots, std::vector<Component*>& loose) {
    // Kept lists (a nested call, should a step tear down at once, uses its own).
    const bool nested = destroyDepth > 0;
    ++destroyDepth;
    std::vector<SceneObject*> nestedDoomed;
    std::vector<SceneObject*> nestedFreeing;
    std::vector<SceneObject*>& doomed = nested ? nestedDoomed : destroyDoomed;
    std::vector<SceneObject*>& freeing = nested ? nestedFreeing : destroyFreeing;
    doomed.clear();
    freeing.clear();
    for (SceneObject* root : roots) {
        // A descendant of another doomed root is handled with that root.
        bool covered = false;
        for (SceneObject* p = root->parent; p; p = p->parent)
            if (p->destroyPending) covered = true;
        if (!covered) CollectSubtree(*root, doomed);
    }
    for (SceneObject* object : doomed) object->destroyPending = true;

    std::vector<Component*>& components = AcquireScratch();
    for (SceneObject* object : doomed)
        for (auto& component : object->components) {
            component->destroyPendingFlag = true;
            components.push_back(component.get());
        }
    for (Component* component : loose)
        if (!component->ownerObject->destroyPending) components.push_back(component);

    for (Component* component : components)
        if (component->enableRunFlag) {
            component->enableRunFlag = false;
            Guard(*component, "disable step", [&] { component->OnDisable(); });
        }
    for (Component* component : components)
        if (component->createdFlag && !component->destroyStepRunFlag) {
            component->destroyStepRunFlag = true;
            Guard(*component, "destroy step", [&] { component->OnDestroy(); });
        }

    ReleaseScratch();
    for (Component* component : loose)
        if (!component->ownerObject->destroyPending) FreeComponent(component);
    for (SceneObject* root : roots) {
        bool covered = false;
        for (SceneObject* p = root->parent; p; p = p->parent)
            if (p->destroyPending) covered = true;
        if (!covered) freeing.push_back(root);
    }
    // A large batch (a scene's tear-down) leaves the indexes in one pass over
    // them: one by one, each removal would shift the rest of its tag's list.
    if (doomed.size() >= kBulkUnindex) {
        doomed.clear();
        for (SceneObject* root : freeing) CollectSubtree(*root, doomed);
        for (SceneObject* object : doomed) object->unindexed = true;
        IndexDropUnindexed(byName);
        IndexDropUnindexed(byTag);
    }
    for (SceneObject* root : freeing) FreeObject(root);
    doomed.clear();
    freeing.clear();
    --destroyDepth;
}

void World::FreeComponent(Component* component) {
    if (component == walkCurrent) {
        // Freed inside its own step (a scene torn down from it): the walk's place stays known.
        walkOrder = component->ExecutionOrder();
        walkSerial = component->creationSerial;
        walkCurrent = nullptr;
    }
    if (component->inFrameListFlag) {
        auto it = std::lower_bound(frameList.begin(), frameList.end(), component,
                                   [](const Component* a, const Component* b) {
                                       if (!a) return false;  // holes never come before a live entry
                                       int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
                                       return oa != ob ? oa < ob : a->creationSerial < b->creationSerial;
                                   });
        // Holes break the ordering for lower_bound; fall back to a scan when needed.
        if (it == frameList.end() || *it != component)
            it = std::find(frameList.begin(), frameList.end(), component);
        if (it != frameList.end()) {
            *it = nullptr;
            frameListHasHoles = true;
        }
    } else {
        auto it = std::find(frameAdds.begin(), frameAdds.end(), component);
        if (it != frameAdds.end()) frameAdds.erase(it);
    }
    auto bi = std::find(buildBatch.begin(), buildBatch.end(), component);
    if (bi != buildBatch.end()) buildBatch.erase(bi);
    // The component's tweens end with it, found through the tweens' index.
    engine.Tweens().EndAllLinkedTo(HandleLiveness::ComponentOwnerId(component->componentId));
    handles.components.Free(component->componentId);
    auto& list = component->ownerObject->components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == component) {
            list.erase(it);
            break;
        }
}

void World::FreeObject(SceneObject* object) {
    // Children first, so each frees its own components and slot.
    while (!object->children.empty()) FreeObject(object->children.back());
    while (!object->components.empty()) FreeComponent(object->components.back().get());
    if (object->parent) {
        // Children go last first (above, and in a tear-down's walk): look from the end.
        auto& siblings = object->parent->children;
        siblings.erase(std::find(siblings.rbegin(), siblings.rend(), object).base() - 1);
    }
    if (object->sceneId != TemplateRealm && !object->unindexed) {
        IndexRemove(byName, object->name, object);
        IndexRemove(byTag, object->tag, object);
    }
    ObjectId id = object->id;
    engine.Tweens().EndAllLinkedTo(id);
    handles.objects.Free(id);
    objects[id.index].reset();
}

void World::KeepAcrossLoads(SceneObject* object) {
    if (!object) return;
    if (object->parent) {
        engine.GetLog().Error("Only a root object can be kept across scene loads: \"" + object->name + "\"");
        return;
    }
    if (object->sceneId == TemplateRealm) return;
    SetRealm(*object, PersistentRealm);
}

// ----------------------------------------------------------------------------
// Scenes

void World::BuildScene(std::uint32_t sceneId, const std::function<void()>& builder) {
    bool wasBuilding = building;
    std::uint32_t outerScene = buildingScene;
    building = true;
    buildingScene = sceneId;
    std::vector<Component*> outerBatch;
    outerBatch.swap(buildBatch);
    try {
        builder();
    } catch (const std::exception& e) {
        engine.GetLog().Error(std::string("Exception while building a scene: ") + e.what());
    }
    building = wasBuilding;
    buildingScene = outerScene;
    std::vector<Component*> batch;
    batch.swap(buildBatch);
    buildBatch.swap(outerBatch);
    RunActivation(batch);
}

void World::TearDownScene(std::uint32_t sceneId) {
    // Destructions already asked for happen first, so nothing is freed twice.
    RunEndOfFrame();
    std::vector<SceneObject*> roots;
    for (auto& object : objects)
        if (object && object->sceneId == sceneId && !object->parent) {
            object->destroyPending = true;
            roots.push_back(object.get());
        }
    std::vector<Component*> none;
    DestroyNow(roots, none);
    RunEndOfFrame();
}

void World::TearDownAll() {
    RunEndOfFrame();
    std::vector<SceneObject*> roots;
    for (auto& object : objects)
        if (object && !object->parent && object->sceneId != TemplateRealm) {
            object->destroyPending = true;
            roots.push_back(object.get());
        }
    std::vector<Component*> none;
    DestroyNow(roots, none);
    RunEndOfFrame();
}

// ----------------------------------------------------------------------------
// Indexes

void World::IndexAdd(Index& index, const std::string& key, SceneObject* object) {
    auto& list = index[key];
    // A new object is the newest: it goes at the end, without a search through a list of thousands.
    if (list.empty() || list.back()->serial < object->serial) {
        list.push_back(object);
        return;
    }
    auto serialBefore = [](const SceneObject* a, const SceneObject* b) { return a->serial < b->serial; };
    list.insert(std::lower_bound(list.begin(), list.end(), object, serialBefore), object);
}

void World::IndexRemove(Index& index, const std::string& key, SceneObject* object) {
    auto found = index.find(key);
    if (found == index.end()) return;
    auto& list = found->second;
    auto serialBefore = [](const SceneObject* a, const SceneObject* b) { return a->serial < b->serial; };
    // The list is in creation order and serials are unique: a binary search finds
    // the object (a common tag lists thousands, and a load or tear-down frees them all).
    auto it = std::lower_bound(list.begin(), list.end(), object, serialBefore);
    if (it != list.end() && *it == object) list.erase(it);
    // An emptied list stays: a name that comes and goes in play (an object renamed,
    // a pooled copy made again) would otherwise allocate its entry each time.
    // A large removal (a scene's tear-down) drops the empty ones.
}

void World::IndexDropUnindexed(Index& index) {
    for (auto it = index.begin(); it != index.end();) {
        std::erase_if(it->second, [](const SceneObject* object) { return object->unindexed; });
        it = it->second.empty() ? index.erase(it) : std::next(it);
    }
}

SceneObject* World::IndexFirstActive(const Index& index, std::string_view key) {
    auto found = index.find(key);
    if (found == index.end()) return nullptr;
    for (SceneObject* object : found->second)
        if (object->activeInHierarchy && !object->destroyPending) return object;
    return nullptr;
}

SceneObject* World::FindByName(std::string_view name) const {
    return IndexFirstActive(byName, name);
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    return IndexFirstActive(byTag, tag);
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    auto found = byTag.find(tag);
    if (found == byTag.end()) return;
    for (SceneObject* object : found->second)
        if (object->activeInHierarchy && !object->destroyPending) out.push_back(object);
}

}  // namespace epoch
