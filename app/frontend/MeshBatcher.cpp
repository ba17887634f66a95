/*
 * Turns one camera's view of the renderer list into instance, vertex and index arrays, plus opaque
 * and transparent lists of draws that hold offsets into them. Build clears the previous result,
 * turns each renderer that survives culling into an Item, sorts the items and passes the opaque
 * front part to BuildOpaque and the rest to BuildTransparent. Both walk runs of neighbouring items
 * that SameDraw accepts and send them to AddInstanced or Merge, so the sort order decides what can
 * share a draw. Items point into the kept geometry, so an entry in use must not be erased while a
 * build is running.
 */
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

// A point is on the inner side when a*x + b*y + c*z + d is at least 0. Once (a, b, c) has unit
// length, that sum is the signed distance in world units.
struct Plane {
    float a, b, c, d;
};

// The six clip planes of a view-projection matrix, pointing inwards.
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    // The matrix is stored as m[column][row], so a row has to be gathered across the four columns.
    auto row = [&](int r) { return std::array<float, 4>{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    const auto r0 = row(0);
    const auto r1 = row(1);
    const auto r2 = row(2);
    const auto r3 = row(3);
    std::array<Plane, 6> planes{};
    // A clip-space point is inside when -w <= x, y, z <= w. Each axis therefore gives two planes,
    // w + axis >= 0 and w - axis >= 0, built from row 3 plus or minus that axis's row.
    for (int i = 0; i < 3; ++i) {
        const auto& r = i == 0 ? r0 : (i == 1 ? r1 : r2);
        planes[static_cast<std::size_t>(i * 2)] = {r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]};
        planes[static_cast<std::size_t>(i * 2 + 1)] = {r3[0] - r[0], r3[1] - r[1], r3[2] - r[2],
                                                       r3[3] - r[3]};
    }
    for (Plane& p : planes) {
        // SphereVisible compares the plane sum with a radius, which only works when the normal has
        // unit length. A zero normal is left as it is to avoid dividing by zero.
        const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (length > 0) p = {p.a / length, p.b / length, p.c / length, p.d / length};
    }
    return planes;
}

// Rejects a sphere only when it lies wholly behind one plane. The test is conservative: a sphere
// near a frustum corner can pass although it is outside, but one that reaches into the view is
// kept.
bool SphereVisible(const std::array<Plane, 6>& planes, const Vec3& center, float radius) {
    for (const Plane& p : planes)
        if (p.a * center.x + p.b * center.y + p.c * center.z + p.d < -radius) return false;
    return true;
}

// The range test comes before the shift because shifting a 32-bit value by a negative count or by
// 32 and more is undefined. Layers outside 0 to 31 match no mask.
bool OnLayer(const SceneObject& object, std::uint32_t mask) {
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

bool HasWeights(const MeshRenderer& renderer) {
    for (float weight : renderer.BlendShapeWeights())
        if (weight != 0.0f) return true;
    return false;
}

// The columns of the inverse transpose of the placement's 3x3 part, which keeps
// normals upright under non-uniform scale: the cross products of the other two columns.
std::array<Vec3, 3> NormalColumns(const Mat4& model) {
    // With a scale of (2, 1, 1) the determinant is 2 and b x c is (1, 0, 0), so the first result
    // column is (0.5, 0, 0): normals shrink along the axis that was stretched.
    const Vec3 a = model.Column(0);
    const Vec3 b = model.Column(1);
    const Vec3 c = model.Column(2);
    // The division relies on Build having dropped placements whose determinant is nearly zero. The
    // sign is kept, so normals of a mirrored placement still point outwards.
    const float inverseDet = 1.0f / Vec3::Dot(a, Vec3::Cross(b, c));
    return {Vec3::Cross(b, c) * inverseDet, Vec3::Cross(c, a) * inverseDet, Vec3::Cross(a, b) * inverseDet};
}

}  // namespace

// Fills the whole table up front, indexed by the numeric values of MeshKind and Detail.
// MergeGeometry can then hand out pointers into it, since nothing changes the table later.
MeshBatcher::MeshBatcher() {
    for (std::size_t kind = 0; kind < primitiveGeometry.size(); ++kind)
        for (std::size_t detail = 0; detail < primitiveGeometry[kind].size(); ++detail)
            primitiveGeometry[kind][detail] = MeshGeometry::Primitive(
                static_cast<MeshKind>(kind), static_cast<MeshGeometry::Detail>(detail));
}

// The constants are rounded up (half the square root of 3 is about 0.86603, the root of 0.5 about
// 0.70711), so rounding cannot make a sphere too small and cull a visible corner. Custom yields 0
// because Build takes that radius from the mesh itself.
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

// For Custom this is only the starting assumption: Build makes such a model single-sided when
// MergeGeometry reports it closed.
bool MeshBatcher::DoubleSided(MeshKind kind) {
    return kind == MeshKind::Plane || kind == MeshKind::Quad || kind == MeshKind::Custom;
}

// closedModel is written only for a Custom mesh that passes the first size test, so the caller
// must set it beforehand. It can be set even when the result is nullptr. Returned pointers survive
// later insertions, since an unordered_map does not move its elements when it rehashes.
const MeshGeometry* MeshBatcher::MergeGeometry(const MeshRenderer& renderer, MeshGeometry::Detail detail,
                                               bool* closedModel) {
    const std::shared_ptr<const Mesh>& mesh = renderer.GetMesh();
    const MeshGeometry* geometry = nullptr;
    if (mesh->Kind() != MeshKind::Custom) {
        geometry =
            &primitiveGeometry[static_cast<std::size_t>(mesh->Kind())][static_cast<std::size_t>(detail)];
    } else {
        // Tested before the conversion so that a large mesh is never copied. As closedModel stays
        // untouched here, such a model is drawn from both sides.
        if (mesh->VertexCount() > kMergeMeshVertices) return nullptr;
        auto found = dataGeometry.find(mesh.get());
        // An expired owner means the mesh died and another one now lives at its address.
        if (found != dataGeometry.end() && found->second.owner.expired()) {
            dataGeometry.erase(found);
            found = dataGeometry.end();
        }
        if (found == dataGeometry.end()) {
            MeshGeometry made = MeshGeometry::FromMesh(*mesh);
            const bool closed = made.IsClosedOutward();
            // The entry holds the mesh through a weak pointer, so keeping its geometry does not
            // keep the mesh alive.
            found = dataGeometry.emplace(mesh.get(), KeptGeometry{mesh, std::move(made), closed}).first;
        }
        geometry = &found->second.geometry;
        if (closedModel) *closedModel = found->second.closed;
    }
    // The limit is applied again to the converted geometry, whose vertex count is what a merge
    // would really write. Geometry without indices is refused because it would add nothing to a
    // draw.
    return geometry->VertexCount() <= kMergeMeshVertices && geometry->IndexCount() > 0 ? geometry : nullptr;
}

// Build replaces a dead entry only when a new mesh turns up at the same address; the others stay
// until this is called. Erasing returns the next iterator, so the loop must not advance again in
// that case.
void MeshBatcher::Sweep() {
    for (auto it = dataGeometry.begin(); it != dataGeometry.end();) {
        if (it->second.owner.expired())
            it = dataGeometry.erase(it);
        else
            ++it;
    }
}

// Built-in shapes ignore the mesh pointer, since kind and detail already fix their geometry.
// Colour and emission are left out because they travel with each instance or vertex. A morphed
// item matches nothing, not even another item with the same mesh, so it always forms a run of one.
bool MeshBatcher::SameDraw(const Item& a, const Item& b) {
    return a.kind == b.kind && a.detail == b.detail && (a.kind != MeshKind::Custom || a.mesh == b.mesh) &&
           a.texture == b.texture && a.doubleSided == b.doubleSided && a.backdrop == b.backdrop &&
           !a.morphed && !b.morphed;
}

void MeshBatcher::Build(const RenderWorld& world, const View& view) {
    items.clear();
    mergedCount = 0;
    instances.clear();
    mergedVertices.clear();
    mergedIndices.clear();
    opaque.clear();
    transparent.clear();
    const std::array<Plane, 6> planes = FrustumPlanes(view.viewProjection);

    std::uint32_t order = 0;
    for (const MeshRenderer* renderer : world.MeshRenderers()) {
        // Counted before any renderer is skipped, so the number is the place in the world's list
        // whatever gets culled.
        ++order;
        if (!renderer) continue;
        const Mesh* mesh = renderer->GetMesh().get();
        if (!mesh || !OnLayer(renderer->Object(), view.cullingMask)) continue;
        const Mat4& model = renderer->GetTransform().LocalToWorld();
        const Vec3 a = model.Column(0);
        const Vec3 b = model.Column(1);
        const Vec3 c = model.Column(2);
        const float determinant = Vec3::Dot(a, Vec3::Cross(b, c));
        // Also protects NormalColumns from dividing by zero. The determinant is a volume, so a
        // uniform scale of 0.00005 (1.25e-13) is dropped as well.
        if (std::fabs(determinant) < 1e-12f) continue;  // flattened to nothing
        const Vec3 center = model.Translation();
        // Distance along the view axis, not to the camera's position; it is negative for a centre
        // behind the camera.
        const float depth = Vec3::Dot(center - view.position, view.forward);
        MeshGeometry::Detail detail = MeshGeometry::Detail::Full;
        // The longest column is the largest stretch of any axis: a sphere of radius 0.5 scaled by
        // (1, 3, 2) gets radius 1.5.
        const float scale = std::sqrt(std::max({a.SqrLength(), b.SqrLength(), c.SqrLength()}));
        // Models are culled by the sphere round their origin that holds every vertex.
        const float radius =
            (mesh->Kind() == MeshKind::Custom ? mesh->BoundingRadius() : PrimitiveRadius(mesh->Kind())) *
            scale;
        if (!SphereVisible(planes, center, radius)) continue;
        if (view.hiddenBeyond > 0) {
            // Adding the radius keeps a renderer whose near side is still within the limit. With a
            // limit of 100 and a radius of 5, it is skipped once its centre is more than 105 away.
            const float reach = view.hiddenBeyond + radius;
            if ((center - view.position).SqrLength() > reach * reach) continue;
        }
        if (mesh->Kind() != MeshKind::Custom) {
            const bool round = mesh->Kind() == MeshKind::Sphere || mesh->Kind() == MeshKind::Cylinder ||
                               mesh->Kind() == MeshKind::Capsule;
            // The projected radius is radius * pixelsPerUnit / depth, compared here without
            // dividing. With 500 pixels per unit and a radius of 0.5, the coarse cut starts beyond
            // a depth of about 10.4. Requiring depth > radius keeps full detail when the camera is
            // close to or inside the sphere.
            if (round && view.pixelsPerUnit > 0 && depth > radius &&
                radius * view.pixelsPerUnit < kCoarseBelowPixels * depth)
                detail = MeshGeometry::Detail::Coarse;
        }
        const Material* material = renderer->DrawnMaterial();
        const RenderTexture* texture =
            material && material->renderTexture && material->renderTexture->IsCreated()
                ? material->renderTexture.get()
                : nullptr;
        // A mesh that has blend shapes but only zero weights counts as unmorphed, so it can still
        // share a draw.
        const bool morphed = mesh->BlendShapeCount() > 0 && HasWeights(*renderer);
        bool closedModel = false;
        // An item showing a camera picture gets no geometry, which is what bars it from merging.
        // Its closedModel stays false, so a Custom mesh with such a picture is drawn from both
        // sides.
        const MeshGeometry* geometry = texture ? nullptr : MergeGeometry(*renderer, detail, &closedModel);
        const bool seeThrough = material && material->renderMode == RenderMode::Transparent;
        items.push_back({renderer, mesh, texture, mesh->Kind(), detail, seeThrough, morphed, depth, radius,
                         !seeThrough && radius >= kBackdropRadius, order, model, geometry, false,
                         // A mirrored placement turns the winding over: such a renderer is
                         // drawn from both sides rather than culled on its wrong side.
                         determinant < 0 || (DoubleSided(mesh->Kind()) &&
                                             !(mesh->Kind() == MeshKind::Custom && closedModel))});
    }

    // Opaque first, grouped by what they draw; then transparent far to near. The list
    // position breaks ties, so the order is the same every run (and std::sort, unlike
    // the stable algorithms, needs no scratch memory).
    std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
        // True only when x is the opaque one, which puts all opaque items in front.
        if (x.transparent != y.transparent) return y.transparent;
        if (x.transparent) {
            if (x.depth != y.depth) return x.depth > y.depth;
            return x.order < y.order;
        }
        // The backdrop last, smaller first (the road's pieces before the terrain).
        if (x.backdrop != y.backdrop) return y.backdrop;
        // Radius outranks shape here, so equal shapes of different sizes may be separated: a box
        // of radius 60, a plane of 70 and a box of 80 take three draws.
        if (x.backdrop && x.radius != y.radius) return x.radius < y.radius;
        // The keys from here to morphed cover the fields SameDraw compares, so that matching items
        // end up next to each other. A field added to SameDraw needs a key here too, or its groups
        // fall apart into extra draws.
        if (x.kind != y.kind) return x.kind < y.kind;
        if (x.detail != y.detail) return x.detail < y.detail;
        // std::less gives a total order for unrelated pointers, which the built-in < does not
        // guarantee and std::sort needs.
        if (x.kind == MeshKind::Custom && x.mesh != y.mesh) return std::less<const Mesh*>()(x.mesh, y.mesh);
        if (x.texture != y.texture) return std::less<const RenderTexture*>()(x.texture, y.texture);
        if (x.doubleSided != y.doubleSided) return y.doubleSided;
        if (x.morphed != y.morphed) return y.morphed;
        // Near to far within a draw, so the depth test rejects hidden fragments early.
        if (x.depth != y.depth) return x.depth < y.depth;
        return x.order < y.order;
    });
    const auto firstTransparent =
        std::find_if(items.begin(), items.end(), [](const Item& i) { return i.transparent; });

    // Equals items.size() when nothing is transparent, which leaves BuildTransparent an empty
    // range.
    const auto split = static_cast<std::size_t>(firstTransparent - items.begin());
    BuildOpaque(split);
    BuildTransparent(split, items.size());
}

void MeshBatcher::BuildOpaque(std::size_t end) {
    // Mark the small groups, counting them by sidedness.
    int mergeable[2] = {0, 0};
    // Each pass takes one maximal run [begin, next) of items that would share an instanced draw.
    // Comparing neighbours is enough, as the sort has placed matching items together.
    for (std::size_t begin = 0; begin < end;) {
        std::size_t next = begin + 1;
        while (next < end && SameDraw(items[next - 1], items[next])) ++next;
        const Item& first = items[begin];
        // The first item speaks for the run, since items of the same draw share their geometry.
        // For a 24-vertex shape, 85 instances (2040 vertices) are merged, while 86 (2064) stay
        // instanced.
        if (first.geometry && !first.backdrop &&
            static_cast<std::size_t>(first.geometry->VertexCount()) * (next - begin) <=
                static_cast<std::size_t>(kMergeGroupVertices)) {
            // Counts groups, not items, because each group saved is one draw saved.
            ++mergeable[first.doubleSided ? 1 : 0];
            for (std::size_t i = begin; i < next; ++i) items[i].merged = true;
        }
        begin = next;
    }
    // One small group alone saves no draw by merging: it stays instanced.
    for (std::size_t i = 0; i < end; ++i)
        if (items[i].merged && mergeable[items[i].doubleSided ? 1 : 0] < 2) items[i].merged = false;
    // The merged draws first: small things, often near, whose pixels hide the rest.
    for (const bool doubleSided : {false, true})
        if (mergeable[doubleSided ? 1 : 0] >= 2) Merge(0, end, doubleSided, false, opaque);
    // Goes through the leftovers in sorted order, which keeps the backdrop at the end of the list.
    for (std::size_t i = 0; i < end; ++i)
        if (!items[i].merged) AddInstanced(i, opaque);
}

void MeshBatcher::BuildTransparent(std::size_t begin, std::size_t end) {
    // The loop header does not advance i; both paths below do, by a merged run or by the items
    // they add as instances.
    for (std::size_t i = begin; i < end;) {
        std::size_t run = i;
        bool severalDraws = false;
        // The run ends at the first item without geometry, since that one cannot be merged and
        // must keep its place in the blending order.
        while (run < end && items[run].geometry) {
            if (run > i && !SameDraw(items[run - 1], items[run])) severalDraws = true;
            ++run;
        }
        // Neighbours in the far to near order that would take two draws or more take
        // one; a run of one shape stays instanced.
        if (severalDraws) {
            // One draw has one culling setting, so the whole run is drawn double-sided; otherwise
            // flat or mirrored items in it would lose faces.
            Merge(i, run, true, true, transparent);
            i = run;
            continue;
        }
        // When item i itself has no geometry, run equals i. Taking at least i + 1 adds that item
        // alone and keeps the outer loop moving.
        for (const std::size_t last = std::max(run, i + 1); i < last; ++i) AddInstanced(i, transparent);
    }
}

void MeshBatcher::AddInstanced(std::size_t i, std::vector<Draw>& out) {
    const Item& item = items[i];
    // Extending the last draw is right only if it holds the item just before this one. The empty
    // test matters for the first transparent item, whose neighbour in items is an opaque one drawn
    // from another list; the merged tests keep instances out of a merged draw.
    if (i > 0 && !items[i - 1].merged && !out.empty() && !out.back().merged && SameDraw(items[i - 1], item)) {
        Emit(item);
        ++out.back().instanceCount;
        return;
    }
    // The first instance index is read before Emit appends, so it names this item's own slot.
    // Later items of the draw must follow it without a gap.
    Draw draw{item.kind,
              item.detail,
              item.mesh,
              item.texture,
              item.renderer,
              item.morphed,
              static_cast<std::uint32_t>(instances.size()),
              1};
    draw.doubleSided = item.doubleSided;
    out.push_back(draw);
    Emit(item);
}

void MeshBatcher::Merge(std::size_t begin, std::size_t end, bool doubleSided, bool all,
                        std::vector<Draw>& out) {
    Draw draw;
    draw.merged = true;
    draw.doubleSided = doubleSided;
    draw.firstIndex = static_cast<std::uint32_t>(mergedIndices.size());
    for (std::size_t i = begin; i < end; ++i) {
        Item& item = items[i];
        if (!all && (!item.merged || item.doubleSided != doubleSided)) continue;
        // Only the first item taken fills these fields; the null renderer is the sign that none
        // has been taken yet.
        if (!draw.renderer) {
            draw.kind = item.kind;
            draw.detail = item.detail;
            draw.mesh = item.mesh;
            draw.renderer = item.renderer;
        }
        // Transparent items are first marked here, and AddInstanced relies on the mark to start a
        // new draw after a merged run.
        item.merged = true;
        ++mergedCount;
        EmitMerged(item);
    }
    // Everything appended since firstIndex belongs to this draw, so nothing else may add indices
    // while the loop runs.
    draw.indexCount = static_cast<std::uint32_t>(mergedIndices.size()) - draw.firstIndex;
    out.push_back(draw);
}

// Needs an item with geometry; both callers of Merge pick only such items.
void MeshBatcher::EmitMerged(const Item& item) {
    const MeshGeometry& geometry = *item.geometry;
    const Mat4& m = item.model;
    const std::array<Vec3, 3> normal = NormalColumns(m);
    const Material* material = item.renderer->DrawnMaterial();
    const Color color = material ? material->color : Color::White();
    const Color emission = material ? material->emission : Color::Black();
    // Paint is used only when there is one colour per vertex; otherwise white leaves the
    // material's colour unchanged.
    const bool painted = geometry.colors.size() == geometry.positions.size();
    // A morphed renderer's shapes are mixed in first (the normals stay the mesh's, as
    // for a morphed draw of its own).
    const std::vector<Vec3>* positions = &geometry.positions;
    if (item.morphed) {
        const std::vector<float>& weights = item.renderer->BlendShapeWeights();
        // The scratch list is overwritten by the next morphed item, so its positions must be used
        // up within this call. They are read by the same index as the normals and texture
        // coordinates and so must match the geometry's vertex order.
        item.mesh->MorphedPositions(weights.data(), static_cast<int>(weights.size()), morphScratch);
        positions = &morphScratch;
    }
    // Merged draws share one vertex list, so a mesh's own indices are shifted by the vertices
    // already there: after 24 vertices, index 3 becomes 27.
    const auto base = static_cast<std::uint32_t>(mergedVertices.size());
    for (std::size_t v = 0; v < geometry.positions.size(); ++v) {
        const Vec3& p = (*positions)[v];
        const Vec3& n = geometry.normals[v];
        const Vec3 worldNormal = normal[0] * n.x + normal[1] * n.y + normal[2] * n.z;
        const Color paint = painted ? geometry.colors[v] : Color::White();
        MergedVertex out;
        for (int row = 0; row < 3; ++row)
            out.position[row] = m.m[0][row] * p.x + m.m[1][row] * p.y + m.m[2][row] * p.z + m.m[3][row];
        out.normal[0] = worldNormal.x;
        out.normal[1] = worldNormal.y;
        out.normal[2] = worldNormal.z;
        out.uv[0] = geometry.uvs[v].x;
        out.uv[1] = geometry.uvs[v].y;
        out.color[0] = color.r * paint.r;
        out.color[1] = color.g * paint.g;
        out.color[2] = color.b * paint.b;
        out.color[3] = color.a * paint.a;
        out.emission[0] = emission.r;
        out.emission[1] = emission.g;
        out.emission[2] = emission.b;
        mergedVertices.push_back(out);
    }
    for (const std::uint32_t index : geometry.indices) mergedIndices.push_back(base + index);
}

// Flattens the placement column by column, which puts the translation in elements 12 to 14. The
// normal matrix follows as nine floats without padding.
void MeshBatcher::Emit(const Item& item) {
    Instance instance{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) instance.model[column * 4 + row] = item.model.m[column][row];
    const std::array<Vec3, 3> normal = NormalColumns(item.model);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            instance.normal[column * 3 + row] = normal[static_cast<std::size_t>(column)][row];
    // The same fallbacks as in EmitMerged, so a renderer without a material looks alike whether it
    // is merged or instanced.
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

}  // namespace epoch
