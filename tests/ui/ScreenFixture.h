#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/ContentReader.h"
#include "content/scenes/InterfaceSetup.h"
#include "platform/input/Input.h"
#include "platform/input/ProgrammableInputSource.h"
#include "platform/ui/RectTransform.h"
#include "tests/core/GameFixture.h"
#include "ui/PanelManager.h"

namespace epoch::test {

// The game fixture's "Level Base" with the shipped interface (content/ui), a
// pointer driven from code, and helpers to reach elements and tap them through the
// real input routing. LoadLevelBase builds the scene; Start() also runs its first
// frame, in which the panels are initialised and the start panel is shown.
class ScreenFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ContentReport report;
        ASSERT_TRUE(ValidateInterface(engine, EPOCH_SHIPPED_CONTENT_DIR, report))
            << (report.Ok() ? "" : report.Problems().front());
        extraBuild = [](Engine& e) {
            auto* game = e.GetWorld().FindWithTag("GameController")->GetComponent<GameController>();
            // The slider bar's pictures for three ages, without checkpoints.
            if (game->Sliders.empty()) {
                game->Sliders =
                    game->SlidersVertical = {"ui/slider_frame", "ui/slider_frame", "ui/slider_frame"};
                game->SlidersFillArea =
                    game->SlidersFillAreaVertical = {"ui/slider_fill", "ui/slider_fill", "ui/slider_fill"};
                game->CheckPoints = {0, 0, 0};
            }
            BuildInterface(e, *game);
        };
    }

    void Start() {
        LoadLevelBase();
        engine.StepFrames(1);
    }
    void Frames(int n) { engine.StepFrames(n); }
    void Seconds(float seconds) { engine.StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    PanelManager& Manager() { return *PanelManager::Instance(engine); }
    template <class T>
    T& PanelOf() {
        T* panel = PanelManager::GetPanel<T>(engine);
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // An element of the interface by path from the canvas ("HUD/Top Bar/Counter"),
    // active or not.
    SceneObject& Element(const std::string& path) {
        SceneObject* found = PanelManager::Instance(engine)->Object().FindDescendant(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    bool Active(const std::string& path) { return Element(path).ActiveInHierarchy(); }

    // Presses and lets go at the middle of the element, then runs the two frames in
    // which the press and the click are routed.
    void Tap(const std::string& path) {
        const PixelRect area = Element(path).GetComponent<RectTransform>()->ScreenRect();
        const float x = area.x + area.width * 0.5f;
        const float y = area.y + area.height * 0.5f;
        bot.Press(x, y);
        bot.ReleaseAt(x, y);
        Frames(2);
    }
    // Start press: the play panel is current afterwards.
    void Play() { Tap("Start Panel/Safe Area/Start Area"); }

    PlayerData Stored() {
        PlayerData stored;
        saveStore->Load(Constants::PLAYER_DATA_KEY, stored);
        return stored;
    }

    ProgrammableInputSource& bot = Input::Of(engine).AddSource(std::make_unique<ProgrammableInputSource>());
};

// Paths of the shipped interface that the tests touch.
namespace paths {
inline constexpr const char* StartArea = "Start Panel/Safe Area/Start Area";
inline constexpr const char* MoneyButton = "Start Panel/Safe Area/Money Button";
inline constexpr const char* PauseButton = "Game Play Panel/Safe Area/Pause Button";
inline constexpr const char* Continue = "Pause Panel/Safe Area/Continue Button";
inline constexpr const char* NextLevel = "Level Completed Panel/Safe Area/Next Level Button";
inline constexpr const char* MoneyBurst = "Level Completed Panel/Safe Area/Money Burst";
inline constexpr const char* CoinBurst = "Level Completed Panel/Safe Area/Coin Burst";
inline constexpr const char* Restart = "Game Over Panel/Safe Area/Restart Button";
inline constexpr const char* Counter = "HUD/Top Bar/Counter";
inline constexpr const char* CounterText = "HUD/Top Bar/Counter/Amount";
inline constexpr const char* Level = "HUD/Top Bar/Level";
inline constexpr const char* SettingsButton = "HUD/Top Bar/Settings Button";
inline constexpr const char* MoneyTarget = "HUD/Top Bar/Counter/Money Icon";
inline constexpr const char* SliderFrame = "HUD/Slider Bar/Slider Frame";
inline constexpr const char* SoundButton = "Settings Panel/Safe Area/Window/Sound Row/Sound Button";
inline constexpr const char* SoundOn = "Settings Panel/Safe Area/Window/Sound Row/Sound Button/Sound On Icon";
inline constexpr const char* SoundOff =
    "Settings Panel/Safe Area/Window/Sound Row/Sound Button/Sound Off Icon";
inline constexpr const char* VibrationButton =
    "Settings Panel/Safe Area/Window/Vibration Row/Vibration Button";
inline constexpr const char* Close = "Settings Panel/Safe Area/Window/Close Button";
inline constexpr const char* InfoPopup = "Info Popup";
inline constexpr const char* InfoText = "Info Popup/Info Text";
inline constexpr const char* Hand = "Recording Hand/Hand";
}  // namespace paths

}  // namespace epoch::test
