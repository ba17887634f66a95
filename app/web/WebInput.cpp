/*
 * Turns the canvas's touch and mouse events into engine pointer events. The constructor registers
 * plain callbacks that carry this object's address; they unpack each browser event and pass it to
 * Touch() or Mouse(). Both convert the position through the shared mapper and push a press, move
 * or release to the engine's Input. The object must not move while registered, and the destructor
 * takes the callbacks off again.
 */
#include "app/web/WebInput.h"

#include <emscripten/html5.h>

#include "platform/input/Input.h"
#include "platform/input/PointerEvent.h"

namespace epoch {

namespace {
// The mouse is always pointer 0, like the first finger.
constexpr int kMousePointer = 0;
}  // namespace

WebInput::WebInput(Engine& gameEngine, std::string canvasSelector)
    : engine(gameEngine), selector(std::move(canvasSelector)) {
    const char* target = selector.c_str();
    // The lambdas capture nothing, so they convert to the C function pointers Emscripten expects
    // and reach the object through the user pointer.
    auto touch = [](int eventType, const EmscriptenTouchEvent* event, void* user) -> EM_BOOL {
        auto* self = static_cast<WebInput*>(user);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& point = event->touches[i];
            // The list also holds fingers that did not cause this event. With two fingers down and
            // one moving, only the moving one is passed on.
            if (point.isChanged)
                self->Touch(eventType, point.identifier, static_cast<double>(point.targetX),
                            static_cast<double>(point.targetY));
        }
        // Browsers accept a finger's lift, not its landing, as the user gesture that unlocks
        // sound. A cancelled touch does not count.
        if (eventType == EMSCRIPTEN_EVENT_TOUCHEND && self->gesture) self->gesture();
        // Taken: the page must not scroll, zoom or send emulated mouse events.
        return EM_TRUE;
    };
    emscripten_set_touchstart_callback(target, this, EM_FALSE, touch);
    emscripten_set_touchmove_callback(target, this, EM_FALSE, touch);
    emscripten_set_touchend_callback(target, this, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(target, this, EM_FALSE, touch);

    auto mouse = [](int eventType, const EmscriptenMouseEvent* event, void* user) -> EM_BOOL {
        auto* self = static_cast<WebInput*>(user);
        self->Mouse(eventType, event->button, static_cast<double>(event->targetX),
                    static_cast<double>(event->targetY));
        // For a mouse the press itself is the gesture, whichever button it is.
        if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN && self->gesture) self->gesture();
        // A press is taken so that dragging does not select the page's text.
        return eventType == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
    };
    emscripten_set_mousedown_callback(target, this, EM_FALSE, mouse);
    emscripten_set_mousemove_callback(target, this, EM_FALSE, mouse);
    emscripten_set_mouseup_callback(target, this, EM_FALSE, mouse);
    emscripten_set_mouseleave_callback(target, this, EM_FALSE, mouse);
}

WebInput::~WebInput() {
    const char* target = selector.c_str();
    // A null callback removes the handler; one left in place would call into a destroyed object.
    emscripten_set_touchstart_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseleave_callback(target, nullptr, EM_FALSE, nullptr);
}

// The mapper gives each finger a small id for as long as it is down. Fingers 17 and 42 become 0
// and 1; once 17 lifts, a new finger 58 gets 0.
void WebInput::Touch(int eventType, long identifier, double x, double y) {
    Input& input = Input::Of(engine);
    const Vec2 at = mapper.ToScreen(x, y);
    switch (eventType) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            input.PushEvent(PointerEvent::Press(at, mapper.Press(identifier)));
            ++presses;
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            // A finger the mapper does not know gives -1 and its move is dropped, so the engine
            // gets no move without a press.
            if (const int id = mapper.Find(identifier); id >= 0) input.PushEvent(PointerEvent::Move(at, id));
            break;
        default:  // end or cancel
            // Lift() frees the id at once but still returns it, so the release carries the id of
            // its press.
            if (const int id = mapper.Lift(identifier); id >= 0)
                input.PushEvent(PointerEvent::Release(at, id));
            break;
    }
}

// The mouseDown flag pairs presses with releases: each press that gets through is followed by at
// most one release, from the button or from leaving the canvas.
void WebInput::Mouse(int eventType, int button, double x, double y) {
    Input& input = Input::Of(engine);
    const Vec2 at = mapper.ToScreen(x, y);
    switch (eventType) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Only the main button, numbered 0, acts as a pointer, and a second press without a
            // release between is ignored.
            if (button != 0 || mouseDown) return;
            mouseDown = true;
            input.PushEvent(PointerEvent::Press(at, kMousePointer));
            ++presses;
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            // Moves are sent with no button held as well, so the engine can follow a hovering
            // mouse.
            input.PushEvent(PointerEvent::Move(at, kMousePointer));
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // A button let go after the pointer left the canvas finds the flag already cleared, so
            // no second release is sent.
            if (button != 0 || !mouseDown) return;
            mouseDown = false;
            input.PushEvent(PointerEvent::Release(at, kMousePointer));
            break;
        default:  // left the canvas: a drag that leaves it ends there
            if (!mouseDown) return;
            mouseDown = false;
            input.PushEvent(PointerEvent::Release(at, kMousePointer));
            break;
    }
}

}  // namespace epoch
