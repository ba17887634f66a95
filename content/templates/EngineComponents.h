#pragma once

namespace epoch {

class ContentLibrary;

// Makes the engine's own components available to template and level files with
// their authored settings: "BoxCollider" (center, size, isTrigger), "SphereCollider"
// (center, radius, isTrigger), "Rigidbody" (isKinematic, mass, useGravity),
// "TextLabel3D" (text, color, size, alignment, faceCamera), "ParticleEffect"
// (the burst: count, color, speed, lifetime, spreadAngle, size, gravity; playOnCreate),
// "Animator" (controller: an animation controller file, read once per engine) and the
// interface and camera components the game's templates use.
void RegisterEngineComponents(ContentLibrary& library);

}  // namespace epoch
