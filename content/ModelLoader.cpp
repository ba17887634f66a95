/*
 * Turns a glTF binary file into a Model in the engine's left-handed space. FromFile reads the
 * bytes and hands them to FromBytes, which has them parsed, then converts the nodes, the meshes
 * and the animations, in that order, because animation channels are checked against the nodes and
 * named by their paths. Node and mesh indices stay those of the file, so references between them
 * need no translation. AccessorReader fetches the numbers for both meshes and animations. The
 * first failure ends the load with a text in problem and a null result, and the half-built model
 * is dropped.
 */
#include "content/ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "content/GltfImport.h"
#include "platform/base/RegularFile.h"

namespace epoch {

namespace {

// The one place model files are read from disk: regular files only, of a bounded
// size, without exceptions.
bool ReadModelFile(const std::filesystem::path& path, std::string& bytes, std::string& problem) {
    // The one reading path for outside files: regular files only, the size checked first.
    std::string error;
    // A missing file gets a fixed wording; for other failures the reader's own text is passed on
    // when there is one.
    switch (ReadRegularFile(path, ModelLoader::kMaxFileBytes, bytes, error)) {
        case FileReadStatus::Ok:
            return true;
        case FileReadStatus::Missing:
            problem = "file not found";
            return false;
        case FileReadStatus::Failed:
            break;
    }
    problem = error.empty() ? "cannot be read" : error;
    return false;
}

// glTF is right-handed, the engine left-handed: mirror X.
Vec3 ToEngine(const Vec3& v) {
    // Used for positions, normals, morph offsets and translation keys. Scales are not passed
    // through it, because mirroring an axis does not change the size along it.
    return {-v.x, v.y, v.z};
}
Quat ToEngine(const Quat& q) {
    // Mirroring X keeps turns about X and reverses those about Y and Z. A quarter turn about Y,
    // (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Normalising takes out rounding in the
    // file's values.
    return Quat{q.x, -q.y, -q.z, q.w}.Normalized();
}

// The number glTF gives to separate triangles; strips and fans have other numbers and are passed
// over like points and lines.
constexpr int kModeTriangles = 4;

// Reads accessors with every offset checked against the buffer it points into.
class AccessorReader {
public:
    // Holds only a reference, so the glTF model must outlive the reader.
    explicit AccessorReader(const tinygltf::Model& gltf) : model(gltf) {}

    // Reads `components` floats per element (normalised integers scaled to 0..1).
    bool Floats(int index, int components, std::vector<float>& out, std::string& problem) const {
        const tinygltf::Accessor* accessor = nullptr;
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        if (!Locate(index, accessor, base, stride, problem)) return false;
        // More components than asked for are accepted and the surplus is skipped: asking 3 of a
        // four-part accessor reads the first three of each element. Fewer are an error.
        const int available = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor->type));
        if (available < components) {
            problem = "accessor " + std::to_string(index) + " has " + std::to_string(available) +
                      " components, " + std::to_string(components) + " needed";
            return false;
        }
        out.resize(accessor->count * static_cast<std::size_t>(components));
        if (accessor->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            // Floats as they lie (in one copy when the elements are packed), then checked.
            const std::size_t width = static_cast<std::size_t>(components) * 4;
            // Three floats are 12 bytes wide. At a stride of 12 the whole block is copied at once;
            // at a stride of 24, with other data between, it goes element by element. The test for
            // empty keeps memcpy from being called without a destination.
            if (stride == width && !out.empty())
                std::memcpy(out.data(), base, accessor->count * width);
            else
                for (std::size_t e = 0; e < accessor->count; ++e)
                    std::memcpy(&out[e * static_cast<std::size_t>(components)], base + e * stride, width);
            // The finite check is made here once, so the positions, colours and key times built
            // from these values need none of their own.
            for (const float value : out)
                if (!std::isfinite(value)) {
                    problem = "accessor " + std::to_string(index) + " holds a value that is not a number";
                    return false;
                }
            return true;
        }
        // The integer types (normalised or not): always finite.
        for (std::size_t e = 0; e < accessor->count; ++e) {
            const std::uint8_t* element = base + e * stride;
            for (int c = 0; c < components; ++c) {
                float value = 0;
                switch (accessor->componentType) {
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // A normalised byte of 255 becomes 1 and one of 51 becomes 0.2; without
                        // the flag the plain number is kept.
                        value = element[c] / (accessor->normalized ? 255.0f : 1.0f);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        // Copied byte by byte into a local because the element need not be aligned
                        // for a 16-bit read.
                        std::uint16_t raw = 0;
                        std::memcpy(&raw, element + c * 2, 2);
                        value = raw / (accessor->normalized ? 65535.0f : 1.0f);
                        break;
                    }
                    // Signed types and 32-bit integers end up here. Since the type is looked at
                    // per element, an accessor with no elements passes whatever its integer type.
                    default:
                        problem = "accessor " + std::to_string(index) + " has an unsupported component type";
                        return false;
                }
                out[e * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = value;
            }
        }
        return true;
    }

    // Widens the three unsigned index types to 32 bits. Whether an index names an existing vertex
    // is not known here; ReadMesh compares it with the primitive's vertex count.
    bool Indices(int index, std::vector<std::uint32_t>& out, std::string& problem) const {
        const tinygltf::Accessor* accessor = nullptr;
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        if (!Locate(index, accessor, base, stride, problem)) return false;
        out.resize(accessor->count);
        for (std::size_t e = 0; e < accessor->count; ++e) {
            const std::uint8_t* element = base + e * stride;
            switch (accessor->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[e] = element[0];
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t raw = 0;
                    std::memcpy(&raw, element, 2);
                    out[e] = raw;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&out[e], element, 4);
                    break;
                default:
                    problem =
                        "index accessor " + std::to_string(index) + " has an unsupported component type";
                    return false;
            }
        }
        return true;
    }

private:
    // Follows accessor, buffer view and buffer in turn to find the first element and the distance
    // between elements. The three outputs may be used only when it returns true, as accessor is
    // already set before the later checks.
    bool Locate(int index, const tinygltf::Accessor*& accessor, const std::uint8_t*& base,
                std::size_t& stride, std::string& problem) const {
        const std::string name = "accessor " + std::to_string(index);
        if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
            problem = name + " does not exist";
            return false;
        }
        accessor = &model.accessors[static_cast<std::size_t>(index)];
        if (accessor->sparse.isSparse) {
            problem = name + " is sparse, which is not supported";
            return false;
        }
        const int view = accessor->bufferView;
        if (view < 0 || view >= static_cast<int>(model.bufferViews.size())) {
            problem = name + " has no buffer view";
            return false;
        }
        const tinygltf::BufferView& bufferView = model.bufferViews[static_cast<std::size_t>(view)];
        if (bufferView.buffer < 0 || bufferView.buffer >= static_cast<int>(model.buffers.size())) {
            problem = name + " points to a missing buffer";
            return false;
        }
        const tinygltf::Buffer& buffer = model.buffers[static_cast<std::size_t>(bufferView.buffer)];
        const int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor->componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor->type));
        // The library's size functions answer with a negative number for a type they do not know.
        if (componentSize <= 0 || components <= 0) {
            problem = name + " has an unknown type";
            return false;
        }
        const std::size_t elementSize =
            static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
        // A stride of 0 means the elements lie packed, so the element's own size is the distance.
        stride = bufferView.byteStride > 0 ? bufferView.byteStride : elementSize;
        const std::size_t start = bufferView.byteOffset + accessor->byteOffset;
        // The last element needs only its own size, not a full stride: 3 elements of 12 bytes at
        // stride 16 need 2 * 16 + 12 = 44 bytes. Zero elements are taken apart because count - 1
        // would wrap around.
        const std::size_t needed = accessor->count == 0 ? 0 : (accessor->count - 1) * stride + elementSize;
        if (stride < elementSize || accessor->byteOffset + needed > bufferView.byteLength ||
            bufferView.byteOffset + bufferView.byteLength > buffer.data.size() ||
            start > buffer.data.size()) {
            problem = name + " reaches past the end of its buffer";
            return false;
        }
        base = buffer.data.data() + start;
        return true;
    }

    const tinygltf::Model& model;
};

// Returns the material's base colour, white where there is none. The two outputs gather over the
// calls for one mesh: blends is only ever switched on, so one blended primitive makes the whole
// mesh transparent, while emission is overwritten, so the last primitive with a material that has
// one decides.
Color BaseColor(const tinygltf::Model& gltf, int materialIndex, bool& blends, Color& emission) {
    if (materialIndex < 0 || materialIndex >= static_cast<int>(gltf.materials.size())) return Color::White();
    const tinygltf::Material& material = gltf.materials[static_cast<std::size_t>(materialIndex)];
    if (material.alphaMode == "BLEND") blends = true;
    if (material.emissiveFactor.size() == 3)
        emission = {static_cast<float>(material.emissiveFactor[0]),
                    static_cast<float>(material.emissiveFactor[1]),
                    static_cast<float>(material.emissiveFactor[2]), 1};
    const std::vector<double>& factor = material.pbrMetallicRoughness.baseColorFactor;
    if (factor.size() != 4) return Color::White();
    return {static_cast<float>(factor[0]), static_cast<float>(factor[1]), static_cast<float>(factor[2]),
            static_cast<float>(factor[3])};
}

// Reads the shape names from the mesh's extras. An entry that is not a string stays in the list as
// an empty name, so that later names keep their place: "Smile", 5, "Blink" gives "Smile", "",
// "Blink", and ReadMesh then calls the middle shape "Shape 1".
std::vector<std::string> TargetNames(const tinygltf::Mesh& mesh) {
    std::vector<std::string> names;
    if (!mesh.extras.IsObject() || !mesh.extras.Has("targetNames")) return names;
    const tinygltf::Value& list = mesh.extras.Get("targetNames");
    if (!list.IsArray()) return names;
    for (std::size_t i = 0; i < list.ArrayLen(); ++i)
        names.push_back(list.Get(static_cast<int>(i)).IsString()
                            ? list.Get(static_cast<int>(i)).Get<std::string>()
                            : std::string());
    return names;
}

bool ReadMesh(const tinygltf::Model& gltf, const AccessorReader& reader, int meshIndex, Model::Part& part,
              std::string& problem) {
    // Joins all triangle primitives of one glTF mesh into a single engine mesh with a single
    // material. The index must be a valid one. Positions, normals, colours and the deltas of each
    // shape grow together, one entry per vertex, and part is filled only at the end.
    const tinygltf::Mesh& source = gltf.meshes[static_cast<std::size_t>(meshIndex)];
    const std::string meshName = source.name.empty() ? "Mesh " + std::to_string(meshIndex) : source.name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    std::vector<std::string> targetNames = TargetNames(source);
    // The largest number of targets in any primitive sets the number of shapes; primitives with
    // fewer are filled up with zero deltas further down.
    std::size_t targetCount = 0;
    for (const tinygltf::Primitive& primitive : source.primitives)
        targetCount = std::max(targetCount, primitive.targets.size());
    std::vector<Mesh::BlendShape> shapes(targetCount);
    for (std::size_t t = 0; t < targetCount; ++t)
        shapes[t].name =
            t < targetNames.size() && !targetNames[t].empty() ? targetNames[t] : "Shape " + std::to_string(t);

    // The lists take every primitive's vertices and corners: room made once, from the
    // accessors' counts. A count is only checked when read, so the room made ahead is
    // bounded (a larger mesh grows its lists as it is read).
    static constexpr std::size_t kVertexRoomLimit = 65536;
    static constexpr std::size_t kCornerRoomLimit = 3 * kVertexRoomLimit;
    std::size_t vertexRoom = 0;
    std::size_t cornerRoom = 0;
    // A bad accessor index counts as 0 here without complaint, because the same index is reported
    // when the data is read.
    const auto countOf = [&gltf](int accessor) -> std::size_t {
        return accessor >= 0 && accessor < static_cast<int>(gltf.accessors.size())
                   ? std::min(gltf.accessors[static_cast<std::size_t>(accessor)].count, kCornerRoomLimit)
                   : 0;
    };
    for (const tinygltf::Primitive& primitive : source.primitives) {
        // The mode -1 is the library's value for "not set", and glTF's default is triangles. The
        // reading loop below must use the same test, or the room would be counted for other
        // primitives than are read.
        if (primitive.mode != kModeTriangles && primitive.mode != -1) continue;
        const auto position = primitive.attributes.find("POSITION");
        // The reading loop refuses such a mesh, so there is no more room to count.
        if (position == primitive.attributes.end()) break;
        const std::size_t count = countOf(position->second);
        // Limiting after every addition keeps the sum small: at most 65536 plus 196608 before it
        // is cut back.
        vertexRoom = std::min(vertexRoom + count, kVertexRoomLimit);
        cornerRoom = std::min(cornerRoom + (primitive.indices >= 0 ? countOf(primitive.indices) : count),
                              kCornerRoomLimit);
    }
    positions.reserve(vertexRoom);
    normals.reserve(vertexRoom);
    colors.reserve(vertexRoom);
    indices.reserve(cornerRoom);
    for (Mesh::BlendShape& shape : shapes) shape.deltas.reserve(vertexRoom);

    bool blends = false;
    Color emission = Color::Black();
    bool allNormals = true;
    // These three are scratch lists used again for each primitive, which saves allocations. What
    // they hold is good only until the next read into them.
    std::vector<float> values;
    std::vector<float> painted;
    std::vector<std::uint32_t> local;
    for (const tinygltf::Primitive& primitive : source.primitives) {
        if (primitive.mode != kModeTriangles && primitive.mode != -1)
            continue;  // points and lines are not drawn
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) {
            problem = "mesh '" + meshName + "' has a primitive without positions";
            return false;
        }
        if (!reader.Floats(position->second, 3, values, problem)) return false;
        // The number of vertices from earlier primitives. It has to be taken before this
        // primitive's own are added, because its indices and deltas are placed from here.
        const std::size_t first = positions.size();
        const std::size_t count = values.size() / 3;
        for (std::size_t v = 0; v < count; ++v)
            positions.push_back(ToEngine(Vec3{values[v * 3], values[v * 3 + 1], values[v * 3 + 2]}));

        const auto normal = primitive.attributes.find("NORMAL");
        if (normal != primitive.attributes.end()) {
            if (!reader.Floats(normal->second, 3, values, problem)) return false;
            // The list was read over with normals, so it is compared with the count kept from the
            // positions.
            if (values.size() != count * 3) {
                problem = "mesh '" + meshName + "' has a normal count unlike its position count";
                return false;
            }
            for (std::size_t v = 0; v < count; ++v)
                normals.push_back(ToEngine(Vec3{values[v * 3], values[v * 3 + 1], values[v * 3 + 2]}));
        } else {
            // The zero entries only hold the places, so that a later primitive's normals still
            // line up with its positions. The flag makes the whole list be dropped at the end.
            allNormals = false;
            normals.resize(positions.size());
        }

        // The base colour goes into the vertices and not into the material, which is how
        // primitives of different colours can share one mesh and one draw.
        const Color base = BaseColor(gltf, primitive.material, blends, emission);
        const auto color = primitive.attributes.find("COLOR_0");
        // Empty means "no vertex colours" below. Without the clearing, a primitive that has none
        // would take those of the one before.
        painted.clear();
        int channels = 4;
        if (color != primitive.attributes.end()) {
            // The type is needed before Floats has checked the index, so the index is first
            // brought into the list's range; a wrong one is then refused by Floats, which gets the
            // original. The list cannot be empty here, as the positions were already read from it.
            const tinygltf::Accessor& accessor = gltf.accessors[static_cast<std::size_t>(
                std::clamp(color->second, 0, static_cast<int>(gltf.accessors.size()) - 1))];
            // Anything but a three-part colour is read as four parts, so a type with fewer parts
            // fails in Floats.
            channels = accessor.type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
            if (!reader.Floats(color->second, channels, painted, problem)) return false;
            if (painted.size() != count * static_cast<std::size_t>(channels)) {
                problem = "mesh '" + meshName + "' has a colour count unlike its position count";
                return false;
            }
        }
        for (std::size_t v = 0; v < count; ++v) {
            Color c = base;
            if (!painted.empty()) {
                const float* p = &painted[v * static_cast<std::size_t>(channels)];
                // Vertex colour and base colour multiply, as glTF has it. A colour without alpha
                // counts as opaque and leaves the base alpha unchanged.
                c = c * Color{p[0], p[1], p[2], channels == 4 ? p[3] : 1.0f};
            }
            colors.push_back(c);
        }

        if (primitive.indices >= 0) {
            if (!reader.Indices(primitive.indices, local, problem)) return false;
            // Mirroring X turns the winding over: swap two corners of every triangle.
            for (std::size_t i = 0; i + 2 < local.size(); i += 3) {
                // Corners 0, 1, 2 are stored as 0, 2, 1. One or two indices left over at the end
                // form no triangle and are dropped.
                for (std::size_t k : {i, i + 2, i + 1}) {
                    // Checked before the shift, against this primitive's own count, so that an
                    // index cannot reach into another primitive's vertices. With first 100 and
                    // count 8, index 7 becomes 107 and index 8 is refused.
                    if (local[k] >= count) {
                        problem = "mesh '" + meshName + "' has an index out of range";
                        return false;
                    }
                    indices.push_back(static_cast<std::uint32_t>(first + local[k]));
                }
            }
        } else {
            // Without indices, three vertices in a row form a triangle, with the same swap:
            // vertices 3, 4, 5 give first + 3, first + 5, first + 4.
            for (std::size_t i = 0; i + 2 < count; i += 3)
                for (std::size_t k : {i, i + 2, i + 1})
                    indices.push_back(static_cast<std::uint32_t>(first + k));
        }

        // Each shape gets exactly count deltas from this primitive, zeros when it has no such
        // target, so that delta number v always belongs to position number v.
        for (std::size_t t = 0; t < targetCount; ++t) {
            std::vector<Vec3>& deltas = shapes[t].deltas;
            deltas.resize(first, Vec3::Zero());
            int targetAccessor = -1;
            if (t < primitive.targets.size()) {
                // Only the moved positions of a target are used; its normals are not read.
                const auto target = primitive.targets[t].find("POSITION");
                if (target != primitive.targets[t].end()) targetAccessor = target->second;
            }
            if (targetAccessor >= 0) {
                if (!reader.Floats(targetAccessor, 3, values, problem)) return false;
                if (values.size() != count * 3) {
                    problem = "mesh '" + meshName + "' has a morph target unlike its positions";
                    return false;
                }
                for (std::size_t v = 0; v < count; ++v)
                    deltas.push_back(ToEngine(Vec3{values[v * 3], values[v * 3 + 1], values[v * 3 + 2]}));
            } else {
                deltas.resize(first + count, Vec3::Zero());
            }
        }
    }
    // It is all or nothing: a partly filled list would hand the zero normals put in above to the
    // mesh.
    if (!allNormals) std::vector<Vec3>().swap(normals);  // the renderer makes smooth ones
    std::string meshProblem;
    // The lists are moved out and must not be used after this.
    part.mesh = Mesh::FromData(std::move(positions), std::move(normals), std::move(colors),
                               std::move(indices), std::move(shapes), &meshProblem);
    if (!part.mesh) {
        problem = "mesh '" + meshName + "': " + meshProblem;
        return false;
    }
    auto material = std::make_shared<Material>();
    // The material takes the mesh's name, because it stands for all primitives of the mesh and not
    // for one material of the file.
    material->name = meshName;
    material->renderMode = blends ? RenderMode::Transparent : RenderMode::Opaque;
    material->emission = emission;
    part.material = std::move(material);
    return true;
}

// Copies placements, mesh links and children, then proves that the nodes form trees and picks the
// roots. Node i of the model is node i of the file. The parents list, -1 for a node without one,
// carries the tree checks.
bool ReadNodes(const tinygltf::Model& gltf, Model& model, std::string& problem) {
    model.nodes.resize(gltf.nodes.size());
    std::vector<int> parents(gltf.nodes.size(), -1);
    for (std::size_t i = 0; i < gltf.nodes.size(); ++i) {
        const tinygltf::Node& source = gltf.nodes[i];
        Model::Node& node = model.nodes[i];
        node.name = source.name.empty() ? "Node " + std::to_string(i) : source.name;
        // Model::Node keeps position, rotation and scale apart, and a matrix is refused instead of
        // being split into them.
        if (source.matrix.size() == 16) {
            problem = "node '" + node.name + "' is placed by a matrix; use translation, rotation and scale";
            return false;
        }
        // The library leaves these lists empty when the file does not give them, and then the
        // defaults of Model::Node stand.
        if (source.translation.size() == 3)
            node.position = ToEngine(Vec3{static_cast<float>(source.translation[0]),
                                          static_cast<float>(source.translation[1]),
                                          static_cast<float>(source.translation[2])});
        if (source.rotation.size() == 4)
            node.rotation = ToEngine(
                Quat{static_cast<float>(source.rotation[0]), static_cast<float>(source.rotation[1]),
                     static_cast<float>(source.rotation[2]), static_cast<float>(source.rotation[3])});
        if (source.scale.size() == 3)
            node.scale = {static_cast<float>(source.scale[0]), static_cast<float>(source.scale[1]),
                          static_cast<float>(source.scale[2])};
        // A negative index passes, since it marks a node that draws nothing.
        if (source.mesh >= static_cast<int>(gltf.meshes.size())) {
            problem = "node '" + node.name + "' names a missing mesh";
            return false;
        }
        node.mesh = source.mesh;
        // The node's own weights go before those of its mesh. They are turned into percent, so
        // 0.25 is stored as 25.
        const std::vector<double>* weights = &source.weights;
        if (weights->empty() && source.mesh >= 0)
            weights = &gltf.meshes[static_cast<std::size_t>(source.mesh)].weights;
        for (double w : *weights) node.weights.push_back(static_cast<float>(w * 100.0));
        for (int child : source.children) {
            // A child that already has a parent is refused, which also catches one listed twice
            // under the same node. Shared children would be built more than once and have no
            // single path.
            if (child < 0 || child >= static_cast<int>(gltf.nodes.size()) ||
                parents[static_cast<std::size_t>(child)] >= 0 || child == static_cast<int>(i)) {
                problem = "node '" + node.name + "' has a bad or shared child";
                return false;
            }
            parents[static_cast<std::size_t>(child)] = static_cast<int>(i);
            node.children.push_back(child);
        }
    }
    // A parent chain longer than the node count is a cycle.
    for (std::size_t i = 0; i < parents.size(); ++i) {
        // Two nodes that name each other as child pass the test above, as each has just one
        // parent, but the walk upwards from either never reaches -1. The step count ends it.
        int up = parents[i];
        for (std::size_t steps = 0; up >= 0; ++steps) {
            if (steps > parents.size()) {
                problem = "the node tree has a cycle";
                return false;
            }
            up = parents[static_cast<std::size_t>(up)];
        }
    }
    if (!gltf.scenes.empty()) {
        // A missing or wrong default scene falls back to the first one.
        const int sceneIndex =
            gltf.defaultScene >= 0 && gltf.defaultScene < static_cast<int>(gltf.scenes.size())
                ? gltf.defaultScene
                : 0;
        for (int root : gltf.scenes[static_cast<std::size_t>(sceneIndex)].nodes) {
            // A root that is also some node's child would be built twice, once at the top and once
            // under its parent.
            if (root < 0 || root >= static_cast<int>(gltf.nodes.size()) ||
                parents[static_cast<std::size_t>(root)] >= 0) {
                problem = "the scene names a bad root node";
                return false;
            }
            model.roots.push_back(root);
        }
    } else {
        // Without a scene, the nodes that nobody has as a child become the roots, in file order.
        for (std::size_t i = 0; i < parents.size(); ++i)
            if (parents[i] < 0) model.roots.push_back(static_cast<int>(i));
    }
    // Paths for the animation tracks.
    return true;
}

std::string NodePath(const Model& model, const std::vector<int>& parents, int index) {
    // Climbs from the node to its root and puts each parent's name in front, so a node "Weapon"
    // under "Hand" gives "Hand/Weapon", the form Model::FindNode takes. The climb ends only
    // because ReadNodes has ruled out cycles.
    std::string path = model.nodes[static_cast<std::size_t>(index)].name;
    for (int up = parents[static_cast<std::size_t>(index)]; up >= 0;
         up = parents[static_cast<std::size_t>(up)])
        path = model.nodes[static_cast<std::size_t>(up)].name + "/" + path;
    return path;
}

// Euler keys from quaternion keys, each angle moved by whole turns to lie next to the
// previous key's, so the per-angle interpolation takes the short way.
Vec3 NearestEuler(const Vec3& euler, const Vec3& previous) {
    // Adds the whole number of turns that brings the angle nearest to the target. From 175 to -170
    // the difference is 345, which rounds to one turn, so the key becomes 190 and the curve moves
    // 15 degrees instead of 345.
    auto near = [](float angle, float to) { return angle + 360.0f * std::round((to - angle) / 360.0f); };
    return {near(euler.x, previous.x), near(euler.y, previous.y), near(euler.z, previous.z)};
}

float Number(const tinygltf::Value& value, float fallback) {
    return value.IsNumber() ? static_cast<float>(value.GetNumberAsDouble()) : fallback;
}

bool ReadAnimation(const AccessorReader& reader, const Model& model, const std::vector<int>& parents,
                   const tinygltf::Animation& source, std::size_t index, std::vector<AnimationClip>& clips,
                   std::string& problem) {
    // Works in two passes. The first reads the channels and finds the latest key time; the second
    // adds the keys with their times divided by it, since the clip's curves run from 0 to 1. The
    // length must be known before the first key can be placed, which is why the channels are kept
    // in between.
    const std::string clipName = source.name.empty() ? "Clip " + std::to_string(index) : source.name;
    struct Channel {
        int node;
        std::string path;
        std::vector<float> times;
        std::vector<float> values;
        int width;
        int stride;
    };
    std::vector<Channel> channels;
    float length = 0;
    for (const tinygltf::AnimationChannel& channel : source.channels) {
        if (channel.target_node < 0 || channel.target_node >= static_cast<int>(model.nodes.size()) ||
            channel.sampler < 0 || channel.sampler >= static_cast<int>(source.samplers.size())) {
            problem = "animation '" + clipName + "' has a channel without a node or sampler";
            return false;
        }
        if (channel.target_path != "translation" && channel.target_path != "rotation" &&
            channel.target_path != "scale")
            continue;  // morph weights are set by code
        const tinygltf::AnimationSampler& sampler =
            source.samplers[static_cast<std::size_t>(channel.sampler)];
        Channel read{
            channel.target_node, channel.target_path, {}, {}, channel.target_path == "rotation" ? 4 : 3, 1};
        if (!reader.Floats(sampler.input, 1, read.times, problem)) return false;
        if (!reader.Floats(sampler.output, read.width, read.values, problem)) return false;
        // A cubic spline stores in-tangent, value, out-tangent per key: take the values.
        read.stride = sampler.interpolation == "CUBICSPLINE" ? 3 : 1;
        // Checked before any value is picked out by position. A cubic spline rotation with 2 keys
        // must have 2 * 4 * 3 = 24 floats, a linear one 8.
        if (read.values.size() != read.times.size() * static_cast<std::size_t>(read.width * read.stride)) {
            problem = "animation '" + clipName + "' has keys and values that do not match";
            return false;
        }
        // The clip lasts until the latest key of any channel, so a shorter channel ends before 1.
        for (float t : read.times) length = std::max(length, t);
        channels.push_back(std::move(read));
    }
    // A clip whose keys all lie at time 0 is given a length of one second, which avoids dividing
    // by zero below. It loops only when the extras hold a true boolean "loop".
    AnimationClip clip(clipName, length > 0 ? length : 1.0f,
                       source.extras.IsObject() && source.extras.Has("loop") &&
                           source.extras.Get("loop").IsBool() && source.extras.Get("loop").Get<bool>());
    const float scale = length > 0 ? 1.0f / length : 1.0f;
    // One track per node, with the channels that animate it.
    std::vector<int> trackNodes;
    std::vector<TransformTrack> tracks;
    for (const Channel& channel : channels) {
        // trackNodes and tracks run side by side: the place of a node in the first is the place of
        // its track in the second. Both must grow together.
        auto found = std::find(trackNodes.begin(), trackNodes.end(), channel.node);
        if (found == trackNodes.end()) {
            trackNodes.push_back(channel.node);
            tracks.push_back({NodePath(model, parents, channel.node), {}, {}, {}});
            found = trackNodes.end() - 1;
        }
        TransformTrack& track = tracks[static_cast<std::size_t>(found - trackNodes.begin())];
        // Starts afresh for each channel, so the turns of one node do not influence another.
        Vec3 previous = Vec3::Zero();
        for (std::size_t k = 0; k < channel.times.size(); ++k) {
            // Finds the first float of key k, stepping over the in-tangent for a cubic spline. For
            // key 1 of a spline rotation that is (1 * 3 + 1) * 4 = 16; for a linear one it is 4.
            const std::size_t at =
                (k * static_cast<std::size_t>(channel.stride) + (channel.stride == 3 ? 1 : 0)) *
                static_cast<std::size_t>(channel.width);
            const float* v = &channel.values[at];
            // The clamp takes care of rounding in the product and puts negative key times at the
            // start.
            const float time = std::clamp(channel.times[k] * scale, 0.0f, 1.0f);
            bool added = true;
            if (channel.path == "translation") {
                added = track.position.AddKey(time, ToEngine(Vec3{v[0], v[1], v[2]}));
            } else if (channel.path == "scale") {
                // Scale keys are taken as they are, like the scale of a node.
                added = track.scale.AddKey(time, Vec3{v[0], v[1], v[2]});
            } else {
                const Vec3 euler = ToEngine(Quat{v[0], v[1], v[2], v[3]}).EulerAngles();
                // The first key keeps the angles the conversion gives. Later ones follow the
                // already shifted key before them, so a long spin may run on past 360 degrees.
                previous = k == 0 ? euler : NearestEuler(euler, previous);
                added = track.rotation.AddKey(time, previous);
            }
            if (!added) {
                problem = "animation '" + clipName + "' has key times out of order";
                return false;
            }
        }
    }
    // Handed over only after all channels are read, because position, rotation and scale of one
    // node may come from separate channels.
    for (TransformTrack& track : tracks) clip.AddTrack(std::move(track));
    if (source.extras.IsObject() && source.extras.Has("events")) {
        const tinygltf::Value& events = source.extras.Get("events");
        // An "events" entry that is not a list is ignored, since the loop then never starts.
        for (std::size_t e = 0; events.IsArray() && e < events.ArrayLen(); ++e) {
            const tinygltf::Value& event = events.Get(static_cast<int>(e));
            // A time that is missing or not a number becomes -1 and so reaches AddEvent as a time
            // before the clip's start.
            const float seconds = Number(event.Get("time"), -1.0f);
            const std::string function =
                event.Get("function").IsString() ? event.Get("function").Get<std::string>() : std::string();
            // Events are written in seconds and stored as a part of the clip: 0.5 s in a clip of 2
            // s becomes 0.25.
            if (!clip.AddEvent(seconds / clip.Length(), function)) {
                problem = "animation '" + clipName + "' event " + std::to_string(e) +
                          " needs a time inside the clip and a function name";
                return false;
            }
        }
    }
    clips.push_back(std::move(clip));
    return true;
}

}  // namespace

std::shared_ptr<const Model> ModelLoader::FromBytes(std::span<const std::uint8_t> bytes,
                                                    std::string& problem) {
    tinygltf::Model gltf;
    std::string error;
    std::string warning;
    if (!ImportGltfBinary(bytes, gltf, error, warning)) {
        // The message starts with its verb, so it reads on after a file name put in front of it.
        problem = "is not a valid glTF binary file" + (error.empty() ? std::string() : ": " + error);
        while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' ')) problem.pop_back();
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    // Has to come first: the steps below use the node list and count on the child indices having
    // been checked.
    if (!ReadNodes(gltf, *model, problem)) return nullptr;
    const AccessorReader reader(gltf);
    // Sized to the file's mesh count, so that the mesh index in a node also fits here.
    model->meshes.resize(gltf.meshes.size());
    for (std::size_t m = 0; m < gltf.meshes.size(); ++m)
        if (!ReadMesh(gltf, reader, static_cast<int>(m), model->meshes[m], problem)) return nullptr;
    // Parents are worked out again from the finished nodes, as ReadNodes does not hand out its own
    // list. A child has one parent at most, so nothing is overwritten.
    std::vector<int> parents(model->nodes.size(), -1);
    for (std::size_t i = 0; i < model->nodes.size(); ++i)
        for (int child : model->nodes[i].children)
            parents[static_cast<std::size_t>(child)] = static_cast<int>(i);
    for (std::size_t a = 0; a < gltf.animations.size(); ++a)
        if (!ReadAnimation(reader, *model, parents, gltf.animations[a], a, model->clips, problem))
            return nullptr;
    return model;
}

std::shared_ptr<const Model> ModelLoader::FromFile(const std::filesystem::path& path, std::string& problem) {
    // Owns the file's contents during the whole call to FromBytes, which is given only a view of
    // them.
    std::string bytes;
    if (!ReadModelFile(path, bytes, problem)) return nullptr;
    // Read as they lie, without a copy.
    return FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), problem);
}

}  // namespace epoch
