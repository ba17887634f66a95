/*
 * Merges polled and pushed pointer events into one queue and turns it into per-frame touch state:
 * a primary pointer with position, down and up, plus the list of held touches. Step() runs
 * Update() in the input phase; Update() resets the edges, gathers events, then feeds them to
 * Apply() in order until one is refused. The refused event and those behind it wait in pending, so
 * a quick press and release gives down on one frame and up on the next.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace epoch {

Input::Input(Engine& owner) : engine(owner) {
    pending.reserve(32);
    pushed.reserve(32);
    touches.reserve(10);
    engine.AddSystem(this);
}

Input::~Input() {
    engine.RemoveSystem(this);
}

Input& Input::Of(Engine& engine) {
    if (Input* input = engine.Services().Get<Input>()) return *input;
    return engine.Services().Add(std::make_unique<Input>(engine));
}

void Input::RemoveSource(const InputSource* source) {
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [source](const SourceEntry& entry) { return entry.source.get() == source; }),
                  sources.end());
}

void Input::Step(Phase phase) {
    if (phase == Phase::Input) Update();
}

void Input::Update() {
    const std::uint64_t frame = engine.GetTime().FrameCount();
    // A second call in the same frame would clear down and up before later readers see them, so it
    // does nothing.
    if (frame == updatedFrame) return;
    updatedFrame = frame;
    down = false;
    up = false;
    edgeThisFrame = false;

    const double now = engine.GetTime().RealTime();
    // Events left from the last frame were shown to the observer then; counting them first avoids
    // reporting them twice.
    const std::size_t carried = pending.size();
    for (SourceEntry& entry : sources) entry.source->Poll(now - entry.addedAt, pending);
    pending.insert(pending.end(), pushed.begin(), pushed.end());
    pushed.clear();
    if (eventObserver)
        for (std::size_t i = carried; i < pending.size(); ++i) eventObserver(pending[i]);

    const bool multiTouch = engine.Device().MultiTouchEnabled();
    if (!multiTouch) {
        // Switched off while several fingers were down: keep only the primary.
        touches.erase(std::remove_if(touches.begin(), touches.end(),
                                     [this](const Touch& touch) { return touch.id != primaryId; }),
                      touches.end());
    }

    std::size_t applied = 0;
    while (applied < pending.size() && Apply(pending[applied], multiTouch)) ++applied;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(applied));
}

Input::Touch* Input::FindTouch(int id) {
    for (Touch& touch : touches)
        if (touch.id == id) return &touch;
    return nullptr;
}

bool Input::Apply(const PointerEvent& event, bool multiTouch) {
    Touch* touch = FindTouch(event.pointerId);
    const bool isPrimary = touch && event.pointerId == primaryId;
    switch (event.action) {
        case PointerAction::Press:
            if (touch) {
                // Already down (a repeated press): only the place changes.
                touch->position = event.position;
                if (isPrimary) position = event.position;
                return true;
            }
            // A finger still held after the primary lifted is not promoted; the next new press
            // becomes primary.
            if (primaryId < 0) {
                if (edgeThisFrame) return false;
                primaryId = event.pointerId;
                position = event.position;
                down = true;
                edgeThisFrame = true;
                touches.push_back({event.pointerId, event.position});
            } else if (multiTouch) {
                touches.push_back({event.pointerId, event.position});
            }
            // With multi-touch off a second finger is not tracked, so its moves and
            // release are ignored as well.
            return true;
        // While no primary is down, moves of pointer 0 still update position.
        case PointerAction::Move:
            if (touch) {
                touch->position = event.position;
                if (isPrimary) position = event.position;
            } else if (primaryId < 0 && event.pointerId == 0) {
                position = event.position;
            }
            return true;
        case PointerAction::Release:
            if (!touch) return true;
            if (isPrimary) {
                // Refused before anything changes, so the retry next frame finds the touch still
                // listed as primary.
                if (edgeThisFrame) return false;
                if (event.hasPosition) position = event.position;
                primaryId = -1;
                up = true;
                edgeThisFrame = true;
            }
            // touch points into the vector, so the subtraction gives its index; the pointer must
            // not be used after the erase.
            touches.erase(touches.begin() + (touch - touches.data()));
            return true;
    }
    return true;
}

}  // namespace epoch
