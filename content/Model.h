#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace epoch {

class SceneObject;

// A loaded model file: its node tree (names, local placements, which mesh each node
// draws), its meshes with the material they are drawn with, and its animations as
// clips whose track paths name nodes from the model's roots ("Hand/Weapon").
// Immutable once loaded and shared by every object built from it, so every copy of
// a coin draws the same mesh and the renderer instances them in one draw.
class Model {
public:
    struct Node {
        std::string name;
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
        // Index into Meshes(), or -1 for a node that only groups its children.
        int mesh = -1;
        // Initial blend-shape weights in percent (the file's node or mesh weights).
        std::vector<float> weights;
        std::vector<int> children;
    };

    struct Part {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<const Material> material;
    };

    std::vector<Node> nodes;
    // The top nodes of the model's scene, in file order.
    std::vector<int> roots;
    std::vector<Part> meshes;
    std::vector<AnimationClip> clips;

    // The node at a path of names from the roots ("Hand/Weapon"), or -1.
    int FindNode(std::string_view path) const;
    // The clip with this name, or nullptr.
    const AnimationClip* FindClip(std::string_view clipName) const;

    // Builds the node tree under `parent`: every root becomes a child of it in file
    // order, every node an object with the node's name and placement, and a node with a
    // mesh gets a MeshRenderer with the shared mesh and material. Returns the number of
    // objects made.
    int Instantiate(SceneObject& parent) const;

private:
    int InstantiateNode(int index, SceneObject& parent, int depth) const;
};

}  // namespace epoch
