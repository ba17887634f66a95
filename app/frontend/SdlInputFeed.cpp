/*
 * Translates SDL mouse and finger events into pointer events pushed to the engine's input. Handle
 * works out positions from the sizes and origin last set, so those must be current before an event
 * arrives. The mouse flag and the finger table record what is held; Handle uses them to drop
 * repeated presses and releases that match no press, and ReleaseAll empties them.
 */
#include "app/frontend/SdlInputFeed.h"

namespace epoch {

void SdlInputFeed::SetSizes(int newWindowWidth, int newWindowHeight, int newDrawableWidth,
                            int newDrawableHeight) {
    // Every size is kept at 1 or more, because FromWindow divides by the window's size and a zero
    // there would give infinite positions.
    windowWidth = newWindowWidth > 0 ? newWindowWidth : 1;
    windowHeight = newWindowHeight > 0 ? newWindowHeight : 1;
    drawableWidth = newDrawableWidth > 0 ? newDrawableWidth : 1;
    drawableHeight = newDrawableHeight > 0 ? newDrawableHeight : 1;
}

Vec2 SdlInputFeed::FromWindow(int x, int y) const {
    // SDL's rows grow downwards; the engine's pixels grow upwards. The centre of
    // the window pixel is what was pointed at.
    const float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
    const float sy = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
    // For an 800x600 window on a 1600x1200 drawable with origin 0, window pixel (10, 0) becomes
    // (10.5 * 2, 1200 - 0.5 * 2) = (21, 1199).
    return {(static_cast<float>(x) + 0.5f) * sx - static_cast<float>(gameOriginX),
            static_cast<float>(drawableHeight) - (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 SdlInputFeed::FromTouch(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so only the drawable's size matters:
    // y = 0.25 on a 1200 pixel drawable lands at 900.
    return {x * static_cast<float>(drawableWidth) - static_cast<float>(gameOriginX),
            (1.0f - y) * static_cast<float>(drawableHeight)};
}

int SdlInputFeed::FingerSlot(SDL_FingerID finger) const {
    // The flag has to be tested along with the id, since a lifted finger's id stays in its slot
    // until the slot is reused.
    for (int i = 0; i < kMaxFingers; ++i)
        if (fingerDown[static_cast<std::size_t>(i)] && fingers[static_cast<std::size_t>(i)] == finger)
            return i;
    return -1;
}

int SdlInputFeed::FingersDown() const {
    int count = 0;
    for (bool down : fingerDown) count += down ? 1 : 0;
    return count;
}

bool SdlInputFeed::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return false;
            const Vec2 at = FromWindow(event.button.x, event.button.y);
            const bool press = event.type == SDL_MOUSEBUTTONDOWN;
            // This also drops the real button-up that follows ReleaseAll, so the engine does not
            // see a second release.
            if (press == mouseHeld) return false;  // a repeat of the state we are in
            mouseHeld = press;
            input.PushEvent(press ? PointerEvent::Press(at) : PointerEvent::Release(at));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            input.PushEvent(PointerEvent::Move(FromWindow(event.motion.x, event.motion.y)));
            return true;
        case SDL_FINGERDOWN: {
            // A finger that is already tracked must not take a second slot, or its single lift
            // would leave one held.
            if (FingerSlot(event.tfinger.fingerId) >= 0) return false;
            // The slot index is the pointer id. If fingers hold 0 and 1 and the first lifts, the
            // next one down gets 0 while the other keeps 1.
            for (int i = 0; i < kMaxFingers; ++i) {
                const auto slot = static_cast<std::size_t>(i);
                if (fingerDown[slot]) continue;
                fingerDown[slot] = true;
                fingers[slot] = event.tfinger.fingerId;
                input.PushEvent(PointerEvent::Press(FromTouch(event.tfinger.x, event.tfinger.y), i));
                return true;
            }
            return false;  // more fingers than anyone steers with
        }
        case SDL_FINGERMOTION: {
            const int slot = FingerSlot(event.tfinger.fingerId);
            if (slot < 0) return false;
            input.PushEvent(PointerEvent::Move(FromTouch(event.tfinger.x, event.tfinger.y), slot));
            return true;
        }
        case SDL_FINGERUP: {
            const int slot = FingerSlot(event.tfinger.fingerId);
            // Untracked fingers are those that found no free slot or were let go by ReleaseAll;
            // they stay ignored until they go down again.
            if (slot < 0) return false;
            fingerDown[static_cast<std::size_t>(slot)] = false;
            input.PushEvent(PointerEvent::Release(FromTouch(event.tfinger.x, event.tfinger.y), slot));
            return true;
        }
        default:
            return false;
    }
}

void SdlInputFeed::ReleaseAll() {
    // There is no event here to take a position from, so the releases are in place. Clearing the
    // held state as well makes Handle ignore the late releases SDL may still send.
    if (mouseHeld) input.PushEvent(PointerEvent::ReleaseInPlace());
    mouseHeld = false;
    for (int i = 0; i < kMaxFingers; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (!fingerDown[slot]) continue;
        fingerDown[slot] = false;
        input.PushEvent(PointerEvent::ReleaseInPlace(i));
    }
}

}  // namespace epoch
