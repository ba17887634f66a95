/*
 * Checks the object tree and the lookups built on it: child order, reparenting, search by name and
 * tag, layers, component queries and handles. Tests build small trees in one World and inspect
 * them directly. Destruction takes effect only at the end of a frame, so a test that destroys
 * objects steps the engine once before expecting them to be gone. Lookups by name and tag answer
 * with the earliest created object that is active, an order that has to survive renames, retagging
 * and mass removal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "tests/platform/scene/Probe.h"

namespace epoch {
namespace {

class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }
    World& world() { return engine.GetWorld(); }
    CapturingLogSink log;  // outlives the engine
    Engine engine;
};

TEST_F(HierarchyTest, ChildOrderIsStableAndReparentingClosesTheGap) {
    SceneObject* a = world().CreateObject("A");
    SceneObject* b = world().CreateObject("B");
    SceneObject* c1 = world().CreateObject("c1", a);
    SceneObject* c2 = world().CreateObject("c2", a);
    SceneObject* c3 = world().CreateObject("c3", a);
    EXPECT_EQ(a->ChildCount(), 3);
    EXPECT_EQ(a->FirstChild(), c1);
    EXPECT_EQ(a->LastChild(), c3);
    // Gives b a child beforehand, so that c2 must be appended at index 1.
    world().CreateObject("b1", b);
    c2->SetParent(b);
    EXPECT_EQ(a->ChildCount(), 2);
    EXPECT_EQ(a->Child(0), c1);
    EXPECT_EQ(a->Child(1), c3);
    EXPECT_EQ(b->LastChild(), c2);
    EXPECT_EQ(c2->SiblingIndex(), 1);
    // An index past the end gives null.
    EXPECT_EQ(a->Child(5), nullptr);
    c2->Detach();
    EXPECT_EQ(c2->Parent(), nullptr);
    EXPECT_EQ(b->ChildCount(), 1);
}

TEST_F(HierarchyTest, ReparentingKeepsWorldPlacementOrLocalValues) {
    SceneObject* parent = world().CreateObject("P");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale(2);
    SceneObject* child = world().CreateObject("C");
    child->GetTransform().SetPosition({12, 2, 0});
    child->SetParent(parent);
    EXPECT_NEAR(child->GetTransform().Position().x, 12, 1e-4);
    // The child keeps its world place: (12 - 10) / 2 = 1 for local x, and 1 / 2 = 0.5 for local
    // scale.
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, 1, 1e-4);
    EXPECT_NEAR(child->GetTransform().LocalScale().x, 0.5f, 1e-4);

    SceneObject* other = world().CreateObject("O");
    other->SetParent(parent, false);
    other->GetTransform().SetLocalPosition({1, 0, 0});
    SceneObject* other2 = world().CreateObject("O2");
    other2->GetTransform().SetLocalPosition({1, 0, 0});
    // With false the local values stay and the world place changes: 10 + 2 * 1 = 12.
    other2->SetParent(parent, false);
    EXPECT_NEAR(other2->GetTransform().Position().x, 12, 1e-4);
}

// The refused call leaves the tree as it was and logs an error. Accepting it would create a cycle
// between a and b.
TEST_F(HierarchyTest, CannotParentUnderOwnDescendant) {
    SceneObject* a = world().CreateObject("A");
    SceneObject* b = world().CreateObject("B", a);
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_TRUE(log.ContainsError("own descendant"));
}

TEST_F(HierarchyTest, FindByNameAndTagUsesFirstActiveByCreation) {
    SceneObject* first = world().CreateObject("Gate");
    SceneObject* second = world().CreateObject("Gate");
    // Tagged in reverse order on purpose: the result must follow creation order, not the order in
    // which tags were set.
    second->SetTag("Gate");
    first->SetTag("Gate");
    EXPECT_EQ(world().FindByName("Gate"), first);
    EXPECT_EQ(world().FindWithTag("Gate"), first);
    first->SetActive(false);
    EXPECT_EQ(world().FindByName("Gate"), second);
    EXPECT_EQ(world().FindWithTag("Gate"), second);
    second->SetName("Renamed");
    // The only other Gate is inactive, so the old name finds nothing as soon as second is renamed.
    EXPECT_EQ(world().FindByName("Gate"), nullptr);
    EXPECT_EQ(world().FindByName("Renamed"), second);
    second->SetTag(SceneObject::Untagged);
    EXPECT_TRUE(second->CompareTag("Untagged"));
    EXPECT_EQ(world().FindWithTag("Gate"), nullptr);
    // Shares the name with second, so once second is destroyed only the template could match.
    SceneObject* templ = world().CreateTemplate("Renamed");
    (void)templ;
    world().Destroy(second);
    engine.StepFrames(1);
    EXPECT_EQ(world().FindByName("Renamed"), nullptr) << "templates are never found";
}

// A batch large enough to leave the indexes in one pass (a scene's tear-down)
// takes out exactly its own objects: the survivors sharing their names and tags
// are still found, in creation order, and names freed entirely are gone.
TEST_F(HierarchyTest, DestroyingManyAtOnceKeepsTheSurvivorsFindable) {
    std::vector<SceneObject*> doomed;
    std::vector<SceneObject*> kept;
    for (int i = 0; i < 300; ++i) {
        SceneObject* object = world().CreateObject(i % 3 == 0 ? "Shared" : "Gone" + std::to_string(i));
        object->SetTag(i % 2 == 0 ? "Even" : "Odd");
        // The child has no separate entry in either vector; it goes when its root is destroyed.
        world().CreateObject("Child", object)->SetTag("Even");
        (i % 3 == 0 && i % 5 == 0 ? kept : doomed).push_back(object);
    }
    // Multiples of 15 are kept, which gives 20 roots. The other 280 leave together with their
    // children, 560 objects in one frame.
    for (SceneObject* object : doomed) world().Destroy(object);
    engine.StepFrames(1);
    EXPECT_EQ(world().FindByName("Shared"), kept[0]);
    EXPECT_EQ(world().FindByName("Gone1"), nullptr);
    std::vector<SceneObject*> evens;
    world().FindAllWithTag("Even", evens);
    // Every kept root (i a multiple of 15) is even when i is, and each keeps its even-tagged child.
    std::size_t expected = 0;
    // The k-th kept root is i = 15k, even when k is even. Ten roots count with their child and ten
    // through the child alone, 30 in total.
    for (std::size_t k = 0; k < kept.size(); ++k) expected += (k % 2 == 0) ? 2 : 1;
    EXPECT_EQ(evens.size(), expected);
    EXPECT_EQ(world().FindWithTag("Odd"), kept[1]);
    SceneObject* later = world().CreateObject("Shared");
    kept[0]->SetActive(false);
    // kept[1] was created before later, so it comes next once kept[0] is inactive.
    EXPECT_EQ(world().FindByName("Shared"), kept[1]);
    for (SceneObject* object : kept) world().Destroy(object);
    engine.StepFrames(1);
    EXPECT_EQ(world().FindByName("Shared"), later);
}

TEST_F(HierarchyTest, LayersAndRecursiveLayer) {
    SceneObject* a = world().CreateObject("A");
    SceneObject* b = world().CreateObject("B", a);
    // An inactive object in the middle must not stop the layer from reaching c.
    b->SetActive(false);
    SceneObject* c = world().CreateObject("C", b);
    a->SetLayerRecursively(7);
    EXPECT_EQ(a->Layer(), 7);
    EXPECT_EQ(c->Layer(), 7);
}

// Abstract and without EPOCH_COMPONENT: it is never added itself and serves only as a type to look
// up.
class Base : public Component {
public:
    virtual int Value() const = 0;
};
class Derived : public Base {
public:
    EPOCH_COMPONENT(Derived)
    int Value() const override { return 3; }
};

TEST_F(HierarchyTest, ComponentLookupsByConcreteAndBaseType) {
    SceneObject* root = world().CreateObject("Root");
    SceneObject* mid = world().CreateObject("Mid", root);
    SceneObject* leaf = world().CreateObject("Leaf", mid);
    root->AddComponent<Derived>();
    EXPECT_NE(root->GetComponent<Base>(), nullptr);
    EXPECT_EQ(root->GetComponent<Base>()->Value(), 3);
    EXPECT_EQ(leaf->GetComponent<Base>(), nullptr);
    // The ancestor search climbs the whole chain, past mid to root, whereas GetComponentInParent
    // looks only at the direct parent and so finds nothing for leaf.
    EXPECT_EQ(leaf->GetComponentInAncestors<Derived>(), root->GetComponent<Derived>());
    EXPECT_EQ(mid->GetComponentInParent<Derived>(), root->GetComponent<Derived>());
    EXPECT_EQ(leaf->GetComponentInParent<Derived>(), nullptr);
    leaf->AddComponent<Derived>();
    // The ancestor search starts with the object itself, so leaf's own component now wins over
    // root's.
    EXPECT_EQ(leaf->GetComponentInAncestors<Derived>(), leaf->GetComponent<Derived>());
    EXPECT_EQ(mid->GetComponentInChild<Base>(0), leaf->GetComponent<Base>());
    EXPECT_EQ(root->FindDescendant("Mid/Leaf"), leaf);
}

TEST_F(HierarchyTest, HandlesReadAsAbsentAfterDestructionAndSlotReuse) {
    SceneObject* object = world().CreateObject("A");
    Derived* component = object->AddComponent<Derived>();
    ObjectHandle objectHandle(object);
    ComponentHandle<Base> componentHandle(component);
    world().Destroy(object);
    EXPECT_TRUE(objectHandle) << "alive until the end of the frame";
    engine.StepFrames(1);
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(componentHandle);
    // Fills the freed object and component slots. A handle that remembered only its slot would
    // come alive again here.
    SceneObject* reuse = world().CreateObject("B");
    reuse->AddComponent<Derived>();
    EXPECT_FALSE(objectHandle) << "a new object in the same slot is not the old one";
    EXPECT_FALSE(componentHandle);
}

}  // namespace
}  // namespace epoch
