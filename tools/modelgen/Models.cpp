#include "tools/modelgen/Models.h"

#include <cmath>
#include <string>

#include "tools/modelgen/Palette.h"
#include "tools/modelgen/ShapeBuilder.h"

namespace epoch::modelgen {

namespace p = palette;

namespace {

// A model of one node named `root` drawing one mesh.
GlbWriter Single(const std::string& root, ShapeBuilder shape) {
    GlbWriter writer;
    const int mesh = writer.AddMesh(shape.Take());
    writer.AddNode({root, {}, {}, {1, 1, 1}, mesh});
    return writer;
}

// A model of one node named `root` drawing one mesh of pieces one unit each way, placed
// and sized by the node as the game's template places and sizes it: the game draws the
// mesh on its own object (its template gives the size), a viewer of the file sees the
// piece as it stands in the game.
GlbWriter Sized(const std::string& root, ShapeBuilder shape, Vec3 position, Vec3 scale, Vec3 euler = {}) {
    GlbWriter writer;
    const int mesh = writer.AddMesh(shape.Take());
    writer.AddNode({root, position, Quat::Euler(euler), scale, mesh});
    return writer;
}

// Hands are held in front of the camera: the palm faces +Z (down the track), the
// fingers point up. The right hand's node "Grip" is where its weapon sits.
GlbWriter Hand(bool right) {
    const float side = right ? 1.0f : -1.0f;
    ShapeBuilder hand(right ? "Hand" : "Left Hand");
    hand.Box({0, 0, 0}, {0.34f, 0.36f, 0.14f}, p::Skin);
    for (int f = 0; f < 4; ++f)
        hand.Box({side * (-0.12f + 0.08f * static_cast<float>(f)), 0.27f, 0.01f}, {0.07f, 0.2f, 0.11f},
                 p::Skin);
    hand.Box({side * 0.2f, 0.05f, -0.02f}, {0.09f, 0.2f, 0.1f}, p::SkinShade, {0, 0, side * -30.0f});
    hand.Box({0, -0.32f, 0}, {0.26f, 0.3f, 0.13f}, p::SkinShade);  // wrist
    hand.Box({0, -0.62f, 0}, {0.36f, 0.34f, 0.22f}, p::Sleeve);    // the cuff of the sleeve
    // "Closed": the fingers curl forward into a fist (the left hand closes on its pages).
    GlbWriter::MeshData data = hand.Take();
    std::vector<Vec3> closed(data.positions.size(), Vec3::Zero());
    for (std::size_t v = 0; v < data.positions.size(); ++v)
        if (data.positions[v].y > 0.17f) closed[v] = {0, -0.14f, 0.12f};
    data.targets.push_back({"Closed", closed});
    GlbWriter writer;
    const int mesh = writer.AddMesh(std::move(data));
    const int root = writer.AddNode({right ? "Hand" : "LeftHand", {}, {}, {1, 1, 1}, mesh});
    writer.AddNode({right ? "Grip" : "Pages", {0, 0.1f, 0.12f}, {}, {1, 1, 1}, -1}, root);
    return writer;
}

// The weapon of each level; its "Muzzle" node is where shots leave, and its "Shoot"
// clip kicks it back with the release point as the event "ShotEnded". `step` counts
// the levels of the same kind before this one: slings have 4, bows 7, guns 8, and each
// step is richer in colour and a little bigger, so a new level reads at a glance.
GlbWriter Weapon(const std::string& name, int kind, int step) {
    ShapeBuilder shape(name);
    Vec3 muzzle;
    const float s = static_cast<float>(step);
    if (kind == 0) {  // sling: a forked stick with a leather pouch
        const float grow = 1.0f + 0.15f * s;
        const Color wood = step == 3 ? p::Gold : (step ? p::WoodDark : p::Wood);
        shape.Box({0, 0, 0}, {0.08f, 0.42f, 0.08f}, wood);
        shape.Box({-0.09f, 0.3f, 0}, {0.07f, 0.26f, 0.07f}, wood, {0, 0, 25});
        shape.Box({0.09f, 0.3f, 0}, {0.07f, 0.26f, 0.07f}, wood, {0, 0, -25});
        shape.Box({0, 0.4f, -0.1f}, {0.14f * grow, 0.08f, 0.06f}, p::Leather);
        if (step) shape.Box({0, 0.02f, 0}, {0.1f, 0.12f, 0.1f}, step == 3 ? p::WoodDark : p::Gold);
        if (step >= 2) {  // gold caps on the fork's tips
            shape.Box({-0.15f, 0.43f, 0}, {0.09f, 0.06f, 0.09f}, step == 3 ? p::Fire : p::Gold);
            shape.Box({0.15f, 0.43f, 0}, {0.09f, 0.06f, 0.09f}, step == 3 ? p::Fire : p::Gold);
        }
        muzzle = {0, 0.42f, 0.1f};
    } else if (kind == 1) {  // bow: held level, so the camera above sees its curve
        static constexpr Color limbs[] = {p::Wood,  p::Gold,       p::WoodDark, p::Metal,
                                          p::Brick, p::MetalLight, p::Gold};
        static constexpr Color tips[] = {p::Metal, p::Fire, p::Metal, p::Fire, p::Gold, p::Fire, p::Laser};
        const float grow = 1.0f + 0.07f * s;
        const Color wood = limbs[step];
        for (int i = -2; i <= 2; ++i) {
            const float t = static_cast<float>(i);
            shape.Box({0.17f * t * grow, 0.1f, 0.1f - 0.035f * t * t}, {0.19f * grow, 0.07f, 0.07f}, wood,
                      {0, 14.0f * t, 0});
        }
        shape.Box({0, 0.1f, -0.05f}, {0.78f * grow, 0.02f, 0.02f}, p::String);
        shape.Box({0, 0.1f, 0.05f}, {0.03f, 0.03f, 0.5f}, p::Wood);  // the nocked arrow
        shape.Cylinder({0, 0.1f, 0.32f}, 0.07f, 0.08f, 4, tips[step], {90, 0, 0}, 0);
        shape.Box({0, 0, 0.1f}, {0.09f, 0.2f, 0.09f}, step >= 4 ? p::Ink : p::Leather);
        if (step >= 2)  // tips on the limbs' ends
            for (const float side : {-1.0f, 1.0f})
                shape.Box({side * 0.36f * grow, 0.1f, -0.04f}, {0.07f, 0.09f, 0.07f}, tips[step]);
        muzzle = {0, 0.1f, 0.36f};
    } else {  // gun: a grip, a body and a barrel that grows with the level
        static constexpr Color bodies[] = {p::MetalLight, p::Metal, p::Metal, p::Ink,
                                           p::Ink,        p::Gold,  p::Gold,  p::Gold};
        const Color body = bodies[step];
        const float barrel = 0.3f + 0.05f * s;
        shape.Box({0, -0.1f, -0.05f}, {0.1f, 0.26f, 0.12f}, step >= 5 ? p::Ink : p::WoodDark, {-15, 0, 0});
        shape.Box({0, 0.08f, 0.08f}, {0.14f, 0.16f, 0.42f}, body);
        shape.Cylinder({0, 0.1f, 0.29f + barrel * 0.5f}, 0.08f, barrel, 8, step >= 5 ? p::Ink : p::Metal,
                       {90, 0, 0});
        if (step == 2 || step == 4) shape.Box({0, 0.08f, 0.2f}, {0.16f, 0.18f, 0.05f}, p::Gold);
        if (step >= 3) shape.Box({0, -0.08f, 0.16f}, {0.09f, 0.24f, 0.1f}, step >= 5 ? p::Ink : p::Metal);
        if (step >= 5) shape.Box({0, 0.2f, 0.1f}, {0.06f, 0.05f, 0.3f}, p::Laser);  // the laser sight
        muzzle = {0, 0.1f, 0.29f + barrel};
    }
    GlbWriter writer;
    const int mesh = writer.AddMesh(shape.Take());
    const int root = writer.AddNode({"Weapon", {}, {}, {1, 1, 1}, mesh});
    writer.AddNode({"Muzzle", muzzle, {}, {1, 1, 1}, -1}, root);
    GlbWriter::Animation shoot{"Shoot", false, {}, {{0.18f, "ShotEnded"}}};
    shoot.channels.push_back(
        {root, "translation", {0, 0.08f, 0.3f}, {{0, 0, 0}, {0, 0.02f, -0.1f}, {0, 0, 0}}, {}});
    shoot.channels.push_back({root,
                              "rotation",
                              {0, 0.08f, 0.3f},
                              {},
                              {Quat::Identity(), Quat::Euler(-12, 0, 0), Quat::Identity()}});
    writer.AddAnimation(std::move(shoot));
    return writer;
}

// The bullet of each weapon level (0 to 18), pointing along +Z: stones for the slings,
// arrows for the bows (fire arrows from the fourth), slugs for the guns (laser slugs
// for the last three).
ShapeBuilder Bullet(int level) {
    ShapeBuilder shape("Bullet");
    if (level < 4) {
        const float size = 0.22f + 0.04f * static_cast<float>(level);
        shape.Ball({0, 0, 0}, {size, size * 0.9f, size}, level % 2 ? p::Stone : p::StoneDark, 6, 4);
        if (level >= 2) shape.Box({0, size * 0.38f, 0}, {size * 0.4f, size * 0.16f, size * 0.4f}, p::Gold);
    } else if (level < 11) {
        const int tier = level - 4;
        const bool fire = tier >= 3;
        shape.Box({0, 0, 0}, {0.04f, 0.04f, 0.6f}, tier >= 5 ? p::WoodDark : p::Wood);
        shape.Cylinder({0, 0, 0.34f}, 0.1f + 0.01f * static_cast<float>(tier), 0.14f, 4,
                       fire ? p::Fire : p::Metal, {90, 0, 0}, 0);
        shape.Box({0, 0, -0.28f}, {0.12f, 0.02f, 0.1f}, fire ? p::Fire : (tier % 2 ? p::Negative : p::Paper));
    } else {
        const int tier = level - 11;
        const bool laser = tier >= 5;
        const float width = 0.12f + 0.02f * static_cast<float>(tier);
        shape.Cylinder({0, 0, 0}, width, 0.22f, 8, laser ? p::Laser : p::Gold, {90, 0, 0});
        shape.Cylinder({0, 0, 0.15f}, width, 0.1f, 8, laser ? p::Laser : p::GoldDark, {90, 0, 0}, 0.3f);
    }
    return shape;
}

// A gate as the buff gate's templates stand it: posts 2.8 units tall at x = +-1.4 and a
// top bar across them, all in the gate's colour, so a good gate reads green and a bad one
// red from far down the track. A good gate carries a white plus on a light badge and a
// light band along its bar; a bad one a white minus and warning stripes. The panel
// between the posts ("Gate/Panel") is white in bands that fade toward the top: the game
// tints it with the gate's colour (and tints it again when the amount changes sign).
GlbWriter Gate(bool positive) {
    const Color main = positive ? p::Positive : p::Negative;
    const Color shade = positive ? Color::FromHex(0x1E9E52FF) : Color::FromHex(0xB82A2AFF);
    const Color light = positive ? Color::FromHex(0x8BEBB0FF) : Color::FromHex(0xFF9A9AFF);
    ShapeBuilder frame("Gate Frame");
    for (const float side : {-1.0f, 1.0f}) {
        frame.Box({side * 1.4f, 1.35f, 0}, {0.26f, 2.7f, 0.26f}, main);
        frame.Box({side * 1.4f, 0.08f, 0}, {0.44f, 0.16f, 0.44f}, shade);  // the foot
        frame.Box({side * 1.4f - side * 0.08f, 1.35f, -0.131f}, {0.06f, 2.3f, 0.01f}, light);
    }
    frame.Box({0, 2.85f, 0}, {3.2f, 0.42f, 0.3f}, main);
    frame.Box({0, 2.62f, 0}, {3.0f, 0.06f, 0.26f}, shade);
    if (positive) {
        frame.Box({0, 2.98f, -0.151f}, {3.0f, 0.07f, 0.01f}, light);
    } else {  // warning stripes along the bar's face
        for (const float x : {-1.3f, -0.75f, 0.75f, 1.3f})
            frame.Box({x, 2.85f, -0.151f}, {0.22f, 0.3f, 0.01f}, Color::FromHex(0xFFE3E3FF), {0, 0, 30});
    }
    // The badge on the bar's face: a disc with a plus or a minus.
    frame.Cylinder({0, 2.85f, -0.2f}, 0.62f, 0.08f, 8, shade, {90, 0, 0});
    frame.Cylinder({0, 2.85f, -0.22f}, 0.5f, 0.06f, 8, light, {90, 0, 0});
    frame.Box({0, 2.85f, -0.26f}, {0.32f, 0.09f, 0.03f}, p::Paper);
    if (positive) frame.Box({0, 2.85f, -0.26f}, {0.09f, 0.32f, 0.03f}, p::Paper);
    ShapeBuilder panel("Gate Panel");
    constexpr int kBands = 5;
    for (int i = 0; i < kBands; ++i) {
        const float t = static_cast<float>(i) / kBands;
        panel.Box({0, 0.1f + 2.5f * (t + 0.5f / kBands), 0}, {2.54f, 2.5f / kBands, 0.04f},
                  p::Paper.WithAlpha(1.0f - 0.55f * t));
    }
    GlbWriter::MeshData panelData = panel.Take();
    panelData.transparent = true;
    GlbWriter writer;
    const int frameMesh = writer.AddMesh(frame.Take());
    const int panelMesh = writer.AddMesh(std::move(panelData));
    const int root = writer.AddNode({"Gate", {}, {}, {1, 1, 1}, frameMesh});
    writer.AddNode({"Panel", {}, {}, {1, 1, 1}, panelMesh}, root);
    return writer;
}

// The lock over a layer gate's bar while its layer stands: a steel bar wider, taller and
// deeper than the gate's own (so it hides it whole), with rivets and a gold padlock.
ShapeBuilder GateLock() {
    ShapeBuilder shape("Gate Lock");
    shape.Box({0, 2.85f, 0}, {3.3f, 0.7f, 0.5f}, p::MetalLight);
    shape.Box({0, 2.85f, -0.251f}, {3.1f, 0.5f, 0.01f}, p::Metal);
    for (const float x : {-1.4f, 1.4f}) shape.Box({x, 2.85f, -0.26f}, {0.1f, 0.1f, 0.02f}, p::MetalLight);
    shape.Ring({0, 3.02f, -0.3f}, 0.36f, 0.2f, 0.06f, 6, p::GoldDark);
    shape.Box({0, 2.78f, -0.31f}, {0.46f, 0.38f, 0.1f}, p::Gold);
    shape.Box({0, 2.76f, -0.365f}, {0.07f, 0.14f, 0.01f}, p::Ink);
    return shape;
}

// Layer pieces are one unit each way, centred, and take their size from the template's
// scale of the piece (a plank, a brick, a pane and its shards, a drum, a door leaf), so
// a piece that breaks off or falls keeps the template's transform.
ShapeBuilder LayerPiece(int kind) {
    ShapeBuilder shape("Layer");
    switch (kind) {
        case 0:  // wood plank: grain edges and a nail at each end
            shape.Box({0, 0, 0}, {1.0f, 0.8f, 1.0f}, p::Wood);
            shape.Box({0, 0.45f, 0}, {1.0f, 0.1f, 1.0f}, p::WoodDark);
            shape.Box({0, -0.45f, 0}, {1.0f, 0.1f, 1.0f}, p::WoodDark);
            shape.Box({0.1f, 0.05f, -0.505f}, {0.5f, 0.06f, 0.01f}, p::WoodDark);
            for (const float x : {-0.45f, 0.45f}) shape.Box({x, 0, -0.51f}, {0.025f, 0.18f, 0.02f}, p::Ink);
            break;
        case 1:  // brick on its mortar, with a light chip along the top
            shape.Box({0, 0, 0.1f}, {1.0f, 1.0f, 0.8f}, p::Mortar);
            shape.Box({0, 0, 0}, {0.92f, 0.84f, 1.0f}, p::Brick);
            shape.Box({-0.15f, 0.3f, -0.505f}, {0.5f, 0.12f, 0.01f}, Color::FromHex(0xE07A5FFF));
            break;
        case 2:  // glass with two glints
            shape.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::Glass);
            shape.Box({-0.22f, 0.12f, -0.51f}, {0.06f, 0.55f, 0.01f}, p::Paper.WithAlpha(0.8f), {0, 0, 35});
            shape.Box({-0.08f, 0.18f, -0.51f}, {0.03f, 0.35f, 0.01f}, p::Paper.WithAlpha(0.8f), {0, 0, 35});
            shape.Data().transparent = true;
            break;
        case 3:  // rubber sheet with ribs
            shape.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::Rubber);
            for (int i = 0; i < 4; ++i)
                shape.Box({0, -0.33f + 0.22f * static_cast<float>(i), -0.52f}, {0.92f, 0.05f, 0.04f},
                          Color::FromHex(0x55556AFF));
            break;
        case 4:  // bullet drum: a wheel along Y with a steel band, a hub and six chambers
            shape.Cylinder({0, 0, 0}, 1.0f, 1.0f, 12, p::Drum);
            shape.Cylinder({0, 0, 0}, 1.04f, 0.4f, 12, p::MetalLight);
            shape.Cylinder({0, 0, 0}, 0.28f, 1.2f, 8, p::MetalLight);
            for (int i = 0; i < 6; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / 6.0f;
                shape.Cylinder({0.36f * std::cos(a), 0, 0.36f * std::sin(a)}, 0.2f, 1.1f, 6, p::Ink);
            }
            break;
        default:  // door leaf: a steel plate with a light rim and gold bands
            shape.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::Metal);
            shape.Box({0, 0.47f, -0.51f}, {1.0f, 0.04f, 0.02f}, p::MetalLight);
            shape.Box({0, -0.47f, -0.51f}, {1.0f, 0.04f, 0.02f}, p::MetalLight);
            shape.Box({0, 0.25f, -0.51f}, {0.9f, 0.05f, 0.02f}, p::Gold);
            shape.Box({0, -0.25f, -0.51f}, {0.9f, 0.05f, 0.02f}, p::Gold);
            break;
    }
    return shape;
}

// The rubber of a rubber layer: a strip one unit square bulging toward +Z, whose
// morph target "Stretch" flattens it (the gate's steps let it go from full stretch).
// Both faces are made, so it shows from the front and the back; it rests stretched.
// It is white: the gate gives it its colour (pink band, a green or red panel).
GlbWriter RubberBand(const std::string& name) {
    constexpr int kColumns = 8;
    GlbWriter::MeshData mesh;
    mesh.name = name;
    std::vector<Vec3> flatten;
    for (int i = 0; i <= kColumns; ++i) {
        const float x = static_cast<float>(i) / kColumns - 0.5f;
        const float bulge = 0.8f * std::cos(x * 3.14159265f);
        for (const float y : {-0.5f, 0.5f}) {
            mesh.positions.push_back({x, y, bulge});
            flatten.push_back({0, 0, -bulge});
        }
    }
    // Each quad wound both ways (no normals: the game lights each face by its own).
    for (std::uint32_t i = 0; i < kColumns; ++i) {
        const std::uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d, a, b, c, b, d, c});
    }
    mesh.targets.push_back({"Stretch", flatten});
    mesh.weights = {1.0f};
    GlbWriter writer;
    const int index = writer.AddMesh(std::move(mesh));
    writer.AddNode({name, {}, {}, {1, 1, 1}, index});
    return writer;
}

// Stickmen: a body mesh and one limb mesh shared by the four limbs (so every stickman
// of an age draws in two instanced draws), and an "Attack" clip whose event "Hit"
// marks the blow.
GlbWriter Stickman(int age) {
    const Color cloth = p::AgeCloth[age];
    ShapeBuilder body("Stickman Body");
    body.Box({0, 1.05f, 0}, {0.44f, 0.6f, 0.26f}, cloth);
    body.Ball({0, 1.58f, 0}, {0.4f, 0.42f, 0.4f}, p::Skin, 8, 5);
    switch (age) {
        case 0:  // a hide band
            body.Box({0, 1.8f, 0}, {0.42f, 0.08f, 0.42f}, p::Leather);
            break;
        case 1:  // a pointed bronze cap
            body.Cylinder({0, 1.86f, 0}, 0.44f, 0.3f, 8, p::GoldDark, {}, 0.25f);
            break;
        case 2:  // an iron helmet with a nose guard
            body.Cylinder({0, 1.8f, 0}, 0.46f, 0.24f, 8, p::Metal, {}, 0.6f);
            body.Box({0, 1.62f, 0.2f}, {0.05f, 0.2f, 0.04f}, p::Metal);
            break;
        case 3:  // a laurel wreath
            body.Cylinder({0, 1.76f, 0}, 0.44f, 0.07f, 8, p::FoliageLight);
            break;
        case 4:  // a knight's helmet
            body.Cylinder({0, 1.72f, 0}, 0.44f, 0.22f, 8, p::MetalLight);
            break;
        case 5:  // a top hat
            body.Cylinder({0, 1.82f, 0}, 0.3f, 0.24f, 8, p::Ink);
            body.Cylinder({0, 1.72f, 0}, 0.5f, 0.04f, 8, p::Ink);
            break;
        case 6:  // a flat cap
            body.Cylinder({0, 1.78f, 0}, 0.44f, 0.1f, 8, p::Soot);
            body.Box({0, 1.75f, 0.2f}, {0.3f, 0.04f, 0.14f}, p::Soot);
            break;
        default:  // a red cap
            body.Box({0, 1.74f, -0.06f}, {0.42f, 0.12f, 0.34f}, p::Negative);
            break;
    }
    ShapeBuilder limb("Stickman Limb");
    limb.Box({0, -0.3f, 0}, {0.14f, 0.6f, 0.14f}, cloth);
    limb.Box({0, -0.63f, 0}, {0.15f, 0.1f, 0.17f}, p::Ink);
    GlbWriter writer;
    const int bodyMesh = writer.AddMesh(body.Take());
    const int limbMesh = writer.AddMesh(limb.Take());
    const int root = writer.AddNode({"Stickman", {}, {}, {1, 1, 1}, bodyMesh});
    const int armL = writer.AddNode({"Arm L", {-0.3f, 1.32f, 0}, {}, {1, 1, 1}, limbMesh}, root);
    const int armR = writer.AddNode({"Arm R", {0.3f, 1.32f, 0}, {}, {1, 1, 1}, limbMesh}, root);
    writer.AddNode({"Leg L", {-0.12f, 0.72f, 0}, {}, {1, 1, 1}, limbMesh}, root);
    writer.AddNode({"Leg R", {0.12f, 0.72f, 0}, {}, {1, 1, 1}, limbMesh}, root);
    (void)armL;
    GlbWriter::Animation attack{"Attack", false, {}, {{0.3f, "Hit"}}};
    attack.channels.push_back({armR,
                               "rotation",
                               {0, 0.3f, 0.6f},
                               {},
                               {Quat::Identity(), Quat::Euler(-110, 0, 0), Quat::Identity()}});
    writer.AddAnimation(std::move(attack));
    GlbWriter::Animation idle{"Idle", true, {}, {}};
    idle.channels.push_back({root, "scale", {0, 0.5f, 1.0f}, {{1, 1, 1}, {1, 1.03f, 1}, {1, 1, 1}}, {}});
    writer.AddAnimation(std::move(idle));
    return writer;
}

// The calendar target, in pieces one unit each way that the template scales: the board
// behind the pages ("Calendar/Board"), the rod they hang from ("Calendar/Rod"), a leg
// ("Calendar/Leg"), a hanging page ("Calendar/Page": white with a red header at the top
// and two binding holes) and a page lying in the stack ("Calendar/Flat Page": its
// header toward +Z).
GlbWriter Calendar() {
    ShapeBuilder board("Calendar Board");
    board.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::WoodDark);
    board.Box({0, 0, -0.51f}, {0.9f, 0.94f, 0.02f}, p::Wood);
    board.Box({0, 0.44f, -0.53f}, {0.94f, 0.06f, 0.02f}, p::CalendarRed);
    ShapeBuilder rod("Calendar Rod");
    rod.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::Ink);
    for (const float x : {-0.42f, 0.42f}) rod.Box({x, 0, 0}, {0.04f, 1.5f, 1.5f}, p::GoldDark);
    ShapeBuilder leg("Calendar Leg");
    leg.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::WoodDark);
    leg.Box({0, -0.48f, 0}, {1.6f, 0.04f, 1.6f}, p::Ink);
    const Color paper = Color::FromHex(0xFFFCF4FF);
    ShapeBuilder page("Calendar Page");
    page.Box({0, -0.1f, 0}, {1.0f, 0.8f, 1.0f}, paper);
    page.Box({0, 0.4f, 0}, {1.0f, 0.2f, 1.6f}, p::CalendarRed);
    for (const float x : {-0.3f, 0.3f}) page.Box({x, 0.45f, 0}, {0.05f, 0.06f, 1.8f}, p::Ink);
    page.Box({0, -0.47f, -0.51f}, {0.9f, 0.02f, 0.01f}, Color::FromHex(0xE6DDD0FF));
    ShapeBuilder flat("Calendar Flat Page");
    flat.Box({0, 0, -0.1f}, {1.0f, 1.0f, 0.8f}, paper);
    flat.Box({0, 0.2f, 0.4f}, {1.0f, 1.4f, 0.2f}, p::CalendarRed);
    // The nodes stand as the calendar template places its pieces (its scale 0.6 on the root).
    GlbWriter writer;
    const int root = writer.AddNode({"Calendar", {0, 1.0f, 0}, {}, {0.6f, 0.6f, 0.6f}, -1});
    writer.AddNode({"Board", {0, 0.1f, 0.9f}, {}, {2.7f, 3.4f, 0.1f}, writer.AddMesh(board.Take())}, root);
    writer.AddNode({"Rod", {0, 1.7f, 0.4f}, {}, {2.6f, 0.12f, 0.12f}, writer.AddMesh(rod.Take())}, root);
    const int legMesh = writer.AddMesh(leg.Take());
    writer.AddNode({"Leg", {-1, -3.6f, 0.5f}, {}, {0.18f, 4.6f, 0.18f}, legMesh}, root);
    writer.AddNode({"Leg R", {1, -3.6f, 0.5f}, {}, {0.18f, 4.6f, 0.18f}, legMesh}, root);
    writer.AddNode({"Page", {0, 0, 0}, {}, {2.4f, 3.0f, 0.06f}, writer.AddMesh(page.Take())}, root);
    writer.AddNode(
        {"Flat Page", {2.6f, -1.6f, -1.0f}, {}, {0.84f, 0.03f, 1.05f}, writer.AddMesh(flat.Take())}, root);
    return writer;
}

// The portal gate as its template stands it: a glowing ring 6.2 units across centred 3.5
// above the track ("Portal", facing -Z) with light keystones, the swirl inside it while it
// is closed ("Portal/Inside": a disc one unit across along Y, rings of violet that stand
// a little proud of each other), and a stone pillar one unit each way ("Portal/Pillar").
GlbWriter Portal() {
    ShapeBuilder ring("Portal Ring");
    ring.Ring({0, 3.5f, 0}, 6.2f, 5.1f, 0.5f, 16, p::Portal);
    for (int i = 0; i < 4; ++i) {
        const float a = 1.5707963f * static_cast<float>(i) + 0.7853982f;
        ring.Box({2.82f * std::cos(a), 3.5f + 2.82f * std::sin(a), -0.05f}, {0.5f, 0.7f, 0.64f}, p::Paper,
                 {0, 0, a * 57.29578f + 90.0f});
    }
    GlbWriter::MeshData ringData = ring.Take();
    ringData.emission = Color::FromHex(0x2A1260FF);
    ShapeBuilder inside("Portal Inside");
    const Color swirl[] = {Color::FromHex(0x2E2450FF), Color::FromHex(0x5A3AB0FF),
                           Color::FromHex(0x9B7BF0FF)};
    for (int i = 0; i < 3; ++i)
        inside.Cylinder({0, 0, 0}, 1.0f - 0.3f * static_cast<float>(i), 1.0f + 0.5f * static_cast<float>(i),
                        10, swirl[i], {0, 12.0f * static_cast<float>(i), 0});
    GlbWriter::MeshData insideData = inside.Take();
    insideData.emission = Color::FromHex(0x1A1230FF);
    ShapeBuilder pillar("Portal Pillar");
    pillar.Box({0, 0, 0}, {0.84f, 1.0f, 0.84f}, p::Stone);
    pillar.Box({0, 0.46f, 0}, {1.0f, 0.08f, 1.0f}, p::StoneDark);
    pillar.Box({0, -0.46f, 0}, {1.0f, 0.08f, 1.0f}, p::StoneDark);
    pillar.Box({0, 0.1f, -0.43f}, {0.3f, 0.3f, 0.02f}, p::Portal);
    GlbWriter writer;
    const int root = writer.AddNode({"Portal", {}, {}, {1, 1, 1}, writer.AddMesh(std::move(ringData))});
    writer.AddNode({"Inside",
                    {0, 3.5f, 0.05f},
                    Quat::Euler(90, 0, 0),
                    {5.2f, 0.04f, 5.2f},
                    writer.AddMesh(std::move(insideData))},
                   root);
    const int pillarMesh = writer.AddMesh(pillar.Take());
    writer.AddNode({"Pillar", {-3.3f, 1.2f, 0}, {}, {0.8f, 2.4f, 0.8f}, pillarMesh}, root);
    writer.AddNode({"Pillar R", {3.3f, 1.2f, 0}, {}, {0.8f, 2.4f, 0.8f}, pillarMesh}, root);
    return writer;
}

// A coin one unit across and one unit thick along Y, as the money's template stands it
// (turned to face the camera and flattened by its scale): a gold disc, a darker inner
// disc proud of both faces and a light bar across it.
ShapeBuilder Coin() {
    ShapeBuilder coin("Coin");
    coin.Cylinder({0, 0, 0}, 1.0f, 1.0f, 10, p::Gold);
    coin.Cylinder({0, 0, 0}, 0.74f, 1.2f, 10, p::GoldDark);
    coin.Box({0, 0, 0}, {0.18f, 1.4f, 0.46f}, Color::FromHex(0xFFF1A8FF));
    return coin;
}

// The bullet pickup's stand as the template places it: a blue column with gold bands
// and a glowing white top for the bullet floating above it.
ShapeBuilder BulletPickup() {
    ShapeBuilder shape("Bullet Pickup");
    shape.Cylinder({0, 0.4f, 0}, 0.5f, 0.8f, 8, p::Drum);
    shape.Cylinder({0, 0.06f, 0}, 0.78f, 0.12f, 8, p::Ink);
    shape.Cylinder({0, 0.62f, 0}, 0.56f, 0.06f, 8, p::Gold);
    shape.Cylinder({0, 0.82f, 0}, 0.74f, 0.06f, 8, p::Paper);
    shape.Cylinder({0, 0.79f, 0}, 0.8f, 0.04f, 8, p::Gold);
    return shape;
}

// Obstacles are one unit each way, centred, and sized by the template's scale of its
// block: the track's block (bricks on a stone frame, the number's face a warm red), a
// crate and a barrel (the barrel along Y, with steel hoops and a dark lid).
ShapeBuilder Obstacle(int kind) {
    ShapeBuilder shape("Obstacle");
    if (kind == 0) {  // crate
        shape.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::Wood);
        for (const float y : {-0.45f, 0.45f}) shape.Box({0, y, 0}, {1.02f, 0.1f, 1.02f}, p::WoodDark);
        for (const float x : {-0.45f, 0.45f}) shape.Box({x, 0, 0}, {0.1f, 1.02f, 1.02f}, p::WoodDark);
        shape.Box({0, 0, -0.51f}, {1.1f, 0.1f, 0.02f}, p::WoodDark, {0, 0, 42});
    } else if (kind == 1) {  // barrel
        shape.Cylinder({0, 0, 0}, 1.0f, 1.0f, 12, Color::FromHex(0xF2C14EFF));
        for (const float y : {-0.3f, 0.3f}) shape.Cylinder({0, y, 0}, 1.05f, 0.08f, 12, p::Metal);
        shape.Cylinder({0, 0.5f, 0}, 0.8f, 0.04f, 12, p::GoldDark);
    } else {  // block
        shape.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, p::StoneDark);
        shape.Box({0, -0.02f, -0.5f}, {0.86f, 0.8f, 0.04f}, Color::FromHex(0xE0613FFF));
        shape.Box({0, 0.46f, 0}, {1.04f, 0.1f, 1.04f}, p::Stone);
        shape.Box({0, -0.46f, 0}, {1.04f, 0.1f, 1.04f}, p::Stone);
    }
    return shape;
}

// A level-end block, one unit each way, sized by the template: a coloured body with a
// light face for the big number, a gold band on top and dark feet. The rows of small
// blocks are blue, the big block across the track violet.
ShapeBuilder LevelEndBlock(bool big) {
    ShapeBuilder shape(big ? "Big Level End Block" : "Level End Block");
    const Color body = big ? p::Portal : p::Drum;
    const Color face = big ? Color::FromHex(0xB08CFFFF) : Color::FromHex(0x6FA3F5FF);
    shape.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, body);
    shape.Box({0, -0.02f, -0.5f}, {big ? 0.94f : 0.84f, 0.7f, 0.04f}, face);
    shape.Box({0, 0.46f, 0}, {1.03f, 0.1f, 1.03f}, p::Gold);
    shape.Box({0, -0.47f, 0}, {1.02f, 0.06f, 1.02f}, p::Ink);
    return shape;
}

// The high-score sign as the level end stands it: gold poles 3.6 to each side, a red
// banner 2.9 above the track with a gold rim, and a gold star on top.
ShapeBuilder HighScoreSign() {
    ShapeBuilder shape("High Score Sign");
    for (const float side : {-1.0f, 1.0f}) {
        shape.Box({side * 3.6f, 1.5f, 0}, {0.18f, 3.0f, 0.18f}, p::Gold);
        shape.Cylinder({side * 3.6f, 3.3f, 0}, 0.32f, 0.3f, 8, p::GoldDark, {}, 0.0f);
    }
    shape.Box({0, 2.9f, 0}, {7.6f, 0.8f, 0.12f}, p::GoldDark);
    shape.Box({0, 2.9f, -0.07f}, {7.3f, 0.6f, 0.02f}, p::CalendarRed);
    shape.Box({0, 3.45f, -0.02f}, {0.08f, 0.3f, 0.06f}, p::GoldDark);
    for (int i = 0; i < 2; ++i)
        shape.Box({0, 3.82f, -0.02f}, {0.4f, 0.4f, 0.1f}, p::Gold, {0, 0, 45.0f * static_cast<float>(i)});
    return shape;
}

// The big prize at the end of the level-end rows: a chest as the template stands it, its
// lid open on a heap of coins.
ShapeBuilder PrizeChest() {
    ShapeBuilder shape("Prize Chest");
    shape.Box({0, 0.6f, 0}, {2.2f, 1.2f, 1.4f}, p::Wood);
    for (const float x : {-0.9f, 0.9f}) shape.Box({x, 0.6f, 0}, {0.16f, 1.24f, 1.44f}, p::GoldDark);
    shape.Box({0, 1.15f, 0}, {2.24f, 0.12f, 1.44f}, p::GoldDark);
    shape.Box({0, 0.85f, -0.72f}, {0.3f, 0.34f, 0.06f}, p::Gold);
    shape.Ball({0, 1.3f, 0}, {1.9f, 0.7f, 1.2f}, p::Gold, 8, 4);
    for (int i = 0; i < 5; ++i)
        shape.Cylinder(
            {-0.7f + 0.35f * static_cast<float>(i), 1.55f + 0.08f * static_cast<float>(i % 2), -0.35f}, 0.34f,
            0.06f, 6, i % 2 ? p::GoldDark : Color::FromHex(0xFFE27AFF),
            {70, 0, 10.0f * static_cast<float>(i - 2)});
    shape.Box({0, 1.9f, 0.65f}, {2.3f, 1.0f, 0.14f}, p::Wood, {-20, 0, 0});  // the open lid
    shape.Box({0, 1.9f, 0.58f}, {2.34f, 0.14f, 0.16f}, p::GoldDark, {-20, 0, 0});
    return shape;
}

ShapeBuilder Prop(const std::string& kind) {
    ShapeBuilder shape(kind);
    if (kind == "Rock") {
        shape.Ball({0, 0.4f, 0}, {1.6f, 1.0f, 1.3f}, p::Stone, 6, 3);
    } else if (kind == "Tree") {
        shape.Cylinder({0, 0.8f, 0}, 0.4f, 1.6f, 6, p::WoodDark);
        shape.Cylinder({0, 2.2f, 0}, 2.0f, 1.6f, 7, p::Foliage, {}, 0.35f);
        shape.Cylinder({0, 3.1f, 0}, 1.4f, 1.2f, 7, p::FoliageLight, {}, 0.0f);
    } else if (kind == "Hut") {
        shape.Cylinder({0, 0.7f, 0}, 2.4f, 1.4f, 8, p::Leather);
        shape.Cylinder({0, 2.0f, 0}, 3.0f, 1.4f, 8, p::Straw, {}, 0.0f);
        shape.Box({0, 0.5f, -1.12f}, {0.6f, 1.0f, 0.1f}, p::Ink);
    } else if (kind == "Tower") {
        shape.Cylinder({0, 2.0f, 0}, 2.2f, 4.0f, 8, p::Stone);
        for (int i = 0; i < 8; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
            shape.Box({1.0f * std::cos(a), 4.2f, 1.0f * std::sin(a)}, {0.45f, 0.4f, 0.45f}, p::StoneDark);
        }
        shape.Cylinder({0, 5.1f, 0}, 1.4f, 1.4f, 8, p::Drum, {}, 0.0f);
    } else if (kind == "Castle Wall") {
        shape.Box({0, 1.2f, 0}, {6.0f, 2.4f, 0.9f}, p::Stone);
        for (int i = 0; i < 6; ++i)
            shape.Box({-2.5f + static_cast<float>(i), 2.6f, 0}, {0.5f, 0.4f, 0.9f}, p::StoneDark);
    } else if (kind == "House") {
        shape.Box({0, 1.1f, 0}, {2.6f, 2.2f, 2.2f}, p::Wall);
        shape.Box({0, 2.6f, 0}, {2.0f, 1.4f, 2.4f}, p::Roof, {0, 0, 45});
        shape.Box({-0.6f, 1.3f, -1.11f}, {0.5f, 0.5f, 0.02f}, p::Window);
        shape.Box({0.6f, 1.3f, -1.11f}, {0.5f, 0.5f, 0.02f}, p::Window);
        shape.Box({0, 0.45f, -1.11f}, {0.5f, 0.9f, 0.02f}, p::WoodDark);
    } else if (kind == "Pyramid") {
        shape.Cylinder({0, 1.75f, 0}, 6.0f, 3.5f, 4, p::Sand, {0, 45, 0}, 0.0f);
        shape.Box({0, 0.1f, 0}, {4.6f, 0.2f, 4.6f}, p::StoneDark);
    } else if (kind == "Temple") {
        shape.Box({0, 0.25f, 0}, {5.0f, 0.5f, 3.4f}, p::Marble);
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 4; ++c)
                shape.Cylinder({-1.8f + 1.2f * static_cast<float>(c), 1.8f, row ? 1.1f : -1.1f}, 0.45f, 2.6f,
                               8, p::Marble);
        shape.Box({0, 3.3f, 0}, {5.2f, 0.4f, 3.6f}, p::Marble);
        shape.Box({0, 3.7f, 0}, {4.6f, 0.4f, 3.0f}, p::Brick);
    } else if (kind == "Factory") {
        shape.Box({0, 1.5f, 0}, {5.0f, 3.0f, 3.5f}, p::Brick);
        for (int i = 0; i < 3; ++i)
            shape.Box({-1.5f + 1.5f * static_cast<float>(i), 1.7f, -1.76f}, {0.8f, 0.8f, 0.02f}, p::Window);
        shape.Box({0, 3.1f, 0}, {5.2f, 0.2f, 3.7f}, p::Soot);
        shape.Cylinder({1.6f, 4.0f, 0.8f}, 0.8f, 5.0f, 8, p::Soot);
        shape.Cylinder({1.6f, 6.6f, 0.8f}, 0.95f, 0.3f, 8, p::Brick);
    } else {  // "Skyscraper"
        shape.Box({0, 5.0f, 0}, {3.0f, 10.0f, 3.0f}, p::Concrete);
        for (int floor = 0; floor < 8; ++floor)
            shape.Box({0, 1.0f + 1.15f * static_cast<float>(floor), -1.51f}, {2.5f, 0.6f, 0.02f}, p::Window);
        shape.Box({0, 10.3f, 0}, {1.2f, 0.6f, 1.2f}, p::Metal);
    }
    return shape;
}

}  // namespace

std::vector<NamedModel> BuildModels() {
    std::vector<NamedModel> models;
    models.push_back({"hand-right", Hand(true)});
    models.push_back({"hand-left", Hand(false)});
    // Weapon level N uses weapon-<kind>-<step + 1> and bullet-<N + 1>.
    const char* kindNames[] = {"sling", "bow", "gun"};
    const int steps[] = {4, 7, 8};
    for (int kind = 0; kind < 3; ++kind)
        for (int step = 0; step < steps[kind]; ++step)
            models.push_back({std::string("weapon-") + kindNames[kind] + "-" + std::to_string(step + 1),
                              Weapon("Weapon", kind, step)});
    for (int level = 0; level < 19; ++level)
        models.push_back({"bullet-" + std::to_string(level + 1), Single("Bullet", Bullet(level))});
    models.push_back({"gate-positive", Gate(true)});
    models.push_back({"gate-negative", Gate(false)});
    models.push_back({"gate-lock", Single("Lock", GateLock())});
    // Each layer piece stands as its layer gate's template places one.
    struct Placed {
        const char* name;
        Vec3 position, scale, euler;
    };
    const Placed layers[] = {{"wood", {0, 0.35f, -0.3f}, {2.9f, 0.56f, 0.12f}, {}},
                             {"brick", {0, 0.35f, -0.3f}, {0.877f, 0.616f, 0.3f}, {}},
                             {"glass", {0, 1.4f, -0.3f}, {2.8f, 2.8f, 0.06f}, {}},
                             {"rubber", {0, 0.9f, -0.3f}, {2.8f, 1.8f, 0.16f}, {}},
                             {"drum", {0, 1.4f, -0.5f}, {1.6f, 0.25f, 1.6f}, {90, 0, 0}},
                             {"door", {0, 1.4f, -0.3f}, {1.4f, 2.8f, 0.1f}, {}}};
    for (int kind = 0; kind < 6; ++kind)
        models.push_back({std::string("layer-") + layers[kind].name,
                          Sized("Layer", LayerPiece(kind), layers[kind].position, layers[kind].scale,
                                layers[kind].euler)});
    models.push_back({"layer-rubber-band", RubberBand("Band")});
    const Placed obstacles[] = {{"crate", {0, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, {}},
                                {"barrel", {0, 1, 0}, {1, 1.6f, 1}, {}},
                                {"block", {0, 0.8f, 0}, {1.7f, 1.6f, 0.9f}, {}}};
    for (int kind = 0; kind < 3; ++kind)
        models.push_back(
            {std::string("obstacle-") + obstacles[kind].name,
             Sized("Obstacle", Obstacle(kind), obstacles[kind].position, obstacles[kind].scale)});
    const char* ages[] = {"stone", "bronze", "iron", "classical", "castle", "town", "industrial", "city"};
    for (int age = 0; age < 8; ++age) models.push_back({std::string("stickman-") + ages[age], Stickman(age)});
    models.push_back({"calendar", Calendar()});
    models.push_back({"portal", Portal()});
    models.push_back({"coin", Sized("Coin", Coin(), {0, 0.9f, 0}, {0.8f, 0.12f, 0.8f}, {90, 0, 0})});
    models.push_back({"prize-chest", Single("Chest", PrizeChest())});
    models.push_back({"pickup-bullet", Single("Pickup", BulletPickup())});
    models.push_back(
        {"levelend-block", Sized("Block", LevelEndBlock(false), {0, 0.8f, 0}, {1.7f, 1.6f, 0.9f})});
    models.push_back(
        {"levelend-big-block", Sized("Block", LevelEndBlock(true), {0, 1.2f, 0}, {5.4f, 2.4f, 1.0f})});
    models.push_back({"highscore-sign", Single("Sign", HighScoreSign())});
    const char* props[][2] = {{"prop-rock", "Rock"},
                              {"prop-tree", "Tree"},
                              {"prop-hut", "Hut"},
                              {"prop-tower", "Tower"},
                              {"prop-house", "House"},
                              {"prop-castle-wall", "Castle Wall"},
                              {"prop-skyscraper", "Skyscraper"},
                              {"prop-pyramid", "Pyramid"},
                              {"prop-temple", "Temple"},
                              {"prop-factory", "Factory"}};
    for (const auto& prop : props) models.push_back({prop[0], Single(prop[1], Prop(prop[1]))});
    return models;
}

}  // namespace epoch::modelgen
