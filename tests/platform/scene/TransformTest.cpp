#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
    }
    Engine engine;
};

TEST_F(TransformTest, WorldFollowsParentMovesRotationsAndNonUniformScale) {
    World& world = engine.GetWorld();
    SceneObject* parent = world.CreateObject("P");
    SceneObject* child = world.CreateObject("C", parent);
    child->GetTransform().SetLocalPosition({1, 1, 0});
    parent->GetTransform().SetLocalScale({2, 3, 1});
    ExpectNear(child->GetTransform().Position(), {2, 3, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    ExpectNear(child->GetTransform().Position(), {0, 3, -2});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
    parent->GetTransform().SetPosition({10, 0, 0});
    ExpectNear(child->GetTransform().Position(), {10, 3, -2});

    // World <-> local round trip under the non-uniform scale.
    Vec3 world_point{4, 5, 6};
    ExpectNear(child->GetTransform().TransformPoint(child->GetTransform().InverseTransformPoint(world_point)),
               world_point);
    child->GetTransform().SetPosition({7, 8, 9});
    ExpectNear(child->GetTransform().Position(), {7, 8, 9});
}

TEST_F(TransformTest, SingleComponentsEulerAndScale) {
    SceneObject* o = engine.GetWorld().CreateObject("O");
    Transform& t = o->GetTransform();
    t.SetLocalPositionX(3);
    t.SetLocalPositionZ(-1);
    ExpectNear(t.LocalPosition(), {3, 0, -1});
    t.SetPositionY(2);
    ExpectNear(t.Position(), {3, 2, -1});
    t.SetLocalEulerAngles({-15, 0, 0});
    ExpectNear(t.LocalEulerAngles(), {345, 0, 0}, 1e-3f);
    t.SetLocalScale(0.5f);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 0.5f);
    t.SetLocalScale({1, 0.001f, 1});
    EXPECT_FLOAT_EQ(t.LocalScale().y, 0.001f);
    ExpectNear(t.Forward(), Quat::Euler(-15, 0, 0) * Vec3::Forward());
}

TEST_F(TransformTest, WorldRotationComposesDownTheHierarchy) {
    World& world = engine.GetWorld();
    SceneObject* a = world.CreateObject("A");
    SceneObject* b = world.CreateObject("B", a);
    a->GetTransform().SetEulerAngles({0, 90, 0});
    b->GetTransform().SetEulerAngles({0, 0, 0});
    ExpectNear(b->GetTransform().EulerAngles(), {0, 0, 0}, 1e-3f);
    ExpectNear(b->GetTransform().LocalEulerAngles(), {0, 270, 0}, 1e-3f);
}

}  // namespace
}  // namespace epoch
