#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace epoch::test {

// An engine with an empty scene and one screen canvas on the default
// 1080 × 1920 screen, plus helpers that lay out elements in it.
// Members are public so that table-driven cases can arrange the scene.
class UiTest : public ::testing::Test {
public:
    UiTest() {
        engine.GetLog().SetSink(&sink);
        engine.Scenes().RegisterScene("Empty", [](Engine&) {});
        engine.Scenes().LoadScene("Empty");
        canvasObject = world().CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    World& world() { return engine.GetWorld(); }
    UiSystem& ui() { return UiSystem::Of(engine); }

    RectTransform* Element(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pivot, Vec2 sizeDelta, Vec2 anchored = {}) {
        SceneObject* object = world().CreateObject(name, parent ? parent : canvasObject);
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchors(anchorMin, anchorMax);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(sizeDelta);
        rect->SetAnchoredPosition(anchored);
        return rect;
    }
    // A fixed-size element whose lower-left corner sits at (x, y) of its parent.
    RectTransform* Pinned(const std::string& name, SceneObject* parent, float x, float y, float width,
                          float height) {
        return Element(name, parent, {0, 0}, {0, 0}, {0, 0}, {width, height}, {x, y});
    }

    // Declared before the engine, which still logs while it shuts down.
    CapturingLogSink sink;
    Engine engine;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

inline void ExpectRect(const PixelRect& actual, const PixelRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f);
    EXPECT_NEAR(actual.y, expected.y, 1e-2f);
    EXPECT_NEAR(actual.width, expected.width, 1e-2f);
    EXPECT_NEAR(actual.height, expected.height, 1e-2f);
}

}  // namespace epoch::test
