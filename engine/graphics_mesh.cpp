// Meshes made by code: the primitives, lathed shapes and the combining helpers.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/graphics.h"
#include "engine/maths.h"

namespace engine::mesh_builder {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Collects the vertices and indices of one shape until Make moves them into a Mesh, which leaves
// the builder empty. Shapes may add triangles in either winding, since Orient settles it from the
// normals.
struct Builder {
    std::vector<glm::vec3> p, n;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;
    uint32_t Vertex(glm::vec3 pos, glm::vec3 nor, glm::vec2 t) {
        p.push_back(pos), n.push_back(nor), uv.push_back(t);
        return static_cast<uint32_t>(p.size() - 1);
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { idx.insert(idx.end(), {a, b, c, a, c, d}); }
    // Every triangle's winding is made to agree with its vertex normals: front faces are those whose
    // cross(b - a, c - a) points outwards. Degenerate triangles are left alone.
    void Orient() {
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            glm::vec3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
            glm::vec3 f = glm::cross(b - a, c - a);
            if (glm::dot(f, f) < 1e-14f) continue;
            // The sum of the three vertex normals stands for outwards; swapping two corners
            // reverses the winding.
            if (glm::dot(f, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]) < 0) std::swap(idx[i + 1], idx[i + 2]);
        }
    }
    MeshPtr Make(std::string name) {
        Orient();
        auto m = std::make_shared<Mesh>(std::move(name));
        m->EditPositions() = std::move(p);
        m->EditNormals() = std::move(n);
        m->EditUvs() = std::move(uv);
        m->EditIndices() = std::move(idx);
        // Writing through the Edit accessors updates nothing else; this call computes the bounds
        // and the default sub-mesh range.
        m->MarkChanged();
        return m;
    }
};

// A profile point of a surface of revolution around y: radius, height, the 2D normal (radial, y)
// and the texture v. Consecutive points are joined by a band of quads.
struct ProfilePoint {
    float r, y, nr, ny, v;
};

// Makes one ring of vertices per profile point and joins neighbouring rings. The ends stay open,
// so a closed shape needs a profile that reaches radius 0, or a Disc. nr and ny must not both be
// 0, because the normal is normalised.
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
    segments = std::max(3, segments);
    std::vector<uint32_t> prev, cur;
    for (size_t k = 0; k < profile.size(); ++k) {
        const ProfilePoint& q = profile[k];
        cur.clear();
        // The ring has segments + 1 vertices: the last lies on the first but carries u = 1 instead
        // of 0, so the texture does not run backwards across the final quad. 24 segments make 25
        // vertices.
        for (int j = 0; j <= segments; ++j) {
            float a = 2 * kPi * j / segments;
            float ca = maths::Cos(a), sa = maths::Sin(a);
            glm::vec3 nor = glm::normalize(glm::vec3(q.nr * ca, q.ny, q.nr * sa));
            cur.push_back(b.Vertex({q.r * ca, q.y, q.r * sa}, nor, {static_cast<float>(j) / segments, q.v}));
        }
        if (k > 0)
            for (int j = 0; j < segments; ++j) b.Quad(prev[j], prev[j + 1], cur[j + 1], cur[j]);
        prev = cur;
    }
}

// Adds rim vertices of its own with a flat normal, which keeps the edge between cap and side
// sharp. The fan is built in the same order for ny = 1 and ny = -1, and Orient flips whichever
// needs it.
void Disc(Builder& b, float radius, float y, float ny, int segments) {
    segments = std::max(3, segments);
    uint32_t c = b.Vertex({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int j = 0; j <= segments; ++j) {
        float a = 2 * kPi * j / segments;
        ring.push_back(b.Vertex({radius * maths::Cos(a), y, radius * maths::Sin(a)}, {0, ny, 0},
                                {0.5f + 0.5f * maths::Cos(a), 0.5f + 0.5f * maths::Sin(a)}));
    }
    for (int j = 0; j < segments; ++j) b.idx.insert(b.idx.end(), {c, ring[j], ring[j + 1]});
}

void HemisphereProfile(std::vector<ProfilePoint>& out, float radius, float centerY, bool top, int rings, float v0, float v1) {
    rings = std::max(2, rings);
    for (int i = 0; i <= rings; ++i) {
        // Bottom: from the pole (-90°) up to the equator; top: from the equator to the pole.
        float t = static_cast<float>(i) / rings;
        // Both halves run upwards, so they can follow one another in a single profile. With rings
        // = 2 the bottom gives -90, -45 and 0 degrees, the top 0, 45 and 90.
        float lat = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        float cr = maths::Cos(lat), sy = maths::Sin(lat);
        out.push_back({radius * cr, centerY + radius * sy, cr, sy, v0 + (v1 - v0) * t});
    }
}
}  // namespace

MeshPtr Box(glm::vec3 size, glm::vec3 center) {
    Builder b;
    glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {1.f, -1.f}) {
            glm::vec3 nor = axes[axis] * s;
            glm::vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            // u, v and the normal have to form a right-handed set; on the -1 faces swapping u and
            // v achieves that.
            if (glm::dot(glm::cross(u, v), nor) < 0) std::swap(u, v);
            glm::vec3 c = center + nor * h;
            glm::vec3 du = u * h, dv = v * h;
            uint32_t i0 = b.Vertex(c - du - dv, nor, {0, 0});
            uint32_t i1 = b.Vertex(c + du - dv, nor, {1, 0});
            uint32_t i2 = b.Vertex(c + du + dv, nor, {1, 1});
            uint32_t i3 = b.Vertex(c - du + dv, nor, {0, 1});
            b.Quad(i0, i1, i2, i3);
        }
    }
    return b.Make("Box");
}

MeshPtr Sphere(float radius, int segments, int rings) {
    Builder b;
    std::vector<ProfilePoint> prof;
    rings = std::max(2, rings);
    for (int i = 0; i <= rings; ++i) {
        float lat = -kPi / 2 + kPi * i / rings;
        prof.push_back({radius * maths::Cos(lat), radius * maths::Sin(lat), maths::Cos(lat), maths::Sin(lat),
                        static_cast<float>(i) / rings});
    }
    Lathe(b, prof, segments);
    return b.Make("Sphere");
}

MeshPtr Cylinder(float radius, float height, int segments) {
    Builder b;
    float hy = height * 0.5f;
    // Both profile points have a purely radial normal, so the side shades as round while the discs
    // close the ends.
    Lathe(b, {{radius, -hy, 1, 0, 0}, {radius, hy, 1, 0, 1}}, segments);
    Disc(b, radius, hy, 1, segments);
    Disc(b, radius, -hy, -1, segments);
    return b.Make("Cylinder");
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    Builder b;
    // Half the length of the straight part. Radius 0.5 and height 2 give 0.5, so the shape reaches
    // from -1 to 1; a height below twice the radius gives 0 and a sphere of that radius.
    float body = std::max(0.f, height * 0.5f - radius);
    std::vector<ProfilePoint> prof;
    HemisphereProfile(prof, radius, -body, false, capRings, 0.f, 0.25f);
    HemisphereProfile(prof, radius, body, true, capRings, 0.75f, 1.f);
    // The lower and upper equator rings are neighbours in the profile, so Lathe joins them into
    // the straight body, with v running from 0.25 to 0.75.
    Lathe(b, prof, segments);
    return b.Make("Capsule");
}

MeshPtr Cone(float radius, float height, int segments) {
    Builder b;
    // Side normals lean up by the slope so the cone shades as a smooth surface.
    float len = std::sqrt(radius * radius + height * height);
    // The side runs along (-radius, height), and (height, radius) is perpendicular to it. Radius
    // 0.5 and height 1 give len 1.118 and the normal (0.894, 0.447). The two must not both be 0.
    float nr = height / len, ny = radius / len;
    Lathe(b, {{radius, 0, nr, ny, 0}, {0, height, nr, ny, 1}}, segments);
    Disc(b, radius, 0, -1, segments);
    return b.Make("Cone");
}

MeshPtr Plane(glm::vec2 size, int subdivisions) {
    Builder b;
    int n = std::max(1, subdivisions);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            float u = static_cast<float>(j) / n, v = static_cast<float>(i) / n;
            b.Vertex({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Rows hold n + 1 vertices, so the neighbour in the next row is a + n + 1; with n = 1
            // the quad is 0, 1, 3, 2. That order faces down, and Orient turns it to match the +y
            // normals.
            uint32_t a = i * (n + 1) + j;
            b.Quad(a, a + 1, a + n + 2, a + n + 1);
        }
    return b.Make("Plane");
}

MeshPtr Quad(glm::vec2 size) {
    Builder b;
    glm::vec3 nor(0, 0, -1);
    glm::vec2 h = size * 0.5f;
    uint32_t i0 = b.Vertex({-h.x, -h.y, 0}, nor, {0, 0});
    uint32_t i1 = b.Vertex({h.x, -h.y, 0}, nor, {1, 0});
    uint32_t i2 = b.Vertex({h.x, h.y, 0}, nor, {1, 1});
    uint32_t i3 = b.Vertex({-h.x, h.y, 0}, nor, {0, 1});
    // These corners wind towards +z, against the normal, so Orient reverses both triangles in
    // Make.
    b.Quad(i0, i1, i2, i3);
    return b.Make("Quad");
}

MeshPtr Sector(float radius, float startDeg, float endDeg, float thickness, int segments) {
    Builder b;
    segments = std::max(1, segments);
    float a0 = glm::radians(startDeg), a1 = glm::radians(endDeg);
    float hy = thickness * 0.5f;
    // Angle 0 points along +z and 90 degrees along +x.
    auto dir = [](float a) { return glm::vec3(maths::Sin(a), 0, maths::Cos(a)); };
    for (float s : {1.f, -1.f}) {  // top and bottom fans
        glm::vec3 nor(0, s, 0);
        uint32_t c = b.Vertex({0, s * hy, 0}, nor, {0.5f, 0.5f});
        for (int j = 0; j < segments; ++j) {
            float t0 = a0 + (a1 - a0) * j / segments, t1 = a0 + (a1 - a0) * (j + 1) / segments;
            uint32_t p0 = b.Vertex(dir(t0) * radius + nor * hy, nor, glm::vec2(0.5f) + 0.5f * glm::vec2(dir(t0).x, dir(t0).z));
            uint32_t p1 = b.Vertex(dir(t1) * radius + nor * hy, nor, glm::vec2(0.5f) + 0.5f * glm::vec2(dir(t1).x, dir(t1).z));
            b.idx.insert(b.idx.end(), {c, p0, p1});
        }
    }
    for (int j = 0; j < segments; ++j) {  // rim
        float t0 = a0 + (a1 - a0) * j / segments, t1 = a0 + (a1 - a0) * (j + 1) / segments;
        uint32_t q0 = b.Vertex(dir(t0) * radius - glm::vec3(0, hy, 0), dir(t0), {0, 0});
        uint32_t q1 = b.Vertex(dir(t1) * radius - glm::vec3(0, hy, 0), dir(t1), {1, 0});
        uint32_t q2 = b.Vertex(dir(t1) * radius + glm::vec3(0, hy, 0), dir(t1), {1, 1});
        uint32_t q3 = b.Vertex(dir(t0) * radius + glm::vec3(0, hy, 0), dir(t0), {0, 1});
        b.Quad(q0, q1, q2, q3);
    }
    for (float a : {a0, a1}) {  // the two flat sides
        glm::vec3 d = dir(a);
        // cross(up, d) points towards growing angles, which is outwards on the end side but
        // inwards on the start side, hence the sign. For 0 to 90 degrees the start has d = +z and
        // a cross product of +x, so its normal becomes -x, away from the wedge.
        glm::vec3 nor = glm::normalize(glm::cross(glm::vec3(0, 1, 0), d)) * (a == a0 ? -1.f : 1.f);
        // When the end angle is the smaller one, the wedge lies on the other side of both faces.
        if (a1 < a0) nor = -nor;
        uint32_t s0 = b.Vertex({0, -hy, 0}, nor, {0, 0});
        uint32_t s1 = b.Vertex(d * radius - glm::vec3(0, hy, 0), nor, {1, 0});
        uint32_t s2 = b.Vertex(d * radius + glm::vec3(0, hy, 0), nor, {1, 1});
        uint32_t s3 = b.Vertex({0, hy, 0}, nor, {0, 1});
        b.Quad(s0, s1, s2, s3);
    }
    return b.Make("Sector");
}

namespace {
// There is one static per Fn, built on the first call and held until the process ends, so a unit
// mesh stays in Mesh::LiveCount once it has been used.
template <MeshPtr (*Fn)()>
MeshPtr Cached() {
    static MeshPtr m = Fn();
    return m;
}
// These wrappers are needed because default arguments are not part of a function's type: Box
// itself does not match MeshPtr (*)().
MeshPtr MakeBox() { return Box(); }
MeshPtr MakeSphere() { return Sphere(); }
MeshPtr MakeCylinder() { return Cylinder(); }
MeshPtr MakeCapsule() { return Capsule(); }
MeshPtr MakeCone() { return Cone(); }
MeshPtr MakePlane() { return Plane(); }
MeshPtr MakeQuad() { return Quad(); }
}  // namespace

// Callers share the returned mesh, so editing it changes every object that uses it; work on a
// copy, such as one from Transformed or WithColor.
MeshPtr UnitBox() { return Cached<MakeBox>(); }
MeshPtr UnitSphere() { return Cached<MakeSphere>(); }
MeshPtr UnitCylinder() { return Cached<MakeCylinder>(); }
MeshPtr UnitCapsule() { return Cached<MakeCapsule>(); }
MeshPtr UnitCone() { return Cached<MakeCone>(); }
MeshPtr UnitPlane() { return Cached<MakePlane>(); }
MeshPtr UnitQuad() { return Cached<MakeQuad>(); }

// src must be a different mesh from dst, since it is read while dst's arrays grow. A single
// sub-mesh range from index 0 grows with the new indices; if dst has several ranges, the new
// indices belong to none until the caller sets them.
void Append(Mesh& dst, const Mesh& src, const glm::mat4& m, glm::vec4 tint) {
    // Keep the attribute arrays parallel: a destination without colours gains white ones.
    size_t base = dst.positions().size();
    auto& positions = dst.EditPositions();
    auto& normals = dst.EditNormals();
    auto& uvs = dst.EditUvs();
    auto& colors = dst.EditColors();
    normals.resize(base, glm::vec3(0, 1, 0));
    uvs.resize(base, glm::vec2(0.f));
    bool wantColors = !colors.empty() || !src.colors().empty() || tint.w >= 0;
    if (wantColors) colors.resize(base, glm::vec4(1.f));
    // The inverse transpose keeps normals perpendicular under uneven scale: with x scaled by 2,
    // (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (size_t i = 0; i < src.positions().size(); ++i) {
        positions.push_back(glm::vec3(m * glm::vec4(src.positions()[i], 1.f)));
        glm::vec3 n = i < src.normals().size() ? nm * src.normals()[i] : glm::vec3(0, 1, 0);
        float l = glm::length(n);
        normals.push_back(l > 1e-12f ? n / l : glm::vec3(0, 1, 0));
        uvs.push_back(i < src.uvs().size() ? src.uvs()[i] : glm::vec2(0.f));
        if (wantColors) {
            glm::vec4 c = i < src.colors().size() ? src.colors()[i] : glm::vec4(1.f);
            colors.push_back(tint.w >= 0 ? c * tint : c);
        }
    }
    // A mirroring transform flips every triangle; swap two corners to keep faces outward.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    auto& indices = dst.EditIndices();
    for (size_t i = 0; i + 2 < src.indices().size(); i += 3) {
        // Source indices count from src's own first vertex: with 24 vertices already in dst, index
        // 3 becomes 27.
        uint32_t a = src.indices()[i] + base, b = src.indices()[i + 1] + base, c = src.indices()[i + 2] + base;
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    dst.MarkChanged();
}

MeshPtr Combine(const std::vector<Part>& parts, std::string name) {
    auto out = std::make_shared<Mesh>(std::move(name));
    // The map sorts the slots and gaps close up, so parts in slots 0 and 2 land in sub-meshes 0
    // and 1.
    std::map<int, std::vector<const Part*>> bySlot;
    for (const Part& p : parts)
        if (p.mesh) bySlot[p.slot].push_back(&p);
    std::vector<SubMesh> subs;
    for (auto& [slot, list] : bySlot) {
        uint32_t first = static_cast<uint32_t>(out->indices().size());
        for (const Part* p : list) Append(*out, *p->mesh, p->transform, p->color);
        subs.push_back({first, static_cast<uint32_t>(out->indices().size()) - first});
    }
    // Has to follow the last Append, which would stretch a single range over all indices. With no
    // parts the mesh ends up with one empty range.
    out->SetSubMeshes(std::move(subs));
    return out;
}

// Going through Append brings its handling of normals and mirroring; src's sub-mesh ranges are not
// carried over, and the result has one range.
MeshPtr Transformed(const Mesh& src, const glm::mat4& m) {
    auto out = std::make_shared<Mesh>(src.name);
    Append(*out, src, m);
    return out;
}

// Keeps the sub-meshes and replaces the colours outright, where the tint of Append multiplies
// them.
MeshPtr WithColor(const Mesh& src, glm::vec4 color) {
    auto out = std::make_shared<Mesh>(src);
    out->SetColors(std::vector<glm::vec4>(src.positions().size(), color));
    return out;
}

}  // namespace engine::mesh_builder
