#pragma once

#include <SDL2/SDL.h>

#include <array>

#include "platform/input/Input.h"
#include "platform/math/Vec2.h"

namespace epoch {

// Turns SDL's mouse and touch events into the engine's raw pointer events:
// pixels of the drawable with the origin at the bottom left. The left mouse
// button is pointer 0 (moves while it is up hover it); fingers take the lowest
// free pointer id while they are down, so the first finger is pointer 0. The
// mouse events SDL makes up from touches are ignored, so one finger never reads
// as two pointers. The engine decides what the extra fingers do (multi-touch is
// its device setting).
class SdlInputFeed {
public:
    static constexpr int kMaxFingers = 10;

    explicit SdlInputFeed(Input& target) : input(target) {}

    // The window's size in SDL's coordinates and the drawable's in pixels (they
    // differ on high-density screens); events are scaled from one to the other.
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Where the game's picture starts in the drawable (a portrait column in a wide
    // window): pointer positions are given relative to it.
    void SetGameOrigin(int drawableX) { gameOriginX = drawableX; }

    // Pushes the pointer events of one SDL event; false when it was none.
    bool Handle(const SDL_Event& event);
    // Lifts every held pointer where it is (the window lost focus mid-drag).
    void ReleaseAll();

    bool MouseHeld() const { return mouseHeld; }
    int FingersDown() const;

private:
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromTouch(float x, float y) const;
    int FingerSlot(SDL_FingerID finger) const;

    Input& input;
    int windowWidth = 1;
    int windowHeight = 1;
    int drawableWidth = 1;
    int drawableHeight = 1;
    int gameOriginX = 0;
    bool mouseHeld = false;
    std::array<SDL_FingerID, kMaxFingers> fingers{};
    std::array<bool, kMaxFingers> fingerDown{};
};

}  // namespace epoch
