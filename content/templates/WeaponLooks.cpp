/*
 * Builds weapon and bullet models out of coloured primitive pieces, with the weapon level deciding
 * the shape. KindOf splits the levels into slings, bows and guns and TierOf counts the steps
 * within a kind; the tier then picks colours from tables and scales sizes. The Fill methods put
 * the pieces on an object the caller supplies, while the Add methods for models create a named
 * child first and then fill it. Every piece passes through AddPiece, which takes its material from
 * the process-wide cache in Flat, so pieces of one colour share one material.
 */
#include "content/templates/WeaponLooks.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Trail.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace epoch {

namespace {

// The first weapon level of each kind.
constexpr std::int32_t kFirstBow = 4;
// Levels up to 3 are slings, 4 to 10 bows and 11 upwards guns. The colour tables follow this split
// with 4 sling and 7 bow entries; the 8 gun entries reach level 18. Moving a boundary calls for a
// change to the tables and to the clamps that index them.
constexpr std::int32_t kFirstGun = 11;

constexpr Color kSkin = Color::FromHex(0xF2C29BFF);
constexpr Color kSkinShade = Color::FromHex(0xD9A27CFF);
constexpr Color kSleeve = Color::FromHex(0x3D6FB6FF);
constexpr Color kStone = Color::FromHex(0x8F8A84FF);
constexpr Color kBand = Color::FromHex(0x5A3A22FF);
constexpr Color kString = Color::FromHex(0xF4F1E6FF);
constexpr Color kFeather = Color::FromHex(0xE2483DFF);

// Wood, bronze, iron and steel, darker and richer with every tier.
Color TierColor(WeaponLooks::Kind kind, int tier) {
    static constexpr Color sling[] = {Color::FromHex(0xA8763EFF), Color::FromHex(0x8A5A2BFF),
                                      Color::FromHex(0xC08A3EFF), Color::FromHex(0xB87333FF)};
    static constexpr Color bow[] = {Color::FromHex(0xB5834AFF), Color::FromHex(0x8E5B2EFF),
                                    Color::FromHex(0x6B3E1FFF), Color::FromHex(0x9C7A3CFF),
                                    Color::FromHex(0x5E6B74FF), Color::FromHex(0x3E4A55FF),
                                    Color::FromHex(0xD4A531FF)};
    static constexpr Color gun[] = {Color::FromHex(0x7A5230FF), Color::FromHex(0x5C4630FF),
                                    Color::FromHex(0x55595EFF), Color::FromHex(0x44484DFF),
                                    Color::FromHex(0x33363AFF), Color::FromHex(0x2A2D31FF),
                                    Color::FromHex(0x1F2226FF), Color::FromHex(0x161719FF)};
    switch (kind) {
        case WeaponLooks::Kind::Sling:
            // The clamp bounds are the last indices of the tables, so they must change together
            // with the tables. A gun of level 25 has tier 14 and takes the last colour, index 7.
            return sling[std::clamp(tier, 0, 3)];
        case WeaponLooks::Kind::Bow:
            return bow[std::clamp(tier, 0, 6)];
        case WeaponLooks::Kind::Gun:
            return gun[std::clamp(tier, 0, 7)];
    }
    return Color::White();
}

// Guns carry an accent that grows brighter with every tier.
Color GunAccent(int tier) {
    static constexpr Color accent[] = {Color::FromHex(0xC9A227FF), Color::FromHex(0xC9A227FF),
                                       Color::FromHex(0xB0B5BAFF), Color::FromHex(0xE7765AFF),
                                       Color::FromHex(0x4FB3E8FF), Color::FromHex(0x7BD389FF),
                                       Color::FromHex(0xF2D13DFF), Color::FromHex(0xFF5C8AFF)};
    return accent[std::clamp(tier, 0, 7)];
}

// Hand pieces use fixed sizes and hang on a child object of the model, so the hand has the same
// size at every tier while the weapon grows.
void AddHand(SceneObject& model) {
    SceneObject* hand = model.GetWorld().CreateObject("Hand Look", &model);
    WeaponLooks::AddPiece(*hand, "Sleeve", MeshKind::Cylinder, kSleeve, {0, -0.05f, -0.55f},
                          {0.26f, 0.28f, 0.26f}, {90, 0, 0});
    WeaponLooks::AddPiece(*hand, "Wrist", MeshKind::Cylinder, kSkin, {0, -0.05f, -0.32f}, {0.2f, 0.12f, 0.2f},
                          {90, 0, 0});
    WeaponLooks::AddPiece(*hand, "Palm", MeshKind::Box, kSkin, {0, -0.05f, -0.12f}, {0.26f, 0.2f, 0.26f});
    // Four fingers curled round the grip and a thumb on top.
    for (int i = 0; i < 4; ++i)
        WeaponLooks::AddPiece(*hand, "Finger", MeshKind::Capsule, kSkinShade,
                              {-0.09f + 0.06f * static_cast<float>(i), -0.1f, 0.02f}, {0.06f, 0.07f, 0.06f},
                              {0, 0, 0});
    WeaponLooks::AddPiece(*hand, "Thumb", MeshKind::Capsule, kSkin, {0.12f, 0.04f, -0.02f},
                          {0.06f, 0.07f, 0.06f}, {90, 0, 0});
}

void AddSling(SceneObject& model, int tier) {
    const Color wood = TierColor(WeaponLooks::Kind::Sling, tier);
    // Positions and sizes of the sling are multiplied by this factor, so the parts keep their
    // places relative to each other as it grows: 1.3 at tier 0, 1.66 at tier 3.
    const float g = 1.3f + 0.12f * static_cast<float>(tier);
    WeaponLooks::AddPiece(model, "Handle", MeshKind::Cylinder, wood, {0, 0.1f * g, 0},
                          {0.1f * g, 0.32f * g, 0.1f * g});
    // The fork, and the band stretched back between its tips.
    WeaponLooks::AddPiece(model, "Prong L", MeshKind::Cylinder, wood, {-0.08f * g, 0.36f * g, 0},
                          {0.08f * g, 0.24f * g, 0.08f * g}, {0, 0, 28});
    WeaponLooks::AddPiece(model, "Prong R", MeshKind::Cylinder, wood, {0.08f * g, 0.36f * g, 0},
                          {0.08f * g, 0.24f * g, 0.08f * g}, {0, 0, -28});
    WeaponLooks::AddPiece(model, "Band L", MeshKind::Box, kBand, {-0.1f * g, 0.47f * g, -0.1f * g},
                          {0.04f * g, 0.04f * g, 0.22f * g}, {0, -30, 0});
    WeaponLooks::AddPiece(model, "Band R", MeshKind::Box, kBand, {0.1f * g, 0.47f * g, -0.1f * g},
                          {0.04f * g, 0.04f * g, 0.22f * g}, {0, 30, 0});
    WeaponLooks::AddPiece(model, "Pouch", MeshKind::Box, kBand, {0, 0.47f * g, -0.2f * g},
                          {0.14f * g, 0.06f * g, 0.08f * g});
    SceneObject* preview = model.GetWorld().CreateObject("Bullet Preview", &model);
    preview->GetTransform().SetLocalPosition({0, 0.5f * g, -0.2f * g});
    preview->SetActive(false);  // shown while a shot is readied
    // The stone grows with both tier and g: 0.13 * 1.3 = 0.169 at tier 0 and 0.19 * 1.66, about
    // 0.315, at tier 3.
    WeaponLooks::AddPiece(*preview, "Stone", MeshKind::Sphere, kStone, {0, 0, 0},
                          Vec3::One() * ((0.13f + 0.02f * static_cast<float>(tier)) * g));
}

void AddBow(SceneObject& model, int tier) {
    const Color wood = TierColor(WeaponLooks::Kind::Bow, tier);
    // Bows widen by 8 percent of the base per tier: 1 at tier 0, 1.48 at tier 6. Height and
    // thickness of the pieces stay fixed.
    const float grow = 1 + 0.08f * static_cast<float>(tier);
    // The limbs: an arc of five staves across the grip.
    const float angles[] = {-50, -25, 0, 25, 50};
    for (int i = 0; i < 5; ++i) {
        const float a = angles[i];
        const float rad = a * 3.14159265f / 180;
        // The staves lie on a circle of this radius whose centre is moved back by r, so the middle
        // stave sits at z 0 and the outer ones bend backwards: at tier 0 their centres are at x
        // 0.32 and -0.32, z -0.15.
        const float r = 0.42f * grow;
        // Turning each stave about y by its own angle lays its long side along the arc.
        WeaponLooks::AddPiece(model, "Limb", MeshKind::Box, wood,
                              {std::sin(rad) * r, 0.1f, std::cos(rad) * r - r}, {0.2f * grow, 0.06f, 0.06f},
                              {0, a, 0});
    }
    // Repeats the arc formula for the last angle, 50 degrees, so these two lines must follow the
    // angles and radius used in the loop.
    const float tipX = std::sin(50 * 3.14159265f / 180) * 0.42f * grow;
    const float tipZ = std::cos(50 * 3.14159265f / 180) * 0.42f * grow - 0.42f * grow;
    WeaponLooks::AddPiece(model, "String", MeshKind::Box, kString, {0, 0.1f, tipZ - 0.02f},
                          {tipX * 2.1f, 0.015f, 0.015f});
    SceneObject* preview = model.GetWorld().CreateObject("Bullet Preview", &model);
    preview->GetTransform().SetLocalPosition({0, 0.13f, 0.05f});
    preview->SetActive(false);  // shown while a shot is readied
    WeaponLooks::AddPiece(*preview, "Shaft", MeshKind::Box, Color::FromHex(0xC8A26BFF), {0, 0, 0},
                          {0.03f, 0.03f, 0.8f});
    WeaponLooks::AddPiece(*preview, "Tip", MeshKind::Box, Color::FromHex(0x6E7478FF), {0, 0, 0.42f},
                          {0.07f, 0.07f, 0.1f}, {0, 45, 0});
    WeaponLooks::AddPiece(*preview, "Feather", MeshKind::Box, kFeather, {0, 0, -0.38f},
                          {0.12f, 0.02f, 0.12f});
}

void AddGun(SceneObject& model, int tier) {
    const Color body = TierColor(WeaponLooks::Kind::Gun, tier);
    const Color accent = GunAccent(tier);
    // Neither length nor thickness is clamped, unlike the colours, so a gun past level 18 keeps
    // growing: the length is 0.55 at tier 0, 1.25 at tier 7 and 1.55 at tier 10.
    const float length = 0.55f + 0.1f * static_cast<float>(tier);
    const float thick = 0.13f + 0.015f * static_cast<float>(tier);
    WeaponLooks::AddPiece(model, "Grip", MeshKind::Box, body, {0, -0.02f, -0.06f}, {0.12f, 0.3f, 0.14f},
                          {-15, 0, 0});
    WeaponLooks::AddPiece(model, "Body", MeshKind::Box, body, {0, 0.16f, 0.05f},
                          {thick * 1.2f, thick * 1.4f, 0.42f});
    WeaponLooks::AddPiece(model, "Barrel", MeshKind::Cylinder, body, {0, 0.2f, 0.26f + length * 0.5f},
                          {thick * 0.6f, length * 0.5f, thick * 0.6f}, {90, 0, 0});
    // Slightly wider and taller than the body (1.3 and 1.5 against 1.2 and 1.4 times thick), so
    // the accent shows on its sides instead of being hidden inside it.
    WeaponLooks::AddPiece(model, "Band", MeshKind::Box, accent, {0, 0.16f, 0.2f},
                          {thick * 1.3f, thick * 1.5f, 0.05f});
    // Tier 3 is weapon level 14; the magazine below starts with tier 5, level 16.
    if (tier >= 3)
        WeaponLooks::AddPiece(model, "Sight", MeshKind::Box, accent, {0, 0.3f + thick * 0.5f, 0.05f},
                              {0.05f, 0.06f, 0.16f});
    if (tier >= 5)
        WeaponLooks::AddPiece(model, "Magazine", MeshKind::Box, accent, {0, -0.02f, 0.18f},
                              {0.1f, 0.26f, 0.12f}, {10, 0, 0});
    SceneObject* muzzle = model.GetWorld().CreateObject("Muzzle", &model);
    // The z follows the same length as the barrel, so the burst moves forward with longer barrels:
    // 0.85 at tier 0. It is turned like the barrel, 90 degrees about x.
    muzzle->GetTransform().SetLocal({0, 0.2f, 0.3f + length}, Quat::Euler({90, 0, 0}), Vec3::One());
    ParticleBurst flash;
    flash.count = 12;
    flash.color = Color::FromHex(0xFFC043FF);
    flash.speed = 3;
    flash.lifetime = 0.15f;
    flash.spreadAngle = 50;
    flash.size = 0.12f;
    flash.gravity = 0;
    muzzle->AddComponent<ParticleEffect>(flash);
}

}  // namespace

// Materials are cached by the colour's four channels rounded to bytes, and the cache keeps its own
// reference, so a material outlives the pieces that use it.
std::shared_ptr<const Material> WeaponLooks::Flat(Color color) {
    // One shared material per colour, for as long as the process runs.
    static std::map<std::uint32_t, std::shared_ptr<const Material>> materials;
    const auto channel = [](float v) {
        // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The
        // clamp keeps out-of-range channels, such as a blended colour above 1, from spilling into
        // neighbouring bits of the key.
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    };
    const std::uint32_t key =
        channel(color.r) << 24 | channel(color.g) << 16 | channel(color.b) << 8 | channel(color.a);
    auto& material = materials[key];
    if (!material) {
        auto made = std::make_shared<Material>();
        made->name = "Weapon " + std::to_string(key);
        made->color = color;
        material = made;
    }
    return material;
}

SceneObject* WeaponLooks::AddPiece(SceneObject& parent, const char* name, MeshKind kind, Color color,
                                   Vec3 position, Vec3 scale, Vec3 euler) {
    SceneObject* piece = parent.GetWorld().CreateObject(name, &parent);
    piece->GetTransform().SetLocal(position, Quat::Euler(euler), scale);
    piece->AddComponent<MeshRenderer>(Mesh::Primitive(kind), Flat(color));
    return piece;
}

// Open at both ends: negative levels count as slings and levels past the last table entry as guns.
WeaponLooks::Kind WeaponLooks::KindOf(std::int32_t weaponLevel) {
    if (weaponLevel < kFirstBow) return Kind::Sling;
    if (weaponLevel < kFirstGun) return Kind::Bow;
    return Kind::Gun;
}

// Level 2 is sling tier 2, level 7 is bow tier 3 and level 14 is gun tier 3. Negative levels give
// 0, so the result is never negative.
int WeaponLooks::TierOf(std::int32_t weaponLevel) {
    switch (KindOf(weaponLevel)) {
        case Kind::Sling:
            return std::max(weaponLevel, 0);
        case Kind::Bow:
            return weaponLevel - kFirstBow;
        case Kind::Gun:
            return weaponLevel - kFirstGun;
    }
    return 0;
}

const char* WeaponLooks::AnimationKey(Kind kind) {
    switch (kind) {
        case Kind::Sling:
            return "Sling";
        case Kind::Bow:
            return "Bow";
        case Kind::Gun:
            return "Gun";
    }
    return "";
}

SceneObject* WeaponLooks::AddWeaponModel(SceneObject& parent, std::int32_t weaponLevel, bool withHand) {
    SceneObject* model = parent.GetWorld().CreateObject("Level " + std::to_string(weaponLevel), &parent);
    FillWeaponModel(*model, weaponLevel, withHand);
    return model;
}

// Adds to whatever the object already holds; nothing is cleared first, so filling the same object
// twice doubles the pieces.
void WeaponLooks::FillWeaponModel(SceneObject& model, std::int32_t weaponLevel, bool withHand) {
    const int tier = TierOf(weaponLevel);
    switch (KindOf(weaponLevel)) {
        case Kind::Sling:
            AddSling(model, tier);
            break;
        case Kind::Bow:
            AddBow(model, tier);
            break;
        case Kind::Gun:
            AddGun(model, tier);
            break;
    }
    if (withHand) AddHand(model);
}

SceneObject* WeaponLooks::AddBulletModel(SceneObject& parent, std::int32_t weaponLevel, bool flying) {
    SceneObject* bullet = parent.GetWorld().CreateObject("Bullet " + std::to_string(weaponLevel), &parent);
    FillBulletModel(*bullet, weaponLevel, flying);
    return bullet;
}

void WeaponLooks::FillBulletModel(SceneObject& target, std::int32_t weaponLevel, bool flying) {
    SceneObject* bullet = &target;
    const int tier = TierOf(weaponLevel);
    switch (KindOf(weaponLevel)) {
        case Kind::Sling: {
            // From 0.22 at tier 0 to 0.34 at tier 3, and pressed to 85 percent in height.
            const float size = 0.22f + 0.04f * static_cast<float>(tier);
            AddPiece(*bullet, "Stone", MeshKind::Sphere, TierColor(Kind::Sling, tier) * 0.5f + kStone * 0.5f,
                     {0, 0, 0}, {size, size * 0.85f, size});
            break;
        }
        case Kind::Bow:
            AddPiece(*bullet, "Shaft", MeshKind::Box, Color::FromHex(0xC8A26BFF), {0, 0, 0},
                     {0.05f, 0.05f, 0.9f});
            AddPiece(*bullet, "Tip", MeshKind::Box, TierColor(Kind::Bow, tier), {0, 0, 0.48f},
                     {0.1f, 0.1f, 0.14f}, {0, 45, 0});
            AddPiece(*bullet, "Feather", MeshKind::Box, kFeather, {0, 0, -0.42f}, {0.16f, 0.03f, 0.16f});
            break;
        case Kind::Gun: {
            const float size = 0.12f + 0.015f * static_cast<float>(tier);
            AddPiece(*bullet, "Slug", MeshKind::Capsule, GunAccent(tier), {0, 0, 0},
                     {size, size * 1.6f, size}, {90, 0, 0});
            if (!flying) break;
            auto* trail = bullet->AddComponent<Trail>();
            trail->time = 0.12f;
            trail->startWidth = size;
            trail->startColor = GunAccent(tier);
            break;
        }
    }
}

}  // namespace epoch
