#pragma once

#include <functional>
#include <string>

#include "app/web/PointerMapper.h"

namespace epoch {

class Engine;

// Touch and mouse on the page's canvas, fed to the engine's Input as pointer
// events in screen pixels from the bottom left. Touches are taken from the
// browser (no scrolling, zooming or emulated mouse events follow them). The
// first press of a gesture that lets a page start sound (a finger lifted, a
// mouse button pressed) is reported through the gesture callback.
class WebInput {
public:
    WebInput(Engine& engine, std::string canvasSelector);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    void SetCanvas(double cssWidth, double cssHeight, int bufferWidth, int bufferHeight) {
        mapper.SetCanvas(cssWidth, cssHeight, bufferWidth, bufferHeight);
    }
    const PointerMapper& Mapper() const { return mapper; }
    // Called on every event that counts as a user gesture for the page.
    void OnGesture(std::function<void()> callback) { gesture = std::move(callback); }
    // Presses passed to the engine so far.
    long long Presses() const { return presses; }

private:
    void Touch(int eventType, long identifier, double x, double y);
    void Mouse(int eventType, int button, double x, double y);

    Engine& engine;
    std::string selector;
    PointerMapper mapper;
    std::function<void()> gesture;
    bool mouseDown = false;
    long long presses = 0;
};

}  // namespace epoch
