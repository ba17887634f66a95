#include "app/frontend/MeshBatcher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/SceneObject.h"

namespace epoch {

namespace {

struct Plane {
    float a, b, c, d;
};

// The six clip planes of a view-projection matrix, pointing inwards.
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int r) { return std::array<float, 4>{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    const auto r0 = row(0);
    const auto r1 = row(1);
    const auto r2 = row(2);
    const auto r3 = row(3);
    std::array<Plane, 6> planes{};
    for (int i = 0; i < 3; ++i) {
        const auto& r = i == 0 ? r0 : (i == 1 ? r1 : r2);
        planes[static_cast<std::size_t>(i * 2)] = {r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]};
        planes[static_cast<std::size_t>(i * 2 + 1)] = {r3[0] - r[0], r3[1] - r[1], r3[2] - r[2],
                                                       r3[3] - r[3]};
    }
    for (Plane& p : planes) {
        const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (length > 0) p = {p.a / length, p.b / length, p.c / length, p.d / length};
    }
    return planes;
}

bool SphereVisible(const std::array<Plane, 6>& planes, const Vec3& center, float radius) {
    for (const Plane& p : planes)
        if (p.a * center.x + p.b * center.y + p.c * center.z + p.d < -radius) return false;
    return true;
}

bool OnLayer(const SceneObject& object, std::uint32_t mask) {
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

bool HasWeights(const MeshRenderer& renderer) {
    for (float weight : renderer.BlendShapeWeights())
        if (weight != 0.0f) return true;
    return false;
}

}  // namespace

float MeshBatcher::PrimitiveRadius(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return 0.8661f;  // half the cube's diagonal
        case MeshKind::Sphere:
        case MeshKind::Capsule:
            return 0.5f;
        case MeshKind::Cylinder:
        case MeshKind::Plane:
        case MeshKind::Quad:
            return 0.7072f;
        case MeshKind::Custom:
            break;
    }
    return 0;
}

bool MeshBatcher::SameDraw(const Item& a, const Item& b) {
    return a.kind == b.kind && a.detail == b.detail && (a.kind != MeshKind::Custom || a.mesh == b.mesh) &&
           a.texture == b.texture && !a.morphed && !b.morphed;
}

void MeshBatcher::Build(const RenderWorld& world, const View& view) {
    items.clear();
    instances.clear();
    opaque.clear();
    transparent.clear();
    const std::array<Plane, 6> planes = FrustumPlanes(view.viewProjection);

    std::uint32_t order = 0;
    for (const MeshRenderer* renderer : world.MeshRenderers()) {
        ++order;
        if (!renderer) continue;
        const Mesh* mesh = renderer->GetMesh().get();
        if (!mesh || !OnLayer(renderer->Object(), view.cullingMask)) continue;
        const Mat4& model = renderer->GetTransform().LocalToWorld();
        const Vec3 a = model.Column(0);
        const Vec3 b = model.Column(1);
        const Vec3 c = model.Column(2);
        if (std::fabs(Vec3::Dot(a, Vec3::Cross(b, c))) < 1e-12f) continue;  // flattened to nothing
        const Vec3 center = model.Translation();
        const float depth = Vec3::Dot(center - view.position, view.forward);
        MeshGeometry::Detail detail = MeshGeometry::Detail::Full;
        const float scale = std::sqrt(std::max({a.SqrLength(), b.SqrLength(), c.SqrLength()}));
        if (mesh->Kind() == MeshKind::Custom) {
            // Models are culled by the sphere round their origin that holds every vertex.
            if (!SphereVisible(planes, center, mesh->BoundingRadius() * scale)) continue;
        } else {
            const float radius = PrimitiveRadius(mesh->Kind()) * scale;
            if (!SphereVisible(planes, center, radius)) continue;
            const bool round = mesh->Kind() == MeshKind::Sphere || mesh->Kind() == MeshKind::Cylinder ||
                               mesh->Kind() == MeshKind::Capsule;
            if (round && depth > radius && radius * view.pixelsPerUnit < kCoarseBelowPixels * depth)
                detail = MeshGeometry::Detail::Coarse;
        }
        const Material* material = renderer->DrawnMaterial();
        const RenderTexture* texture =
            material && material->renderTexture && material->renderTexture->IsCreated()
                ? material->renderTexture.get()
                : nullptr;
        items.push_back({renderer, mesh, texture, mesh->Kind(), detail,
                         material && material->renderMode == RenderMode::Transparent,
                         mesh->BlendShapeCount() > 0 && HasWeights(*renderer), depth, order, model});
    }

    // Opaque first, grouped by what they draw; then transparent far to near. The list
    // position breaks ties, so the order is the same every run (and std::sort, unlike
    // the stable algorithms, needs no scratch memory).
    std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
        if (x.transparent != y.transparent) return y.transparent;
        if (x.transparent) {
            if (x.depth != y.depth) return x.depth > y.depth;
            return x.order < y.order;
        }
        if (x.kind != y.kind) return x.kind < y.kind;
        if (x.detail != y.detail) return x.detail < y.detail;
        if (x.kind == MeshKind::Custom && x.mesh != y.mesh) return std::less<const Mesh*>()(x.mesh, y.mesh);
        if (x.texture != y.texture) return std::less<const RenderTexture*>()(x.texture, y.texture);
        if (x.morphed != y.morphed) return y.morphed;
        // Near to far within a draw, so the depth test rejects hidden fragments early.
        if (x.depth != y.depth) return x.depth < y.depth;
        return x.order < y.order;
    });
    const auto firstTransparent =
        std::find_if(items.begin(), items.end(), [](const Item& i) { return i.transparent; });

    for (const Item& item : items) Emit(item);
    const auto split = static_cast<std::size_t>(firstTransparent - items.begin());
    Group(0, split, opaque);
    Group(split, items.size(), transparent);
}

void MeshBatcher::Emit(const Item& item) {
    Instance instance{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) instance.model[column * 4 + row] = item.model.m[column][row];
    // The inverse transpose of the placement's 3x3 part keeps normals upright under
    // non-uniform scale: its columns are the cross products of the other two columns.
    const Vec3 a = item.model.Column(0);
    const Vec3 b = item.model.Column(1);
    const Vec3 c = item.model.Column(2);
    const float inverseDet = 1.0f / Vec3::Dot(a, Vec3::Cross(b, c));
    const std::array<Vec3, 3> normal{Vec3::Cross(b, c) * inverseDet, Vec3::Cross(c, a) * inverseDet,
                                     Vec3::Cross(a, b) * inverseDet};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            instance.normal[column * 3 + row] = normal[static_cast<std::size_t>(column)][row];
    const Material* material = item.renderer->DrawnMaterial();
    const Color color = material ? material->color : Color::White();
    const Color emission = material ? material->emission : Color::Black();
    instance.color[0] = color.r;
    instance.color[1] = color.g;
    instance.color[2] = color.b;
    instance.color[3] = color.a;
    instance.emission[0] = emission.r;
    instance.emission[1] = emission.g;
    instance.emission[2] = emission.b;
    instances.push_back(instance);
}

void MeshBatcher::Group(std::size_t begin, std::size_t end, std::vector<Draw>& out) {
    for (std::size_t i = begin; i < end; ++i) {
        const Item& item = items[i];
        if (i > begin && SameDraw(items[i - 1], item)) {
            ++out.back().instanceCount;
            continue;
        }
        out.push_back({item.kind, item.detail, item.mesh, item.texture, item.renderer, item.morphed,
                       static_cast<std::uint32_t>(i), 1});
    }
}

}  // namespace epoch
