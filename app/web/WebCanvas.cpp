/*
 * Owns the WebGL 2 context of one canvas element, found by its selector, and measures that element
 * for the rest of the game. CreateContext() comes first and also registers the loss and restore
 * callbacks, which flip the lost flag that HasContext() reads. FollowPage() is meant to be polled:
 * it records the CSS size and resizes the drawing buffer when needed. SafeAreaEdges() and Clear()
 * rely on the sizes it stored.
 */
#include "app/web/WebCanvas.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

// The blocks below are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, epoch_canvas_safe_area, (const char* selector, double* edges), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const rect = canvas ? canvas.getBoundingClientRect()
                        : {left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight};
    // The page gives a hidden element the env(safe-area-inset-*) paddings.
    const probe = document.getElementById("safe-area");
    const style = probe ? getComputedStyle(probe) : null;
    const inset = (name) => (style ? parseFloat(style[name]) || 0 : 0);
    const left = Math.max(rect.left, inset("paddingLeft"));
    const top = Math.max(rect.top, inset("paddingTop"));
    const right = Math.min(rect.right, window.innerWidth - inset("paddingRight"));
    const bottom = Math.min(rect.bottom, window.innerHeight - inset("paddingBottom"));
    const at = edges >> 3;
    HEAPF64[at] = left - rect.left;
    HEAPF64[at + 1] = top - rect.top;
    HEAPF64[at + 2] = right - rect.left;
    HEAPF64[at + 3] = bottom - rect.top;
});
// clang-format on

namespace epoch {

WebCanvas::WebCanvas(std::string canvasSelector, Log& canvasLog)
    : selector(std::move(canvasSelector)), log(canvasLog) {}

WebCanvas::~WebCanvas() {
    // Zero stands for no context, both before creation and after a failed one.
    if (context) emscripten_webgl_destroy_context(context);
}

bool WebCanvas::CreateContext() {
    EmscriptenWebGLContextAttributes attributes;
    // Fills in every attribute with its default first, so the fields not set below hold defined
    // values.
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context = emscripten_webgl_create_context(selector.c_str(), &attributes);
    // Emscripten returns a positive handle on success and zero or a negative error code otherwise.
    // The code is logged, then replaced by 0, because HasContext() would take a negative handle
    // for a real context.
    if (context <= 0) {
        log.Error("Web canvas: this browser offers no WebGL 2 context on " + selector + " (code " +
                  std::to_string(context) + "); the game runs without drawing");
        context = 0;
        return false;
    }
    // GL calls act on the current context, so this has to precede any renderer's setup.
    emscripten_webgl_make_context_current(context);
    WatchContextLoss();
    return true;
}

void WebCanvas::WatchContextLoss() {
    // Phones drop GL contexts under memory pressure or when the page is put away;
    // drawing stops until the browser restores it.
    emscripten_set_webglcontextlost_callback(selector.c_str(), this, EM_FALSE, &WebCanvas::OnContextLost);
    emscripten_set_webglcontextrestored_callback(selector.c_str(), this, EM_FALSE,
                                                 &WebCanvas::OnContextRestored);
}

int WebCanvas::OnContextLost(int, const void*, void* user) {
    auto* self = static_cast<WebCanvas*>(user);
    // HasContext() turns false from here on, while the handle is kept for the restore.
    self->lost = true;
    self->log.Info("Web canvas: the WebGL context was lost; drawing pauses until it is restored");
    // Taken, which tells the browser that the page wants the context back.
    return EM_TRUE;
}

int WebCanvas::OnContextRestored(int, const void*, void* user) {
    auto* self = static_cast<WebCanvas*>(user);
    self->lost = false;
    // The handle is the same as before the loss, so this counter is how a renderer notices that
    // its GL objects are gone.
    ++self->restorations;
    emscripten_webgl_make_context_current(self->context);
    self->log.Info("Web canvas: the WebGL context is back");
    return EM_TRUE;
}

bool WebCanvas::FollowPage() {
    double width = 0;
    double height = 0;
    if (emscripten_get_element_css_size(selector.c_str(), &width, &height) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    // The CSS size is stored even when the buffer size turns out unchanged and the result is
    // false.
    cssWidth = width;
    cssHeight = height;
    const double ratio = emscripten_get_device_pixel_ratio();
    // A canvas of 390 by 844 CSS pixels at ratio 3 gets a buffer of 1170 by 2532. The minimum of 1
    // keeps a collapsed canvas from asking for an empty buffer.
    const int wantedWidth = std::max(1, static_cast<int>(std::lround(width * ratio)));
    const int wantedHeight = std::max(1, static_cast<int>(std::lround(height * ratio)));
    // Setting a canvas's size erases its picture even when the numbers are the same, so unchanged
    // sizes stop here.
    if (wantedWidth == bufferWidth && wantedHeight == bufferHeight) return false;
    emscripten_set_canvas_element_size(selector.c_str(), wantedWidth, wantedHeight);
    bufferWidth = wantedWidth;
    bufferHeight = wantedHeight;
    return true;
}

// Each edge is the inner one of the canvas edge and the window's inset, measured from the canvas's
// corner. With the canvas top 20 pixels down the window and a top inset of 47, the top edge is 47
// - 20 = 27; a canvas starting at 60 already clears the inset and gets 0.
void WebCanvas::SafeAreaEdges(double& left, double& top, double& right, double& bottom) const {
    double edges[4] = {0, 0, cssWidth, cssHeight};
    epoch_canvas_safe_area(selector.c_str(), edges);
    left = edges[0];
    top = edges[1];
    right = edges[2];
    bottom = edges[3];
}

void WebCanvas::Clear(const Color& color) {
    // Does nothing without a usable context, so callers need not check first.
    if (!HasContext()) return;
    glViewport(0, 0, bufferWidth, bufferHeight);
    glClearColor(color.r, color.g, color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace epoch
