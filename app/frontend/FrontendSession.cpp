/*
 * Connects one engine to a window, renderer, input feed and optional sound device, then runs its
 * frames. Open must succeed before Run, which picks the windowed or the screenshot loop by whether
 * the window is offscreen. A windowed frame goes through the hook, events, size sync, tick,
 * drawing, optional capture, present and pacing in that order. The offscreen loop ticks all its
 * frames first and draws once. SyncScreenSize keeps the engine, feed and renderer agreed on the
 * game column, and HandleEvent sets flags that the windowed loop reads.
 */
#include "app/frontend/FrontendSession.h"

#include <cstdio>

#include "app/frontend/ScreenshotWriter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"

namespace epoch {

FrontendSession::FrontendSession(Engine& owningEngine, Options sessionOptions)
    : engine(owningEngine), options(std::move(sessionOptions)), window(), feed(Input::Of(owningEngine)) {}

FrontendSession::~FrontendSession() {
    // The device thread reads the engine's mixer: stop it first. The renderer's GL
    // objects go while their context is still alive.
    audio.reset();
    // The window is a member, so it is destroyed after this body has run and its context still
    // exists here.
    renderer.reset();
}

bool FrontendSession::Open() {
    problem.clear();
    if (!window.Open(options.window)) {
        problem = window.Problem();
        return false;
    }
    renderer = std::make_unique<Renderer>(engine);
    // A renderer that is not ready is dropped again, and Run then returns 1 instead of drawing
    // with it.
    if (!renderer->Ready()) {
        problem = "the renderer's shaders do not build on " + window.RendererName();
        renderer.reset();
        return false;
    }
    // The renderer must exist by now: this call hands it the column's origin, and later calls
    // return early while the drawable keeps its size.
    SyncScreenSize();
    // Sound is optional. A device that does not open is discarded and Open still succeeds;
    // offscreen runs do not try one.
    if (options.audio && !window.Offscreen()) {
        audio = std::make_unique<AudioDevice>(engine.GetLog(), AudioSystem::Of(engine));
        if (!audio->Open()) audio.reset();
    }
    return true;
}

int FrontendSession::Run() {
    if (!renderer) return 1;
    return window.Offscreen() ? RunScreenshot() : RunWindowed();
}

// The feed gets both sizes on each call, since mouse events use window coordinates and the game
// uses drawable pixels. The rest runs only after the drawable's size has changed.
void FrontendSession::SyncScreenSize() {
    int width = 0;
    int height = 0;
    window.DrawableSize(width, height);
    int windowWidth = 0;
    int windowHeight = 0;
    window.WindowSize(windowWidth, windowHeight);
    feed.SetSizes(windowWidth, windowHeight, width, height);
    if (width == drawableWidth && height == drawableHeight) return;
    drawableWidth = width;
    drawableHeight = height;
    // The game is portrait: a window wider than tall shows it centred at full height,
    // with calm bars at the sides.
    const GameColumn column = ColumnFor(width, height);
    gameWidth = column.width;
    gameOriginX = column.x;
    feed.SetGameOrigin(gameOriginX);
    if (renderer) renderer->SetScreenOrigin(gameOriginX);
    DeviceSettings& device = engine.Device();
    // The engine sees the column's width, not the drawable's, so game layout knows nothing of the
    // side bars.
    device.SetScreenSize(gameWidth, height);
    // A desktop window has no notch or rounded corners: all of it is safe.
    device.SetSafeArea({0, 0, static_cast<float>(gameWidth), static_cast<float>(height)});
}

FrontendSession::GameColumn FrontendSession::ColumnFor(int width, int height) {
    // 9:16, the phone's shape, or the whole window when it is narrower than that.
    const int portrait = static_cast<int>(static_cast<long long>(height) * 9 / 16);
    // A 1920 x 1080 drawable gives portrait 607 (607.5 cut down) and a column starting at x 656;
    // 540 x 960 gives exactly 540 and keeps the whole width. Heights of 0 or 1 make portrait 0 and
    // also keep the full width, so the column is not empty for that reason.
    if (width <= portrait || portrait <= 0) return {0, width};
    return {(width - portrait) / 2, portrait};
}

void FrontendSession::DrawSideBars() const {
    if (gameOriginX <= 0) return;
    // glClear obeys the scissor rectangle, so one left over from the last frame would leave parts
    // of the bars uncleared. The whole drawable is cleared, which is why this must run before
    // RenderFrame.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(kSideBar.r, kSideBar.g, kSideBar.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void FrontendSession::SetPaused(bool value) {
    // Escape and focus changes share this one flag, and the engine hears only of real changes:
    // losing focus while already paused raises nothing.
    if (paused == value) return;
    paused = value;
    engine.RaiseAppPause(value);
}

void FrontendSession::HandleEvent(const SDL_Event& event) {
    // The feed sees events first, and one it reports as handled goes no further.
    if (feed.Handle(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_KEYDOWN:
            // A held key sends repeats, which would toggle the pause or ask for screenshots over
            // and over.
            if (event.key.repeat) break;
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                if (onEscape)
                    onEscape();
                else
                    SetPaused(!paused);
            }
            // Only a request: the picture must be read after the next frame is drawn and before it
            // is presented.
            if (event.key.keysym.sym == SDLK_F12) screenshotWanted = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A drag that leaves with the focus must not stay held.
                    feed.ReleaseAll();
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void FrontendSession::SaveScreenshot(const std::string& path) {
    // Captures the full drawable, side bars included.
    const ScreenshotWriter::Picture picture = ScreenshotWriter::Capture(drawableWidth, drawableHeight);
    if (ScreenshotWriter::WritePng(picture, path, engine.GetLog()))
        engine.GetLog().Info("Screenshot written to " + path);
}

int FrontendSession::RunWindowed() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    std::int64_t frame = 0;
    while (!quit) {
        // Frames count from 1 here while the counter holds finished frames, hence the + 1. A
        // refusal ends the run before events are read or the engine ticks.
        if (beforeFrame && !beforeFrame(frame + 1)) break;
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        // A quit found among the events ends the run at once, without ticking or drawing another
        // frame.
        if (quit) break;
        SyncScreenSize();

        const Uint64 now = SDL_GetPerformanceCounter();
        float seconds = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
        // Set before the cap is applied, so time beyond it is dropped and not caught up later:
        // after a 2 s stall the game advances 0.1 s.
        last = now;
        if (seconds > kMaxFrameSeconds) seconds = kMaxFrameSeconds;
        engine.Tick(seconds);

        if (beforeDraw) beforeDraw();
        DrawSideBars();
        renderer->RenderFrame(gameWidth, drawableHeight);
        // Read before Present, because the back buffer's contents are undefined once it has been
        // swapped.
        if (screenshotWanted) {
            screenshotWanted = false;
            SaveScreenshot(ScreenshotWriter::NextPath(options.screenshotFolder));
        }
        window.Present();
        ++frame;
        if (options.frames && frame >= *options.frames) break;

        // Pace to the target rate where the swap does not wait for the display.
        const double target = engine.GetTime().TargetFrameTime();
        const double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
        // The time spent counts from just before the tick and includes the swap. With a 16.7 ms
        // target and 10 ms spent, the 6.7 ms left is cut to a 6 ms delay; a swap that already used
        // up the time adds none.
        if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
    std::printf("epoch-runner: ran %lld frames in a window (scene \"%s\", %.2f s of game time)\n",
                static_cast<long long>(frame), engine.Scenes().ActiveSceneName().c_str(),
                engine.GetTime().GameTime());
    return 0;
}

int FrontendSession::RunScreenshot() {
    // One frame unless told otherwise. A limit of 0 ticks nothing but still draws and writes the
    // picture.
    const std::int64_t limit = options.frames.value_or(1);
    // The headless step, so a screenshot of frame N shows the same state every run.
    std::int64_t frames = 0;
    while (frames < limit) {
        // A hook that stops the run early does not cancel the screenshot; the state reached so far
        // is drawn.
        if (beforeFrame && !beforeFrame(frames + 1)) break;
        engine.Tick(engine.GetTime().TargetFrameTime());
        ++frames;
    }
    SyncScreenSize();
    if (beforeDraw) beforeDraw();
    DrawSideBars();
    renderer->RenderFrame(gameWidth, drawableHeight);
    const ScreenshotWriter::Picture picture = ScreenshotWriter::Capture(drawableWidth, drawableHeight);
    // A failed write is the exit code's business: the process reports 1, so a script can tell that
    // there is no picture.
    if (!ScreenshotWriter::WritePng(picture, options.screenshotPath, engine.GetLog())) return 1;
    std::printf("epoch-runner: wrote screenshot %s after %lld frames (%d x %d, %d draw calls, %s)\n",
                options.screenshotPath.c_str(), static_cast<long long>(frames), drawableWidth, drawableHeight,
                renderer->DrawCalls(), window.RendererName().c_str());
    return 0;
}

}  // namespace epoch
