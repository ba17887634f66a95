#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/frontend/AudioDevice.h"
#include "app/frontend/FrontendWindow.h"
#include "app/frontend/Renderer.h"
#include "app/frontend/SdlInputFeed.h"

namespace epoch {

class Engine;

// The game on the desktop: a window (or an offscreen surface), the renderer, the
// sound device and the mouse and touch feed around one engine, and the frame loop
// that runs them.
//
// Windowed, each frame ticks the engine by the real time since the last (at most
// kMaxFrameSeconds, so a stall is not a jump), draws and shows it, and paces to the
// engine's target frame rate. The drawable's size is the engine's screen size (and
// safe area) at every frame. Escape does what the app asks (the game toggles its
// pause screen) or else pauses and resumes the app; losing and regaining focus
// pauses and resumes it (Engine::RaiseAppPause); F12 saves a screenshot in the data
// folder; closing the window ends the run.
//
// For a screenshot the session runs offscreen at the fixed headless step, draws
// the frame after the last one and writes it as a PNG.
class FrontendSession {
public:
    static constexpr float kMaxFrameSeconds = 0.1f;

    struct Options {
        FrontendWindow::Options window;
        // Stop after this many frames (windowed: none means until closed).
        std::optional<std::int64_t> frames;
        // Where F12 screenshots go.
        std::string screenshotFolder;
        // Offscreen: the PNG written after the last frame.
        std::string screenshotPath;
        bool audio = true;
    };

    FrontendSession(Engine& engine, Options options);
    ~FrontendSession();
    FrontendSession(const FrontendSession&) = delete;
    FrontendSession& operator=(const FrontendSession&) = delete;

    // Opens the window, GL and the renderer (and the sound device when asked); false
    // when there is no window or no GLES 3, with the reason in Problem() (not logged:
    // the caller says what it does instead, in one line).
    bool Open();
    const std::string& Problem() const { return problem; }
    // Called before every frame is ticked, with the frame's number counted from 1
    // (the app's session drivers); returning false ends the run.
    void SetBeforeFrame(std::function<bool(std::int64_t frame)> hook) { beforeFrame = std::move(hook); }
    // Called before every frame is drawn (after its tick).
    void SetBeforeDraw(std::function<void()> hook) { beforeDraw = std::move(hook); }
    // What Escape does; without a hook it pauses and resumes the app.
    void SetOnEscape(std::function<void()> hook) { onEscape = std::move(hook); }
    // Runs the loop; the process's exit code.
    int Run();

    Renderer* GetRenderer() { return renderer.get(); }
    FrontendWindow& Window() { return window; }
    bool Paused() const { return paused; }
    // Whether the last event asked to quit.
    bool QuitRequested() const { return quit; }

    // The part of a window the portrait game takes: from column x, width pixels wide
    // (9:16 of the height, centred, in a window wider than that; all of it otherwise).
    struct GameColumn {
        int x = 0;
        int width = 0;
    };
    static GameColumn ColumnFor(int width, int height);
    // The colour of the bars beside the game in a wide window: the page's dark blue.
    static constexpr Color kSideBar = Color::FromHex(0x0B0F14FF);

    // Handles one SDL event as the loop would (public for tests that feed events).
    void HandleEvent(const SDL_Event& event);

private:
    int RunWindowed();
    int RunScreenshot();
    void SyncScreenSize();
    void SetPaused(bool value);
    void DrawSideBars() const;
    void SaveScreenshot(const std::string& path);

    Engine& engine;
    Options options;
    FrontendWindow window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioDevice> audio;
    SdlInputFeed feed;
    int drawableWidth = 0;
    int drawableHeight = 0;
    int gameWidth = 0;
    int gameOriginX = 0;
    bool paused = false;
    bool quit = false;
    bool screenshotWanted = false;
    std::string problem;
    std::function<bool(std::int64_t)> beforeFrame;
    std::function<void()> beforeDraw;
    std::function<void()> onEscape;
};

}  // namespace epoch
