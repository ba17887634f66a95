#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/input/InputSource.h"
#include "platform/input/PointerEvent.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Engine.h"

namespace epoch {

// The engine's pointer input: the state of the primary pointer (the mouse, or
// the first finger) for the current frame, built from the raw events of the
// input sources.
//
// Frame rules:
//  - The state is worked out once per frame, in the input phase, before the
//    interface routes its events and before any component's per-frame step. The
//    interface system calls Update() itself before it routes, so the order does
//    not depend on which of the two services was registered first; the second
//    call in a frame does nothing.
//  - The primary pointer makes at most one edge (down or up) per frame. Events
//    after a second edge wait for the next frame, in order, so a press and a
//    release that arrive in the same frame read as down in that frame (held too)
//    and up in the next. No tap is ever lost.
//  - The position is in screen pixels, origin at the bottom left, and stays
//    where it was after a release. A move of pointer 0 while nothing is held (a
//    hovering mouse) moves it too.
//  - With multi-touch off (the device setting), only the first finger counts:
//    other fingers that go down while it is held are ignored until they lift.
//    With it on they are tracked (TouchCount) but never take over the primary
//    pointer; the next press after the primary lifts becomes the new primary.
class Input final : public FrameSystem {
public:
    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The engine's Input service, created on first use.
    static Input& Of(Engine& engine);

    // A press of the primary pointer began this frame.
    bool GetPointerDown() const { return down; }
    // The primary pointer is held (also in the frame it went down).
    bool GetPointer() const { return primaryId >= 0; }
    // The primary pointer was released this frame.
    bool GetPointerUp() const { return up; }
    Vec2 PointerPosition() const { return position; }
    // Pointers held now, the primary included.
    int TouchCount() const { return static_cast<int>(touches.size()); }

    // Takes ownership of a source; it is polled every frame from now on, with a
    // clock that starts at 0 now.
    template <class T>
    T& AddSource(std::unique_ptr<T> source) {
        T& ref = *source;
        sources.push_back({std::move(source), engine.GetTime().RealTime()});
        return ref;
    }
    void RemoveSource(const InputSource* source);
    // Queues one raw event for the next update: the front-end's mouse and touch.
    void PushEvent(const PointerEvent& event) { pushed.push_back(event); }

    // Hears every raw event as it is gathered, in the order it will be applied, once
    // (a recorder of the run's input). Empty by default.
    void SetEventObserver(std::function<void(const PointerEvent&)> observer) {
        eventObserver = std::move(observer);
    }

    // Works out this frame's pointer state; repeated calls in one frame do nothing.
    void Update();
    void Step(Phase phase) override;

private:
    struct SourceEntry {
        std::unique_ptr<InputSource> source;
        double addedAt = 0;
    };
    struct Touch {
        int id = 0;
        Vec2 position;
    };

    // Applies one event; false when it must wait for the next frame.
    bool Apply(const PointerEvent& event, bool multiTouch);
    Touch* FindTouch(int id);

    Engine& engine;
    std::vector<SourceEntry> sources;
    std::vector<PointerEvent> pending;  // this frame's events; the unapplied rest carries over
    std::vector<PointerEvent> pushed;
    std::function<void(const PointerEvent&)> eventObserver;
    std::vector<Touch> touches;
    int primaryId = -1;
    Vec2 position;
    bool down = false;
    bool up = false;
    bool edgeThisFrame = false;
    std::uint64_t updatedFrame = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace epoch
