#include <cmath>
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"
#include "feedback/VeltoExtensions.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "track/GateController.h"
#include "track/GateEvents.h"

namespace epoch {

namespace {

std::string Amount(float value) {
    return VeltoExtensions::VX_ConvertNumberToString(value, false);
}

// Prints one line for every gate event, with the frame it happened in:
//   frame 40: gate gate72b@72 hit -5 -> -3
//   frame 41: gate gate30a@30 layer step, 1 left
//   frame 52: gate gate30a@30 unlocked
//   frame 80: gate gate72a@72 taken: Power +5
//   frame 80: gate group of Left Gate@16 taken
class GateTracer : public Component {
public:
    EPOCH_COMPONENT(GateTracer)

    void Hit(GateController* gate, float before, float after) {
        Line(gate, "hit " + Amount(before) + " -> " + Amount(after));
    }
    void Step(GateController* gate, float left) { Line(gate, "layer step, " + Amount(left) + " left"); }
    void Unlocked(GateController* gate) { Line(gate, "unlocked"); }
    void Taken(GateController* gate, GateBuffType type, float amount) {
        Line(gate, "taken: " + GateController::ParseGateBuffName(type) + " " + (amount >= 0 ? "+" : "") +
                       Amount(amount));
    }
    void Group(GateController* gate) { Print("gate group of " + Name(gate) + " taken"); }

protected:
    void OnEnable() override {
        GateEvents& e = GateController::Events(GetEngine());
        e.OnGateHit.Subscribe(this, &GateTracer::Hit);
        e.OnLayerStep.Subscribe(this, &GateTracer::Step);
        e.OnGateUnlocked.Subscribe(this, &GateTracer::Unlocked);
        e.OnGateTaken.Subscribe(this, &GateTracer::Taken);
        e.OnGroupTaken.Subscribe(this, &GateTracer::Group);
    }
    void OnDisable() override {
        GateEvents& e = GateController::Events(GetEngine());
        e.OnGateHit.Unsubscribe(this, &GateTracer::Hit);
        e.OnLayerStep.Unsubscribe(this, &GateTracer::Step);
        e.OnGateUnlocked.Unsubscribe(this, &GateTracer::Unlocked);
        e.OnGateTaken.Unsubscribe(this, &GateTracer::Taken);
        e.OnGroupTaken.Unsubscribe(this, &GateTracer::Group);
    }

private:
    // The layouts are spawned twice (with an offset copy), so the name comes with the place.
    static std::string Name(GateController* gate) {
        if (!gate) return "?";
        return gate->Object().Name() + "@" +
               std::to_string(static_cast<int>(std::lround(gate->GetTransform().Position().z)));
    }
    void Line(GateController* gate, const std::string& what) { Print("gate " + Name(gate) + " " + what); }
    void Print(const std::string& line) {
        std::printf("frame %llu: %s\n", static_cast<unsigned long long>(GetEngine().GetTime().FrameCount()),
                    line.c_str());
        std::fflush(stdout);
    }
};

// --trace gates: a tracer kept across scene loads, made in the first frame (once a
// scene is there to hold it).
class GateTraceDriver final : public SessionDriver {
public:
    bool Frame(Engine& engine, long long) override {
        if (made) return true;
        SceneObject* host = engine.GetWorld().CreateObject("Gate Trace");
        engine.GetWorld().KeepAcrossLoads(host);
        host->AddComponent<GateTracer>();
        made = true;
        return true;
    }

private:
    bool made = false;
};

}  // namespace

std::unique_ptr<SessionDriver> MakeGateTraceDriver(const RunOptions&) {
    return std::make_unique<GateTraceDriver>();
}

}  // namespace epoch
