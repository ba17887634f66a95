#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace epoch {

// The game's window and its OpenGL ES 3 context, or the same without a window:
// offscreen, SDL's offscreen video driver gives a context on an EGL surface that
// no display shows (Mesa's software renderer where there is no GPU), for
// screenshots and image tests on machines without an X server.
//
// Contexts come through EGL on X11 too, so the GLES library the renderer links
// serves them the same way in both modes.
class FrontendWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool offscreen = false;
        bool resizable = true;
        bool vsync = true;
        std::string title = "Epoch Runner";
    };

    FrontendWindow() = default;
    ~FrontendWindow();
    FrontendWindow(const FrontendWindow&) = delete;
    FrontendWindow& operator=(const FrontendWindow&) = delete;

    // Opens the window and makes its context current. False when there is no video
    // driver, no window or no GLES 3 context; Problem() then says which.
    bool Open(const Options& options);
    const std::string& Problem() const { return problem; }
    bool IsOpen() const { return context != nullptr; }
    bool Offscreen() const { return offscreen; }

    // Pixels the context draws (larger than the window size on high-density screens).
    void DrawableSize(int& width, int& height) const;
    // The window's size in SDL's coordinates, which mouse events use.
    void WindowSize(int& width, int& height) const;
    // Whether the swap waits for the display (no frame pacing needed then).
    bool VsyncActive() const { return vsync; }
    // The GL renderer's name ("llvmpipe ..." for the software renderer).
    const std::string& RendererName() const { return rendererName; }

    void Present();
    SDL_Window* Handle() const { return window; }

private:
    void Close();

    bool Fail(std::string what);

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    bool offscreen = false;
    bool vsync = false;
    std::string rendererName;
    std::string problem;
};

}  // namespace epoch
