/*
 * Converts page positions to buffer pixels with the origin at the bottom left, and gives touches
 * small pointer ids. SetCanvas must run before positions are converted and again whenever the
 * canvas changes size. Press, Find and Lift share the list of fingers that are down.
 */
#include "app/web/PointerMapper.h"

#include <algorithm>

namespace epoch {

void PointerMapper::SetCanvas(double cssWidth, double cssHeight, int bufferWidth, int bufferHeight) {
    // A canvas not laid out yet (zero size) keeps CSS and buffer pixels one to one.
    scaleX = cssWidth > 0 ? bufferWidth / cssWidth : 1;
    scaleY = cssHeight > 0 ? bufferHeight / cssHeight : 1;
    height = bufferHeight;
}

Vec2 PointerMapper::ToScreen(double cssX, double cssY) const {
    // With a scale of 2 and a buffer 1200 high, cssY 100 becomes 1200 - 200 = 1000.
    return {static_cast<float>(cssX * scaleX), static_cast<float>(height - cssY * scaleY)};
}

PixelRect PointerMapper::ToScreenRect(double left, double top, double right, double bottom) const {
    const Vec2 bottomLeft = ToScreen(left, bottom);
    const Vec2 topRight = ToScreen(right, top);
    // Edges given in the wrong order yield a zero size, not a negative one.
    return {bottomLeft.x, bottomLeft.y, std::max(0.0f, topRight.x - bottomLeft.x),
            std::max(0.0f, topRight.y - bottomLeft.y)};
}

int PointerMapper::Press(long identifier) {
    const int known = Find(identifier);
    if (known >= 0) return known;
    int id = 0;
    // Finds the lowest id not in use: with 0 and 2 held, the new finger gets 1.
    while (std::any_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.pointerId == id; }))
        ++id;
    fingers.push_back({identifier, id});
    return id;
}

int PointerMapper::Find(long identifier) const {
    for (const Finger& finger : fingers)
        if (finger.identifier == identifier) return finger.pointerId;
    return -1;
}

int PointerMapper::Lift(long identifier) {
    for (auto it = fingers.begin(); it != fingers.end(); ++it) {
        if (it->identifier != identifier) continue;
        // The id is copied first because erasing invalidates the iterator.
        const int id = it->pointerId;
        fingers.erase(it);
        return id;
    }
    return -1;
}

}  // namespace epoch
