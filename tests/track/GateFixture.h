/*
 * Gives gate tests an engine with two empty scenes, a haptics backend that records its pulses, and
 * helpers that build a gate template, adjust it and return the controller of an instantiated copy.
 * SetUp has to run before the helpers, because they build in the world of the scene it loads.
 * Tests advance game time themselves, in frames of 0.05 s.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticsBackend.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "tests/track/GateBuilders.h"
#include "track/GateEvents.h"
#include "track/LayerGateController.h"
#include "track/NormalGateController.h"

namespace epoch::test {

// A scene with recorded haptics and the gate templates built in code; gates are
// copied from their templates, so their creation runs as in a level.
class GateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetLog().SetSink(&log);
        auto backend = std::make_unique<RecordingHapticsBackend>(engine.GetLog());
        // The raw pointer is taken before the move below hands the backend to the Haptics service,
        // so tests can read the pulses without owning it.
        haptics = backend.get();
        engine.Services().Add(std::make_unique<Haptics>(engine.GetLog(), std::move(backend))).Initialise();
        haptics->SetSupportsRichPresets(true);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        // A second empty scene, for tests that leave S with work still pending.
        engine.Scenes().RegisterScene("T", [](Engine&) {});
        engine.Scenes().LoadScene("S");
        engine.StepFrames(1, kFrame);
    }

    static constexpr float kFrame = 0.05f;
    void Step(int frames) { engine.StepFrames(frames, kFrame); }
    // Runs the frames for `seconds` of game time (rounded to whole frames).
    void Wait(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    World& world() { return engine.GetWorld(); }

    NormalGateController* Gate(GateBuffType type, float amount, float maxValue = 100) {
        SceneObject* source = BuildGateTemplate(world(), "Gate", type, amount);
        // Set on the template, so the copy already carries the value when its creation code runs.
        source->GetComponent<NormalGateController>()->maxValue = maxValue;
        return world().Instantiate(*source)->GetComponent<NormalGateController>();
    }

    LayerGateController* LayerGate(LayerGateController::LayerType kind, float steps, int pieces,
                                   float amount = 10) {
        SceneObject* source =
            BuildLayerGateTemplate(world(), "Layer Gate", kind, steps, pieces, GateBuffType::Power, amount);
        return world().Instantiate(*source)->GetComponent<LayerGateController>();
    }

    static std::string Text(const GateController& gate) { return gate.GateText->text; }
    // An empty handle counts as hidden.
    static bool Shows(const ObjectHandle& model) { return model && model->ActiveSelf(); }

    CapturingLogSink log;  // outlives the engine
    Engine engine;
    RecordingHapticsBackend* haptics = nullptr;
};

}  // namespace epoch::test
