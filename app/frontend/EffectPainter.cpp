/*
 * Turns a world's trails, particles, labels and screen bursts into textured quads appended to the
 * caller's QuadBatch. PaintWorld works in world space and orders the batch as trails, then
 * particles, then labels; PaintScreenBursts is a separate entry that works in pixels and takes no
 * view. Dots take their texture coordinates from the text mesher's atlas, while trails use the
 * batch's solid texel. PaintTrails rebuilds two member vectors for each trail, so it is not const
 * and one painter must not paint from two threads at once.
 */
#include "app/frontend/EffectPainter.h"

#include <algorithm>

#include "platform/math/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

namespace {

// The range test comes first because shifting a 32-bit value by a negative count or by 32 or more
// is undefined. An object on layer 5 passes when bit 0x20 is set in the mask; one outside 0 to 31
// is not drawn.
bool OnLayer(const SceneObject& object, std::uint32_t mask) {
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

float AlignmentFraction(LabelAlignment alignment) {
    switch (alignment) {
        case LabelAlignment::Left:
            return 0;
        case LabelAlignment::Center:
            return 0.5f;
        case LabelAlignment::Right:
            return 1;
    }
    // Reached only by a value outside the three enumerators, which is then treated as centred.
    return 0.5f;
}

}  // namespace

EffectPainter::EffectPainter(const TextMesher& textMesher) : text(textMesher) {
    // A trail's ribbon is its ring of points plus the head.
    ribbon.reserve(Trail::kCapacity + 1);
    ribbonAge.reserve(Trail::kCapacity + 1);
}

void EffectPainter::PaintWorld(const RenderWorld& world, const View& view, double gameTime,
                               QuadBatch& batch) {
    PaintTrails(world, view, gameTime, batch);
    PaintParticles(world, view, batch);
    PaintLabels(world, view, batch);
}

void EffectPainter::PaintLabels(const RenderWorld& world, const View& view, QuadBatch& batch) const {
    for (const TextLabel3D* label : world.TextLabels()) {
        if (!label || label->text.empty() || !OnLayer(label->Object(), view.cullingMask)) continue;
        // Line height at font size 1, the divisor that turns the label's size into a font size
        // below. With a unit line height of 1.25, a label of size 2 gets font size 1.6. A font
        // without a positive height is skipped, which avoids dividing by zero.
        const float unitLineHeight = text.Font(label->weight).LineHeight(1);
        if (unitLineHeight <= 0) continue;
        const Transform& transform = label->GetTransform();
        TextMesher::Frame frame;
        if (label->faceCamera) {
            const Vec3 scale = transform.LossyScale();
            // Takes the camera's axes in place of the object's, so the object's rotation is
            // dropped while its x and y scale still stretch the text.
            frame = {transform.Position(), view.right * scale.x, view.up * scale.y};
        } else {
            // The first two matrix columns are the object's own x and y axes with rotation and
            // scale included, so no separate scale is applied here.
            const Mat4& toWorld = transform.LocalToWorld();
            frame = {toWorld.Translation(), toWorld.Column(0), toWorld.Column(1)};
        }
        // The label's size is its line height; the font size is an em size.
        text.Add(batch, label->text, label->size / unitLineHeight, UiRect{},
                 {AlignmentFraction(label->alignment), 0.5f}, label->color, frame, label->weight);
    }
}

void EffectPainter::PaintParticles(const RenderWorld& world, const View& view, QuadBatch& batch) const {
    const Vec2 uvTopLeft = text.Atlas().DotUvTopLeft();
    const Vec2 uvBottomRight = text.Atlas().DotUvBottomRight();
    for (const ParticleEffect* effect : world.ParticleEffects()) {
        if (!effect || effect->LiveCount() == 0 || !OnLayer(effect->Object(), view.cullingMask)) continue;
        for (int i = 0; i < effect->LiveCount(); ++i) {
            const ParticleEffect::Particle& p = effect->GetParticle(i);
            const float age = math::Clamp01(p.NormalizedAge());
            // The dot shrinks linearly to half its size over its life. For size 2, half is 1 at
            // age 0, 0.75 at age 0.5 and 0.5 at age 1, where the alpha below has reached 0.
            const float half = 0.5f * p.size * (1.0f - 0.5f * age);
            const Vec3 right = view.right * half;
            const Vec3 up = view.up * half;
            // Corners run lower left, upper left, upper right, lower right as the camera sees
            // them.
            batch.Add({p.position - right - up, p.position - right + up, p.position + right + up,
                       p.position + right - up},
                      uvTopLeft, uvBottomRight, p.color.WithAlpha(p.color.a * (1.0f - age)));
        }
    }
}

void EffectPainter::PaintTrails(const RenderWorld& world, const View& view, double gameTime,
                                QuadBatch& batch) {
    const Vec2 white = QuadBatch::kSolidUv;
    for (const Trail* trail : world.Trails()) {
        // A trail time of zero or less is rejected here because the age calculation below divides
        // by it.
        if (!trail || trail->PointCount() == 0 || trail->time <= 0 ||
            !OnLayer(trail->Object(), view.cullingMask))
            continue;
        // Head first: the object where it is now, then the recorded points newest to oldest.
        ribbon.clear();
        // Both vectors are filled in step: ribbonAge[i] belongs to ribbon[i]. Clearing keeps the
        // reserved storage for the next trail.
        ribbonAge.clear();
        ribbon.push_back(trail->GetTransform().Position());
        ribbonAge.push_back(0);
        for (int i = trail->PointCount() - 1; i >= 0; --i) {
            const Trail::Point& point = trail->GetPoint(i);
            // Points that nearly coincide with the last one kept would give quads of almost no
            // length and an unreliable direction. The newest point is often this close to the head
            // when the object has hardly moved.
            if (Vec3::Distance(point.position, ribbon.back()) < 1e-4f) continue;
            ribbon.push_back(point.position);
            // Age as a fraction of the trail's lifetime: with a time of 0.5 s, a point recorded
            // 0.2 s ago gets 0.4. Clamping keeps a point past its lifetime at the end width and
            // colour.
            ribbonAge.push_back(math::Clamp01(static_cast<float>((gameTime - point.time) / trail->time)));
        }
        // A ribbon segment needs two distinct points; an object at rest on its recorded points
        // draws nothing.
        if (ribbon.size() < 2) continue;
        auto side = [&](std::size_t i) {
            // Direction from the previous point to the next, so a bend is shared between its two
            // segments. The index clamps make the first and last points use their single
            // neighbour.
            const Vec3 along = ribbon[std::min(i + 1, ribbon.size() - 1)] - ribbon[i > 0 ? i - 1 : 0];
            const Vec3 toCamera = view.position - ribbon[i];
            // Perpendicular to both the trail and the line to the camera, which turns the ribbon's
            // flat side to the viewer. The 0.5 below is there because this offset is applied to
            // both sides of the point.
            const Vec3 across = Vec3::Cross(along, toCamera).Normalized();
            return across * (0.5f * math::Lerp(trail->startWidth, trail->endWidth, ribbonAge[i]));
        };
        Vec3 previousSide = side(0);
        for (std::size_t i = 1; i < ribbon.size(); ++i) {
            const Vec3 currentSide = side(i);
            const Color near = Color::Lerp(trail->startColor, trail->endColor, ribbonAge[i - 1]);
            const Color far = Color::Lerp(trail->startColor, trail->endColor, ribbonAge[i]);
            // The first two corners are at the newer point and the last two at the older one,
            // matching the near, near, far, far colours.
            batch.Add({ribbon[i - 1] - previousSide, ribbon[i - 1] + previousSide, ribbon[i] + currentSide,
                       ribbon[i] - currentSide},
                      {white, white, white, white}, {near, near, far, far});
            // The next quad starts from the very edge this one ended on, so the ribbon has no gaps
            // at bends.
            previousSide = currentSide;
        }
    }
}

// Applies no layer mask, and sprite positions are already in pixels, so the quads lie flat at z 0.
void EffectPainter::PaintScreenBursts(const RenderWorld& world, QuadBatch& batch) const {
    const Vec2 uvTopLeft = text.Atlas().DotUvTopLeft();
    const Vec2 uvBottomRight = text.Atlas().DotUvBottomRight();
    for (const ActiveScreenBurst& burst : world.ScreenBursts()) {
        const ScreenBurst& desc = burst.Description();
        const float half = desc.size * 0.5f;
        for (int i = 0; i < burst.SpriteCount(); ++i) {
            const ActiveScreenBurst::Sprite& sprite = burst.GetSprite(i);
            if (sprite.arrived) continue;
            const Vec2 p = sprite.position;
            batch.Add({Vec3{p.x - half, p.y - half, 0}, Vec3{p.x - half, p.y + half, 0},
                       Vec3{p.x + half, p.y + half, 0}, Vec3{p.x + half, p.y - half, 0}},
                      uvTopLeft, uvBottomRight, desc.color);
        }
    }
}

}  // namespace epoch
