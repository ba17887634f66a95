#include "progress/StackablePagePool.h"

#include "content/ContentLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"
#include "progress/CalendarStackMovement.h"

namespace epoch {

namespace {

// The template's placement and activity on every object below the page (the same tree).
void ResetChildren(SceneObject& page, const SceneObject& prefab) {
    const int count = std::min(page.ChildCount(), prefab.ChildCount());
    for (int i = 0; i < count; ++i) {
        SceneObject& child = *page.Child(i);
        const SceneObject& source = *prefab.Child(i);
        const Transform& from = source.GetTransform();
        child.GetTransform().SetLocal(from.LocalPosition(), from.LocalRotation(), from.LocalScale());
        if (child.ActiveSelf() != source.ActiveSelf()) child.SetActive(source.ActiveSelf());
        ResetChildren(child, source);
    }
}

}  // namespace

void StackablePagePool::OnCreate() {
    Prefab();
}

const SceneObject* StackablePagePool::Prefab() {
    if (!stackablePagePrefab)
        if (const ContentLibrary* library = GetEngine().Services().Get<ContentLibrary>())
            stackablePagePrefab = ObjectHandle(library->Template("StackablePage"));
    return stackablePagePrefab.Get();
}

std::int32_t StackablePagePool::FreeCount() const {
    std::int32_t free = 0;
    for (const ObjectHandle& handle : made)
        if (const SceneObject* page = handle.Get(); page && !page->ActiveSelf()) ++free;
    return free;
}

void StackablePagePool::Fill(std::int32_t count) {
    made.reserve(static_cast<std::size_t>(std::max(count, 0)));
    const std::size_t before = made.size();
    while (Size() < count)
        if (!Make()) break;
    // Every stacked page but the bottom one rides the hand's grandparent: its child list
    // is grown now to hold them all, so stacking in play does not grow it.
    SceneObject* parent = Object().Parent();
    SceneObject* carrier = parent ? parent->Parent() : nullptr;
    if (!carrier) return;
    for (std::size_t i = before; i < made.size(); ++i)
        if (SceneObject* page = made[i].Get()) page->SetParent(carrier, false);
    for (std::size_t i = before; i < made.size(); ++i)
        if (SceneObject* page = made[i].Get()) page->SetParent(nullptr, false);
}

SceneObject* StackablePagePool::Make() {
    const SceneObject* prefab = Prefab();
    if (!prefab) {
        GetEngine().GetLog().Error("StackablePagePool: no stackable page template");
        return nullptr;
    }
    SceneObject* page = GetWorld().Instantiate(*prefab);
    page->SetActive(false);
    // What play adds to a page, made once: the animator's core (built on first use) and
    // the stack's follower, which the stack turns on for every page above the bottom one.
    // Its first pose resolves the animated children: done now, at the root, out of play.
    if (auto* animator = page->GetComponent<Animator>()) {
        page->SetActive(true);
        animator->Update(0);
        page->SetActive(false);
        animator->Rebind();
    }
    page->AddComponent<CalendarStackMovement>()->SetEnabled(false);
    made.emplace_back(page);
    return page;
}

SceneObject* StackablePagePool::Take(const Vec3& position) {
    const SceneObject* prefab = Prefab();
    if (!prefab) {
        GetEngine().GetLog().Error("StackablePagePool: no stackable page template");
        return nullptr;
    }
    SceneObject* page = nullptr;
    for (const ObjectHandle& handle : made) {
        SceneObject* candidate = handle.Get();
        if (candidate && !candidate->ActiveSelf()) {
            page = candidate;
            break;
        }
    }
    if (!page) page = Make();
    if (!page) return nullptr;
    Reset(*page, *prefab, position);
    return page;
}

void StackablePagePool::Reset(SceneObject& page, const SceneObject& prefab, const Vec3& position) {
    Tweens::Kill(page);
    page.SetActive(false);
    // As World::Instantiate places a copy: the template's placement at the root, then the point.
    page.SetParent(nullptr, false);
    const Transform& from = prefab.GetTransform();
    Transform& own = page.GetTransform();
    own.SetLocal(from.LocalPosition(), from.LocalRotation(), from.LocalScale());
    own.SetPosition(position);
    own.SetRotation(Quat::Identity());
    ResetChildren(page, prefab);
    if (auto* animator = page.GetComponent<Animator>()) animator->Rebind();
    if (auto* follower = page.GetComponent<CalendarStackMovement>()) {
        follower->SetEnabled(false);
        follower->Follow = false;
        follower->connectedNode = ObjectHandle();
    }
}

}  // namespace epoch
