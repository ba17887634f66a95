#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/SessionDriver.h"
#include "content/ContentReader.h"
#include "core/GameController.h"
#include "platform/base/SafeJson.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "track/GateController.h"
#include "track/MoneyCollectableController.h"
#include "track/ObstacleController.h"
#include "track/StackableController.h"
#include "track/StickmanController.h"
#include "ui/Panel.h"
#include "ui/PanelManager.h"

namespace epoch {

namespace {

// Frames the session runs on after its last action, so that what the action
// started (a click's release, a scene load) has happened before it ends.
constexpr long long kSettleFrames = 30;

enum class ActionKind {
    Click,
    Press,
    Release,
    AppPause,
    Wait,
    CompleteLevel,
    GameOver,
    Collect,
    Hit,
    ExpectPanel,
    ExpectText,
    HitGates,
    TakeGate,
    End
};

struct ActionName {
    const char* name;
    ActionKind kind;
    // The key the action cannot do without, if any.
    const char* required;
};

constexpr ActionName kActions[] = {
    {"click", ActionKind::Click, "target"},
    {"press", ActionKind::Press, "target"},
    {"release", ActionKind::Release, nullptr},
    {"appPause", ActionKind::AppPause, "paused"},
    {"wait", ActionKind::Wait, nullptr},
    {"completeLevel", ActionKind::CompleteLevel, nullptr},
    {"gameOver", ActionKind::GameOver, nullptr},
    {"collect", ActionKind::Collect, "amount"},
    {"hit", ActionKind::Hit, "target"},
    {"expectPanel", ActionKind::ExpectPanel, "panel"},
    {"expectText", ActionKind::ExpectText, "text"},
    {"hitGates", ActionKind::HitGates, "amount"},
    {"takeGate", ActionKind::TakeGate, "target"},
    {"end", ActionKind::End, nullptr},
};

// One entry of a script as written.
struct ActionDesc {
    double at = 0;
    std::string action;
    std::string target;
    bool paused = true;
    float amount = 0;
    std::string panel;
    std::string text;

    template <class V>
    void VisitFields(V& v) {
        v.Field("at", at);
        v.Field("action", action);
        v.Field("target", target);
        v.Field("paused", paused);
        v.Field("amount", amount);
        v.Field("panel", panel);
        v.Field("text", text);
    }
};

struct ScriptAction {
    ActionDesc desc;
    ActionKind kind = ActionKind::Wait;
    std::size_t index = 0;
};

// Prints one line for every panel shown, with the frame it was shown in.
class PanelTracer : public Component {
public:
    EPOCH_COMPONENT(PanelTracer)

    void Shown(Panel* panel) {
        if (!panel) return;
        std::printf("frame %llu: panel %.*s\n",
                    static_cast<unsigned long long>(GetEngine().GetTime().FrameCount()),
                    static_cast<int>(panel->TypeName().size()), panel->TypeName().data());
        std::fflush(stdout);
    }

protected:
    void OnEnable() override { Panel::Events(GetEngine()).OnPanelShown.Subscribe(this, &PanelTracer::Shown); }
    void OnDisable() override {
        Panel::Events(GetEngine()).OnPanelShown.Unsubscribe(this, &PanelTracer::Shown);
    }
};

// --script FILE: plays a JSON list of timed actions through the real input and
// interface routing; --trace panels: prints the panels shown.
//
//   [{"at": 0.5, "action": "click", "target": "Start Area"},
//    {"at": 2.0, "action": "appPause", "paused": true},
//    {"at": 3.0, "action": "completeLevel"},
//    {"at": 3.5, "action": "expectPanel", "panel": "LevelCompletedPanel"}]
//
// "at" is seconds of real time since the session began (the time scale does not
// apply, so a paused game still takes taps). click and press touch the middle of
// the active element with that object name (click also lets go); release lifts
// the finger; appPause sends the app to the background (true) or back (false);
// completeLevel and gameOver call the game controller's level transitions;
// collect credits a pickup of "amount" through the money fly-in; hit hands "amount"
// to the target of that object name (or below it) as a projectile would: an
// obstacle's or a stickman's loss of health, one count of a stackable, or, for a
// money pickup, the player's collection; expectPanel fails the session unless that
// panel type is current; expectText fails it
// unless the label of the target ("Income/Price": an element name, then a path
// below it) shows that text; hitGates hits every gate standing on the track with a
// damage of "amount", as a shot would; takeGate takes the gate with that object
// name, as running through it would (a locked or taken gate refuses); end stops
// the session.
// Without an end, the session stops half a second after the last action.
class ScriptDriver final : public SessionDriver {
public:
    ScriptDriver(std::string scriptFile, bool tracePanels)
        : file(std::move(scriptFile)), tracing(tracePanels) {}

    void Begin(Engine& engine) override {
        pointer = &Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
        if (!file.empty()) Load();
    }

    bool Frame(Engine& engine, long long frame) override {
        if (failed) return false;
        if (tracing && !tracer) {
            SceneObject* host = engine.GetWorld().CreateObject("Panel Trace");
            engine.GetWorld().KeepAcrossLoads(host);
            host->AddComponent<PanelTracer>();
            tracer = true;
        }
        if (file.empty()) return true;
        const double now = engine.GetTime().RealTime();
        while (next < actions.size() && actions[next].desc.at <= now + 1e-9) {
            Run(engine, actions[next], frame);
            ++next;
            if (failed || ended) return false;
        }
        if (next == actions.size()) {
            if (endFrame == 0) endFrame = frame + kSettleFrames;
            if (frame >= endFrame) return false;
        }
        return true;
    }

    bool End(Engine&) override { return !failed; }
    bool EndsSession() const override { return !file.empty(); }

private:
    void Fail(const std::string& line) {
        std::fprintf(stderr, "epoch-runner: %s\n", line.c_str());
        failed = true;
    }

    void Load() {
        ContentReport report;
        Parse(report);
        if (report.Ok()) return;
        const std::size_t more = report.Problems().size() - 1;
        Fail(report.Problems().front() +
             (more ? " (and " + std::to_string(more) + " more problem" + (more == 1 ? "" : "s") + ")" : ""));
    }

    void Parse(ContentReport& report) {
        nlohmann::json json;
        std::string error;
        switch (SafeJson::ReadFile(file, kContentMaxBytes, json, error)) {
            case FileReadStatus::Missing:
                report.Add(file, "", "the script cannot be read");
                return;
            case FileReadStatus::Failed:
                report.Add(file, "", error);
                return;
            case FileReadStatus::Ok:
                break;
        }
        if (!json.is_array()) {
            report.Add(file, "", "expected a list of timed actions");
            return;
        }
        for (std::size_t i = 0; i < json.size(); ++i) {
            const std::string path = "[" + std::to_string(i) + "]";
            const std::size_t before = report.Problems().size();
            ScriptAction action;
            action.index = i;
            ContentReader::Read(json[i], action.desc, report, file, path);
            if (report.Problems().size() != before) continue;
            const auto& entry = json[i];
            if (!entry.contains("at"))
                report.Add(file, path + ".at", "missing: the time of the action, in seconds");
            else if (action.desc.at < 0)
                report.Add(file, path + ".at", "must be 0 or more");
            const ActionName* found = nullptr;
            for (const ActionName& candidate : kActions)
                if (action.desc.action == candidate.name) found = &candidate;
            if (!found) {
                std::string names;
                for (const ActionName& candidate : kActions)
                    names += (names.empty() ? "" : ", ") + std::string(candidate.name);
                report.Add(file, path + ".action",
                           (entry.contains("action") ? "unknown action \"" + action.desc.action + "\""
                                                     : std::string("missing")) +
                               " (one of: " + names + ")");
                continue;
            }
            action.kind = found->kind;
            if (found->required && !entry.contains(found->required))
                report.Add(file, path + "." + found->required,
                           std::string("missing: required by \"") + found->name + "\"");
            if (report.Problems().size() == before) actions.push_back(std::move(action));
        }
        // Equal times keep the order in which they were written.
        std::stable_sort(actions.begin(), actions.end(),
                         [](const ScriptAction& a, const ScriptAction& b) { return a.desc.at < b.desc.at; });
    }

    std::string Where(const ScriptAction& action, long long frame) const {
        return file + ": [" + std::to_string(action.index) + "] (" + action.desc.action + ", frame " +
               std::to_string(frame) + "): ";
    }

    // An element by name, or by a name and a path below it ("Income/Price").
    static SceneObject* Find(Engine& engine, const std::string& target) {
        const std::size_t slash = target.find('/');
        SceneObject* head = engine.GetWorld().FindByName(target.substr(0, slash));
        if (!head || slash == std::string::npos) return head;
        return head->FindDescendant(target.substr(slash + 1));
    }

    void Touch(Engine& engine, const ScriptAction& action, long long frame) {
        SceneObject* target = Find(engine, action.desc.target);
        auto* rect = target ? target->GetComponent<RectTransform>() : nullptr;
        if (!rect) {
            Fail(Where(action, frame) + "no active interface element named \"" + action.desc.target + "\"");
            return;
        }
        const PixelRect area = rect->ScreenRect();
        const float x = area.x + area.width * 0.5f;
        const float y = area.y + area.height * 0.5f;
        pointer->Press(x, y);
        if (action.kind == ActionKind::Click) pointer->ReleaseAt(x, y);
    }

    void Hit(Engine& engine, const ScriptAction& action, long long frame) {
        SceneObject* target = engine.GetWorld().FindByName(action.desc.target);
        if (!target) {
            Fail(Where(action, frame) + "no active object named \"" + action.desc.target + "\"");
            return;
        }
        const float amount = action.desc.amount;
        if (auto* obstacle = target->GetComponentInChildren<ObstacleController>(false))
            obstacle->DecreaseHealth(amount);
        else if (auto* stickman = target->GetComponentInChildren<StickmanController>(false))
            stickman->StickmanHit(amount);
        else if (auto* stackable = target->GetComponentInChildren<StackableController>(false))
            stackable->Stack(1);
        else if (auto* pickup = target->GetComponentInChildren<MoneyCollectableController>(false))
            pickup->MoneyCollected();
        else
            Fail(Where(action, frame) + "\"" + action.desc.target + "\" is not a target");
    }

    GameController* Game(Engine& engine, const ScriptAction& action, long long frame) {
        GameController* game = GameController::Instance(engine);
        if (!game) Fail(Where(action, frame) + "no game controller in the scene");
        return game;
    }

    void Run(Engine& engine, const ScriptAction& action, long long frame) {
        switch (action.kind) {
            case ActionKind::Click:
            case ActionKind::Press:
                Touch(engine, action, frame);
                break;
            case ActionKind::Release:
                pointer->Release();
                break;
            case ActionKind::AppPause:
                engine.RaiseAppPause(action.desc.paused);
                break;
            case ActionKind::Wait:
                break;
            case ActionKind::CompleteLevel:
                if (GameController* game = Game(engine, action, frame)) game->LevelCompleted();
                break;
            case ActionKind::GameOver:
                if (GameController* game = Game(engine, action, frame)) game->GameOver();
                break;
            case ActionKind::Collect:
                if (GameController* game = Game(engine, action, frame)) {
                    SceneObject* pickup = engine.GetWorld().CreateObject("Script Pickup");
                    game->Collect(pickup, action.desc.amount, false, true);
                }
                break;
            case ActionKind::Hit:
                Hit(engine, action, frame);
                break;
            case ActionKind::ExpectPanel: {
                PanelManager* manager = PanelManager::Instance(engine);
                const Panel* current = manager ? manager->CurrentPanel() : nullptr;
                const std::string shown = current ? std::string(current->TypeName()) : std::string("none");
                if (shown != action.desc.panel)
                    Fail(Where(action, frame) + "expected panel " + action.desc.panel +
                         ", the current panel is " + shown);
                break;
            }
            case ActionKind::ExpectText: {
                SceneObject* target = Find(engine, action.desc.target);
                const Text* label = target ? target->GetComponent<Text>() : nullptr;
                if (!label)
                    Fail(Where(action, frame) + "no interface label named \"" + action.desc.target + "\"");
                else if (label->GetText() != action.desc.text)
                    Fail(Where(action, frame) + "expected \"" + action.desc.target + "\" to show \"" +
                         action.desc.text + "\", it shows \"" + label->GetText() + "\"");
                break;
            }
            case ActionKind::HitGates: {
                std::vector<SceneObject*> gates;
                engine.GetWorld().FindAllWithTag("Gate", gates);
                for (SceneObject* object : gates)
                    if (auto* gate = object->GetComponent<GateController>())
                        if (object->ActiveInHierarchy() && !gate->IsDeactivated())
                            gate->TakeDamage(action.desc.amount, nullptr);
                break;
            }
            case ActionKind::TakeGate: {
                SceneObject* object = engine.GetWorld().FindByName(action.desc.target);
                auto* gate = object ? object->GetComponent<GateController>() : nullptr;
                if (!gate)
                    Fail(Where(action, frame) + "no gate named \"" + action.desc.target + "\"");
                else if (gate->IsUnlocked())
                    gate->DeactivateGate(true);
                break;
            }
            case ActionKind::End:
                ended = true;
                break;
        }
    }

    std::string file;
    bool tracing = false;
    bool tracer = false;
    ProgrammableInputSource* pointer = nullptr;
    std::vector<ScriptAction> actions;
    std::size_t next = 0;
    long long endFrame = 0;
    bool failed = false;
    bool ended = false;
};

}  // namespace

std::unique_ptr<SessionDriver> MakeScriptDriver(const RunOptions& options) {
    return std::make_unique<ScriptDriver>(options.scriptFile, options.Traces("panels"));
}

}  // namespace epoch
