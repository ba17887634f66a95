#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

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
    mesh.targets.push_back({"Open", {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}}});
    const int meshIndex = writer.AddMesh(mesh);
    const int root = writer.AddNode({"Root", {1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2}, meshIndex});
    const int tip = writer.AddNode({"Tip", {-1, 0, 0}, {}, {1, 1, 1}, -1}, root);
    GlbWriter::Animation animation{"Wave", true, {}, {{0.5f, "Hit"}}};
    animation.channels.push_back({tip, "translation", {0, 2}, {{0, 0, 0}, {3, 0, 0}}, {}});
    animation.channels.push_back({tip,
                                  "rotation",
                                  {0, 1, 2},
                                  {},
                                  {Quat::Identity(), Quat::Euler(0, 170, 0), Quat::Euler(0, -170, 0)}});
    writer.AddAnimation(animation);
    return writer.Write();
}

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ModelLoader, ReadsNodesMeshesMorphTargetsAndAnimationsInTheEnginesFrame) {
    const std::vector<std::uint8_t> bytes = SampleFile();
    std::string problem;
    const auto model = ModelLoader::FromBytes(bytes, problem);
    ASSERT_NE(model, nullptr) << problem;

    // The tree: written in the engine's frame and mirrored twice, it comes back as authored.
    ASSERT_EQ(model->roots.size(), 1u);
    const Model::Node& root = model->nodes[static_cast<std::size_t>(model->roots[0])];
    EXPECT_EQ(root.name, "Root");
    ExpectNear(root.position, {1, 2, 3});
    EXPECT_NEAR(Quat::Angle(root.rotation, Quat::Euler(0, 90, 0)), 0.0f, 0.1f);
    ExpectNear(root.scale, {2, 2, 2});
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
    EXPECT_EQ(model->meshes[0].material->renderMode, RenderMode::Opaque);

    // The clip: 2 s, looping, its event at half a second, times normalised.
    const AnimationClip* clip = model->FindClip("Wave");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    EXPECT_TRUE(clip->IsLooping());
    ASSERT_EQ(clip->Events().size(), 1u);
    EXPECT_FLOAT_EQ(clip->Events()[0].time, 0.25f);
    EXPECT_EQ(clip->Events()[0].function, "Hit");
    ASSERT_EQ(clip->Tracks().size(), 1u);
    const TransformTrack& track = clip->Tracks()[0];
    EXPECT_EQ(track.path, "Root/Tip");
    ExpectNear(track.position.Evaluate(1.0f), {3, 0, 0});
    // From 170 to -170 degrees about Y the short way: the keys stay 20 degrees apart.
    ASSERT_EQ(track.rotation.Keys().size(), 3u);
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
    EXPECT_EQ(root->FindChild("Tip")->GetComponent<MeshRenderer>(), nullptr);
}

TEST(ModelLoader, BrokenBytesGiveAReasonAndNoModel) {
    const std::vector<std::uint8_t> good = SampleFile();
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> lyingLength = good;
    lyingLength[8] = 0xFF;  // total length larger than the file
    std::vector<std::uint8_t> shortBinary = good;
    // The binary chunk claims fewer bytes than the accessors need.
    const std::uint32_t jsonLength = good[12] | (good[13] << 8) | (good[14] << 16) | (good[15] << 24);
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
        std::string problem;
        EXPECT_EQ(ModelLoader::FromBytes(c.bytes, problem), nullptr) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

TEST(ModelLoader, FilesAreReadOnlyWhenRegularAndPresent) {
    const fs::path folder = fs::temp_directory_path() / ("epoch-models-" + std::to_string(::getpid()));
    fs::create_directories(folder / "folder.glb");
    const std::vector<std::uint8_t> bytes = SampleFile();
    std::ofstream(folder / "good.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string problem;
    EXPECT_NE(ModelLoader::FromFile(folder / "good.glb", problem), nullptr) << problem;
    EXPECT_EQ(ModelLoader::FromFile(folder / "missing.glb", problem), nullptr);
    EXPECT_EQ(problem, "file not found");
    EXPECT_EQ(ModelLoader::FromFile(folder / "folder.glb", problem), nullptr);
    EXPECT_EQ(problem, "not a regular file");
    fs::remove_all(folder);
}

// Every shipped model loads, draws something and stays small.
TEST(ModelLoader, ShippedModelsLoad) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(EPOCH_SHIPPED_CONTENT_DIR) / "models")) {
        if (entry.path().extension() != ".glb") continue;
        ++count;
        std::string problem;
        const auto model = ModelLoader::FromFile(entry.path(), problem);
        ASSERT_NE(model, nullptr) << entry.path() << ": " << problem;
        EXPECT_FALSE(model->roots.empty()) << entry.path();
        EXPECT_FALSE(model->meshes.empty()) << entry.path();
        EXPECT_LT(entry.file_size(), 32u * 1024u) << entry.path();
    }
    EXPECT_GE(count, 40);
}

}  // namespace
}  // namespace epoch
