// Every screen of the shipped game laid out at every window size a player may
// have, from a small phone to a 4K monitor, portrait and landscape: no two labels,
// icons or buttons that show overlap, and each lies inside the screen's safe area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameApp.h"
#include "app/frontend/FrontendSession.h"
#include "core/GameController.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerDownTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/GameOverPanel.h"
#include "ui/GamePlayPanel.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/PanelManager.h"
#include "ui/PausePanel.h"
#include "ui/SettingsPanel.h"
#include "ui/StartPanel.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the test lays out the shipped interface"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

// A window (or browser page) and, for a phone, the parts its notch and home bar
// take at the top and the bottom, in pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
    int topInset = 0;
    int bottomInset = 0;
};

// What a record puts on screen: a first start, or a long-played game whose
// counters, levels and prices are as long as they get.
struct Record {
    const char* name;
    const char* json;  // empty: a first start
};

constexpr Record kFreshRecord{"fresh", ""};
constexpr Record kLongPlayedRecord{
    "long_played",
    R"({ "totalCollectable": 987654321, "level": 99, "sliderValue": 0.95, "currentAgeIndex": 3,
         "upgrades": [ { "name": "FireRate", "level": 48 }, { "name": "RangeGame", "level": 48 },
                       { "name": "BulletPower", "level": 48 }, { "name": "InitialYear", "level": 3 },
                       { "name": "Income", "level": 48 } ] })"};

struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
};

// One thing a player reads or presses.
struct Shown {
    std::string path;
    Box box;
    const SceneObject* object = nullptr;
    // Raised by every dimmer laid over the whole screen (a modal screen's backdrop):
    // what lies under a dimmer is not read against what is on it.
    int layer = 0;
};

// Where a few pixels of rounding are forgiven.
constexpr float kSlack = 0.75f;

std::string PathOf(const SceneObject& object) {
    std::string path = object.Name();
    for (const SceneObject* up = object.Parent(); up; up = up->Parent()) path = up->Name() + "/" + path;
    return path;
}

bool IsAncestor(const SceneObject* maybeAncestor, const SceneObject* object) {
    for (const SceneObject* up = object->Parent(); up; up = up->Parent())
        if (up == maybeAncestor) return true;
    return false;
}

Box ToScreen(const SceneObject& object, float left, float bottom, float right, float top) {
    const Mat4& toScreen = object.GetTransform().LocalToWorld();
    const Vec3 a = toScreen.MultiplyPoint({left, bottom, 0});
    const Vec3 b = toScreen.MultiplyPoint({right, top, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The block a label's lines take, placed in its rectangle as the renderer places
// it (a label wider than its rectangle spills over both sides).
Box TextBox(const Text& label, const RectTransform& rect) {
    const UiRect r = rect.LocalRect();
    const Vec2 align = AlignmentFractions(label.Alignment());
    const float width = label.PreferredWidth();
    const float height = label.PreferredHeight();
    const float left = r.x + align.x * (r.width - width);
    const float top = r.y + align.y * r.height + (1 - align.y) * height;
    return ToScreen(rect.Object(), left, top - height, left + width, top);
}

bool IsIconPicture(const std::string& picture) {
    return picture.find("icon") != std::string::npos;
}

struct Gathered {
    std::vector<Shown> shown;
    std::vector<Shown> tapAreas;
    Box screen;
    int layer = 0;
};

bool Covers(const Box& box, const Box& area) {
    return box.left <= area.left + kSlack && box.right >= area.right - kSlack &&
           box.bottom <= area.bottom + kSlack && box.top >= area.top - kSlack;
}

// The labels, icons and buttons that show on the screen canvases now, in drawing
// order. A button or pointer-down area with no picture of its own is a "tap
// anywhere" area under the rest: it must stay on screen but may lie under other
// elements.
void Gather(SceneObject& object, Gathered& out) {
    if (!object.ActiveInHierarchy()) return;
    std::vector<Shown>& shown = out.shown;
    std::vector<Shown>& tapAreas = out.tapAreas;
    auto* rect = object.GetComponent<RectTransform>();
    if (rect) {
        const UiRect local = rect->LocalRect();
        const Box own = ToScreen(object, local.x, local.y, local.x + local.width, local.y + local.height);
        bool interactive = false;
        bool pictured = false;
        for (const auto& component : object.Components()) {
            auto* element = dynamic_cast<const UiElement*>(component.get());
            if (!element || !element->IsActiveAndEnabled()) continue;
            // A button that cannot be pressed now (a shop card without the money) still shows.
            if (dynamic_cast<const Button*>(element) || dynamic_cast<const PointerDownTrigger*>(element))
                interactive = true;
            else if (auto* image = dynamic_cast<const Image*>(element)) {
                if (image->Color().a <= 0.01f) continue;
                pictured = true;
                if (image->Color().a >= 0.5f && Covers(own, out.screen)) ++out.layer;
                if (IsIconPicture(image->Picture()))
                    shown.push_back({PathOf(object), own, &object, out.layer});
            } else if (auto* label = dynamic_cast<const Text*>(element)) {
                if (!label->GetText().empty() && label->Color().a > 0.01f)
                    shown.push_back({PathOf(object) + " \"" + label->GetText() + "\"", TextBox(*label, *rect),
                                     &object, out.layer});
            }
        }
        if (interactive) (pictured ? shown : tapAreas).push_back({PathOf(object), own, &object, out.layer});
    }
    for (int i = 0; i < object.ChildCount(); ++i)
        if (SceneObject* child = object.Child(i)) Gather(*child, out);
}

std::string Describe(const Box& b) {
    std::ostringstream out;
    out << "[" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
    return out.str();
}

// Every problem of the screen as it is laid out now, one line each.
std::vector<std::string> Problems(Engine& engine) {
    UiSystem& ui = UiSystem::Of(engine);
    ui.RefreshLayout();
    const PixelRect& safe = ui.SafeArea();
    const Box area{safe.x, safe.y, safe.x + safe.width, safe.y + safe.height};
    Gathered gathered;
    gathered.screen = {0, 0, static_cast<float>(engine.Device().ScreenWidth()),
                       static_cast<float>(engine.Device().ScreenHeight())};
    for (const auto& handle : ui.Canvases())
        if (Canvas* canvas = handle.Get(); canvas && canvas->IsScreenSpace())
            Gather(canvas->Object(), gathered);
    const std::vector<Shown>& shown = gathered.shown;
    const std::vector<Shown>& tapAreas = gathered.tapAreas;

    std::vector<std::string> problems;
    auto outside = [&](const Shown& s) {
        return s.box.left < area.left - kSlack || s.box.right > area.right + kSlack ||
               s.box.bottom < area.bottom - kSlack || s.box.top > area.top + kSlack;
    };
    for (const std::vector<Shown>* list : {&shown, &tapAreas})
        for (const Shown& s : *list)
            if (outside(s))
                problems.push_back(s.path + " " + Describe(s.box) + " leaves the safe area " +
                                   Describe(area));
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& a = shown[i];
            const Shown& b = shown[j];
            // A button's own label and icon lie on it.
            if (a.layer != b.layer || a.object == b.object || IsAncestor(a.object, b.object) ||
                IsAncestor(b.object, a.object))
                continue;
            const float across = std::min(a.box.right, b.box.right) - std::max(a.box.left, b.box.left);
            const float up = std::min(a.box.top, b.box.top) - std::max(a.box.bottom, b.box.bottom);
            if (across > kSlack && up > kSlack)
                problems.push_back(a.path + " " + Describe(a.box) + " overlaps " + b.path + " " +
                                   Describe(b.box));
        }
    return problems;
}

struct LayoutCase {
    WindowSize window;
    Record record;
};

std::string CaseName(const LayoutCase& c) {
    std::string name = std::to_string(c.window.width) + "x" + std::to_string(c.window.height);
    if (c.window.topInset || c.window.bottomInset) name += "_notched";
    return name + "_" + c.record.name;
}

// Test names and failures name the case, not its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << CaseName(c);
}

class ScreenLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("epoch-layout-" + std::to_string(::getpid()) + "-" + CaseName(GetParam()));
        fs::remove_all(data);
        fs::create_directories(data);
        if (*GetParam().record.json) std::ofstream(data / "PlayerData.json") << GetParam().record.json;
        RunOptions options;
        options.headless = true;
        options.dataDir = data.string();
        options.contentDir = EPOCH_SHIPPED_CONTENT_DIR;
        options.frames = 3;
        app = std::make_unique<GameApp>(options);
        Engine& engine = app->GetEngine();
        engine.GetLog().SetSink(&log);
        // The portrait game takes the window's middle column, as the front-ends show it.
        const WindowSize& window = GetParam().window;
        const FrontendSession::GameColumn column = FrontendSession::ColumnFor(window.width, window.height);
        engine.Device().SetScreenSize(column.width, window.height);
        engine.Device().SetSafeArea(
            {0, static_cast<float>(window.bottomInset), static_cast<float>(column.width),
             static_cast<float>(window.height - window.topInset - window.bottomInset)});
        bot = &Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
        ASSERT_EQ(app->RunHeadless(), 0);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(data);
    }

    Engine& GetEngine() { return app->GetEngine(); }
    void Frames(int n) { GetEngine().StepFrames(n, GetEngine().GetTime().TargetFrameTime()); }
    void Tap(const std::string& path) {
        SceneObject* target = PanelManager::Instance(GetEngine())->Object().FindDescendant(path);
        ASSERT_NE(target, nullptr) << path;
        const PixelRect r = target->GetComponent<RectTransform>()->ScreenRect();
        bot->Press(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        bot->ReleaseAt(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        Frames(2);
    }
    void ExpectClean(const char* screen) {
        const std::vector<std::string> problems = Problems(GetEngine());
        std::string all;
        for (const std::string& p : problems) all += "\n  " + p;
        EXPECT_TRUE(problems.empty()) << screen << ": " << problems.size() << " problems" << all;
    }

    fs::path data;
    CapturingLogSink log;  // outlives the engine
    std::unique_ptr<GameApp> app;
    ProgrammableInputSource* bot = nullptr;
};

TEST_P(ScreenLayout, NothingOverlapsOrLeavesTheSafeAreaOnAnyScreen) {
    Engine& engine = GetEngine();
    ASSERT_TRUE(PanelManager::IsPanelActive<StartPanel>(engine));
    ExpectClean("the start screen with the shop");

    Tap("HUD/Top Bar/Settings Button");
    ASSERT_TRUE(PanelManager::IsPanelActive<SettingsPanel>(engine));
    Frames(30);
    ExpectClean("settings");
    Tap("Settings Panel/Safe Area/Window/Close Button");
    ASSERT_TRUE(PanelManager::IsPanelActive<StartPanel>(engine));

    Tap("Start Panel/Safe Area/Start Area");
    ASSERT_TRUE(PanelManager::IsPanelActive<GamePlayPanel>(engine));
    Frames(150);
    ExpectClean("the run's HUD");

    Tap("Game Play Panel/Safe Area/Pause Button");
    ASSERT_TRUE(PanelManager::IsPanelActive<PausePanel>(engine));
    ExpectClean("pause");
    PanelManager::ShowLastPanelOnHistory(engine);
    ASSERT_TRUE(PanelManager::IsPanelActive<GamePlayPanel>(engine));
    Frames(2);

    GameController::Instance(engine)->LevelCompleted();
    ASSERT_TRUE(PanelManager::IsPanelActive<LevelCompletedPanel>(engine));
    Frames(90);
    ExpectClean("level completed");

    GameController::Instance(engine)->GameOver();
    ASSERT_TRUE(PanelManager::IsPanelActive<GameOverPanel>(engine));
    Frames(30);
    ExpectClean("level failed");
}

std::vector<LayoutCase> Cases() {
    const WindowSize sizes[] = {
        {320, 480},
        {360, 640},
        {540, 960},
        {768, 1024},
        {1080, 1920},
        {1920, 1080},
        {2560, 1440},
        {3840, 2160},
        // Tall phones with a notch and a home bar.
        {1080, 2340, 90, 90},
        {1170, 2532, 141, 102},
        {720, 1600, 0, 0},
    };
    std::vector<LayoutCase> cases;
    for (const WindowSize& size : sizes)
        for (const Record& record : {kFreshRecord, kLongPlayedRecord}) cases.push_back({size, record});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             return CaseName(param.param);
                         });

}  // namespace
}  // namespace epoch
