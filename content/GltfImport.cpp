// The glTF library's implementation lives in this one file. Its writer uses file
// streams even without file access of its own, so they come first.
#include <fstream>
#define TINYGLTF_IMPLEMENTATION
#include "content/GltfImport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "platform/base/SafeJson.h"

namespace epoch {

namespace {

// Models carry no pictures the game would show: images are accepted and left empty.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

using Json = nlohmann::json;

// The quick reading of the files the game ships (see ReadPlainGlb). Each helper is
// false when a value is not exactly what such a file holds; the library then reads
// the file and decides.
bool OnlyKeys(const Json& object, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) return false;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), std::string_view(it.key())) == allowed.end())
            return false;
    return true;
}

const Json* Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An index: a whole number from 0 to the largest int (the library keeps other whole
// numbers cut to an int, which no well-formed file needs).
bool ReadIndex(const Json& value, int& out) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX))
        return false;
    out = static_cast<int>(value.get<std::uint64_t>());
    return true;
}
bool ReadIndex(const Json& object, const char* key, int& out, bool required) {
    const Json* value = Member(object, key);
    return value ? ReadIndex(*value, out) : !required;
}
bool ReadSize(const Json& object, const char* key, std::size_t& out, bool required) {
    const Json* value = Member(object, key);
    if (!value) return !required;
    if (!value->is_number_unsigned()) return false;
    out = value->get<std::size_t>();
    return true;
}
bool ReadText(const Json& object, const char* key, std::string& out, bool required) {
    const Json* value = Member(object, key);
    if (!value) return !required;
    if (!value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}
bool ReadNumbers(const Json& object, const char* key, std::vector<double>& out) {
    const Json* value = Member(object, key);
    if (!value) return true;
    if (!value->is_array()) return false;
    out.clear();
    for (const Json& number : *value) {
        if (!number.is_number()) return false;
        out.push_back(number.get<double>());
    }
    return true;
}
bool ReadIndices(const Json& object, const char* key, std::vector<int>& out) {
    const Json* value = Member(object, key);
    if (!value) return true;
    if (!value->is_array()) return false;
    out.clear();
    for (const Json& index : *value) {
        int read = 0;
        if (!ReadIndex(index, read)) return false;
        out.push_back(read);
    }
    return true;
}
bool ReadAttributes(const Json& value, std::map<std::string, int>& out) {
    if (!value.is_object()) return false;
    for (auto it = value.begin(); it != value.end(); ++it) {
        int index = 0;
        if (!ReadIndex(it.value(), index)) return false;
        out[it.key()] = index;
    }
    return true;
}

// An extras value as the library keeps it: nulls and empty lists or objects dropped,
// whole numbers as ints.
tinygltf::Value ExtrasValue(const Json& json) {
    switch (json.type()) {
        case Json::value_t::object: {
            tinygltf::Value::Object members;
            for (auto it = json.begin(); it != json.end(); ++it) {
                tinygltf::Value entry = ExtrasValue(it.value());
                if (entry.Type() != tinygltf::NULL_TYPE) members.emplace(it.key(), std::move(entry));
            }
            return members.empty() ? tinygltf::Value() : tinygltf::Value(std::move(members));
        }
        case Json::value_t::array: {
            tinygltf::Value::Array elements;
            for (const Json& element : json) {
                tinygltf::Value entry = ExtrasValue(element);
                if (entry.Type() != tinygltf::NULL_TYPE) elements.push_back(std::move(entry));
            }
            return elements.empty() ? tinygltf::Value() : tinygltf::Value(std::move(elements));
        }
        case Json::value_t::string:
            return tinygltf::Value(json.get<std::string>());
        case Json::value_t::boolean:
            return tinygltf::Value(json.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return tinygltf::Value(static_cast<int>(json.get<std::int64_t>()));
        case Json::value_t::number_float:
            return tinygltf::Value(json.get<double>());
        default:
            return tinygltf::Value();
    }
}

template <class Each>
bool ForEach(const Json& root, const char* key, Each each) {
    const Json* list = Member(root, key);
    if (!list) return true;
    if (!list->is_array()) return false;
    for (const Json& entry : *list)
        if (!entry.is_object() || !each(entry)) return false;
    return true;
}

bool ReadDocument(const Json& root, const std::uint8_t* bin, std::size_t binSize, tinygltf::Model& model) {
    if (!OnlyKeys(root, {"asset", "scene", "scenes", "nodes", "meshes", "materials", "accessors",
                         "bufferViews", "buffers", "animations"}))
        return false;
    // The version is the one property every file must have.
    const Json* asset = Member(root, "asset");
    if (!asset || !OnlyKeys(*asset, {"version", "generator", "copyright", "minVersion"})) return false;
    std::string version;
    if (!ReadText(*asset, "version", version, true) ||
        !ReadText(*asset, "generator", model.asset.generator, false) ||
        !ReadText(*asset, "copyright", model.asset.copyright, false) ||
        !ReadText(*asset, "minVersion", model.asset.minVersion, false))
        return false;
    model.asset.version = version;

    // One buffer, the file's own binary chunk.
    const Json* buffers = Member(root, "buffers");
    if (buffers && (!buffers->is_array() || buffers->size() > 1)) return false;
    if (!ForEach(root, "buffers", [&](const Json& o) {
            tinygltf::Buffer buffer;
            std::size_t byteLength = 0;
            if (!OnlyKeys(o, {"byteLength", "name"}) || !ReadSize(o, "byteLength", byteLength, true) ||
                !ReadText(o, "name", buffer.name, false))
                return false;
            if (!bin || binSize == 0 || byteLength == 0 || byteLength > binSize) return false;
            buffer.data.assign(bin, bin + byteLength);
            model.buffers.push_back(std::move(buffer));
            return true;
        }))
        return false;
    if (!ForEach(root, "bufferViews", [&](const Json& o) {
            tinygltf::BufferView view;
            std::size_t stride = 0;
            int target = 0;
            if (!OnlyKeys(o, {"buffer", "byteOffset", "byteLength", "byteStride", "target", "name"}) ||
                !ReadIndex(o, "buffer", view.buffer, true) ||
                !ReadSize(o, "byteOffset", view.byteOffset, false) ||
                !ReadSize(o, "byteLength", view.byteLength, true) ||
                !ReadSize(o, "byteStride", stride, false) || !ReadIndex(o, "target", target, false) ||
                !ReadText(o, "name", view.name, false))
                return false;
            if (stride > 252 || stride % 4 != 0) return false;
            view.byteStride = stride;
            view.target =
                target == TINYGLTF_TARGET_ARRAY_BUFFER || target == TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER
                    ? target
                    : 0;
            model.bufferViews.push_back(std::move(view));
            return true;
        }))
        return false;
    if (!ForEach(root, "accessors", [&](const Json& o) {
            tinygltf::Accessor accessor;
            std::size_t componentType = 0;
            std::string type;
            if (!OnlyKeys(o, {"bufferView", "byteOffset", "normalized", "componentType", "count", "type",
                              "min", "max", "name"}) ||
                !ReadIndex(o, "bufferView", accessor.bufferView, false) ||
                !ReadSize(o, "byteOffset", accessor.byteOffset, false) ||
                !ReadSize(o, "componentType", componentType, true) ||
                !ReadSize(o, "count", accessor.count, true) || !ReadText(o, "type", type, true) ||
                !ReadText(o, "name", accessor.name, false) || !ReadNumbers(o, "min", accessor.minValues) ||
                !ReadNumbers(o, "max", accessor.maxValues))
                return false;
            if (const Json* normalized = Member(o, "normalized")) {
                if (!normalized->is_boolean()) return false;
                accessor.normalized = normalized->get<bool>();
            }
            if (componentType < TINYGLTF_COMPONENT_TYPE_BYTE ||
                componentType > TINYGLTF_COMPONENT_TYPE_DOUBLE)
                return false;
            accessor.componentType = static_cast<int>(componentType);
            const std::pair<const char*, int> types[] = {
                {"SCALAR", TINYGLTF_TYPE_SCALAR}, {"VEC2", TINYGLTF_TYPE_VEC2}, {"VEC3", TINYGLTF_TYPE_VEC3},
                {"VEC4", TINYGLTF_TYPE_VEC4},     {"MAT2", TINYGLTF_TYPE_MAT2}, {"MAT3", TINYGLTF_TYPE_MAT3},
                {"MAT4", TINYGLTF_TYPE_MAT4}};
            accessor.type = -1;
            for (const auto& [name, value] : types)
                if (type == name) accessor.type = value;
            if (accessor.type < 0) return false;
            model.accessors.push_back(std::move(accessor));
            return true;
        }))
        return false;
    if (!ForEach(root, "meshes", [&](const Json& o) {
            tinygltf::Mesh mesh;
            if (!OnlyKeys(o, {"name", "primitives", "weights", "extras"}) ||
                !ReadText(o, "name", mesh.name, false) || !ReadNumbers(o, "weights", mesh.weights))
                return false;
            if (const Json* extras = Member(o, "extras")) mesh.extras = ExtrasValue(*extras);
            if (!ForEach(o, "primitives", [&](const Json& p) {
                    tinygltf::Primitive primitive;
                    primitive.mode =
                        TINYGLTF_MODE_TRIANGLES;  // the library's own default for a primitive read
                    const Json* attributes = Member(p, "attributes");
                    if (!OnlyKeys(p, {"attributes", "indices", "material", "mode", "targets"}) ||
                        !attributes || !ReadAttributes(*attributes, primitive.attributes) ||
                        !ReadIndex(p, "indices", primitive.indices, false) ||
                        !ReadIndex(p, "material", primitive.material, false) ||
                        !ReadIndex(p, "mode", primitive.mode, false))
                        return false;
                    if (const Json* targets = Member(p, "targets")) {
                        if (!targets->is_array()) return false;
                        for (const Json& target : *targets) {
                            std::map<std::string, int> read;
                            if (!ReadAttributes(target, read)) return false;
                            primitive.targets.push_back(std::move(read));
                        }
                    }
                    mesh.primitives.push_back(std::move(primitive));
                    return true;
                }))
                return false;
            model.meshes.push_back(std::move(mesh));
            return true;
        }))
        return false;
    // The library insists that indices name an accessor with a buffer view.
    for (const tinygltf::Mesh& mesh : model.meshes)
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            if (primitive.indices < 0) continue;
            if (static_cast<std::size_t>(primitive.indices) >= model.accessors.size()) return false;
            const int view = model.accessors[static_cast<std::size_t>(primitive.indices)].bufferView;
            if (view < 0 || static_cast<std::size_t>(view) >= model.bufferViews.size()) return false;
        }
    if (!ForEach(root, "nodes", [&](const Json& o) {
            tinygltf::Node node;
            if (!OnlyKeys(o, {"name", "mesh", "rotation", "scale", "translation", "children", "weights"}) ||
                !ReadText(o, "name", node.name, false) || !ReadIndex(o, "mesh", node.mesh, false) ||
                !ReadNumbers(o, "rotation", node.rotation) || !ReadNumbers(o, "scale", node.scale) ||
                !ReadNumbers(o, "translation", node.translation) ||
                !ReadIndices(o, "children", node.children) || !ReadNumbers(o, "weights", node.weights))
                return false;
            model.nodes.push_back(std::move(node));
            return true;
        }))
        return false;
    if (!ForEach(root, "scenes", [&](const Json& o) {
            tinygltf::Scene scene;
            if (!OnlyKeys(o, {"name", "nodes"}) || !ReadText(o, "name", scene.name, false) ||
                !ReadIndices(o, "nodes", scene.nodes))
                return false;
            model.scenes.push_back(std::move(scene));
            return true;
        }))
        return false;
    model.defaultScene = -1;
    if (!ReadIndex(root, "scene", model.defaultScene, false)) return false;
    if (!ForEach(root, "materials", [&](const Json& o) {
            tinygltf::Material material;
            if (!OnlyKeys(o, {"name", "emissiveFactor", "alphaMode", "alphaCutoff", "doubleSided",
                              "pbrMetallicRoughness"}) ||
                !ReadText(o, "name", material.name, false) ||
                !ReadText(o, "alphaMode", material.alphaMode, false) ||
                !ReadNumbers(o, "emissiveFactor", material.emissiveFactor))
                return false;
            if (!Member(o, "emissiveFactor")) material.emissiveFactor = {0.0, 0.0, 0.0};
            if (material.emissiveFactor.size() != 3) return false;
            if (const Json* cutoff = Member(o, "alphaCutoff")) {
                if (!cutoff->is_number()) return false;
                material.alphaCutoff = cutoff->get<double>();
            }
            if (const Json* sided = Member(o, "doubleSided")) {
                if (!sided->is_boolean()) return false;
                material.doubleSided = sided->get<bool>();
            }
            if (const Json* pbr = Member(o, "pbrMetallicRoughness")) {
                if (!OnlyKeys(*pbr, {"baseColorFactor", "metallicFactor", "roughnessFactor"})) return false;
                tinygltf::PbrMetallicRoughness& read = material.pbrMetallicRoughness;
                if (!ReadNumbers(*pbr, "baseColorFactor", read.baseColorFactor) ||
                    read.baseColorFactor.size() != 4)
                    return false;
                for (auto [key, factor] : {std::pair{"metallicFactor", &read.metallicFactor},
                                           std::pair{"roughnessFactor", &read.roughnessFactor}})
                    if (const Json* value = Member(*pbr, key)) {
                        if (!value->is_number()) return false;
                        *factor = value->get<double>();
                    }
            }
            model.materials.push_back(std::move(material));
            return true;
        }))
        return false;
    return ForEach(root, "animations", [&](const Json& o) {
        tinygltf::Animation animation;
        if (!OnlyKeys(o, {"name", "channels", "samplers", "extras"}) ||
            !ReadText(o, "name", animation.name, false))
            return false;
        if (const Json* extras = Member(o, "extras")) animation.extras = ExtrasValue(*extras);
        if (!ForEach(o, "channels", [&](const Json& c) {
                tinygltf::AnimationChannel channel;
                const Json* target = Member(c, "target");
                if (!OnlyKeys(c, {"sampler", "target"}) || !target || !OnlyKeys(*target, {"node", "path"}) ||
                    !ReadIndex(c, "sampler", channel.sampler, true) ||
                    !ReadIndex(*target, "node", channel.target_node, true) ||
                    !ReadText(*target, "path", channel.target_path, true))
                    return false;
                animation.channels.push_back(std::move(channel));
                return true;
            }))
            return false;
        if (!ForEach(o, "samplers", [&](const Json& s) {
                tinygltf::AnimationSampler sampler;
                if (!OnlyKeys(s, {"input", "output", "interpolation"}) ||
                    !ReadIndex(s, "input", sampler.input, true) ||
                    !ReadIndex(s, "output", sampler.output, true) ||
                    !ReadText(s, "interpolation", sampler.interpolation, false))
                    return false;
                animation.samplers.push_back(std::move(sampler));
                return true;
            }))
            return false;
        model.animations.push_back(std::move(animation));
        return true;
    });
}

std::uint32_t Word(const std::uint8_t* at) {
    std::uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return word;  // the file is little-endian, as is every machine the game runs on
}

}  // namespace

bool ReadPlainGlb(std::span<const std::uint8_t> bytes, tinygltf::Model& model) {
    static_assert(TINYGLTF_LITTLE_ENDIAN, "the quick reader takes the file's words as they lie");
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return false;
    const std::uint64_t length = Word(&bytes[8]);
    const std::uint64_t jsonLength = Word(&bytes[12]);
    const std::uint64_t jsonEnd = 20 + jsonLength;
    if (Word(&bytes[4]) != 2 || Word(&bytes[16]) != 0x4E4F534A || jsonLength < 4 || length > bytes.size() ||
        jsonEnd > length || jsonEnd % 4 != 0)
        return false;
    const std::uint8_t* bin = nullptr;
    std::size_t binSize = 0;
    if (jsonEnd != length) {
        if (jsonEnd + 12 > length) return false;
        const std::uint64_t binLength = Word(&bytes[jsonEnd]);
        if (binLength < 4 || binLength % 4 != 0 || jsonEnd + 8 + binLength > length ||
            Word(&bytes[jsonEnd + 4]) != 0x004E4942)
            return false;
        bin = &bytes[jsonEnd + 8];
        binSize = static_cast<std::size_t>(binLength);
    }
    Json root;
    std::string error;
    if (!SafeJson::Parse(
            std::string_view(reinterpret_cast<const char*>(&bytes[20]), static_cast<std::size_t>(jsonLength)),
            root, error))
        return false;
    tinygltf::Model read;
    if (!ReadDocument(root, bin, binSize, read)) return false;
    model = std::move(read);
    return true;
}

bool ImportGltfBinary(std::span<const std::uint8_t> bytes, tinygltf::Model& model, std::string& error,
                      std::string& warning) {
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "file too large";
        return false;
    }
    try {
        if (ReadPlainGlb(bytes, model)) return true;
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(SkipImage, nullptr);
        return loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                           static_cast<unsigned int>(bytes.size()));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace epoch
