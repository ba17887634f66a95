// The glTF library's implementation lives in this one file. Its writer uses file
// streams even without file access of its own, so they come first.
#include <fstream>
#define TINYGLTF_IMPLEMENTATION
#include "content/GltfImport.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/base/SafeJson.h"

namespace epoch {

namespace {

// Models carry no pictures the game would show: images are accepted and left empty.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // The loader treats false from this callback as a failed image and gives up the load, so true
    // lets a model that names pictures still load.
    return true;
}

// The quick reading of the files the game ships (see ReadPlainGlb), straight from the
// JSON chunk's text into the library's model: no document is built. Each step is
// false when the text is not exactly what such a file holds (a key it lacks, a key
// given twice, a value of another kind, a text with escapes or bytes beyond ASCII,
// a whole number of more than 18 digits); the library then reads the file and decides.
class PlainJson {
public:
    // Nothing is copied: the range must outlive the reader and each string view taken from it.
    PlainJson(const char* begin, const char* end) : at(begin), stop(end) {}

    // A number as the JSON library keeps it: whole numbers without a sign unsigned,
    // with one signed, the rest as doubles (the same conversions: every value exact,
    // or correctly rounded like the library's strtod).
    struct Number {
        // Unsigned for 12, Integer for -12, Float for 12.0 or 1e3. The index and size readers
        // accept Unsigned alone, so the way a number is written decides whether it is taken.
        enum class Kind { Unsigned, Integer, Float };
        Kind kind = Kind::Unsigned;
        // Set only when the kind is Unsigned; signedWhole likewise only for Integer.
        std::uint64_t whole = 0;
        std::int64_t signedWhole = 0;
        // Filled for every kind, so ReadDouble can take a plain 1 as 1.0 without looking at the
        // kind.
        double value = 0;
    };

    // Nothing but white space is left.
    bool AtEnd() {
        Space();
        return at == stop;
    }

    // The view points into the text itself, which is possible only because escapes are refused:
    // the raw bytes between the quotes are already the value. The cursor ends up just past the
    // closing quote.
    bool Text(std::string_view& out) {
        if (Next() != '"') return false;
        const char* start = ++at;
        for (; at != stop; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(at - start));
                ++at;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80) return false;
        }
        // The text ended before a closing quote.
        return false;
    }
    // The copying form, for names that must outlast the file's bytes.
    bool Text(std::string& out) {
        std::string_view text;
        if (!Text(text)) return false;
        out.assign(text);
        return true;
    }

    bool ReadNumber(Number& out) {
        Space();
        const char* start = at;
        // The scan finds only the extent and form of the number; the conversion below works on
        // exactly that stretch. A null end means no number starts here.
        const SafeJson::NumberText scanned = SafeJson::ScanNumber(at, stop);
        if (!scanned.end) return false;
        at = scanned.end;
        const bool negative = scanned.negative;
        const bool real = scanned.fraction || scanned.exponent;
        if (!real) {
            // The sign is skipped before the digits are counted and summed: for -12 two digits
            // remain, value goes 1, then 12, and signedWhole becomes -12.
            const char* digit = start + (negative ? 1 : 0);
            if (at - digit > 18) return false;  // fits 63 bits whatever its digits
            std::uint64_t value = 0;
            for (; digit != at; ++digit) value = value * 10 + static_cast<std::uint64_t>(*digit - '0');
            if (negative) {
                out.kind = Number::Kind::Integer;
                out.signedWhole = -static_cast<std::int64_t>(value);
                out.value = static_cast<double>(out.signedWhole);
            } else {
                out.kind = Number::Kind::Unsigned;
                out.whole = value;
                out.value = static_cast<double>(value);
            }
            return true;
        }
        double value = 0;
        // A value out of a double's range, such as 1e400, comes back as an error, and the end must
        // match the scan's, so both agree on where the number stops.
        const auto [end, error] = std::from_chars(start, at, value);
        if (error != std::errc() || end != at || !std::isfinite(value)) return false;
        out.kind = Number::Kind::Float;
        out.value = value;
        return true;
    }

    bool Bool(bool& out) {
        // A failed Literal skips white space but consumes none of the word, so the second word can
        // be tried from the same place.
        if (Literal("true")) {
            out = true;
            return true;
        }
        if (!Literal("false")) return false;
        out = false;
        return true;
    }
    bool Null() { return Literal("null"); }

    // An object: `member(key)` reads each member's value, false for a key the form lacks.
    template <class Member>
    bool Object(Member member) {
        // The callback must consume exactly one value, since the next character looked at has to
        // be a comma or the closing brace. A false from it ends the reading at once, and the
        // cursor is then of no further use.
        if (Next() != '{') return false;
        ++at;
        if (Next() == '}') {
            ++at;
            return true;
        }
        // The keys of this object so far, to find one given twice.
        std::string_view keys[kMaxMembers];
        std::size_t count = 0;
        while (true) {
            std::string_view key;
            // After a comma this runs again and demands a quote, so a trailing comma as in
            // {"a":1,} is refused.
            if (!Text(key)) return false;
            // The count is tested first so that keys is not written past its end: a 33rd member
            // refuses the object. Comparing raw text finds duplicates because keys hold no
            // escapes.
            if (count == kMaxMembers || std::find(keys, keys + count, key) != keys + count) return false;
            keys[count++] = key;
            if (Next() != ':') return false;
            ++at;
            if (!member(key)) return false;
            const char c = Next();
            if (c != '}' && c != ',') return false;
            ++at;
            if (c == '}') return true;
        }
    }

    // An array: `element()` reads each element.
    template <class Element>
    bool Array(Element element) {
        // An empty list is settled before the loop, so the callback runs only where an element
        // must follow. That also refuses [1,], where the element reader meets the closing bracket.
        if (Next() != '[') return false;
        ++at;
        if (Next() == ']') {
            ++at;
            return true;
        }
        while (true) {
            if (!element()) return false;
            const char c = Next();
            if (c != ']' && c != ',') return false;
            ++at;
            if (c == ']') return true;
        }
    }

    // The next character after white space ('\0' at the end, which no value starts with).
    char Next() {
        // Only white space is consumed; the character itself stays, so callers can look at it and
        // then hand over to the reader that expects it.
        Space();
        return at == stop ? '\0' : *at;
    }

private:
    // Bounds the key table, which lies on the stack once for each level of nested objects, and
    // keeps the linear search for duplicates short.
    static constexpr std::size_t kMaxMembers = 32;

    void Space() {
        while (at != stop && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
    }
    // What follows the word is not checked here. In "truex" the word matches, and the enclosing
    // Object or Array then refuses the x, as it is neither a comma nor a closer.
    bool Literal(std::string_view word) {
        Space();
        // The length left is compared first, so the view does not reach past the end of the text.
        if (static_cast<std::size_t>(stop - at) < word.size() || std::string_view(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    // Moves only forward. After a false it may stand anywhere, which is harmless because a failed
    // step abandons the whole quick reading.
    const char* at;
    // One past the last character. The text is a chunk inside a larger file with no terminator of
    // its own, so each read through the cursor is preceded by a check against this.
    const char* stop;
};

using Number = PlainJson::Number;

// An index: a whole number from 0 to the largest int (the library keeps other whole
// numbers cut to an int, which no well-formed file needs).
bool ReadIndex(PlainJson& json, int& out) {
    Number number;
    // Refuses -1 (Integer), 3.0 (Float) and 2147483648 (one above the largest int), so the cast
    // below keeps the value and a negative index can only be a default left by the library.
    if (!json.ReadNumber(number) || number.kind != Number::Kind::Unsigned ||
        number.whole > static_cast<std::uint64_t>(INT_MAX))
        return false;
    out = static_cast<int>(number.whole);
    return true;
}
bool ReadSize(PlainJson& json, std::size_t& out) {
    Number number;
    if (!json.ReadNumber(number) || number.kind != Number::Kind::Unsigned) return false;
    out = static_cast<std::size_t>(number.whole);
    return true;
}
bool ReadDouble(PlainJson& json, double& out) {
    Number number;
    if (!json.ReadNumber(number)) return false;
    out = number.value;
    return true;
}
bool ReadNumbers(PlainJson& json, std::vector<double>& out) {
    // The library's materials start with a filled base colour; without this the four numbers of a
    // file would be appended to it and the later length check would fail.
    out.clear();
    return json.Array([&] {
        double value = 0;
        if (!ReadDouble(json, value)) return false;
        out.push_back(value);
        return true;
    });
}
bool ReadIndices(PlainJson& json, std::vector<int>& out) {
    out.clear();
    return json.Array([&] {
        int index = 0;
        if (!ReadIndex(json, index)) return false;
        out.push_back(index);
        return true;
    });
}
bool ReadAttributes(PlainJson& json, std::map<std::string, int>& out) {
    // Attribute names are not checked against a list: whichever name the file gives becomes a key
    // of the map, with an accessor index as its value.
    return json.Object([&](std::string_view key) {
        int index = 0;
        if (!ReadIndex(json, index)) return false;
        out[std::string(key)] = index;
        return true;
    });
}

// An extras value as the library keeps it: nulls and empty lists or objects dropped,
// whole numbers as ints.
bool ReadExtras(PlainJson& json, tinygltf::Value& out, int depth) {
    constexpr int kMaxExtrasDepth = 32;
    // The outermost value has depth 0 and each list or object adds one, so a value at depth 33 is
    // refused. This bounds the recursion however deeply a file nests.
    if (depth > kMaxExtrasDepth) return false;
    // The first character alone tells the kind of value; it is left in place for the reader chosen
    // below.
    switch (json.Next()) {
        case '{': {
            tinygltf::Value::Object members;
            if (!json.Object([&](std::string_view key) {
                    tinygltf::Value entry;
                    if (!ReadExtras(json, entry, depth + 1)) return false;
                    // Dropping works from the inside out: in {"a":{"b":null}} b is dropped, the
                    // inner object becomes empty and so null, a is dropped in turn, and the whole
                    // value ends up null.
                    if (entry.Type() != tinygltf::NULL_TYPE)
                        members.emplace(std::string(key), std::move(entry));
                    return true;
                }))
                return false;
            out = members.empty() ? tinygltf::Value() : tinygltf::Value(std::move(members));
            return true;
        }
        case '[': {
            tinygltf::Value::Array elements;
            if (!json.Array([&] {
                    tinygltf::Value entry;
                    if (!ReadExtras(json, entry, depth + 1)) return false;
                    // A dropped element closes the gap: [1,null,2] is kept as two elements, so
                    // positions can differ from those in the file.
                    if (entry.Type() != tinygltf::NULL_TYPE) elements.push_back(std::move(entry));
                    return true;
                }))
                return false;
            out = elements.empty() ? tinygltf::Value() : tinygltf::Value(std::move(elements));
            return true;
        }
        case '"': {
            std::string text;
            if (!json.Text(text)) return false;
            out = tinygltf::Value(std::move(text));
            return true;
        }
        case 't':
        case 'f': {
            bool value = false;
            if (!json.Bool(value)) return false;
            out = tinygltf::Value(value);
            return true;
        }
        case 'n':
            out = tinygltf::Value();
            // The letter n alone proves nothing; the result depends on the whole word being there.
            return json.Null();
        // Digits and the minus sign arrive here, as does anything else, including the end of the
        // text, which ReadNumber then refuses.
        default: {
            Number number;
            if (!json.ReadNumber(number)) return false;
            // The written form decides the type kept: 2 becomes an int, 2.0 a double.
            if (number.kind == Number::Kind::Float)
                out = tinygltf::Value(number.value);
            else
                out = tinygltf::Value(static_cast<int>(number.kind == Number::Kind::Unsigned
                                                           ? static_cast<std::int64_t>(number.whole)
                                                           : number.signedWhole));
            return true;
        }
    }
}

bool ReadAsset(PlainJson& json, tinygltf::Asset& asset) {
    bool hasVersion = false;
    std::string version;
    if (!json.Object([&](std::string_view key) {
            // The assignment both records that the property was read and returns the outcome. The
            // readers below use the same form for the properties they require; as Object refuses a
            // repeated key, a flag is set at most once.
            if (key == "version") return hasVersion = json.Text(version);
            if (key == "generator") return json.Text(asset.generator);
            if (key == "copyright") return json.Text(asset.copyright);
            if (key == "minVersion") return json.Text(asset.minVersion);
            return false;
        }))
        return false;
    // The version is the one property every file must have.
    if (!hasVersion) return false;
    asset.version = version;
    return true;
}

bool ReadBufferView(PlainJson& json, tinygltf::BufferView& view) {
    // Stride and target are read into locals because they are checked or adjusted before they
    // reach the view.
    std::size_t stride = 0;
    int target = 0;
    bool hasBuffer = false;
    bool hasLength = false;
    if (!json.Object([&](std::string_view key) {
            if (key == "buffer") return hasBuffer = ReadIndex(json, view.buffer);
            if (key == "byteOffset") return ReadSize(json, view.byteOffset);
            if (key == "byteLength") return hasLength = ReadSize(json, view.byteLength);
            if (key == "byteStride") return ReadSize(json, stride);
            if (key == "target") return ReadIndex(json, target);
            if (key == "name") return json.Text(view.name);
            return false;
        }))
        return false;
    // Checked after the whole object, since keys may come in any order. An absent stride stays 0
    // and passes; 12 passes, while 10 (not a multiple of 4) and 256 (above 252) are refused.
    if (!hasBuffer || !hasLength || stride > 252 || stride % 4 != 0) return false;
    view.byteStride = stride;
    // A target other than the two known ones does not refuse the file; it is stored as 0, the same
    // as when none is given.
    view.target =
        target == TINYGLTF_TARGET_ARRAY_BUFFER || target == TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER ? target : 0;
    return true;
}

bool ReadAccessor(PlainJson& json, tinygltf::Accessor& accessor) {
    std::size_t componentType = 0;
    // A view is enough here: the text it points into outlives this call, and the name is turned
    // into a number before returning.
    std::string_view type;
    bool hasComponentType = false;
    bool hasCount = false;
    bool hasType = false;
    if (!json.Object([&](std::string_view key) {
            if (key == "bufferView") return ReadIndex(json, accessor.bufferView);
            if (key == "byteOffset") return ReadSize(json, accessor.byteOffset);
            if (key == "normalized") return json.Bool(accessor.normalized);
            if (key == "componentType") return hasComponentType = ReadSize(json, componentType);
            if (key == "count") return hasCount = ReadSize(json, accessor.count);
            if (key == "type") return hasType = json.Text(type);
            if (key == "min") return ReadNumbers(json, accessor.minValues);
            if (key == "max") return ReadNumbers(json, accessor.maxValues);
            if (key == "name") return json.Text(accessor.name);
            return false;
        }))
        return false;
    // Only the ends of the range are compared, so this is a coarse filter on the component type
    // and not a list of the allowed values.
    if (!hasComponentType || !hasCount || !hasType || componentType < TINYGLTF_COMPONENT_TYPE_BYTE ||
        componentType > TINYGLTF_COMPONENT_TYPE_DOUBLE)
        return false;
    accessor.componentType = static_cast<int>(componentType);
    const std::pair<std::string_view, int> types[] = {
        {"SCALAR", TINYGLTF_TYPE_SCALAR}, {"VEC2", TINYGLTF_TYPE_VEC2}, {"VEC3", TINYGLTF_TYPE_VEC3},
        {"VEC4", TINYGLTF_TYPE_VEC4},     {"MAT2", TINYGLTF_TYPE_MAT2}, {"MAT3", TINYGLTF_TYPE_MAT3},
        {"MAT4", TINYGLTF_TYPE_MAT4}};
    // Stands for "no match": a name missing from the table leaves it at -1, and the return below
    // then refuses the file.
    accessor.type = -1;
    for (const auto& [name, value] : types)
        if (type == name) accessor.type = value;
    return accessor.type >= 0;
}

bool ReadPrimitive(PlainJson& json, tinygltf::Primitive& primitive) {
    // Set before the object is read, so that a mode given in the file replaces it.
    primitive.mode = TINYGLTF_MODE_TRIANGLES;  // the library's own default for a primitive read
    bool hasAttributes = false;
    if (!json.Object([&](std::string_view key) {
            if (key == "attributes") return hasAttributes = ReadAttributes(json, primitive.attributes);
            if (key == "indices") return ReadIndex(json, primitive.indices);
            if (key == "material") return ReadIndex(json, primitive.material);
            if (key == "mode") return ReadIndex(json, primitive.mode);
            if (key == "targets")
                return json.Array([&] {
                    // Each target gets a map of its own and is added only once it is read in full.
                    std::map<std::string, int> read;
                    if (!ReadAttributes(json, read)) return false;
                    primitive.targets.push_back(std::move(read));
                    return true;
                });
            return false;
        }))
        return false;
    // Indices, material, mode and targets may be absent and keep their defaults; the attributes
    // must be there.
    return hasAttributes;
}

bool ReadMesh(PlainJson& json, tinygltf::Mesh& mesh) {
    // No property is required here, so an empty object gives a mesh with no primitives.
    return json.Object([&](std::string_view key) {
        if (key == "name") return json.Text(mesh.name);
        if (key == "weights") return ReadNumbers(json, mesh.weights);
        if (key == "extras") return ReadExtras(json, mesh.extras, 0);
        if (key == "primitives")
            return json.Array([&] {
                tinygltf::Primitive primitive;
                if (!ReadPrimitive(json, primitive)) return false;
                mesh.primitives.push_back(std::move(primitive));
                return true;
            });
        return false;
    });
}

bool ReadNode(PlainJson& json, tinygltf::Node& node) {
    // Keys not named here, such as a matrix, a skin or a camera, make the quick reading fail and
    // leave the file to the library.
    return json.Object([&](std::string_view key) {
        if (key == "name") return json.Text(node.name);
        if (key == "mesh") return ReadIndex(json, node.mesh);
        if (key == "rotation") return ReadNumbers(json, node.rotation);
        if (key == "scale") return ReadNumbers(json, node.scale);
        if (key == "translation") return ReadNumbers(json, node.translation);
        if (key == "children") return ReadIndices(json, node.children);
        if (key == "weights") return ReadNumbers(json, node.weights);
        return false;
    });
}

bool ReadMaterial(PlainJson& json, tinygltf::Material& material) {
    bool hasEmission = false;
    bool hasPbr = false;
    tinygltf::PbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
    if (!json.Object([&](std::string_view key) {
            if (key == "name") return json.Text(material.name);
            if (key == "emissiveFactor") return hasEmission = ReadNumbers(json, material.emissiveFactor);
            if (key == "alphaMode") return json.Text(material.alphaMode);
            if (key == "alphaCutoff") return ReadDouble(json, material.alphaCutoff);
            if (key == "doubleSided") return json.Bool(material.doubleSided);
            if (key == "pbrMetallicRoughness")
                return hasPbr = json.Object([&](std::string_view part) {
                    if (part == "baseColorFactor") return ReadNumbers(json, pbr.baseColorFactor);
                    if (part == "metallicFactor") return ReadDouble(json, pbr.metallicFactor);
                    if (part == "roughnessFactor") return ReadDouble(json, pbr.roughnessFactor);
                    return false;
                });
            return false;
        }))
        return false;
    // Absent emission means black. The three zeros also let the length check below treat both
    // cases alike.
    if (!hasEmission) material.emissiveFactor = {0.0, 0.0, 0.0};
    // A colour of the wrong length refuses the file. The base colour is checked only when its
    // group was given; a group without that key still holds the library's four default numbers and
    // passes.
    return material.emissiveFactor.size() == 3 && (!hasPbr || pbr.baseColorFactor.size() == 4);
}

bool ReadAnimation(PlainJson& json, tinygltf::Animation& animation) {
    return json.Object([&](std::string_view key) {
        if (key == "name") return json.Text(animation.name);
        if (key == "extras") return ReadExtras(json, animation.extras, 0);
        if (key == "channels")
            return json.Array([&] {
                tinygltf::AnimationChannel channel;
                // Declared inside the element reader so that each channel starts with all four
                // unset; further out, a complete channel would hide what a later one lacks.
                bool hasSampler = false, hasTarget = false, hasNode = false, hasPath = false;
                if (!json.Object([&](std::string_view part) {
                        if (part == "sampler") return hasSampler = ReadIndex(json, channel.sampler);
                        if (part == "target")
                            return hasTarget = json.Object([&](std::string_view field) {
                                if (field == "node") return hasNode = ReadIndex(json, channel.target_node);
                                if (field == "path") return hasPath = json.Text(channel.target_path);
                                return false;
                            });
                        return false;
                    }))
                    return false;
                // A target without a node is left to the library.
                if (!hasSampler || !hasTarget || !hasNode || !hasPath) return false;
                animation.channels.push_back(std::move(channel));
                return true;
            });
        if (key == "samplers")
            return json.Array([&] {
                tinygltf::AnimationSampler sampler;
                bool hasInput = false, hasOutput = false;
                if (!json.Object([&](std::string_view part) {
                        if (part == "input") return hasInput = ReadIndex(json, sampler.input);
                        if (part == "output") return hasOutput = ReadIndex(json, sampler.output);
                        // Optional: when absent, the library's default interpolation stays.
                        if (part == "interpolation") return json.Text(sampler.interpolation);
                        return false;
                    }))
                    return false;
                // These are accessor indices, but whether such accessors exist is not checked
                // here.
                if (!hasInput || !hasOutput) return false;
                animation.samplers.push_back(std::move(sampler));
                return true;
            });
        return false;
    });
}

// Each entry of a list of objects read by `read` into `list`, in its place (a file read
// only in part is left to the library whole, so a half-read entry is never used).
template <class T, class Read>
bool ReadList(PlainJson& json, std::vector<T>& list, Read read) {
    // The new entry's reference stays valid while it is filled, because the readers passed in add
    // nothing to the list that holds it.
    return json.Array([&] { return read(json, list.emplace_back()); });
}

bool ReadDocument(PlainJson& json, const std::uint8_t* bin, std::size_t binSize, tinygltf::Model& model) {
    bool hasAsset = false;
    // Means that the file names no scene to start with; a "scene" key replaces it.
    model.defaultScene = -1;
    // Top-level keys outside this list, images and textures among them, send the whole file to the
    // library, where SkipImage takes over the pictures.
    if (!json.Object([&](std::string_view key) {
            if (key == "asset") return hasAsset = ReadAsset(json, model.asset);
            if (key == "scene") return ReadIndex(json, model.defaultScene);
            if (key == "accessors") return ReadList(json, model.accessors, ReadAccessor);
            if (key == "bufferViews") return ReadList(json, model.bufferViews, ReadBufferView);
            if (key == "meshes") return ReadList(json, model.meshes, ReadMesh);
            if (key == "nodes") return ReadList(json, model.nodes, ReadNode);
            if (key == "materials") return ReadList(json, model.materials, ReadMaterial);
            if (key == "animations") return ReadList(json, model.animations, ReadAnimation);
            if (key == "scenes")
                return json.Array([&] {
                    tinygltf::Scene scene;
                    if (!json.Object([&](std::string_view part) {
                            if (part == "name") return json.Text(scene.name);
                            if (part == "nodes") return ReadIndices(json, scene.nodes);
                            return false;
                        }))
                        return false;
                    model.scenes.push_back(std::move(scene));
                    return true;
                });
            if (key == "buffers")
                // One buffer, the file's own binary chunk.
                return json.Array([&] {
                    // Counts the buffers already taken, so a second entry in the list fails.
                    if (!model.buffers.empty()) return false;
                    tinygltf::Buffer buffer;
                    std::size_t byteLength = 0;
                    bool hasLength = false;
                    if (!json.Object([&](std::string_view part) {
                            if (part == "byteLength") return hasLength = ReadSize(json, byteLength);
                            if (part == "name") return json.Text(buffer.name);
                            return false;
                        }))
                        return false;
                    // The chunk may be longer than the buffer because its length is padded to a
                    // multiple of 4: 10 bytes of data in a chunk of 12 pass, a stated length of 13
                    // does not. Without a binary chunk, any buffer entry refuses the file.
                    if (!hasLength || !bin || binSize == 0 || byteLength == 0 || byteLength > binSize)
                        return false;
                    // Copies only the stated length, leaving the padding out, and makes the model
                    // independent of the caller's bytes.
                    buffer.data.assign(bin, bin + byteLength);
                    model.buffers.push_back(std::move(buffer));
                    return true;
                });
            return false;
        }))
        return false;
    // White space after the closing brace is allowed, as the chunk may be padded with it; anything
    // else is not.
    if (!json.AtEnd() || !hasAsset) return false;
    // The library insists that indices name an accessor with a buffer view.
    for (const tinygltf::Mesh& mesh : model.meshes)
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            // Negative is the library's default for a primitive drawn without indices.
            if (primitive.indices < 0) continue;
            // This can only be checked once the document is complete, because meshes may come
            // before the accessors and buffer views they refer to.
            if (static_cast<std::size_t>(primitive.indices) >= model.accessors.size()) return false;
            const int view = model.accessors[static_cast<std::size_t>(primitive.indices)].bufferView;
            if (view < 0 || static_cast<std::size_t>(view) >= model.bufferViews.size()) return false;
        }
    return true;
}

std::uint32_t Word(const std::uint8_t* at) {
    std::uint32_t word = 0;
    // A copy rather than a cast pointer, so the address needs no alignment. The caller must have
    // made sure that four bytes lie there.
    std::memcpy(&word, at, 4);
    return word;  // the file is little-endian, as is every machine the game runs on
}

}  // namespace

bool ReadPlainGlb(std::span<const std::uint8_t> bytes, tinygltf::Model& model) {
    static_assert(TINYGLTF_LITTLE_ENDIAN, "the quick reader takes the file's words as they lie");
    // The file header takes 12 bytes and the first chunk's header 8, so the fixed words read below
    // all lie within these 20.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return false;
    const std::uint64_t length = Word(&bytes[8]);
    const std::uint64_t jsonLength = Word(&bytes[12]);
    // Summed in 64 bits: a chunk length near the 32-bit limit cannot wrap round and slip past the
    // comparisons below.
    const std::uint64_t jsonEnd = 20 + jsonLength;
    if (Word(&bytes[4]) != 2 || Word(&bytes[16]) != 0x4E4F534A || jsonLength < 4 || length > bytes.size() ||
        jsonEnd > length || jsonEnd % 4 != 0)
        return false;
    const std::uint8_t* bin = nullptr;
    std::size_t binSize = 0;
    // The binary chunk is optional. With a JSON chunk of 100 bytes jsonEnd is 120: a file length
    // of 120 has none, while one of 160 has its length word at 120, its type at 124 and its data
    // from 128, at most 32 bytes.
    if (jsonEnd != length) {
        // Room for the chunk's 8-byte header and the smallest data accepted, 4 bytes; this must
        // come before its words are read.
        if (jsonEnd + 12 > length) return false;
        const std::uint64_t binLength = Word(&bytes[jsonEnd]);
        if (binLength < 4 || binLength % 4 != 0 || jsonEnd + 8 + binLength > length ||
            Word(&bytes[jsonEnd + 4]) != 0x004E4942)
            return false;
        bin = &bytes[jsonEnd + 8];
        binSize = static_cast<std::size_t>(binLength);
    }
    const char* text = reinterpret_cast<const char*>(&bytes[20]);
    PlainJson json(text, text + jsonLength);
    // Read into a model of its own, so a failure halfway leaves the caller's untouched and the
    // library can then start on it without leftovers.
    tinygltf::Model read;
    if (!ReadDocument(json, bin, binSize, read)) return false;
    model = std::move(read);
    return true;
}

bool ImportGltfBinary(std::span<const std::uint8_t> bytes, tinygltf::Model& model, std::string& error,
                      std::string& warning) {
    // The library takes the size as an unsigned int; a larger one would be cut by the cast below
    // and only part of the file read.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "file too large";
        return false;
    }
    try {
        // A success here writes neither error nor warning. A false is not an error either, only a
        // sign that the library has to read the file.
        if (ReadPlainGlb(bytes, model)) return true;
        tinygltf::TinyGLTF loader;
        // Must be set before the load, which calls it for the images it meets.
        loader.SetImageLoader(SkipImage, nullptr);
        return loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                           static_cast<unsigned int>(bytes.size()));
    } catch (const std::exception& e) {
        // Turns a failure thrown by either reader, such as running out of memory, into the same
        // false and message that callers get for a bad file.
        error = e.what();
        return false;
    }
}

}  // namespace epoch
