/*
 * Tests that model files survive the trip from a generator through two readers into engine
 * objects. SampleFile builds a small model in memory, which ModelLoader must turn back into the
 * authored nodes, mesh and clip, instantiate in a world, or refuse with a reason. A second group
 * compares ReadPlainGlb with the tinygltf library: both parse the same bytes, and ExpectSameModel
 * checks the two results field by field. Its inputs are the shipped models, one of them with
 * hand-edited JSON, and seeded random damage. Tests share no state beyond the shipped content
 * folder, which they read but do not write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <algorithm>
#include <functional>

#include "content/GltfImport.h"
#include "content/ModelLoader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "tools/modelgen/GlbWriter.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the tests need the shipped content folder"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;
using modelgen::GlbWriter;

// A two-node model: a painted triangle with a morph target under "Root", a child
// "Tip" that an animation moves and turns, with an event at 0.5 s of 2 s.
std::vector<std::uint8_t> SampleFile() {
    GlbWriter writer;
    GlbWriter::MeshData mesh;
    mesh.name = "Tri";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh.colors = {Color::Red(), Color::Green(), Color::Blue()};
    mesh.indices = {0, 1, 2};
    // The deltas run parallel to the positions, so this target moves the second vertex by 0.5
    // along x and leaves the other two alone.
    mesh.targets.push_back({"Open", {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}}});
    const int meshIndex = writer.AddMesh(mesh);
    // AddNode returns the node's index, which serves below as the parent argument and as the
    // animation's target. The last field is the mesh index, with -1 for a node that draws nothing.
    const int root = writer.AddNode({"Root", {1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2}, meshIndex});
    const int tip = writer.AddNode({"Tip", {-1, 0, 0}, {}, {1, 1, 1}, -1}, root);
    GlbWriter::Animation animation{"Wave", true, {}, {{0.5f, "Hit"}}};
    // The last key at 2 s gives the clip its length, against which the event at 0.5 s is later
    // normalised.
    animation.channels.push_back({tip, "translation", {0, 2}, {{0, 0, 0}, {3, 0, 0}}, {}});
    // The vector list stays empty here because rotation keys go in the quaternion list after it.
    // The step from 170 to -170 degrees crosses the half turn on purpose: read as plain numbers it
    // is 340 degrees, the short way round it is 20.
    animation.channels.push_back({tip,
                                  "rotation",
                                  {0, 1, 2},
                                  {},
                                  {Quat::Identity(), Quat::Euler(0, 170, 0), Quat::Euler(0, -170, 0)}});
    writer.AddAnimation(animation);
    return writer.Write();
}

// Compares by component with a small tolerance, since the values pass through unit and axis
// conversions in floating point. A failure is reported but does not stop the calling test.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ModelLoader, ReadsNodesMeshesMorphTargetsAndAnimationsInTheEnginesFrame) {
    const std::vector<std::uint8_t> bytes = SampleFile();
    std::string problem;
    const auto model = ModelLoader::FromBytes(bytes, problem);
    // Fatal, because everything after it dereferences the model; the loader's reason is printed on
    // failure.
    ASSERT_NE(model, nullptr) << problem;

    // The tree: written in the engine's frame and mirrored twice, it comes back as authored.
    ASSERT_EQ(model->roots.size(), 1u);
    // Roots and children are indices into the flat node list, not pointers.
    const Model::Node& root = model->nodes[static_cast<std::size_t>(model->roots[0])];
    EXPECT_EQ(root.name, "Root");
    ExpectNear(root.position, {1, 2, 3});
    EXPECT_NEAR(Quat::Angle(root.rotation, Quat::Euler(0, 90, 0)), 0.0f, 0.1f);
    ExpectNear(root.scale, {2, 2, 2});
    // Paths are joined with slashes and begin with the root's own name. The result is a node
    // index, so it can be compared with the child entry, and -1 means that no node matches.
    EXPECT_EQ(model->FindNode("Root/Tip"), root.children.at(0));
    EXPECT_EQ(model->FindNode("Root/Nope"), -1);

    // One mesh with its vertex colours and its morph target.
    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& mesh = *model->meshes[0].mesh;
    ASSERT_EQ(mesh.VertexCount(), 3);
    ExpectNear(mesh.Positions()[1], {1, 0, 0});
    ASSERT_EQ(mesh.Colors().size(), 3u);
    EXPECT_EQ(mesh.Colors()[0], Color::Red());
    EXPECT_EQ(mesh.Colors()[2], Color::Blue());
    ASSERT_EQ(mesh.BlendShapeIndex("Open"), 0);
    ExpectNear(mesh.GetBlendShape(0).deltas[1], {0.5f, 0, 0});
    // The sample sets no material, yet the loaded mesh must still carry one, and it must be
    // opaque.
    EXPECT_EQ(model->meshes[0].material->renderMode, RenderMode::Opaque);

    // The clip: 2 s, looping, its event at half a second, times normalised.
    const AnimationClip* clip = model->FindClip("Wave");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    EXPECT_TRUE(clip->IsLooping());
    ASSERT_EQ(clip->Events().size(), 1u);
    // Event times are fractions of the clip: 0.5 s of 2 s is 0.25.
    EXPECT_FLOAT_EQ(clip->Events()[0].time, 0.25f);
    EXPECT_EQ(clip->Events()[0].function, "Hit");
    // The translation and rotation channels both target Tip, so they must end up in one track
    // rather than two.
    ASSERT_EQ(clip->Tracks().size(), 1u);
    const TransformTrack& track = clip->Tracks()[0];
    EXPECT_EQ(track.path, "Root/Tip");
    // Key times are fractions too, so 1.0 is the last key at 2 s; in seconds it would be halfway
    // and give 1.5. The value 3 also shows that a key replaces the node's rest position of -1
    // instead of adding to it, which would give 2.
    ExpectNear(track.position.Evaluate(1.0f), {3, 0, 0});
    // From 170 to -170 degrees about Y the short way: the keys stay 20 degrees apart.
    ASSERT_EQ(track.rotation.Keys().size(), 3u);
    // The keys hold degrees per axis. A raw -170 after 170 would differ by 340 and make the object
    // spin back the long way; shifted by a full turn to 190 it differs by 20.
    EXPECT_NEAR(std::fabs(track.rotation.Keys()[2].value.y - track.rotation.Keys()[1].value.y), 20.0f, 0.1f);
}

TEST(ModelLoader, InstantiateBuildsTheTreeWithSharedMeshes) {
    std::string problem;
    const auto model = ModelLoader::FromBytes(SampleFile(), problem);
    ASSERT_NE(model, nullptr) << problem;
    Engine engine;
    World& world = engine.GetWorld();
    SceneObject* holder = world.CreateObject("Holder");
    SceneObject* other = world.CreateObject("Other");
    // The return value counts the objects created, here Root and Tip.
    EXPECT_EQ(model->Instantiate(*holder), 2);
    model->Instantiate(*other);
    SceneObject* root = holder->FindChild("Root");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FindChild("Tip"), nullptr);
    auto* renderer = root->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->BlendShapeCount(), 1);
    // Two objects from one model draw the same mesh, so the renderer instances them.
    EXPECT_EQ(renderer->GetMesh(), other->FindChild("Root")->GetComponent<MeshRenderer>()->GetMesh());
    // Tip was written with mesh index -1, so it must get no renderer at all.
    EXPECT_EQ(root->FindChild("Tip")->GetComponent<MeshRenderer>(), nullptr);
}

TEST(ModelLoader, BrokenBytesGiveAReasonAndNoModel) {
    const std::vector<std::uint8_t> good = SampleFile();
    // Half the file is kept, so the header's total length no longer matches the bytes present.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> lyingLength = good;
    lyingLength[8] = 0xFF;  // total length larger than the file
    std::vector<std::uint8_t> shortBinary = good;
    // The binary chunk claims fewer bytes than the accessors need.
    const std::uint32_t jsonLength = good[12] | (good[13] << 8) | (good[14] << 16) | (good[15] << 24);
    // Sets the binary chunk's little-endian length to 8. The positions alone need 36 bytes: three
    // vertices of three 4-byte floats.
    shortBinary[20 + jsonLength] = 8;
    shortBinary[21 + jsonLength] = 0;
    shortBinary[22 + jsonLength] = 0;
    shortBinary[23 + jsonLength] = 0;
    const std::string text = "not a model at all";
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"truncated", truncated},
        {"lying length", lyingLength},
        {"short binary chunk", shortBinary},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check below.
        std::string problem;
        EXPECT_EQ(ModelLoader::FromBytes(c.bytes, problem), nullptr) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

TEST(ModelLoader, FilesAreReadOnlyWhenRegularAndPresent) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("epoch-models-" + std::to_string(::getpid()));
    // Creates the parent as well. The inner directory has a model's extension, so the loader has
    // to look at what the path is, not at its name.
    fs::create_directories(folder / "folder.glb");
    const std::vector<std::uint8_t> bytes = SampleFile();
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before FromFile opens it.
    std::ofstream(folder / "good.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string problem;
    EXPECT_NE(ModelLoader::FromFile(folder / "good.glb", problem), nullptr) << problem;
    // The same string is reused, so the exact texts below also show that a later failure replaces
    // the earlier reason.
    EXPECT_EQ(ModelLoader::FromFile(folder / "missing.glb", problem), nullptr);
    EXPECT_EQ(problem, "file not found");
    EXPECT_EQ(ModelLoader::FromFile(folder / "folder.glb", problem), nullptr);
    EXPECT_EQ(problem, "not a regular file");
    // The checks above are non-fatal, so a failed one still lets the test reach this cleanup.
    fs::remove_all(folder);
}

// What the library makes of a file, for comparing with the quick reading.
bool LibraryReads(const std::vector<std::uint8_t>& bytes, tinygltf::Model& model) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    std::string error;
    std::string warning;
    // Damaged input may make the library throw instead of returning false. Both count as a
    // refusal, so one bad file does not end the whole test.
    try {
        return loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                           static_cast<unsigned int>(bytes.size()));
    } catch (...) {
        return false;
    }
}

// Equal in every part ModelLoader reads.
void ExpectSameModel(const tinygltf::Model& a, const tinygltf::Model& b, const std::string& what) {
    // Sizes are checked fatally before each loop because the loop indexes both lists with one
    // counter. A fatal check leaves just this function, not the calling test, while the element
    // checks are non-fatal so that several differences can show in one run.
    ASSERT_EQ(a.buffers.size(), b.buffers.size()) << what;
    for (std::size_t i = 0; i < a.buffers.size(); ++i)
        EXPECT_EQ(a.buffers[i].data, b.buffers[i].data) << what;
    ASSERT_EQ(a.bufferViews.size(), b.bufferViews.size()) << what;
    for (std::size_t i = 0; i < a.bufferViews.size(); ++i) {
        const auto &x = a.bufferViews[i], &y = b.bufferViews[i];
        EXPECT_TRUE(x.buffer == y.buffer && x.byteOffset == y.byteOffset && x.byteLength == y.byteLength &&
                    x.byteStride == y.byteStride)
            << what << " view " << i;
    }
    ASSERT_EQ(a.accessors.size(), b.accessors.size()) << what;
    for (std::size_t i = 0; i < a.accessors.size(); ++i) {
        const auto &x = a.accessors[i], &y = b.accessors[i];
        // For sparse accessors the flag alone is compared, not the sparse indices and values.
        EXPECT_TRUE(x.bufferView == y.bufferView && x.byteOffset == y.byteOffset &&
                    x.normalized == y.normalized && x.componentType == y.componentType &&
                    x.count == y.count && x.type == y.type && x.sparse.isSparse == y.sparse.isSparse)
            << what << " accessor " << i;
    }
    ASSERT_EQ(a.meshes.size(), b.meshes.size()) << what;
    for (std::size_t i = 0; i < a.meshes.size(); ++i) {
        const auto &x = a.meshes[i], &y = b.meshes[i];
        EXPECT_TRUE(x.name == y.name && x.weights == y.weights && x.extras == y.extras)
            << what << " mesh " << i;
        ASSERT_EQ(x.primitives.size(), y.primitives.size()) << what;
        for (std::size_t p = 0; p < x.primitives.size(); ++p) {
            const auto &u = x.primitives[p], &v = y.primitives[p];
            EXPECT_TRUE(u.attributes == v.attributes && u.indices == v.indices && u.material == v.material &&
                        u.mode == v.mode && u.targets == v.targets)
                << what << " mesh " << i << " primitive " << p;
        }
    }
    ASSERT_EQ(a.materials.size(), b.materials.size()) << what;
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        const auto &x = a.materials[i], &y = b.materials[i];
        // Colours and factors are compared exactly, without a tolerance: both readers must turn
        // the same number text into the same double.
        EXPECT_TRUE(x.name == y.name && x.alphaMode == y.alphaMode && x.emissiveFactor == y.emissiveFactor &&
                    x.pbrMetallicRoughness.baseColorFactor == y.pbrMetallicRoughness.baseColorFactor)
            << what << " material " << i;
    }
    ASSERT_EQ(a.nodes.size(), b.nodes.size()) << what;
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const auto &x = a.nodes[i], &y = b.nodes[i];
        // Matrix, translation, rotation and scale are lists that stay empty when the file omits
        // them, so equality also covers whether a field was given.
        EXPECT_TRUE(x.name == y.name && x.matrix == y.matrix && x.translation == y.translation &&
                    x.rotation == y.rotation && x.scale == y.scale && x.mesh == y.mesh &&
                    x.weights == y.weights && x.children == y.children)
            << what << " node " << i;
    }
    ASSERT_EQ(a.scenes.size(), b.scenes.size()) << what;
    for (std::size_t i = 0; i < a.scenes.size(); ++i) EXPECT_EQ(a.scenes[i].nodes, b.scenes[i].nodes) << what;
    EXPECT_EQ(a.defaultScene, b.defaultScene) << what;
    ASSERT_EQ(a.animations.size(), b.animations.size()) << what;
    for (std::size_t i = 0; i < a.animations.size(); ++i) {
        const auto &x = a.animations[i], &y = b.animations[i];
        EXPECT_TRUE(x.name == y.name && x.extras == y.extras) << what << " animation " << i;
        ASSERT_EQ(x.channels.size(), y.channels.size()) << what;
        for (std::size_t c = 0; c < x.channels.size(); ++c)
            EXPECT_TRUE(x.channels[c].sampler == y.channels[c].sampler &&
                        x.channels[c].target_node == y.channels[c].target_node &&
                        x.channels[c].target_path == y.channels[c].target_path)
                << what << " animation " << i << " channel " << c;
        ASSERT_EQ(x.samplers.size(), y.samplers.size()) << what;
        for (std::size_t c = 0; c < x.samplers.size(); ++c)
            EXPECT_TRUE(x.samplers[c].input == y.samplers[c].input &&
                        x.samplers[c].output == y.samplers[c].output &&
                        x.samplers[c].interpolation == y.samplers[c].interpolation)
                << what << " animation " << i << " sampler " << c;
    }
}

// The quick reading may leave a file to the library, but what it reads the library
// reads too, the same way.
void ExpectReadLikeTheLibrary(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    tinygltf::Model quick;
    // Declining is a valid answer and passes silently. A test that requires the quick reading must
    // check ReadPlainGlb itself, as the callers with an expected outcome do.
    if (!ReadPlainGlb(bytes, quick)) return;
    tinygltf::Model library;
    ASSERT_TRUE(LibraryReads(bytes, library)) << what << ": read quickly, refused by the library";
    ExpectSameModel(quick, library, what);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    // Binary mode keeps the bytes unchanged. A file that cannot be opened yields an empty vector
    // rather than an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file with its JSON chunk replaced (padded with spaces to four bytes).
std::vector<std::uint8_t> WithJson(const std::vector<std::uint8_t>& glb, std::string json) {
    // The input must be a GLB whose first chunk is its JSON, since the offsets 12 and 20 are
    // fixed. Whatever follows that chunk is kept and moves with the new length.
    std::uint32_t jsonLength = 0;
    // Copied rather than cast, as the bytes carry no alignment guarantee; the word is taken in the
    // machine's byte order, which must be little-endian to match the format.
    std::memcpy(&jsonLength, &glb[12], 4);
    while (json.size() % 4 != 0) json.push_back(' ');
    std::string text(glb.begin(), glb.end());
    text.replace(20, jsonLength, json);
    // Overwrites four bytes in place, so the size of the text does not change.
    const auto put = [&text](std::size_t at, std::uint32_t word) {
        text.replace(at, 4, reinterpret_cast<const char*>(&word), 4);
    };
    // Must come after the replacement, because the total length is the size of the finished file.
    // With ten characters of JSON, padding makes the chunk length 12 and the total counts those
    // 12.
    put(8, static_cast<std::uint32_t>(text.size()));
    put(12, static_cast<std::uint32_t>(json.size()));
    return {text.begin(), text.end()};
}

TEST(ModelLoader, ShippedModelsAreReadQuicklyAsTheLibraryReadsThem) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(EPOCH_SHIPPED_CONTENT_DIR) / "models")) {
        if (entry.path().extension() != ".glb") continue;
        ++count;
        const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
        tinygltf::Model quick;
        // Unlike in ExpectReadLikeTheLibrary, falling back is a failure here: shipped models have
        // to stay within the plain form.
        ASSERT_TRUE(ReadPlainGlb(bytes, quick)) << entry.path() << " is left to the library";
        tinygltf::Model library;
        ASSERT_TRUE(LibraryReads(bytes, library)) << entry.path();
        ExpectSameModel(quick, library, entry.path().string());
    }
    // A lower bound on the files found, so that an empty folder cannot pass without comparing
    // anything.
    EXPECT_GE(count, 40);
    tinygltf::Model sample;
    EXPECT_TRUE(ReadPlainGlb(SampleFile(), sample)) << "the generator's morph targets, extras and animations";
}

// The quick reading takes the plain form however it is spaced or its numbers spelled,
// and leaves to the library what it could read otherwise than the library does: a key
// given twice (the library keeps the later value), escapes, a signed index, text after
// the document, a cut document.
TEST(ModelLoader, EditedTextIsReadQuicklyOnlyWhenPlain) {
    const std::vector<std::uint8_t> bytes =
        ReadBytes(fs::path(EPOCH_SHIPPED_CONTENT_DIR) / "models" / "portal.glb");
    std::uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, &bytes[12], 4);
    // The padding is stripped next, so that the edits below work on the bare document and WithJson
    // pads it afresh.
    std::string json(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
    while (!json.empty() && json.back() == ' ') json.pop_back();
    // Edits a copy at the first match, so the cases do not affect one another. If the text is
    // missing, the check fails instead of letting an unedited file stand for the case.
    const auto replaced = [&json](const std::string& from, const std::string& to) {
        std::string edited = json;
        const std::size_t at = edited.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) edited.replace(at, from.size(), to);
        return edited;
    };
    // The loop does not tell strings from structure. It relies on the file's strings holding none
    // of these four characters, since a raw line break inside a string is not valid JSON.
    std::string spaced;
    for (const char c : json) {
        spaced.push_back(c);
        if (c == ',' || c == ':' || c == '{' || c == '[') spaced += "\n\t ";
    }
    const struct {
        const char* what;
        std::string json;
        // Whether ReadPlainGlb has to accept the edited file; false means it must leave it to the
        // library.
        bool quick;
    } cases[] = {
        {"spaces and line breaks between the tokens", spaced, true},
        {"a number with an exponent", replaced("[-0.0,3.5,0.05]", "[-0.0,35e-1,5E-2]"), true},
        {"a key given twice", replaced("\"name\":\"Inside\"", "\"name\":\"Inside\",\"name\":\"Other\""),
         false},
        {"an escaped text", replaced("\"Inside\"", "\"Ins\\u0069de\""), false},
        {"a signed index", replaced("\"mesh\":1", "\"mesh\":-0"), false},
        {"text after the document", json + "x", false},
        {"a cut document", json.substr(0, json.size() / 2), false},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> edited = WithJson(bytes, c.json);
        tinygltf::Model quick;
        EXPECT_EQ(ReadPlainGlb(edited, quick), c.quick) << c.what;
        ExpectReadLikeTheLibrary(edited, c.what);
    }
}

// Shipped files changed at random (seeded): bytes of the header and the JSON changed,
// and the JSON's own values dropped, retyped or joined by keys a plain file lacks.
TEST(ModelLoader, DamagedModelsAreReadQuicklyOnlyAsTheLibraryReadsThem) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(EPOCH_SHIPPED_CONTENT_DIR) / "models"))
        if (entry.path().extension() == ".glb") files.push_back(entry.path());
    // Directory order is unspecified. Sorting ties the seeded random sequence to the same files,
    // so a failing round can be repeated.
    std::sort(files.begin(), files.end());
    std::mt19937 random(7);
    // Values chosen to clash with what a field expects: negative, fractional, too wide for 16 or
    // 32 bits, empty, or of another JSON type.
    const nlohmann::json replacements[] = {-1,
                                           0,
                                           1,
                                           2.5,
                                           70000,
                                           4294967296.0,
                                           "x",
                                           "",
                                           nlohmann::json::array(),
                                           nlohmann::json::array({1, 2}),
                                           nlohmann::json::object(),
                                           true,
                                           nullptr};
    int read = 0;
    for (const fs::path& path : files) {
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        std::uint32_t jsonLength = 0;
        std::memcpy(&jsonLength, &bytes[12], 4);
        const nlohmann::json json =
            nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + static_cast<long>(jsonLength));
        for (int round = 0; round < 60; ++round) {
            std::vector<std::uint8_t> damaged = bytes;
            // Rounds 0 to 19 overwrite a single byte and rounds 20 to 59 edit the parsed document.
            if (round % 60 < 20) {
                // Rounds 0 to 3 hit the first 24 bytes: the file header, the JSON chunk's header
                // and the first four characters. Rounds 4 to 19 land inside the JSON chunk.
                const std::size_t at = round % 60 < 4 ? random() % 24 : 20 + random() % jsonLength;
                damaged[at] = static_cast<std::uint8_t>(random());
            } else {
                // One value somewhere in the document: dropped, replaced or given a sibling.
                nlohmann::json edited = json;
                // Pointers into the edited document, with its root first, so the list is not
                // empty. They stay valid because nothing changes the document between gathering
                // them and the single edit below.
                std::vector<nlohmann::json*> values;
                // Held in a std::function because a lambda cannot call itself by name otherwise.
                const std::function<void(nlohmann::json&)> gather = [&](nlohmann::json& at) {
                    values.push_back(&at);
                    if (at.is_structured())
                        for (auto& child : at) gather(child);
                };
                gather(edited);
                nlohmann::json* target = values[random() % values.size()];
                const auto& replacement = replacements[random() % std::size(replacements)];
                // Case 0 may replace the whole document when the root is picked. The other two
                // cases need an object and leave different values alone, but the text still
                // changes in form because the document is written out again.
                switch (random() % 3) {
                    case 0:
                        *target = replacement;
                        break;
                    case 1:
                        if (target->is_object() && !target->empty()) {
                            // Object iterators cannot jump, so the random member is reached step
                            // by step; the emptiness check above also keeps the remainder from
                            // dividing by zero.
                            auto it = target->begin();
                            std::advance(it, static_cast<long>(random() % target->size()));
                            target->erase(it);
                        }
                        break;
                    default:
                        if (target->is_object()) (*target)["uri"] = replacement;
                        break;
                }
                damaged = WithJson(bytes, edited.dump());
            }
            tinygltf::Model quick;
            // Counts the accepted files; the comparison below reads the bytes again for itself.
            read += ReadPlainGlb(damaged, quick) ? 1 : 0;
            ExpectReadLikeTheLibrary(damaged, path.string() + " round " + std::to_string(round));
        }
    }
    // Without an accepted file, the comparisons would all have returned early and the test would
    // prove nothing.
    EXPECT_GT(read, 0) << "some changes keep a plain file plain";
}

// Every shipped model loads, draws something and stays small.
TEST(ModelLoader, ShippedModelsLoad) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(EPOCH_SHIPPED_CONTENT_DIR) / "models")) {
        if (entry.path().extension() != ".glb") continue;
        ++count;
        std::string problem;
        // Goes through FromFile, so the checks on the path and the conversion to engine types are
        // covered too, not just the parsing.
        const auto model = ModelLoader::FromFile(entry.path(), problem);
        ASSERT_NE(model, nullptr) << entry.path() << ": " << problem;
        EXPECT_FALSE(model->roots.empty()) << entry.path();
        EXPECT_FALSE(model->meshes.empty()) << entry.path();
        // The limit is 32768 bytes per file.
        EXPECT_LT(entry.file_size(), 32u * 1024u) << entry.path();
    }
    EXPECT_GE(count, 40);
}

}  // namespace
}  // namespace epoch
