#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "content/Model.h"

namespace epoch {

// Reads glTF 2.0 binary files (.glb) into Models. Coordinates are converted from
// the file's right-handed frame to the engine's left-handed one by mirroring X, so
// a model's front (+Z in the file) stays its front. What is read:
// - meshes: triangle primitives with positions, normals and COLOR_0; each primitive's
//   material base colour is baked into the vertex colours, so all primitives of a mesh
//   merge into one mesh drawn with one white material (transparent when any
//   primitive's material blends; emission from its emissive factor);
// - morph targets as blend shapes, named by the mesh's extras "targetNames";
// - the default scene's node tree with names (unnamed nodes are "Node <index>");
// - animations: translation, rotation and scale channels (linear or step; cubic
//   splines use their values) into clips whose track paths name the animated node from
//   the roots; extras {"loop": true, "events": [{"time": seconds, "function": "Name"}]}.
// Textures and images are not read: the game's look is painted per vertex. Files that
// point outside themselves (external buffers or images) are refused. Every problem
// gives nullptr and a one-line reason; nothing is thrown.
class ModelLoader {
public:
    // Larger model files are refused unread.
    static constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

    static std::shared_ptr<const Model> FromBytes(std::span<const std::uint8_t> bytes, std::string& problem);
    static std::shared_ptr<const Model> FromFile(const std::filesystem::path& path, std::string& problem);
};

}  // namespace epoch
