#pragma once

#include <string>

#include "platform/base/DeviceSettings.h"
#include "platform/base/Log.h"
#include "platform/render/Color.h"

namespace epoch {

// The page's canvas and its WebGL 2 context. It keeps the drawing buffer at
// the canvas's CSS size times the device pixel ratio, so one buffer pixel is
// one screen pixel of the phone, and reports the page's safe area (the notch
// and home-bar insets) in CSS pixels within the canvas.
class WebCanvas {
public:
    // `selector` finds the canvas, e.g. "#canvas".
    WebCanvas(std::string selector, Log& log);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Makes the WebGL 2 context current; false (logged) when the browser has none.
    bool CreateContext();
    bool HasContext() const { return context != 0 && !lost; }
    // Counts the times the browser gave a lost context back: everything made on the
    // old one (programs, buffers, textures) is gone and must be made again.
    int Restorations() const { return restorations; }
    // Between the browser's context-lost event and its restore.
    bool ContextLost() const { return lost; }

    // Resizes the drawing buffer to follow the page; true when its size changed.
    bool FollowPage();
    int BufferWidth() const { return bufferWidth; }
    int BufferHeight() const { return bufferHeight; }
    double CssWidth() const { return cssWidth; }
    double CssHeight() const { return cssHeight; }

    // The safe area's CSS edges within the canvas: left, top, right, bottom.
    void SafeAreaEdges(double& left, double& top, double& right, double& bottom) const;

    // Clears the whole drawing buffer.
    void Clear(const Color& color);

private:
    void WatchContextLoss();
    // The browser's context events (EM_BOOL results).
    static int OnContextLost(int eventType, const void* reserved, void* user);
    static int OnContextRestored(int eventType, const void* reserved, void* user);

    std::string selector;
    Log& log;
    int context = 0;
    bool lost = false;
    int restorations = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;
    double cssWidth = 0;
    double cssHeight = 0;
};

}  // namespace epoch
