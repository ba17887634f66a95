#include "app/frontend/FrontendWindow.h"

#include <GLES3/gl3.h>

#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace epoch {

namespace {

// Keeps every library loaded now (the EGL vendor library and the GL driver that
// the new context pulled in) loaded until the process ends. SDL unloads EGL when
// its video subsystem stops; reloading the driver for every window costs time,
// and unloading it strands the driver's own allocations, which leak checkers then
// report against the game.
void PinLoadedLibraries() {
#if defined(__linux__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

FrontendWindow::~FrontendWindow() {
    Close();
}

bool FrontendWindow::Fail(std::string what) {
    problem = std::move(what) + " (" + SDL_GetError() + ")";
    Close();
    return false;
}

bool FrontendWindow::Open(const Options& options) {
    Close();
    problem.clear();
    offscreen = options.offscreen;
    // The driver is chosen when video starts; the hint is put back afterwards so a
    // later windowed start in this process is not forced offscreen.
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) return Fail("no video driver");
    videoStarted = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
    if (!window) return Fail("cannot create the window");
    context = SDL_GL_CreateContext(window);
    if (!context) return Fail("no OpenGL ES 3 context");
    SDL_GL_MakeCurrent(window, context);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0)
        return Fail(std::string("the context is not OpenGL ES 3 but ") + (version ? version : "unknown"));
    PinLoadedLibraries();
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    rendererName = name ? name : "";
    vsync = !offscreen && options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (offscreen) SDL_GL_SetSwapInterval(0);
    return true;
}

void FrontendWindow::Close() {
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    vsync = false;
}

void FrontendWindow::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (window) SDL_GL_GetDrawableSize(window, &width, &height);
}

void FrontendWindow::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (window) SDL_GetWindowSize(window, &width, &height);
}

void FrontendWindow::Present() {
    if (window && context) SDL_GL_SwapWindow(window);
}

}  // namespace epoch
