#pragma once

#include "platform/render/Color.h"

namespace epoch {

class Camera;
class Engine;
class SceneObject;

// The game's low-poly look where content has none of its own yet: one palette,
// a track under each level layout and a main camera over the start with the sky
// as its clear colour. Everything is plain primitives with shared materials, so
// a level's scenery draws in a few instanced draws.
struct LooksPalette {
    static constexpr Color Sky = Color::FromHex(0x9ED2EAFF);
    static constexpr Color Terrain = Color::FromHex(0x8DBF7AFF);
    static constexpr Color Track = Color::FromHex(0xD9C6A1FF);
    static constexpr Color Edge = Color::FromHex(0xE7765AFF);
    static constexpr Color Stripe = Color::FromHex(0xFFFFFFFF);
    static constexpr Color Line = Color::FromHex(0x2B4A5CFF);
    static constexpr Color Trunk = Color::FromHex(0x8D6448FF);
    static constexpr Color Foliage = Color::FromHex(0x4F9A6BFF);
    static constexpr Color Rock = Color::FromHex(0xB9B2A8FF);
};

// Track half-width in world units: the strip the runner steers on.
inline constexpr float kTrackHalfWidth = 3.0f;

// Adds the track to a level layout (a template or a live object), under a child
// named "Track Looks": the terrain, the ground strip from just before z = 0 to
// just past `length`, raised edges, lane dashes, start and finish lines and low-poly
// trees and rocks beside it. Calling it again on the same layout does nothing.
void AddTrackLooks(SceneObject& layoutRoot, float length);

// How far along +Z a layout reaches: the largest Z of its objects, relative to its
// root (the level end marker); 0 for an empty layout.
float LayoutLength(const SceneObject& layoutRoot);

// Gives the active scene a main camera when it has none: "Main Camera", tagged
// MainCamera, behind and above the start looking down the track, clearing to the
// sky. When the scene has a "Player" and no virtual camera, a lowest-priority
// virtual camera ("Follow Camera") keeps the same view riding behind the player.
// Returns the main camera (the existing one when there is one). A scene that brings
// its own virtual cameras passes followCamera false.
Camera* EnsureMainCamera(Engine& engine, bool followCamera = true);

}  // namespace epoch
