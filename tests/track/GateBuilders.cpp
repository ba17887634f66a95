/*
 * Builds gate templates out of primitive meshes, so that tests can choose the buff, the layer kind
 * and the piece count. GateRoot makes the parts that every gate shares and fills the buff fields
 * of a settings object owned by the caller, which then attaches its controller from those
 * settings. A layer gate adds to that root a frame, further materials, one layer from BuildLayer
 * and a slider. A group hangs two plain gates under one parent. Child names and the order of
 * children are part of the result, since objects are looked up by them. The origin is at ground
 * level in the middle of the gate, and negative Z is the player's side.
 */
#include "tests/track/GateBuilders.h"

#include "content/templates/GateTemplates.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "track/DoubleGateManager.h"
#include "track/LayerGateBulletController.h"
#include "track/NormalGateController.h"

namespace epoch {

namespace {

// A rubber band's mesh as the shipped model has it: a strip one unit wide and high
// bulging toward +Z, with the blend shape "Stretch" that flattens it.
std::shared_ptr<const Mesh> RubberBandMesh() {
    // Nine columns of two vertices make eight quads. The bulge follows a half cosine: 0 at x -0.5
    // and 0.5, and 0.8 in the middle at i = 4.
    constexpr int kColumns = 8;
    std::vector<Vec3> positions;
    std::vector<Vec3> flatten;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i <= kColumns; ++i) {
        const float x = static_cast<float>(i) / kColumns - 0.5f;
        const float bulge = 0.8f * std::cos(x * 3.14159265f);
        for (const float y : {-0.5f, 0.5f}) {
            positions.push_back({x, y, bulge});
            // Each delta cancels its vertex's own bulge, so the fully applied shape has every
            // vertex at z 0. Deltas must stay in step with positions, one for one.
            flatten.push_back({0, 0, -bulge});
        }
    }
    for (std::uint32_t i = 0; i < kColumns; ++i) {
        // Even indices are the lower vertices and odd ones the upper, so quad i uses 2i to 2i + 3.
        // Both triangles are listed a second time with reversed winding, which lets the strip be
        // seen from behind when back faces are culled.
        const std::uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        indices.insert(indices.end(), {a, c, b, b, c, d, a, b, c, b, d, c});
    }
    return Mesh::FromData(std::move(positions), {}, std::move(indices), {{"Stretch", std::move(flatten)}});
}

// Nearly all sizes and places below derive from these two. Primitives are placed by their centre,
// so a part as tall as the gate sits at half this height to stand on the ground.
constexpr float kGateWidth = 2.8f;
constexpr float kGateHeight = 2.8f;

struct GatePalette {
    static constexpr Color Positive = Color::FromHex(0x2FBF5AFF);
    static constexpr Color Negative = Color::FromHex(0xE0413AFF);
    static constexpr Color PositivePanel = Color::FromHex(0x46D36E80);
    static constexpr Color NegativePanel = Color::FromHex(0xF0524A80);
    static constexpr Color Post = Color::FromHex(0xF2F2F2FF);
    static constexpr Color LayerFrame = Color::FromHex(0x7D8A96FF);
    static constexpr Color Wood = Color::FromHex(0x9A6A3FFF);
    static constexpr Color Brick = Color::FromHex(0xB5523BFF);
    static constexpr Color Drum = Color::FromHex(0x5B6670FF);
    static constexpr Color Bullet = Color::FromHex(0xE8B84AFF);
    static constexpr Color Door = Color::FromHex(0x3E4A55FF);
    static constexpr Color Rubber = Color::FromHex(0xE86FB0FF);
    static constexpr Color Glass = Color::FromHex(0xA9DDF5A0);
    static constexpr Color Crack = Color::FromHex(0xFFFFFFFF);
    static constexpr Color Slider = Color::FromHex(0x1E262DC0);
    static constexpr Color SliderFill = Color::FromHex(0xFFD23AFF);
};

// The render mode follows from alpha, so a see-through palette colour needs no further setting.
// Each call makes a new material, and pieces meant to share one have to be given the same pointer.
std::shared_ptr<const Material> Flat(const char* name, Color color) {
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = color;
    material->renderMode = color.a < 1 ? RenderMode::Transparent : RenderMode::Opaque;
    return material;
}

// Position, scale and angles are relative to the parent, so a piece under a scaled parent is
// scaled along with it. It gets no collider; LoosePiece adds one.
SceneObject* Piece(World& world, SceneObject& parent, const char* name, MeshKind kind,
                   const std::shared_ptr<const Material>& material, Vec3 position, Vec3 scale,
                   Vec3 euler = {}) {
    SceneObject* piece = world.CreateObject(name, &parent);
    piece->GetTransform().SetLocal(position, Quat::Euler(euler), scale);
    piece->AddComponent<MeshRenderer>(Mesh::Primitive(kind), material);
    return piece;
}

// A piece that breaks off: its volume stays off and its body held until a hit frees it.
SceneObject* LoosePiece(World& world, SceneObject& parent, const char* name, MeshKind kind,
                        const std::shared_ptr<const Material>& material, Vec3 position, Vec3 scale) {
    SceneObject* piece = Piece(world, parent, name, kind, material, position, scale);
    piece->AddComponent<BoxCollider>(Vec3::Zero(), Vec3::One())->SetEnabled(false);
    piece->AddComponent<Rigidbody>()->SetKinematic(true);
    return piece;
}

SceneObject* BandPiece(World& world, SceneObject& parent, const char* name,
                       const std::shared_ptr<const Material>& material, Vec3 position, Vec3 scale) {
    SceneObject* band = world.CreateObject(name, &parent);
    band->GetTransform().SetLocal(position, Quat::Identity(), scale);
    auto* renderer = band->AddComponent<MeshRenderer>(RubberBandMesh(), material);
    // Index 0 is Stretch, the only shape RubberBandMesh defines. A shape added ahead of it there
    // would have to change this index too.
    renderer->SetBlendShapeWeight(0, 100);
    return band;
}

// The controller passed in is the caller's settings object and is not attached here. Only its type
// and amount are written, so the caller adds the component afterwards, once the remaining settings
// are in.
SceneObject* GateRoot(World& world, const std::string& name, GateController& controller, GateBuffType type,
                      float amount) {
    SceneObject* gate = world.CreateTemplate(name);
    gate->SetTag("Gate");
    controller.currentGateBuffType = type;
    controller.BuffAmount = amount;
    gate->AddComponent<BoxCollider>(Vec3{0, kGateHeight * 0.5f, 0}, Vec3{kGateWidth, kGateHeight, 0.4f},
                                    true);

    // The materials the gate switches between, held where nothing draws them.
    SceneObject* materials = world.CreateObject("Materials", gate);
    materials->SetActive(false);
    Piece(world, *materials, "Positive", MeshKind::Box, Flat("Gate Positive", GatePalette::Positive), {},
          Vec3::One());
    Piece(world, *materials, "Negative", MeshKind::Box, Flat("Gate Negative", GatePalette::Negative), {},
          Vec3::One());
    Piece(world, *materials, "Positive Gradient", MeshKind::Box,
          Flat("Gate Positive Panel", GatePalette::PositivePanel), {}, Vec3::One());
    Piece(world, *materials, "Negative Gradient", MeshKind::Box,
          Flat("Gate Negative Panel", GatePalette::NegativePanel), {}, Vec3::One());

    const auto post = Flat("Gate Post", GatePalette::Post);
    for (const float side : {-1.0f, 1.0f})
        Piece(world, *gate, "Post", MeshKind::Box, post, {side * kGateWidth * 0.5f, kGateHeight * 0.5f, 0},
              {0.18f, kGateHeight, 0.18f});
    // The positive and negative bars share one place and size, 3.0 wide, so either can stand in
    // for the other. Both are left active here.
    Piece(world, *gate, "Positive Model", MeshKind::Box, Flat("Gate Positive", GatePalette::Positive),
          {0, kGateHeight, 0}, {kGateWidth + 0.2f, 0.3f, 0.3f});
    Piece(world, *gate, "Negative Model", MeshKind::Box, Flat("Gate Negative", GatePalette::Negative),
          {0, kGateHeight, 0}, {kGateWidth + 0.2f, 0.3f, 0.3f});
    Piece(world, *gate, "Gradient", MeshKind::Box, Flat("Gate Positive Panel", GatePalette::PositivePanel),
          {0, kGateHeight * 0.5f, 0}, {kGateWidth, kGateHeight, 0.05f});

    SceneObject* label = world.CreateObject("Label", gate);
    // Far enough forward to clear the layers: the bullet slots, the foremost parts, are centred at
    // -0.3 - 0.2 - 0.15 = -0.65.
    label->GetTransform().SetLocalPosition({0, kGateHeight * 0.55f, -0.75f});
    auto* text = label->AddComponent<TextLabel3D>();
    text->size = 0.7f;
    text->faceCamera = true;

    SceneObject* particle = world.CreateObject("Gate Particle", gate);
    // Kept inactive so that the burst does not show before the gate is taken.
    particle->SetActive(false);
    ParticleBurst burst;
    burst.count = 40;
    burst.color = GatePalette::SliderFill;
    burst.speed = 5;
    burst.spreadAngle = 120;
    particle->AddComponent<ParticleEffect>(burst, true);
    return gate;
}

// The bar floats above the gate and starts empty and hidden. Its scale is one on a world-space
// canvas, so the sizes are in world units, 2.24 by 0.28.
void AddSlider(World& world, SceneObject& gate) {
    SceneObject* holder = world.CreateObject("Slider", &gate);
    holder->GetTransform().SetLocalPosition({0, kGateHeight + 0.55f, -0.2f});
    holder->GetTransform().SetLocalScale(Vec3::One());
    // Templates never run creation steps, so the rectangle the canvas would add comes first.
    holder->AddComponent<RectTransform>()->SetSizeDelta({kGateWidth * 0.8f, 0.28f});
    holder->AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
    auto* back = holder->AddComponent<Image>();
    back->SetColor(
        {GatePalette::Slider.r, GatePalette::Slider.g, GatePalette::Slider.b, GatePalette::Slider.a});
    SceneObject* fill = world.CreateObject("Fill", holder);
    auto* rect = fill->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    // With the anchors stretched over the whole parent, a negative size delta is a margin: 0.03 on
    // each side, leaving 2.18 by 0.22 for the fill.
    rect->SetSizeDelta({-0.06f, -0.06f});
    auto* bar = fill->AddComponent<Image>();
    bar->SetColor({GatePalette::SliderFill.r, GatePalette::SliderFill.g, GatePalette::SliderFill.b, 1});
    bar->SetType(ImageType::Filled);
    bar->SetFillAmount(0);
    holder->SetActive(false);
}

// Fills an empty layer object with the parts of one kind. Rubber and glass ignore the piece count
// here; for glass it sets the number of crack materials instead. A count of 0 gives no planks,
// bricks or slots, and the infinite step that the float division then yields goes unused.
void BuildLayer(World& world, SceneObject& layer, LayerGateController::LayerType kind, int pieces) {
    using LayerType = LayerGateController::LayerType;
    const float z = -0.3f;
    switch (kind) {
        case LayerType::woodLayer: {
            const auto wood = Flat("Plank", GatePalette::Wood);
            // Planks run from the top down. Four pieces give a step of 0.7 and centres from 2.45
            // down to 0.35; each plank fills 0.8 of its step, which leaves gaps of 0.14.
            const float step = kGateHeight / static_cast<float>(pieces);
            for (int i = 0; i < pieces; ++i)
                LoosePiece(world, layer, "Plank", MeshKind::Box, wood,
                           {0, kGateHeight - step * (static_cast<float>(i) + 0.5f), z},
                           {kGateWidth + 0.1f, step * 0.8f, 0.12f});
            break;
        }
        case LayerType::brickLayer: {
            const auto brick = Flat("Brick", GatePalette::Brick);
            constexpr int kColumns = 3;
            // Rounds up so that a part-filled row still gets its height. Seven bricks make (7 + 2)
            // / 3 = 3 rows, filled from the ground up and from the left, with one brick in the top
            // row.
            const int rows = (pieces + kColumns - 1) / kColumns;
            const float w = kGateWidth / kColumns;
            const float h = kGateHeight / static_cast<float>(rows);
            for (int i = 0; i < pieces; ++i) {
                const int row = i / kColumns, column = i % kColumns;
                LoosePiece(world, layer, "Brick", MeshKind::Box, brick,
                           {-kGateWidth * 0.5f + w * (static_cast<float>(column) + 0.5f),
                            h * (static_cast<float>(row) + 0.5f), z},
                           {w * 0.94f, h * 0.88f, 0.3f});
            }
            break;
        }
        case LayerType::bulletLayer:
        case LayerType::multipleBulletLayer: {
            // The drum faces the player and turns about Z; its first child holds the slots.
            SceneObject* drum = world.CreateObject("Drum", &layer);
            drum->GetTransform().SetLocalPosition({0, kGateHeight * 0.5f, z - 0.2f});
            // Created ahead of the barrel, because the slots must be the drum's first child.
            SceneObject* slots = world.CreateObject("Slots", drum);
            Piece(world, *drum, "Barrel", MeshKind::Cylinder, Flat("Drum", GatePalette::Drum), {},
                  {1.6f, 0.25f, 1.6f}, {90, 0, 0});
            const auto bullet = Flat("Lodged Bullet", GatePalette::Bullet);
            const float radius = kind == LayerType::multipleBulletLayer ? 0.6f : 0.5f;
            for (int i = 0; i < pieces; ++i) {
                // Slots are spread evenly round a circle, starting at +X: with four pieces the
                // second one sits straight up. Piece order is therefore also the order round the
                // drum.
                const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(pieces);
                SceneObject* slot = Piece(world, *slots, "Slot", MeshKind::Capsule, bullet,
                                          {radius * std::cos(angle), radius * std::sin(angle), -0.15f},
                                          {0.2f, 0.2f, 0.45f}, {90, 0, 0});
                slot->AddComponent<LayerGateBulletController>();
                // Every slot starts hidden, so a fresh drum shows no lodged bullets.
                slot->SetActive(false);
            }
            SceneObject* doors = world.CreateObject("Doors", &layer);
            const auto door = Flat("Door", GatePalette::Door);
            for (const float side : {-1.0f, 1.0f}) {
                // The hinge sits on the gate's outer edge and the leaf is shifted inward by half
                // its own width, so turning the hinge swings the leaf about that edge. Closed, the
                // two leaves of 1.4 meet in the middle.
                SceneObject* hinge = world.CreateObject("Door", doors);
                hinge->GetTransform().SetLocalPosition({side * kGateWidth * 0.5f, kGateHeight * 0.5f, z});
                Piece(world, *hinge, "Leaf", MeshKind::Box, door, {-side * kGateWidth * 0.25f, 0, 0},
                      {kGateWidth * 0.5f, kGateHeight, 0.1f});
            }
            break;
        }
        case LayerType::rubberLayer: {
            const auto rubber = Flat("Rubber", GatePalette::Rubber);
            BandPiece(world, layer, "Band", rubber, {0, kGateHeight * 0.62f, z}, {kGateWidth, 0.35f, 1});
            BandPiece(world, layer, "Rubber Gradient",
                      Flat("Gate Positive Panel", GatePalette::PositivePanel),
                      {0, kGateHeight * 0.5f, z + 0.05f}, {kGateWidth, kGateHeight, 1});
            // The torn ends and the clamps are two groups for two states of the band; the torn
            // group is off while the band is whole.
            SceneObject* snapped = world.CreateObject("Snapped", &layer);
            for (const float side : {-1.0f, 1.0f})
                Piece(world, *snapped, "Torn Band", MeshKind::Box, rubber,
                      {side * kGateWidth * 0.45f, kGateHeight * 0.4f, z}, {0.25f, kGateHeight * 0.5f, 0.08f});
            snapped->SetActive(false);
            SceneObject* intact = world.CreateObject("Intact", &layer);
            for (const float side : {-1.0f, 1.0f})
                Piece(world, *intact, "Band Clamp", MeshKind::Box, rubber,
                      {side * kGateWidth * 0.5f, kGateHeight * 0.62f, z}, {0.3f, 0.5f, 0.3f});
            // Disabled so that no animation drives the layer until something enables it.
            layer.AddComponent<Animator>()->SetEnabled(false);
            break;
        }
        case LayerType::glassLayer: {
            // The pane is 0.06 thick, so its front face is at z - 0.03. Centred at z - 0.06, the
            // crack sheet lies just in front of it and stays visible.
            SceneObject* cracks =
                Piece(world, layer, "Cracks", MeshKind::Box, Flat("Crack", GatePalette::Crack),
                      {0, kGateHeight * 0.5f, z - 0.06f}, {kGateWidth, kGateHeight, 0.01f});
            cracks->SetActive(false);
            SceneObject* pane = Piece(world, layer, "Pane", MeshKind::Box, Flat("Glass", GatePalette::Glass),
                                      {0, kGateHeight * 0.5f, z}, {kGateWidth, kGateHeight, 0.06f});
            // As children of the pane the shards inherit its scale, so their numbers are fractions
            // of it: a width of 0.3 is 0.84 in gate units, and a depth of 1 is the pane's full
            // thickness. They form three columns at -1/3, 0 and 1/3 and two rows at -0.25 and
            // 0.25.
            SceneObject* shards = world.CreateObject("Shards", pane);
            shards->SetActive(false);
            const auto glass = Flat("Glass Shard", GatePalette::Glass);
            for (int i = 0; i < 6; ++i)
                LoosePiece(world, *shards, "Shard", MeshKind::Box, glass,
                           {(static_cast<float>(i % 3) - 1) / 3, (static_cast<float>(i / 3) - 0.5f) / 2, 0},
                           {0.3f, 0.45f, 1});
            break;
        }
    }
}

// Later stages are more opaque: for four stages alpha runs 0.25, 0.45, 0.65, 0.85. A single stage
// takes the strongest value, which also avoids dividing by zero.
Color CrackStage(int index, int count) {
    const float t = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 1.0f;
    return {1, 1, 1, 0.25f + 0.6f * t};
}

}  // namespace

// GateRoot has to run before the component is added, as it writes the type and the amount into the
// settings.
SceneObject* BuildGateTemplate(World& world, const std::string& name, GateBuffType type, float amount) {
    NormalGateController settings;
    SceneObject* gate = GateRoot(world, name, settings, type, amount);
    gate->AddComponent<NormalGateController>(settings);
    return gate;
}

SceneObject* BuildLayerGateTemplate(World& world, const std::string& name,
                                    LayerGateController::LayerType kind, float steps, int pieces,
                                    GateBuffType type, float amount) {
    LayerGateController settings;
    SceneObject* gate = GateRoot(world, name, settings, type, amount);
    settings.layerType = kind;
    settings.layerStepCount = steps;
    settings.isSliderActive = true;
    // The layers and the slider do not exist yet at this point. That does no harm, because a
    // template runs no creation steps that could look for them.
    gate->AddComponent<LayerGateController>(settings);

    Piece(world, *gate, "Layer Model", MeshKind::Box, Flat("Layer Frame", GatePalette::LayerFrame),
          {0, kGateHeight, 0.02f}, {kGateWidth + 0.25f, 0.34f, 0.34f});
    SceneObject* materials = gate->FindChild("Materials");
    Piece(world, *materials, "Layer", MeshKind::Box, Flat("Layer Frame", GatePalette::LayerFrame), {},
          Vec3::One());
    // One material holder per crack stage, in order from faintest to strongest, so a child's index
    // is its stage.
    if (kind == LayerGateController::LayerType::glassLayer) {
        SceneObject* cracks = world.CreateObject("Cracks", materials);
        for (int i = 0; i < pieces; ++i)
            Piece(world, *cracks, "Crack", MeshKind::Box, Flat("Crack", CrackStage(i, pieces)), {},
                  Vec3::One());
    }
    // The layer object takes its name from its kind, which keeps the name and the settings'
    // layerType in agreement.
    SceneObject* layers = world.CreateObject("Layers", gate);
    SceneObject* layer = world.CreateObject(LayerGateController::LayerTypeName(kind), layers);
    BuildLayer(world, *layer, kind, pieces);
    AddSlider(world, *gate);
    return gate;
}

// Pairs a gain with a loss, FireRate +10 on the left and Range -5 on the right, so that a test has
// one gate of each sign.
SceneObject* BuildGateGroupTemplate(World& world, const std::string& name) {
    SceneObject* group = world.CreateTemplate(name);
    group->AddComponent<DoubleGateManager>();
    const struct {
        const char* name;
        GateBuffType type;
        float amount;
        float x;
    } gates[] = {{"Left Gate", GateBuffType::FireRate, 10, -1.5f},
                 {"Right Gate", GateBuffType::Range, -5, 1.5f}};
    for (const auto& g : gates) {
        SceneObject* gate = BuildGateTemplate(world, g.name, g.type, g.amount);
        gate->SetParent(group, false);
        // Set once the gate is under the group, as the place is relative to it. Scaled to 0.98 a
        // gate is 2.744 wide, so with centres at -1.5 and 1.5 the trigger volumes stay about 0.26
        // apart.
        gate->GetTransform().SetLocalPosition({g.x, 0, 0});
        gate->GetTransform().SetLocalScale({0.98f, 1, 1});
    }
    return group;
}

}  // namespace epoch
