/*
 * Looks up nodes and clips of a loaded model by name and builds scene objects from its node tree.
 * The tree is held as indices into one node list, so both the path search and Instantiate start at
 * the roots and follow child indices, passing over those outside the list. Building only reads the
 * model; the objects made share its meshes and materials.
 */
#include "content/Model.h"

#include <algorithm>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

namespace {

// Loaded trees are checked for cycles, but a hand-made Model could still nest deeply.
constexpr int kMaxDepth = 64;

}  // namespace

// Takes one name per step and searches only the children of the node found before. Among siblings
// of the same name the first wins, and the search does not go back to try another. An empty path
// gives -1.
int Model::FindNode(std::string_view path) const {
    const std::vector<int>* level = &roots;
    int found = -1;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        found = -1;
        for (int index : *level)
            if (index >= 0 && index < static_cast<int>(nodes.size()) &&
                nodes[static_cast<std::size_t>(index)].name == name) {
                found = index;
                break;
            }
        if (found < 0) return -1;
        level = &nodes[static_cast<std::size_t>(found)].children;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return found;
}

const AnimationClip* Model::FindClip(std::string_view clipName) const {
    for (const AnimationClip& clip : clips)
        if (clip.Name() == clipName) return &clip;
    return nullptr;
}

int Model::Instantiate(SceneObject& parent) const {
    int made = 0;
    for (int root : roots) made += InstantiateNode(root, parent, 0);
    return made;
}

// A bad index or too great a depth leaves out the node with its whole subtree and adds 0 to the
// count.
int Model::InstantiateNode(int index, SceneObject& parent, int depth) const {
    if (index < 0 || index >= static_cast<int>(nodes.size()) || depth > kMaxDepth) return 0;
    const Node& node = nodes[static_cast<std::size_t>(index)];
    SceneObject* object = parent.GetWorld().CreateObject(node.name, &parent);
    // Set before the children are built, so the layer passes from parent to child down the tree.
    object->SetLayer(parent.Layer());
    object->GetTransform().SetLocal(node.position, node.rotation, node.scale);
    if (node.mesh >= 0 && node.mesh < static_cast<int>(meshes.size())) {
        const Part& part = meshes[static_cast<std::size_t>(node.mesh)];
        auto* renderer = object->AddComponent<MeshRenderer>(part.mesh, part.material);
        // The file may give more or fewer weights than the mesh has shapes; only the pairs that
        // exist on both sides are set.
        const int weights = std::min(renderer->BlendShapeCount(), static_cast<int>(node.weights.size()));
        for (int i = 0; i < weights; ++i)
            renderer->SetBlendShapeWeight(i, node.weights[static_cast<std::size_t>(i)]);
    }
    int made = 1;
    for (int child : node.children) made += InstantiateNode(child, *object, depth + 1);
    return made;
}

}  // namespace epoch
