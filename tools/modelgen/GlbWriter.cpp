/*
 * Turns meshes, a node tree and animations into one binary glTF 2.0 file held in memory. Callers
 * first collect the parts and receive indices that link them; Write then builds a JSON description
 * and a binary chunk side by side, with accessors in the former pointing into the latter. On the
 * way out the x axis is mirrored, which has to be done alike for positions, normals, morph deltas,
 * rotations and triangle order, or the model would come out bent or inside out. Write changes none
 * of the collected data, so it can be called again.
 */
#include "tools/modelgen/GlbWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

namespace epoch::modelgen {

namespace {

// These numbers are fixed by glTF, which took them from OpenGL: three component types and two
// buffer view targets.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Negating one axis switches between left-handed and right-handed coordinates. Applying it twice
// gives the input back.
Vec3 ToFile(const Vec3& v) {
    return {-v.x, v.y, v.z};
}
// The rotation that matches the mirrored x axis: turns about x keep their sense, turns about y and
// z reverse. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quat ToFile(const Quat& q) {
    return {q.x, -q.y, -q.z, q.w};
}

// The binary chunk and the accessors that point into it.
class Chunk {
public:
    // Keeps a reference to the caller's document and adds to it with each call, so the document
    // must outlive the chunk.
    explicit Chunk(nlohmann::json& document) : json(document) {
        json["bufferViews"] = nlohmann::json::array();
        json["accessors"] = nlohmann::json::array();
    }

    // Stores the values and returns the index of the new accessor. The count is in elements, not
    // floats: 9 floats with 3 components make 3. glTF requires bounds for positions and for
    // animation times, so callers ask for them there.
    int Floats(const std::vector<float>& values, int components, const char* type, bool vertexData,
               bool bounds = false) {
        const int view = View(values.data(), values.size() * sizeof(float), vertexData ? kArrayBuffer : 0);
        nlohmann::json accessor = {{"bufferView", view},
                                   {"componentType", kFloat},
                                   {"count", values.size() / static_cast<std::size_t>(components)},
                                   {"type", type}};
        if (bounds) {
            // Starts beyond any expected value so that the first element replaces both limits. The
            // values are interleaved, so i modulo the component count picks the axis.
            std::vector<float> low(static_cast<std::size_t>(components), 1e30f);
            std::vector<float> high(static_cast<std::size_t>(components), -1e30f);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t c = i % static_cast<std::size_t>(components);
                low[c] = std::min(low[c], values[i]);
                high[c] = std::max(high[c], values[i]);
            }
            accessor["min"] = low;
            accessor["max"] = high;
        }
        json["accessors"].push_back(accessor);
        return static_cast<int>(json["accessors"].size()) - 1;
    }

    int Indices(const std::vector<std::uint32_t>& indices, std::size_t vertexCount) {
        int view = 0;
        int type = kUnsignedInt;
        // With 65535 vertices the highest index is 65534, which fits 16 bits and stays clear of
        // 65535, a value glTF reserves. Larger meshes get 32-bit indices.
        if (vertexCount <= 65535) {
            std::vector<std::uint16_t> small(indices.begin(), indices.end());
            view = View(small.data(), small.size() * 2, kElementArrayBuffer);
            type = kUnsignedShort;
        } else {
            view = View(indices.data(), indices.size() * 4, kElementArrayBuffer);
        }
        json["accessors"].push_back(
            {{"bufferView", view}, {"componentType", type}, {"count", indices.size()}, {"type", "SCALAR"}});
        return static_cast<int>(json["accessors"].size()) - 1;
    }

    std::vector<std::uint8_t>& Bytes() { return bytes; }

private:
    // Pads before placing the data, so that the offset is a multiple of 4 as floats need. After
    // three 16-bit indices (6 bytes) the next view starts at 8, while the length of the first
    // stays 6.
    int View(const void* data, std::size_t size, int target) {
        while (bytes.size() % 4) bytes.push_back(0);
        const std::size_t offset = bytes.size();
        bytes.resize(offset + size);
        std::memcpy(bytes.data() + offset, data, size);
        nlohmann::json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
        // Zero means no target: animation data is not bound as a vertex or index buffer.
        if (target) view["target"] = target;
        json["bufferViews"].push_back(view);
        return static_cast<int>(json["bufferViews"].size()) - 1;
    }

    nlohmann::json& json;
    std::vector<std::uint8_t> bytes;
};

// Mirroring is optional because scale factors pass through here as well, and those must keep their
// sign.
std::vector<float> Flatten(const std::vector<Vec3>& vectors, bool mirror) {
    std::vector<float> out;
    out.reserve(vectors.size() * 3);
    for (const Vec3& v : vectors) {
        const Vec3 w = mirror ? ToFile(v) : v;
        out.insert(out.end(), {w.x, w.y, w.z});
    }
    return out;
}

// Keeps the bytes of a number short and stable: the files are committed.
double Round(float value) {
    // Five decimals, computed in double: 0.1f would otherwise be printed as 0.10000000149. Used
    // for numbers in the JSON only; floats in the binary chunk keep their full precision.
    return std::round(static_cast<double>(value) * 1e5) / 1e5;
}

// Writes the lowest byte first whatever the host's byte order, as the format demands. The magic
// number 0x46546C67 thus comes out as 67 6C 54 46, the letters "glTF".
void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// The returned index is what a node stores as its mesh. Write keeps the order, so it is also the
// index in the file.
int GlbWriter::AddMesh(MeshData mesh) {
    meshes.push_back(std::move(mesh));
    return static_cast<int>(meshes.size()) - 1;
}

// A negative parent makes a root; otherwise the parent must be an index returned earlier. The list
// of children grows in step with the nodes, so both share one index.
int GlbWriter::AddNode(Node node, int parent) {
    nodes.push_back(std::move(node));
    children.emplace_back();
    const int index = static_cast<int>(nodes.size()) - 1;
    if (parent < 0)
        roots.push_back(index);
    else
        children[static_cast<std::size_t>(parent)].push_back(index);
    return index;
}

std::vector<std::uint8_t> GlbWriter::Write() const {
    nlohmann::json json;
    json["asset"] = {{"version", "2.0"}, {"generator", "epoch-runner modelgen"}};
    Chunk chunk(json);
    json["materials"] = nlohmann::json::array();
    json["meshes"] = nlohmann::json::array();
    for (const MeshData& mesh : meshes) {
        // The white base colour is multiplied with the vertex colours, so those alone decide the
        // look.
        nlohmann::json material = {
            {"name", mesh.name},
            {"pbrMetallicRoughness",
             {{"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0}, {"roughnessFactor", 1}}}};
        if (mesh.transparent) material["alphaMode"] = "BLEND";
        if (mesh.emission != Color::Black())
            material["emissiveFactor"] = {Round(mesh.emission.r), Round(mesh.emission.g),
                                          Round(mesh.emission.b)};
        json["materials"].push_back(material);

        nlohmann::json attributes;
        attributes["POSITION"] = chunk.Floats(Flatten(mesh.positions, true), 3, "VEC3", true, true);
        // Normals and colours are written only when there is one for each vertex, since glTF wants
        // equal counts for a primitive's attributes. Otherwise the attribute is left out.
        if (mesh.normals.size() == mesh.positions.size())
            attributes["NORMAL"] = chunk.Floats(Flatten(mesh.normals, true), 3, "VEC3", true);
        if (mesh.colors.size() == mesh.positions.size()) {
            std::vector<float> colors;
            for (const Color& c : mesh.colors) colors.insert(colors.end(), {c.r, c.g, c.b, c.a});
            attributes["COLOR_0"] = chunk.Floats(colors, 4, "VEC4", true);
        }
        // Mirroring turns triangles over: swap two corners of each.
        std::vector<std::uint32_t> indices = mesh.indices;
        // A triangle 0, 1, 2 becomes 0, 2, 1, so its front still faces outwards.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
        // The material was pushed just above, so its index is the last one. Mode 4 means a plain
        // triangle list.
        nlohmann::json primitive = {{"attributes", attributes},
                                    {"indices", chunk.Indices(indices, mesh.positions.size())},
                                    {"material", json["materials"].size() - 1},
                                    {"mode", 4}};
        nlohmann::json out = {{"name", mesh.name}};
        if (!mesh.targets.empty()) {
            primitive["targets"] = nlohmann::json::array();
            std::vector<std::string> names;
            // Morph targets hold offsets from the base positions, and offsets are mirrored like
            // positions. glTF has no field for their names, hence the extras. Weights must match
            // the targets in number, so any other count is replaced by zeros.
            for (const auto& [name, deltas] : mesh.targets) {
                primitive["targets"].push_back(
                    {{"POSITION", chunk.Floats(Flatten(deltas, true), 3, "VEC3", true, true)}});
                names.push_back(name);
            }
            out["extras"] = {{"targetNames", names}};
            out["weights"] = mesh.weights.size() == mesh.targets.size()
                                 ? mesh.weights
                                 : std::vector<float>(mesh.targets.size(), 0.0f);
        }
        out["primitives"] = nlohmann::json::array({primitive});
        json["meshes"].push_back(out);
    }
    if (meshes.empty()) {
        json.erase("materials");
        json.erase("meshes");
    }

    json["nodes"] = nlohmann::json::array();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        nlohmann::json out = {{"name", node.name}};
        const Vec3 p = ToFile(node.position);
        // Values equal to glTF's defaults are left out here and below, as a reader fills them in
        // itself. Scale needs no mirroring because it acts along the axes in either direction.
        if (p != Vec3::Zero()) out["translation"] = {Round(p.x), Round(p.y), Round(p.z)};
        const Quat q = ToFile(node.rotation);
        if (!(q == Quat::Identity())) out["rotation"] = {Round(q.x), Round(q.y), Round(q.z), Round(q.w)};
        if (node.scale != Vec3{1, 1, 1})
            out["scale"] = {Round(node.scale.x), Round(node.scale.y), Round(node.scale.z)};
        if (node.mesh >= 0) out["mesh"] = node.mesh;
        if (!children[i].empty()) out["children"] = children[i];
        json["nodes"].push_back(out);
    }
    json["scenes"] = {{{"name", "Scene"}, {"nodes", roots}}};
    json["scene"] = 0;

    if (!animations.empty()) {
        json["animations"] = nlohmann::json::array();
        for (const Animation& animation : animations) {
            nlohmann::json out = {{"name", animation.name}};
            out["samplers"] = nlohmann::json::array();
            out["channels"] = nlohmann::json::array();
            for (const Channel& channel : animation.channels) {
                // Times are the sampler's input and need bounds, from which readers learn the
                // length of the animation.
                const int input = chunk.Floats(channel.times, 1, "SCALAR", false, true);
                int output = 0;
                if (channel.path == "rotation") {
                    std::vector<float> values;
                    for (const Quat& r : channel.rotations) {
                        const Quat f = ToFile(r);
                        values.insert(values.end(), {f.x, f.y, f.z, f.w});
                    }
                    output = chunk.Floats(values, 4, "VEC4", false);
                } else {
                    // Of the paths that hold vectors only the translation is mirrored; a negated
                    // scale would turn the node inside out.
                    output = chunk.Floats(Flatten(channel.vectors, channel.path == "translation"), 3, "VEC3",
                                          false);
                }
                out["samplers"].push_back(
                    {{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
                out["channels"].push_back({{"sampler", out["samplers"].size() - 1},
                                           {"target", {{"node", channel.node}, {"path", channel.path}}}});
            }
            // Looping and timed events have no place in glTF's own animation data, so they travel
            // in the extras.
            nlohmann::json extras = {{"loop", animation.loop}};
            extras["events"] = nlohmann::json::array();
            for (const auto& [time, function] : animation.events)
                extras["events"].push_back({{"time", Round(time)}, {"function", function}});
            out["extras"] = extras;
            json["animations"].push_back(out);
        }
    }

    std::vector<std::uint8_t>& binary = chunk.Bytes();
    while (binary.size() % 4) binary.push_back(0);
    // Set after padding, so that the length covers the padding bytes, and before the dump, which
    // fixes the text.
    json["buffers"] = {{{"byteLength", binary.size()}}};
    std::string text = json.dump();
    while (text.size() % 4) text.push_back(' ');

    std::vector<std::uint8_t> out;
    // A 12-byte header plus 8 bytes in front of each chunk: with 100 bytes of text and 36 of
    // binary data the total is 12 + 8 + 100 + 8 + 36 = 164. The binary part counts only when it is
    // written below.
    const std::size_t total = 12 + 8 + text.size() + (binary.empty() ? 0 : 8 + binary.size());
    out.reserve(total);
    Append32(out, 0x46546C67u);  // "glTF"
    Append32(out, 2);
    Append32(out, static_cast<std::uint32_t>(total));
    Append32(out, static_cast<std::uint32_t>(text.size()));
    Append32(out, 0x4E4F534Au);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (!binary.empty()) {
        Append32(out, static_cast<std::uint32_t>(binary.size()));
        Append32(out, 0x004E4942u);  // "BIN"
        out.insert(out.end(), binary.begin(), binary.end());
    }
    return out;
}

}  // namespace epoch::modelgen
