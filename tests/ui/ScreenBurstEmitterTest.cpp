/*
 * Checks that a burst emitter starts one screen burst each time its object is shown, passes on its
 * settings, and removes the burst when hidden. A bare engine with an empty scene is enough: the
 * test builds a canvas with a target and an emitter, and reads the result from the render world
 * without stepping a frame.
 */
#include <gtest/gtest.h>

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/ScreenBurstEmitter.h"

namespace epoch {
namespace {

// Kept apart from the screen tests: the renderer's 3D-label header and the
// interface's text header cannot share a file.
TEST(ScreenBurstEmitterTest, EachEnableBurstsFromTheElementIntoTheAttractorAndDisableStops) {
    Engine engine;
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    World& world = engine.GetWorld();
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* target = world.CreateObject("Counter", canvas);
    target->AddComponent<RectTransform>()->SetAnchoredPosition({-300, 800});
    SceneObject* burstObject = world.CreateObject("Burst", canvas);
    // Switched off before the emitter is added, so that nothing bursts until its count and
    // attractor are set.
    burstObject->SetActive(false);
    burstObject->AddComponent<RectTransform>()->SetAnchoredPosition({0, -100});
    auto* emitter = burstObject->AddComponent<ScreenBurstEmitter>();
    emitter->burst.count = 20;
    emitter->SetAttractor(ObjectHandle(target));
    RenderWorld& render = RenderWorld::Of(engine);

    burstObject->SetActive(true);
    ASSERT_EQ(render.ScreenBursts().size(), 1u);
    const ScreenBurst& started = render.ScreenBursts()[0].Description();
    EXPECT_EQ(started.target.Get(), target);
    EXPECT_EQ(started.targetSpace, BurstTargetSpace::Screen);
    EXPECT_EQ(started.count, 20);
    // The element's offset is from the screen's middle: 540 + 0 and 960 - 100 give (540, 860).
    EXPECT_NEAR(started.start.x, 540, 1e-3f);
    EXPECT_NEAR(started.start.y, 860, 1e-3f);

    burstObject->SetActive(false);
    EXPECT_TRUE(render.ScreenBursts().empty());
    EXPECT_EQ(emitter->BurstId(), 0u);
    burstObject->SetActive(true);
    EXPECT_EQ(render.ScreenBursts().size(), 1u) << "showing it again bursts again";
}

}  // namespace
}  // namespace epoch
