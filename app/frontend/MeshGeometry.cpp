#include "app/frontend/MeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/math/MathUtil.h"

namespace epoch {

namespace {

// Low-poly tessellation: round shapes read as round at phone sizes without
// costing the software renderer many vertices. Segments come in fours and sphere
// rings in twos, so the shapes reach the unit cube's faces exactly.
struct Tessellation {
    int roundSegments;
    int sphereRings;
    int capsuleCapRings;
};
constexpr Tessellation kFull{12, 6, 3};
constexpr Tessellation kCoarse{8, 4, 2};

const Tessellation& Cut(MeshGeometry::Detail detail) {
    return detail == MeshGeometry::Detail::Coarse ? kCoarse : kFull;
}

}  // namespace

MeshGeometry MeshGeometry::Primitive(MeshKind kind, Detail detail) {
    switch (kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Sphere:
            return Sphere(detail);
        case MeshKind::Cylinder:
            return Cylinder(detail);
        case MeshKind::Capsule:
            return Capsule(detail);
        case MeshKind::Plane:
            return Plane();
        case MeshKind::Quad:
            return Quad();
        case MeshKind::Custom:
            break;
    }
    return {};
}

MeshGeometry MeshGeometry::FromMesh(const Mesh& mesh) {
    if (mesh.Kind() != MeshKind::Custom) return Primitive(mesh.Kind());
    MeshGeometry geometry;
    geometry.positions = mesh.Positions();
    geometry.indices = mesh.Indices();
    geometry.colors = mesh.Colors();
    if (mesh.Normals().size() == mesh.Positions().size())
        geometry.normals = mesh.Normals();
    else
        SmoothNormals(geometry.positions, geometry.indices, geometry.normals);
    geometry.uvs.reserve(geometry.positions.size());
    for (const Vec3& p : geometry.positions) geometry.uvs.push_back({p.x + 0.5f, p.y + 0.5f});
    // Models may close round volumes wound inwards (their front faces looking in);
    // turned over, they are culled like closed shapes instead of drawn from both sides.
    if (geometry.VertexCount() <= kTurnOutwardVertices) geometry.TurnOutward();
    return geometry;
}

void MeshGeometry::SmoothNormals(const std::vector<Vec3>& positions,
                                 const std::vector<std::uint32_t>& indices, std::vector<Vec3>& out) {
    out.assign(positions.size(), Vec3::Zero());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t];
        const std::uint32_t b = indices[t + 1];
        const std::uint32_t c = indices[t + 2];
        // The cross product's length is twice the area, which weights the sum.
        const Vec3 face = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        out[a] += face;
        out[b] += face;
        out[c] += face;
    }
    for (Vec3& n : out) n = n.SqrLength() > 1e-20f ? n.Normalized() : Vec3::Up();
}

float MeshGeometry::BoundingRadius() const {
    float radius = 0;
    for (const Vec3& p : positions) radius = std::max(radius, p.Length());
    return radius;
}

void MeshGeometry::AddVertex(const Vec3& position, const Vec3& normal, Vec2 uv) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
}

void MeshGeometry::AddFace(const Vec3& center, const Vec3& normal, const Vec3& right, const Vec3& up) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    AddVertex(center - right - up, normal, {0, 0});
    AddVertex(center + right - up, normal, {1, 0});
    AddVertex(center + right + up, normal, {1, 1});
    AddVertex(center - right + up, normal, {0, 1});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshGeometry::AddLathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& profileNormals,
                            int segments) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    const auto rings = static_cast<std::uint32_t>(profile.size());
    const auto columns = static_cast<std::uint32_t>(segments + 1);  // the seam is doubled for its coordinates
    for (std::uint32_t ring = 0; ring < rings; ++ring) {
        const Vec2 p = profile[ring];
        const Vec2 n = profileNormals[ring];
        for (std::uint32_t s = 0; s < columns; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float angle = u * 2.0f * math::Pi;
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            AddVertex({p.x * c, p.y, p.x * sn}, Vec3{n.x * c, n.y, n.x * sn}.Normalized(),
                      {u, rings > 1 ? static_cast<float>(ring) / static_cast<float>(rings - 1) : 0.0f});
        }
    }
    for (std::uint32_t ring = 0; ring + 1 < rings; ++ring)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = base + ring * columns + s;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + columns;
            const std::uint32_t d = c + 1;
            // Skip the sliver triangles that collapse at a pole.
            if (profile[ring].x > 0) indices.insert(indices.end(), {a, b, d});
            if (profile[ring + 1].x > 0) indices.insert(indices.end(), {a, d, c});
        }
}

void MeshGeometry::OrientTriangles() {
    // The world is left-handed, so a triangle that winds counter-clockwise seen
    // from outside has its edge cross product pointing inwards.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = positions[indices[t]];
        const Vec3& b = positions[indices[t + 1]];
        const Vec3& c = positions[indices[t + 2]];
        const Vec3 outward = normals[indices[t]] + normals[indices[t + 1]] + normals[indices[t + 2]];
        if (Vec3::Dot(Vec3::Cross(b - a, c - a), outward) > 0) std::swap(indices[t + 1], indices[t + 2]);
    }
}

MeshGeometry MeshGeometry::Box() {
    MeshGeometry g;
    const float h = 0.5f;
    g.AddFace({0, 0, -h}, {0, 0, -1}, {h, 0, 0}, {0, h, 0});
    g.AddFace({0, 0, h}, {0, 0, 1}, {-h, 0, 0}, {0, h, 0});
    g.AddFace({-h, 0, 0}, {-1, 0, 0}, {0, 0, -h}, {0, h, 0});
    g.AddFace({h, 0, 0}, {1, 0, 0}, {0, 0, h}, {0, h, 0});
    g.AddFace({0, h, 0}, {0, 1, 0}, {h, 0, 0}, {0, 0, h});
    g.AddFace({0, -h, 0}, {0, -1, 0}, {h, 0, 0}, {0, 0, -h});
    g.OrientTriangles();
    return g;
}

MeshGeometry MeshGeometry::Sphere(Detail detail) {
    const int rings = Cut(detail).sphereRings;
    MeshGeometry g;
    std::vector<Vec2> profile;
    std::vector<Vec2> normals;
    for (int ring = 0; ring <= rings; ++ring) {
        const float angle = -0.5f * math::Pi + math::Pi * static_cast<float>(ring) / rings;
        const float r = ring == 0 || ring == rings ? 0.0f : 0.5f * std::cos(angle);
        profile.push_back({r, 0.5f * std::sin(angle)});
        normals.push_back({std::cos(angle), std::sin(angle)});
    }
    g.AddLathe(profile, normals, Cut(detail).roundSegments);
    g.OrientTriangles();
    return g;
}

MeshGeometry MeshGeometry::Cylinder(Detail detail) {
    const int segments = Cut(detail).roundSegments;
    MeshGeometry g;
    g.AddLathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}}, segments);
    g.AddLathe({{0, 0.5f}, {0.5f, 0.5f}}, {{0, 1}, {0, 1}}, segments);
    g.AddLathe({{0, -0.5f}, {0.5f, -0.5f}}, {{0, -1}, {0, -1}}, segments);
    g.OrientTriangles();
    return g;
}

MeshGeometry MeshGeometry::Capsule(Detail detail) {
    const int capRings = Cut(detail).capsuleCapRings;
    MeshGeometry g;
    const float radius = 0.25f;
    const float halfBody = 0.5f - radius;
    std::vector<Vec2> profile;
    std::vector<Vec2> normals;
    // Bottom cap from the pole up to the equator, then the top cap from its equator to the pole.
    for (int ring = 0; ring <= capRings; ++ring) {
        const float angle = -0.5f * math::Pi + 0.5f * math::Pi * static_cast<float>(ring) / capRings;
        profile.push_back(
            {ring == 0 ? 0.0f : radius * std::cos(angle), -halfBody + radius * std::sin(angle)});
        normals.push_back({std::cos(angle), std::sin(angle)});
    }
    for (int ring = 0; ring <= capRings; ++ring) {
        const float angle = 0.5f * math::Pi * static_cast<float>(ring) / capRings;
        profile.push_back(
            {ring == capRings ? 0.0f : radius * std::cos(angle), halfBody + radius * std::sin(angle)});
        normals.push_back({std::cos(angle), std::sin(angle)});
    }
    g.AddLathe(profile, normals, Cut(detail).roundSegments);
    g.OrientTriangles();
    return g;
}

MeshGeometry MeshGeometry::Plane() {
    MeshGeometry g;
    g.AddFace({0, 0, 0}, {0, 1, 0}, {0.5f, 0, 0}, {0, 0, 0.5f});
    g.OrientTriangles();
    return g;
}

MeshGeometry MeshGeometry::Quad() {
    MeshGeometry g;
    g.AddFace({0, 0, 0}, {0, 0, -1}, {0.5f, 0, 0}, {0, 0.5f, 0});
    g.OrientTriangles();
    return g;
}

namespace {

// A triangle's plane, its unit normal and distance from the origin in thousandths.
using PlaneKeyType = std::tuple<long, long, long, long>;
PlaneKeyType PlaneKey(const Vec3& p, const Vec3& q, const Vec3& r) {
    const Vec3 n = Vec3::Cross(q - p, r - p).Normalized();
    return {std::lround(n.x * 1e3f), std::lround(n.y * 1e3f), std::lround(n.z * 1e3f),
            std::lround(Vec3::Dot(n, p) * 1e3f)};
}

}  // namespace

MeshGeometry::Closure MeshGeometry::Closing() const {
    if (indices.size() < 12 || indices.size() % 3 != 0) return Closure::Open;
    // Vertices are split per face for flat normals and colours: weld them by position.
    auto key = [](const Vec3& p) {
        return std::tuple<long, long, long>(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                            std::lround(p.z * 1e4f));
    };
    std::map<std::tuple<long, long, long>, std::uint32_t> welded;
    std::vector<std::uint32_t> id(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        id[i] = welded.emplace(key(positions[i]), static_cast<std::uint32_t>(welded.size())).first->second;
    // Each closed part must face out on its own: a part wound inwards beside others
    // wound outwards could still sum to a volume of the right sign. The world is
    // left-handed, so a part facing out sums to a negative triple product.
    std::vector<std::uint32_t> part(welded.size());
    for (std::size_t i = 0; i < part.size(); ++i) part[i] = static_cast<std::uint32_t>(i);
    auto root = [&part](std::uint32_t v) {
        while (part[v] != v) v = part[v] = part[part[v]];
        return v;
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    std::vector<std::pair<std::uint32_t, double>> triangleVolumes;
    // Each triangle's plane and a vertex of its part.
    std::vector<std::pair<PlaneKeyType, std::uint32_t>> planes;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) return Closure::Open;
        const std::uint32_t corner[3] = {id[a], id[b], id[c]};
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) continue;
        for (int e = 0; e < 3; ++e) {
            if (++edges[{corner[e], corner[(e + 1) % 3]}] > 1) return Closure::Open;
            part[root(corner[e])] = root(corner[(e + 1) % 3]);
        }
        const Vec3& p = positions[a];
        const Vec3& q = positions[b];
        const Vec3& r = positions[c];
        const double volume =
            static_cast<double>(p.x) * (static_cast<double>(q.y) * r.z - static_cast<double>(q.z) * r.y) -
            static_cast<double>(p.y) * (static_cast<double>(q.x) * r.z - static_cast<double>(q.z) * r.x) +
            static_cast<double>(p.z) * (static_cast<double>(q.x) * r.y - static_cast<double>(q.y) * r.x);
        triangleVolumes.emplace_back(corner[0], volume);
        planes.push_back({PlaneKey(p, q, r), corner[0]});
    }
    if (edges.empty()) return Closure::Open;
    for (const auto& entry : edges)
        if (edges.find({entry.first.second, entry.first.first}) == edges.end()) return Closure::Open;
    std::map<std::uint32_t, double> partVolumes;
    for (const auto& [vertex, volume] : triangleVolumes) partVolumes[root(vertex)] += volume;
    bool outward = false;
    bool inward = false;
    for (const auto& entry : partVolumes) {
        if (entry.second < 0)
            outward = true;
        else if (entry.second > 0)
            inward = true;
        else
            return Closure::Open;  // no volume: a sheet folded onto itself
    }
    if (outward && inward) return Closure::Mixed;
    // Two parts that meet face to face have a hidden face in the plane of a visible
    // one, and which of the two shows is up to the depth test's tie: drawn from both
    // sides the hidden one may win it, so culling it would change the picture.
    std::map<PlaneKeyType, std::uint32_t> partOfPlane;
    for (auto& [plane, vertex] : planes) {
        vertex = root(vertex);
        partOfPlane.emplace(plane, vertex);
    }
    for (const auto& [plane, owner] : planes) {
        const auto [nx, ny, nz, d] = plane;
        for (auto found = partOfPlane.lower_bound({-nx, -ny, -nz, -d - 1});
             found != partOfPlane.end() && found->first <= PlaneKeyType{-nx, -ny, -nz, -d + 1}; ++found)
            if (found->second != owner) return Closure::Touching;
    }
    return outward ? Closure::Outward : Closure::Inward;
}

bool MeshGeometry::TurnOutward() {
    if (Closing() != Closure::Inward) return false;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    return true;
}

}  // namespace epoch
