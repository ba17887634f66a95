/*
 * Checks that world placements derived from nested local values are right, and that shortcuts
 * taken when recomputing them never change the result. The early tests compare positions and
 * angles with hand-worked numbers within a tolerance. The later ones walk tables of changes, apply
 * each to a small hierarchy whose results have been read beforehand, and compare bit by bit with
 * products built afresh from the local values. Reading first matters: it gives the transforms
 * something kept that a change could wrongly leave in use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch {
namespace {

// The tolerance is absolute and applies to each axis separately, not to the distance between the
// points.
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
    // The parent's scale applies to the child's offset axis by axis: (1*2, 1*3, 0) gives (2, 3,
    // 0).
    ExpectNear(child->GetTransform().Position(), {2, 3, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    // A quarter turn about y takes +x to -z and +z to +x. The scaled offset (2, 3, 0) becomes (0,
    // 3, -2), and the child's forward (0, 0, 1) becomes (1, 0, 0).
    ExpectNear(child->GetTransform().Position(), {0, 3, -2});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
    parent->GetTransform().SetPosition({10, 0, 0});
    ExpectNear(child->GetTransform().Position(), {10, 3, -2});

    // World <-> local round trip under the non-uniform scale.
    Vec3 world_point{4, 5, 6};
    ExpectNear(child->GetTransform().TransformPoint(child->GetTransform().InverseTransformPoint(world_point)),
               world_point);
    // The child's world write has to be turned into a local position through the parent's turn and
    // uneven scale; reading it back as (7, 8, 9) checks both directions.
    child->GetTransform().SetPosition({7, 8, 9});
    ExpectNear(child->GetTransform().Position(), {7, 8, 9});
}

TEST_F(TransformTest, SingleComponentsEulerAndScale) {
    SceneObject* o = engine.GetWorld().CreateObject("O");
    Transform& t = o->GetTransform();
    t.SetLocalPositionX(3);
    t.SetLocalPositionZ(-1);
    ExpectNear(t.LocalPosition(), {3, 0, -1});
    // The object has no parent, so world and local coordinates agree, and x and z must keep the
    // values written above.
    t.SetPositionY(2);
    ExpectNear(t.Position(), {3, 2, -1});
    t.SetLocalEulerAngles({-15, 0, 0});
    // Angles come back in positive form: -15 degrees reads as 360 - 15 = 345. The tolerance is
    // wider because the value goes through a quaternion and back.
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
    // Writes a world rotation under a parent already turned by 90 degrees, so the local rotation
    // has to cancel it: -90, read back as 270. The parent must be turned first, since turning it
    // afterwards would carry the child along.
    b->GetTransform().SetEulerAngles({0, 0, 0});
    ExpectNear(b->GetTransform().EulerAngles(), {0, 0, 0}, 1e-3f);
    ExpectNear(b->GetTransform().LocalEulerAngles(), {0, 270, 0}, 1e-3f);
}

// A write of the bits a transform already holds recomputes nothing below it; any other write,
// a zero of the other sign included, recomputes the whole subtree.
TEST_F(TransformTest, OnlyWritesThatChangeBitsRecomputeTheWorldPlacement) {
    World& world = engine.GetWorld();
    SceneObject* parent = world.CreateObject("P");
    SceneObject* child = world.CreateObject("C", parent);
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetLocal({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 2, 1});
    c.SetLocalPosition({0, 1, 0});

    struct Write {
        const char* name;
        void (*apply)(Transform&);
        bool changes;
    };
    // The rows run in order on the same two transforms, so each starts from what the previous one
    // left. The Euler row counts as no change because the rotation is still the one built from
    // (10, 20, 30) during setup.
    const Write writes[] = {
        {"same position", [](Transform& t) { t.SetLocalPosition(t.LocalPosition()); }, false},
        {"same rotation", [](Transform& t) { t.SetLocalRotation(t.LocalRotation()); }, false},
        {"same scale", [](Transform& t) { t.SetLocalScale(t.LocalScale()); }, false},
        {"same everything",
         [](Transform& t) { t.SetLocal(t.LocalPosition(), t.LocalRotation(), t.LocalScale()); }, false},
        {"same Euler angles",
         [](Transform& t) {
             t.SetLocalEulerAngles({10, 20, 30});
         },
         false},
        {"moved", [](Transform& t) { t.SetLocalPositionX(1.5f); }, true},
        {"+0 to -0",
         [](Transform& t) {
             t.SetLocalPosition({-0.0f, 2, 3});
         },
         true},
        {"-0 to +0",
         [](Transform& t) {
             // The row before left x at -0, which compares equal to +0 as a float but differs in
             // its sign bit. A check by value would skip this write, so the comparison must be on
             // bits.
             t.SetLocalPosition({0.0f, 2, 3});
         },
         true},
        {"scaled", [](Transform& t) { t.SetLocalScale(2.0f); }, true},
        {"turned",
         [](Transform& t) {
             t.SetLocalEulerAngles({10, 20, 31});
         },
         true},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        // Versions and matrix are taken before the write. Both versions must move exactly when the
        // row says so, the child's included, although the write touches just the parent.
        const std::uint32_t parentVersion = p.WorldVersion();
        const std::uint32_t childVersion = c.WorldVersion();
        const Mat4 before = c.LocalToWorld();
        write.apply(p);
        EXPECT_EQ(p.WorldVersion() != parentVersion, write.changes);
        EXPECT_EQ(c.WorldVersion() != childVersion, write.changes);
        if (!write.changes) {
            // Compares raw bytes, so even a zero that changed its sign would count as a
            // difference.
            EXPECT_EQ(std::memcmp(before.m, c.LocalToWorld().m, sizeof before.m), 0);
        }
    }
    // The child reads where the last write put its parent.
    ExpectNear(c.Position(), p.TransformPoint({0, 1, 0}));
}

// A transform that only moved recomputes its translation alone, and a recomputation reuses the
// local matrix, the world rotation and the inverse it kept; every other way it or a transform
// above can change since its last recomputation must give the whole product. The expected
// placements (and inverses) are built from the local values by the full product, and must match
// to the bit. Each case starts from three nested, turned and scaled transforms, each read once.
TEST_F(TransformTest, AMoveRecomputesOnlyTheTranslationAndAnyOtherChangeTheWhole) {
    // Index 0 is the root, 1 the middle and 2 the leaf, each the parent of the next.
    struct Chain {
        Transform* t[3];
    };
    struct Case {
        const char* name;
        void (*change)(Chain&);
    };
    // Each case gets a freshly built chain, so unlike the write table above, these rows do not
    // depend on one another.
    const Case cases[] = {
        {"leaf moved",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
         }},
        {"root moved",
         [](Chain& c) {
             c.t[0]->SetLocalPosition({5, 0, 1});
         }},
        {"leaf moved, then turned",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             // The turn follows a move that has not been read yet; remembering just the move would
             // leave the old turn in the matrix.
             c.t[2]->SetLocalEulerAngles({0, 45, 0});
         }},
        {"leaf turned, then moved",
         [](Chain& c) {
             c.t[2]->SetLocalEulerAngles({0, 45, 0});
             c.t[2]->SetLocalPosition({1, 2, 3});
         }},
        {"leaf moved, then scaled",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             c.t[2]->SetLocalScale(3);
         }},
        {"leaf moved, then its parent moved",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             // Two moves are pending on different levels, and the leaf's world translation depends
             // on both.
             c.t[1]->SetLocalPosition({0, 4, 0});
         }},
        {"parent moved, then the leaf moved",
         [](Chain& c) {
             c.t[1]->SetLocalPosition({0, 4, 0});
             c.t[2]->SetLocalPosition({1, 2, 3});
         }},
        {"leaf moved, then the root turned",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             c.t[0]->SetLocalEulerAngles({30, 0, 0});
         }},
        {"parent read after its move, then the leaf moved",
         [](Chain& c) {
             c.t[1]->SetLocalPosition({0, 4, 0});
             (void)c.t[1]->LocalToWorld();
             // The parent is already up to date when the leaf moves, but the leaf has not yet
             // taken in the parent's move, so its own move must not hide that.
             c.t[2]->SetLocalPosition({1, 2, 3});
         }},
        {"leaf moved, then re-parented to the root",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             // Passing false keeps the local values, so the leaf's world placement changes with
             // its new parent and the product must now skip the middle.
             c.t[2]->Object().SetParent(&c.t[0]->Object(), false);
         }},
        {"leaf moved, then its parent taken out of the hierarchy",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             // The leaf keeps its parent but loses the root from its chain, so a change of
             // hierarchy above it has to reach it too.
             c.t[1]->Object().SetParent(nullptr, false);
         }},
        {"leaf moved, then taken out of the hierarchy",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             c.t[2]->Object().SetParent(nullptr, false);
         }},
        {"root moved, then the middle turned",
         [](Chain& c) {
             c.t[0]->SetLocalPosition({5, 0, 1});
             c.t[1]->SetLocalEulerAngles({0, 0, 60});
         }},
        {"root moved, the middle read, then the root turned",
         [](Chain& c) {
             c.t[0]->SetLocalPosition({5, 0, 1});
             (void)c.t[1]->LocalToWorld();
             // The middle has taken in the root's move and the leaf has not. The turn must reach
             // both, whatever each had pending.
             c.t[0]->SetLocalEulerAngles({0, 0, 60});
         }},
        {"root moved, then the leaf turned",
         [](Chain& c) {
             c.t[0]->SetLocalPosition({5, 0, 1});
             c.t[2]->SetLocalScale(0.5f);
         }},
        {"middle and root moved, the leaf read between",
         [](Chain& c) {
             c.t[1]->SetLocalPosition({0, -4, 0});
             (void)c.t[2]->LocalToWorld();
             c.t[0]->SetLocalPosition({-5, 0, -1});
         }},
        // A translation that is not finite reaches the turn and scale columns below (times zero).
        {"root moved to a position that is not finite",
         [](Chain& c) {
             // Infinity times zero is NaN, so a position that is not finite alters more than the
             // translation column of the transforms below, and updating that column alone would
             // miss it.
             c.t[0]->SetLocalPosition({std::numeric_limits<float>::infinity(), 0, 1});
         }},
        {"root moved back from a position that is not finite",
         [](Chain& c) {
             c.t[0]->SetLocalPosition({std::numeric_limits<float>::quiet_NaN(), 0, 1});
             (void)c.t[2]->LocalToWorld();
             // The read in between stored columns spoilt by the NaN. Although this is only a move
             // to a finite place, those columns must be computed again.
             c.t[0]->SetLocalPosition({5, 0, 1});
         }},
        {"root moved, then moved to a position that is not finite",
         [](Chain& c) {
             c.t[0]->SetLocalPosition({5, 0, 1});
             // The second write comes before any read, so the finite move already pending must not
             // hide that the position is no longer finite.
             c.t[0]->SetLocalPosition({std::numeric_limits<float>::infinity(), 0, 1});
         }},
        {"leaf posed with a new position only",
         [](Chain& c) {
             // Sets all three values, but turn and scale are the ones already held, so this
             // amounts to a move.
             c.t[2]->SetLocal({1, 2, 3}, c.t[2]->LocalRotation(), c.t[2]->LocalScale());
         }},
        {"leaf posed with a new turn",
         [](Chain& c) {
             c.t[2]->SetLocal({1, 2, 3}, Quat::Euler(0, 45, 0), c.t[2]->LocalScale());
         }},
        {"leaf moved twice, read between",
         [](Chain& c) {
             c.t[2]->SetLocalPosition({1, 2, 3});
             (void)c.t[2]->LocalToWorld();
             c.t[2]->SetLocalPosition({-1, 0, 7});
         }},
        // The leaf keeps its local values: its kept local matrix and the rotations it was
        // turned from last time would match again, but as a root it holds its local turn.
        {"leaf taken out of the hierarchy, read, then put back",
         [](Chain& c) {
             c.t[2]->Object().SetParent(nullptr, false);
             (void)c.t[2]->Rotation();
             c.t[2]->Object().SetParent(&c.t[1]->Object(), false);
         }},
        {"middle moved, read, then the root moved back",
         [](Chain& c) {
             const Vec3 was = c.t[0]->LocalPosition();
             c.t[1]->SetLocalPosition({0, 3, 0});
             (void)c.t[2]->WorldToLocal();
             c.t[0]->SetLocalPosition({-2, 0, 0});
             (void)c.t[2]->WorldToLocal();
             // The root is back where it started while the middle stays moved. An inverse kept
             // from the beginning would fit the root's position but not the middle's (0, 3, 0).
             c.t[0]->SetLocalPosition(was);
         }},
        {"middle scaled, then its world rotation read before the leaf",
         [](Chain& c) {
             // Scaling does not alter the world rotation. Reading that rotation first must not
             // make the leaf miss the new scale in its matrix.
             c.t[1]->SetLocalScale({3, 1, 1});
             (void)c.t[1]->Rotation();
         }},
    };
    // The world matrix by the full product, from the local values alone.
    auto expected = [](const Transform& t, auto& self) -> Mat4 {
        // Multiplies from the root down, (root * middle) * leaf. The grouping matters for an exact
        // match, since float products grouped differently can round differently. The lambda
        // receives itself as a parameter in order to recurse, and ends at a transform without a
        // parent.
        const Mat4 local = Mat4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
        SceneObject* parent = t.Object().Parent();
        return parent ? self(parent->GetTransform(), self) * local : local;
    };
    // Normalizes after each level below the root, while the root's own rotation is used as stored;
    // doing it once at the end could differ in the last bits.
    auto expectedRotation = [](const Transform& t, auto& self) -> Quat {
        SceneObject* parent = t.Object().Parent();
        return parent ? (self(parent->GetTransform(), self) * t.LocalRotation()).Normalized()
                      : t.LocalRotation();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World& world = engine.GetWorld();
        SceneObject* root = world.CreateObject("Root");
        SceneObject* middle = world.CreateObject("Middle", root);
        SceneObject* leaf = world.CreateObject("Leaf", middle);
        Chain chain{{&root->GetTransform(), &middle->GetTransform(), &leaf->GetTransform()}};
        chain.t[0]->SetLocal({1, 0, 2}, Quat::Euler(0, 30, 10), {2, 1, 1});
        chain.t[1]->SetLocal({0, 1, 0}, Quat::Euler(20, 0, 0), {1, 1, 0.5f});
        chain.t[2]->SetLocal({0, 0, 1}, Quat::Euler(0, 0, 15), {1, 2, 1});
        // Reads the inverse on every level so that world matrices and inverses exist before the
        // change. Without this the first read would compute everything anew and the case would
        // prove nothing about reuse.
        for (const Transform* t : chain.t) (void)t->WorldToLocal();
        c.change(chain);
        for (const Transform* t : chain.t) {
            // Follows the parents as they stand after the change, so the re-parenting cases need
            // no expected values of their own.
            const Mat4 want = expected(*t, expected);
            // A byte comparison also works for the cases that produce NaN, which never equals
            // itself as a float.
            EXPECT_EQ(std::memcmp(t->LocalToWorld().m, want.m, sizeof want.m), 0) << t->Object().Name();
            const Mat4 inverse = want.InverseAffine();
            EXPECT_EQ(std::memcmp(t->WorldToLocal().m, inverse.m, sizeof inverse.m), 0) << t->Object().Name();
            const Quat turn = expectedRotation(*t, expectedRotation);
            const Quat got = t->Rotation();
            EXPECT_EQ(std::memcmp(&got, &turn, sizeof turn), 0) << t->Object().Name();
        }
        world.Destroy(root);
        // Some cases take the middle or the leaf out of the root's subtree, and such an object
        // needs a destroy call of its own. The pointers can still be read here because destruction
        // waits for the end of the frame, which the tick below runs.
        if (middle->Parent() == nullptr) world.Destroy(middle);
        if (leaf->Parent() == nullptr) world.Destroy(leaf);
        engine.Tick(1.0f / 60.0f);
    }
}

// A world-position write to a child inverts its parent's world placement as it stands after
// each kind of change above, to the bit (the parent keeps its inverse between changes).
TEST_F(TransformTest, WorldPositionWritesInvertTheParentAsItIsNow) {
    World& world = engine.GetWorld();
    SceneObject* root = world.CreateObject("Root");
    SceneObject* middle = world.CreateObject("Middle", root);
    SceneObject* leaf = world.CreateObject("Leaf", middle);
    Transform& r = root->GetTransform();
    Transform& m = middle->GetTransform();
    Transform& l = leaf->GetTransform();
    r.SetLocal({1, 0, 2}, Quat::Euler(0, 30, 10), {2, 1, 1});
    m.SetLocal({0, 1, 0}, Quat::Euler(20, 0, 0), {1, 1, 0.5f});
    struct Step {
        const char* name;
        void (*change)(Transform& root, Transform& middle);
    };
    // The steps add up on the same transforms: the middle is still moved when the root moves, and
    // still turned when the root is scaled. After the last step the middle is a root itself.
    const Step steps[] = {
        {"nothing", [](Transform&, Transform&) {}},
        {"middle moved",
         [](Transform&, Transform& mid) {
             mid.SetLocalPosition({0, 2, 1});
         }},
        {"root moved",
         [](Transform& top, Transform&) {
             top.SetLocalPosition({-3, 0, 2});
         }},
        {"middle turned",
         [](Transform&, Transform& mid) {
             mid.SetLocalEulerAngles({0, 70, 0});
         }},
        {"root scaled",
         [](Transform& top, Transform&) {
             top.SetLocalScale({1, 3, 1});
         }},
        {"middle taken out of the hierarchy",
         [](Transform&, Transform& mid) { mid.Object().SetParent(nullptr, false); }},
    };
    const Vec3 target{4, -1, 6};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        l.SetPosition({0, 0, 0});  // fills the middle's kept inverse before the change
        step.change(r, m);
        l.SetPosition(target);
        // Builds the parent's placement from local values alone, leaving the root out once the
        // middle has been detached.
        const Mat4 parentWorld = m.Object().Parent()
                                     ? Mat4::TRS(r.LocalPosition(), r.LocalRotation(), r.LocalScale()) *
                                           Mat4::TRS(m.LocalPosition(), m.LocalRotation(), m.LocalScale())
                                     : Mat4::TRS(m.LocalPosition(), m.LocalRotation(), m.LocalScale());
        // The local position that puts the leaf at the target is the target seen through the
        // parent's inverse; the leaf's own turn and scale play no part.
        const Vec3 want = parentWorld.InverseAffine().MultiplyPoint(target);
        EXPECT_EQ(std::memcmp(&l.LocalPosition(), &want, sizeof want), 0);
        // Only near, because going through the inverse and back again rounds; the exact check is
        // the one on the local position above.
        ExpectNear(l.Position(), target, 1e-3f);
    }
}

}  // namespace
}  // namespace epoch
