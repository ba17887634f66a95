#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"

namespace epoch::modelgen {

// Writes glTF 2.0 binary files (.glb) from geometry given in the engine's frame
// (left-handed, +Y up, +Z forward): X is mirrored into the file's right-handed frame
// and triangles are turned over to match, the inverse of what the game's loader does.
// Colours go out per vertex (COLOR_0) with a white material, so one mesh per model
// draws in one call whatever its number of colours.
class GlbWriter {
public:
    struct MeshData {
        std::string name;
        std::vector<Vec3> positions;
        std::vector<Vec3> normals;
        std::vector<Color> colors;
        std::vector<std::uint32_t> indices;
        // Morph targets: a name and one position offset per vertex.
        std::vector<std::pair<std::string, std::vector<Vec3>>> targets;
        // The morph targets' weights as the model rests (0 to 1); empty is all 0.
        std::vector<float> weights;
        bool transparent = false;
        Color emission = Color::Black();
    };

    struct Node {
        std::string name;
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        int mesh = -1;
    };

    // Keys in seconds; a channel animates one node's "translation", "rotation" or "scale".
    struct Channel {
        int node = 0;
        std::string path;
        std::vector<float> times;
        std::vector<Vec3> vectors;  // translation and scale
        std::vector<Quat> rotations;
    };

    struct Animation {
        std::string name;
        bool loop = false;
        std::vector<Channel> channels;
        // Time in seconds and the function called there.
        std::vector<std::pair<float, std::string>> events;
    };

    int AddMesh(MeshData mesh);
    // A node under `parent` (-1: a root of the scene). Returns its index.
    int AddNode(Node node, int parent = -1);
    void AddAnimation(Animation animation) { animations.push_back(std::move(animation)); }

    std::vector<std::uint8_t> Write() const;

private:
    std::vector<MeshData> meshes;
    std::vector<Node> nodes;
    std::vector<std::vector<int>> children;
    std::vector<int> roots;
    std::vector<Animation> animations;
};

}  // namespace epoch::modelgen
