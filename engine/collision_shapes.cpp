// Narrow phase: exact overlap tests, ray casts and sphere casts of single shapes, and the
// triangle hierarchy of meshes. Everything is computed in world space; mesh nodes and triangles
// are carried through the mesh's matrix as they are visited, so any affine matrix works.
#include "engine/collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace engine {

Aabb TransformAabb(const glm::mat4& m, const Aabb& a) {
    // An empty box has reversed corners and its extents overflow to minus infinity, which a zero
    // matrix entry would turn into NaN. Returned as it is, it stays recognisably empty.
    if (a.IsEmpty()) return a;
    glm::vec3 c = glm::vec3(m * glm::vec4(a.Center(), 1.f));
    glm::vec3 h = a.HalfExtents();
    // The world reach along an axis is the sum of what the three half-extents can add to it, signs
    // dropped. Half-extents (1, 1, 0) turned 45 degrees about z give 0.707 + 0.707 = 1.414 in x
    // and y.
    glm::vec3 e = glm::abs(glm::vec3(m[0])) * h.x + glm::abs(glm::vec3(m[1])) * h.y + glm::abs(glm::vec3(m[2])) * h.z;
    return Aabb::FromCenterHalf(c, e);
}

// ---- triangle mesh hierarchy ----

namespace {
constexpr uint32_t kLeafTriangles = 4;

struct BuildTri {
    Aabb box;
    glm::vec3 centroid;
};

// Builds the subtree over order[begin, end) and returns its node index. Nodes are laid out depth
// first, parent then left subtree then right subtree, and the walks depend on that layout.
uint32_t BuildMeshNode(std::vector<TriangleMesh::Node>& nodes, std::vector<uint32_t>& order,
                       const std::vector<BuildTri>& tris, uint32_t begin, uint32_t end) {
    uint32_t index = static_cast<uint32_t>(nodes.size());
    // The slot is taken before any child exists, so the left child lands at index + 1. Later code
    // goes through nodes[index] because the recursion can reallocate the vector and would leave a
    // held reference dangling.
    nodes.emplace_back();
    Aabb box, centroids;
    for (uint32_t i = begin; i < end; ++i) {
        box.Grow(tris[order[i]].box);
        centroids.Grow(tris[order[i]].centroid);
    }
    nodes[index].box = box;
    // Ten triangles split into 5 and 5, then each 5 into 2 and 3, which gives four leaves and
    // seven nodes.
    if (end - begin <= kLeafTriangles) {
        // A leaf's triangles in index order: the walk meets them the same way on every platform.
        std::sort(order.begin() + begin, order.begin() + end);
        nodes[index].first = begin;
        nodes[index].count = end - begin;
        return index;
    }
    glm::vec3 ext = centroids.Size();
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    // Splitting by count rather than by position keeps both halves non-empty even when all
    // centroids coincide, so the recursion ends and the depth stays logarithmic.
    uint32_t mid = begin + (end - begin) / 2;
    // Ties (many triangles of a flat piece share a centroid coordinate) go by index, so each half
    // holds the same triangles whichever standard library splits them.
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end, [&](uint32_t a, uint32_t b) {
        float ca = tris[a].centroid[axis], cb = tris[b].centroid[axis];
        return ca < cb || (ca == cb && a < b);
    });
    BuildMeshNode(nodes, order, tris, begin, mid);
    uint32_t right = BuildMeshNode(nodes, order, tris, mid, end);
    // Only the right child needs storing, since its place depends on how many nodes the left
    // subtree took. A count of 0 is what marks the node as inner.
    nodes[index].first = right;
    nodes[index].count = 0;
    return index;
}
}  // namespace

TriangleMesh::TriangleMesh(std::vector<glm::vec3> verts, std::vector<uint32_t> idx) : vertices(std::move(verts)) {
    const uint32_t vcount = static_cast<uint32_t>(vertices.size());
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // Bad triangles are filtered out here because Triangle() reads the vertices without a
        // range check. Triangle numbers therefore refer to the filtered list, not to the caller's.
        if (idx[i] < vcount && idx[i + 1] < vcount && idx[i + 2] < vcount)
            indices.insert(indices.end(), {idx[i], idx[i + 1], idx[i + 2]});
    }
    const uint32_t n = static_cast<uint32_t>(TriangleCount());
    // A mesh without triangles keeps an empty node list, which LocalBounds and both mesh walks
    // test before they touch the root.
    if (n == 0) return;
    std::vector<BuildTri> tris(n);
    for (uint32_t t = 0; t < n; ++t) {
        glm::vec3 a, b, c;
        Triangle(t, a, b, c);
        tris[t].box.Grow(a), tris[t].box.Grow(b), tris[t].box.Grow(c);
        tris[t].centroid = (a + b + c) / 3.f;
    }
    triangleOrder.resize(n);
    // The build permutes this list of triangle numbers and leaves the index buffer itself in its
    // original order.
    std::iota(triangleOrder.begin(), triangleOrder.end(), 0u);
    // The reservation is an estimate, not a bound: ten triangles reserve 6 nodes and build 7, and
    // the vector simply grows.
    nodes.reserve(2 * n / kLeafTriangles + 1);
    BuildMeshNode(nodes, triangleOrder, tris, 0, n);
}

namespace {

// ---- primitives ----

struct Obb {
    glm::vec3 c;
    glm::mat3 r;  // columns are the box axes
    glm::vec3 e;
    // The transpose serves as the inverse only because r is a pure rotation; scale must stay in e
    // and never enter r.
    glm::vec3 ToLocal(glm::vec3 p) const { return glm::transpose(r) * (p - c); }
    glm::vec3 DirToLocal(glm::vec3 d) const { return glm::transpose(r) * d; }
};

// The quaternion is normalised because mat3_cast yields a rotation only for unit length.
// Half-extents lose their sign so that clamping to [-e, e] has ordered limits.
Obb MakeObb(const ShapeBox& b) { return {b.center, glm::mat3_cast(glm::normalize(b.rotation)), glm::abs(b.halfExtents)}; }

glm::vec3 ClosestOnObb(const Obb& o, glm::vec3 p) {
    // A point inside the box is left unchanged by the clamp, so its distance to the result is zero
    // apart from rounding, and a sphere centred there counts as overlapping.
    glm::vec3 l = glm::clamp(o.ToLocal(p), -o.e, o.e);
    return o.c + o.r * l;
}

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float dd = glm::dot(ab, ab);
    // A segment of zero length would divide by zero; it is treated as the point a.
    float t = dd > 0.f ? glm::clamp(glm::dot(p - a, ab) / dd, 0.f, 1.f) : 0.f;
    return a + t * ab;
}

glm::vec3 ClosestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // Voronoi regions of vertices, then edges, then the face.
    glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.f && d2 <= 0.f) return a;
    glm::vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.f && d4 <= d3) return b;
    // vc, and likewise vb and va below, is the unnormalised barycentric weight of its vertex. A
    // weight at or below zero puts p on the outer side of the opposite edge.
    float vc = d1 * d4 - d3 * d2;
    // With a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12, so the
    // fraction is 4 / 16 = 0.25 and the result is (1,0,0).
    if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
    glm::vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float sum = va + vb + vc;
    // The weights sum to the squared length of ab x ac, so a sliver gives nearly zero. The negated
    // comparison also sends a NaN sum down this branch instead of dividing by it.
    if (!(sum > 1e-20f)) {
        // Degenerate (collinear) triangle: the nearest of its edges.
        glm::vec3 best = ClosestOnSegment(p, a, b);
        for (glm::vec3 q : {ClosestOnSegment(p, b, c), ClosestOnSegment(p, c, a)})
            if (glm::dot(q - p, q - p) < glm::dot(best - p, best - p)) best = q;
        return best;
    }
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// The slack is added to the radius before squaring, so it is a true distance. For a radius of 1, a
// gap of 0.000005 still touches.
bool Touches(float distanceSquared, float radius) {
    float r = radius + kTouchEpsilon;
    return distanceSquared <= r * r;
}

// Separating axis test: two boxes are apart exactly when one of 15 axes shows a gap, namely the
// three face normals of each box and the nine cross products of their edges.
bool BoxesOverlap(const Obb& a, const Obb& b) {
    const glm::vec3 t = b.c - a.c;
    auto separated = [&](glm::vec3 axis) {
        float ra = a.e.x * std::abs(glm::dot(a.r[0], axis)) + a.e.y * std::abs(glm::dot(a.r[1], axis)) +
                   a.e.z * std::abs(glm::dot(a.r[2], axis));
        float rb = b.e.x * std::abs(glm::dot(b.r[0], axis)) + b.e.y * std::abs(glm::dot(b.r[1], axis)) +
                   b.e.z * std::abs(glm::dot(b.r[2], axis));
        // The centre distance along the axis is compared with the sum of both projected
        // half-widths. This needs a unit axis, or kTouchEpsilon would not mean the same distance
        // on each axis.
        return std::abs(glm::dot(t, axis)) > ra + rb + kTouchEpsilon;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.r[i]) || separated(b.r[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            glm::vec3 axis = glm::cross(a.r[i], b.r[j]);
            // For unit edges this is the squared sine of the angle between them, so the threshold
            // below measures how nearly parallel they are.
            float len2 = glm::dot(axis, axis);
            // Parallel edges give no new axis; the face axes already decided that case.
            if (len2 > 1e-10f && separated(axis / std::sqrt(len2))) return false;
        }
    return true;
}

// Triangle (already in box space) against the box [-e, e].
bool TriangleOverlapsBox(glm::vec3 v0, glm::vec3 v1, glm::vec3 v2, glm::vec3 e) {
    // The box is centred on the origin, so its projection is the symmetric interval [-r, r] and
    // the triangle is apart when its three projections lie wholly on one side. With e.x = 1,
    // vertices at x = 1.5, 2 and 3 are separated.
    auto separated = [&](glm::vec3 axis) {
        float len = glm::length(axis);
        // A zero-length axis comes from a degenerate triangle or an edge parallel to a box axis
        // and carries no information, so it must not count as a separation.
        if (len < 1e-12f) return false;
        float p0 = glm::dot(v0, axis), p1 = glm::dot(v1, axis), p2 = glm::dot(v2, axis);
        // The axis is not normalised here; scaling the tolerance by its length gives the same
        // result without a division.
        float r = e.x * std::abs(axis.x) + e.y * std::abs(axis.y) + e.z * std::abs(axis.z) + kTouchEpsilon * len;
        return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
    };
    for (int i = 0; i < 3; ++i) {
        glm::vec3 axis(0.f);
        axis[i] = 1.f;
        if (separated(axis)) return false;
    }
    // Two consecutive edges give the triangle's normal below; all three are then crossed with the
    // box axes for the nine edge tests.
    const glm::vec3 f[3] = {v1 - v0, v2 - v1, v0 - v2};
    if (separated(glm::cross(f[0], f[1]))) return false;
    for (int i = 0; i < 3; ++i) {
        glm::vec3 u(0.f);
        u[i] = 1.f;
        for (const glm::vec3& edge : f)
            if (separated(glm::cross(u, edge))) return false;
    }
    return true;
}

// Entry of a ray (unit dir) into a sphere, for an origin outside it.
std::optional<float> RaySphereEnter(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r) {
    glm::vec3 m = o - c;
    // Solves t*t + 2*b*t + cc = 0, whose leading coefficient is 1 only for a unit direction. An
    // origin 5 in front of a unit sphere has b = -5, cc = 24 and disc = 1, so it enters at t = 5 -
    // 1 = 4.
    float b = glm::dot(m, d), cc = glm::dot(m, m) - r * r;
    // Outside the sphere and heading away from its centre, both roots lie behind the origin.
    if (cc > 0.f && b > 0.f) return std::nullopt;
    float disc = b * b - cc;
    if (disc < 0.f) return std::nullopt;
    // For an origin inside the sphere the smaller root is negative, so the entry is reported as 0.
    return std::max(0.f, -b - std::sqrt(disc));
}

// Entry of a ray (unit dir) into the capsule around segment p-q, for an origin outside it: the
// nearer of the side wall and the end spheres (the cylinder caps lie inside the spheres).
std::optional<float> RayCapsuleEnter(glm::vec3 o, glm::vec3 d, glm::vec3 p, glm::vec3 q, float r) {
    std::optional<float> best;
    auto keep = [&](std::optional<float> t) {
        if (t && (!best || *t < *best)) best = t;
    };
    // The terms below multiply squared lengths and then subtract nearly equal values, which would
    // lose too many digits in float.
    const glm::dvec3 ab = glm::dvec3(q) - glm::dvec3(p), m = glm::dvec3(o) - glm::dvec3(p), dir(d);
    const double dd = glm::dot(ab, ab);
    if (dd > 1e-18) {
        double nd = glm::dot(dir, ab), md = glm::dot(m, ab), mn = glm::dot(m, dir);
        double a = dd - nd * nd;
        // a shrinks to zero as the ray lines up with the segment. Such a ray never crosses the
        // side wall, so only the end spheres are tested and the division by a is avoided.
        if (a > 1e-12 * dd) {
            double b = dd * mn - nd * md;
            double c = dd * (glm::dot(m, m) - double(r) * r) - md * md;
            double disc = b * b - a * c;
            if (disc < 0.0) return std::nullopt;  // misses the infinite cylinder, so the spheres too
            double t = (-b - std::sqrt(disc)) / a;
            double s = md + t * nd;
            if (s >= 0.0 && s <= dd) keep(static_cast<float>(std::max(t, 0.0)));
        }
    }
    keep(RaySphereEnter(o, d, p, r));
    keep(RaySphereEnter(o, d, q, r));
    return best;
}

bool PointInTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 n) {
    // The three products scale with the square of the triangle's area, as n dot n does, so the
    // slack is relative and works alike for small and large triangles. The normal must come from
    // the same vertex order.
    const float eps = -1e-6f * glm::dot(n, n);
    return glm::dot(glm::cross(b - a, p - a), n) >= eps && glm::dot(glm::cross(c - b, p - b), n) >= eps &&
           glm::dot(glm::cross(a - c, p - c), n) >= eps;
}

// Time of first contact of a moving sphere with a triangle, for a sphere that starts apart from it.
std::optional<float> SweepSphereTriangle(glm::vec3 o, float r, glm::vec3 d, glm::vec3 a, glm::vec3 b,
                                         glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len > 1e-12f) {
        glm::vec3 un = n / len;
        float dist = glm::dot(o - a, un);
        // The side the centre is on decides which face can be met, so the winding of the triangle
        // does not matter.
        float side = dist >= 0.f ? 1.f : -1.f;
        float approach = glm::dot(d, un) * side;
        if (std::abs(dist) > r && approach < 0.f) {
            // The gap between sphere and plane is divided by the closing speed. A centre 5 away
            // with r = 1 touches after 4 when moving straight in, and after 8 when approach is
            // -0.5.
            float t = (std::abs(dist) - r) / -approach;
            // This is the point of the sphere nearest the plane at time t, which lies on the plane
            // itself.
            glm::vec3 contact = o + t * d - side * r * un;
            // A face contact inside the triangle is the first one; otherwise the rim is met first.
            if (PointInTriangle(contact, a, b, c, n)) return t;
        }
    }
    std::optional<float> best;
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        auto t = RayCapsuleEnter(o, d, p, q, r);
        if (t && (!best || *t < *best)) best = t;
    }
    return best;
}

// Möller–Trumbore, both faces.
std::optional<float> RayTriangle(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 e1 = b - a, e2 = c - a;
    glm::vec3 p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    // The determinant vanishes when the ray runs parallel to the plane and also when the triangle
    // has no area. Testing its absolute value lets both faces through.
    if (std::abs(det) < 1e-12f) return std::nullopt;
    float inv = 1.f / det;
    glm::vec3 s = o - a;
    float u = glm::dot(s, p) * inv;
    // The slack lets neighbouring triangles overlap slightly at a shared edge, so a ray aimed at
    // the seam does not slip between them through rounding.
    constexpr float kEdge = 1e-6f;
    if (u < -kEdge || u > 1.f + kEdge) return std::nullopt;
    glm::vec3 q = glm::cross(s, e1);
    float v = glm::dot(d, q) * inv;
    if (v < -kEdge || u + v > 1.f + kEdge) return std::nullopt;
    float t = glm::dot(e2, q) * inv;
    if (t < 0.f) return std::nullopt;
    return t;
}

// ---- mesh walks ----

struct WorldTriangle {
    glm::vec3 a, b, c;
};

WorldTriangle ToWorld(const ShapeMesh& m, uint32_t tri) {
    glm::vec3 a, b, c;
    m.mesh->Triangle(tri, a, b, c);
    return {glm::vec3(m.toWorld * glm::vec4(a, 1.f)), glm::vec3(m.toWorld * glm::vec4(b, 1.f)),
            glm::vec3(m.toWorld * glm::vec4(c, 1.f))};
}

// Visits triangles under nodes whose world box passes `keep`; stops when visit returns true.
template <class Keep, class Visit>
bool WalkMesh(const ShapeMesh& m, Keep&& keep, Visit&& visit) {
    // An absent or empty mesh visits nothing and reports that nothing stopped the walk, so overlap
    // tests see it as a miss.
    if (!m.mesh || m.mesh->nodes.empty()) return false;
    const auto& nodes = m.mesh->nodes;
    detail::WalkStack<uint32_t> stack;
    stack.Push(0);
    while (!stack.Empty()) {
        uint32_t i = stack.Pop();
        const TriangleMesh::Node& n = nodes[i];
        // The test runs when a node is popped, not when it is pushed, so a bound that visit has
        // tightened in the meantime already prunes it.
        if (!keep(TransformAabb(m.toWorld, n.box))) continue;
        if (n.count == 0) {
            // The right child is pushed first so that the left one, at i + 1, is popped first and
            // leaves are met in triangleOrder order.
            stack.Push(n.first);
            stack.Push(i + 1);
            continue;
        }
        for (uint32_t k = 0; k < n.count; ++k) {
            uint32_t tri = m.mesh->triangleOrder[n.first + k];
            if (visit(ToWorld(m, tri))) return true;
        }
    }
    return false;
}

// Nearest-first walk along a ray (nodes grown by inflate); visit(tri, tMax) may lower tMax.
template <class Visit>
void WalkMeshRay(const ShapeMesh& m, glm::vec3 o, glm::vec3 d, float inflate, float& tMax, Visit&& visit) {
    if (!m.mesh || m.mesh->nodes.empty()) return;
    const auto& nodes = m.mesh->nodes;
    const glm::vec3 invDir = 1.f / d;
    // tMax is captured by reference, so nodes entered after a hit are tested against the shortened
    // ray.
    auto enter = [&](uint32_t i) { return TransformAabb(m.toWorld, nodes[i].box).RayEnter(o, invDir, tMax, inflate); };
    struct Item {
        uint32_t node;
        float t;
    };
    detail::WalkStack<Item> stack;
    float t0 = enter(0);
    if (t0 < 0.f) return;
    stack.Push({0, t0});
    while (!stack.Empty()) {
        Item it = stack.Pop();
        // A hit found after this node was pushed may already be nearer than the node's entry.
        if (it.t > tMax) continue;
        const TriangleMesh::Node& n = nodes[it.node];
        if (n.count == 0) {
            Item a{it.node + 1, enter(it.node + 1)}, b{n.first, enter(n.first)};
            // After the swap a is the nearer child, or the only one that was met. It is pushed
            // last and so popped first, which finds close hits early and prunes more.
            if (b.t >= 0.f && (a.t < 0.f || b.t < a.t)) std::swap(a, b);
            if (b.t >= 0.f) stack.Push(b);
            if (a.t >= 0.f) stack.Push(a);
            continue;
        }
        for (uint32_t k = 0; k < n.count; ++k) visit(ToWorld(m, m.mesh->triangleOrder[n.first + k]), tMax);
    }
}

// ---- overlap pairs ----

bool Overlap(const ShapeSphere& a, const ShapeSphere& b) {
    glm::vec3 d = a.center - b.center;
    return Touches(glm::dot(d, d), a.radius + b.radius);
}

bool Overlap(const ShapeSphere& s, const ShapeBox& b) {
    glm::vec3 d = ClosestOnObb(MakeObb(b), s.center) - s.center;
    return Touches(glm::dot(d, d), s.radius);
}

bool Overlap(const ShapeBox& a, const ShapeBox& b) { return BoxesOverlap(MakeObb(a), MakeObb(b)); }

bool Overlap(const ShapeSphere& s, const ShapeMesh& m) {
    // Uses the same slack as Touches, so a node is not rejected when one of its triangles would
    // still count as touching.
    const float reach = s.radius + kTouchEpsilon;
    return WalkMesh(
        m, [&](const Aabb& box) { return box.DistanceSquared(s.center) <= reach * reach; },
        [&](const WorldTriangle& t) {
            glm::vec3 d = ClosestOnTriangle(s.center, t.a, t.b, t.c) - s.center;
            return Touches(glm::dot(d, d), s.radius);
        });
}

bool Overlap(const ShapeBox& b, const ShapeMesh& m) {
    // Triangles are moved into the box's own space, where the box is axis-aligned and centred; the
    // nodes are instead tested in world space against the box's bounds.
    const Obb o = MakeObb(b);
    const Aabb bounds = ShapeBounds(b).Expanded(kTouchEpsilon);
    return WalkMesh(
        m, [&](const Aabb& box) { return box.Overlaps(bounds); },
        [&](const WorldTriangle& t) { return TriangleOverlapsBox(o.ToLocal(t.a), o.ToLocal(t.b), o.ToLocal(t.c), o.e); });
}

// Needed although it does no work: std::visit in ShapesOverlap must compile for each pair of shape
// types.
bool Overlap(const ShapeMesh&, const ShapeMesh&) { return false; }

template <class A, class B>
bool OverlapEither(const A& a, const B& b) {
    // A mixed pair has an overload in one order only, so box against sphere, for example, falls
    // through to the swapped call.
    if constexpr (requires { Overlap(a, b); }) return Overlap(a, b);
    else return Overlap(b, a);
}

// ---- casts ----

std::optional<ShapeHit> Raycast(const ShapeSphere& s, glm::vec3 o, glm::vec3 d, float maxDistance) {
    glm::vec3 m = o - s.center;
    float dist = glm::length(m);
    if (dist < s.radius - kTouchEpsilon) return std::nullopt;  // starts inside
    float t = 0.f;
    // An origin within kTouchEpsilon of the surface skips the solver and hits at distance 0, where
    // rounding could otherwise turn the answer either way.
    if (dist > s.radius + kTouchEpsilon) {
        auto enter = RaySphereEnter(o, d, s.center, s.radius);
        if (!enter) return std::nullopt;
        t = *enter;
    }
    if (t > maxDistance) return std::nullopt;
    glm::vec3 p = o + t * d;
    glm::vec3 n = p - s.center;
    float len = glm::length(n);
    return ShapeHit{t, p, len > 0.f ? n / len : -d};
}

std::optional<ShapeHit> Raycast(const ShapeBox& b, glm::vec3 o, glm::vec3 d, float maxDistance) {
    const Obb box = MakeObb(b);
    // A rotation keeps lengths, so a distance found in box space can be used unchanged along the
    // world ray.
    const glm::vec3 lo = box.ToLocal(o), ld = box.DirToLocal(d);
    float tEnter = -std::numeric_limits<float>::infinity(), tExit = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0.f;
    for (int i = 0; i < 3; ++i) {
        // The ray runs along this slab, so it can neither enter nor leave it. It is in for its
        // whole length or misses the box, and dividing by ld[i] is avoided.
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -box.e[i] - kTouchEpsilon || lo[i] > box.e[i] + kTouchEpsilon) return std::nullopt;
            continue;
        }
        float t1 = (-box.e[i] - lo[i]) / ld[i], t2 = (box.e[i] - lo[i]) / ld[i];
        float faceSign = -1.f;
        // Entering through the positive face swaps the two times. With lo = 5, ld = -1 and e = 1
        // they are 6 and 4, so the entry is 4 and the normal points along +axis.
        if (t1 > t2) std::swap(t1, t2), faceSign = 1.f;
        // The ray is inside the box only once it has entered its last slab, so the latest entry
        // gives both the distance and the face that was hit.
        if (t1 > tEnter) tEnter = t1, axis = i, sign = faceSign;
        tExit = std::min(tExit, t2);
    }
    if (axis < 0 || tEnter > tExit || tExit < 0.f) return std::nullopt;
    // A clearly negative entry means the box was entered behind the origin. Values within the
    // tolerance count as starting on the face and become 0 below.
    if (tEnter < -kTouchEpsilon) return std::nullopt;  // starts inside
    float t = std::max(tEnter, 0.f);
    if (t > maxDistance) return std::nullopt;
    return ShapeHit{t, o + t * d, box.r[axis] * sign};
}

std::optional<ShapeHit> Raycast(const ShapeMesh& m, glm::vec3 o, glm::vec3 d, float maxDistance) {
    std::optional<ShapeHit> best;
    float tMax = maxDistance;
    WalkMeshRay(m, o, d, 0.f, tMax, [&](const WorldTriangle& tri, float& limit) {
        auto t = RayTriangle(o, d, tri.a, tri.b, tri.c);
        if (!t || *t > limit) return;
        // Lowering the limit shortens the ray for the rest of the walk, so best ends up holding
        // the nearest hit.
        limit = *t;
        // The normal is taken from the transformed corners, so it stays perpendicular under
        // non-uniform scale, where rotating a local normal would not.
        glm::vec3 n = glm::normalize(glm::cross(tri.b - tri.a, tri.c - tri.a));
        if (glm::dot(n, d) > 0.f) n = -n;  // the face the ray came from
        best = ShapeHit{*t, o + *t * d, n};
    });
    return best;
}

// Builds the result from the sphere's centre at contact. The normal points from the surface to
// that centre, and falls back to -d when the two coincide, as with a zero radius.
ShapeHit SurfaceHit(float t, glm::vec3 center, glm::vec3 surfacePoint, glm::vec3 d) {
    glm::vec3 n = center - surfacePoint;
    float len = glm::length(n);
    return {t, surfacePoint, len > 1e-12f ? n / len : -d};
}

std::optional<ShapeHit> SphereCast(const ShapeSphere& s, glm::vec3 o, float r, glm::vec3 d, float maxDistance) {
    // Moving a sphere against a sphere equals a ray against one with the summed radius. From x =
    // -5 with radii 1 and 0.5 the contact is at t = 3.5, and the hit point at x = -1 lies on the
    // target's surface.
    auto t = RaySphereEnter(o, d, s.center, s.radius + r);
    if (!t || *t > maxDistance) return std::nullopt;
    glm::vec3 c = o + *t * d;
    glm::vec3 n = c - s.center;
    float len = glm::length(n);
    n = len > 0.f ? n / len : -d;
    return ShapeHit{*t, s.center + n * s.radius, n};
}

std::optional<ShapeHit> SphereCast(const ShapeBox& b, glm::vec3 o, float r, glm::vec3 d, float maxDistance) {
    // The box grown by r is a rounded box: its faces are met through the grown slabs, its edges
    // and corners through capsules along the box edges.
    const Obb box = MakeObb(b);
    const glm::vec3 lo = box.ToLocal(o), ld = box.DirToLocal(d);
    const Aabb grown{-box.e - glm::vec3(r), box.e + glm::vec3(r)};
    // The grown box encloses the rounded one, so missing it is a definite miss.
    float t = grown.RayEnter(lo, 1.f / ld, maxDistance);
    if (t < 0.f) return std::nullopt;
    glm::vec3 p = lo + t * ld;
    // One bit per axis records where the entry point lies beyond the original box, on the low side
    // in below and on the high side in above.
    int below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -box.e[i]) below |= 1 << i;
        if (p[i] > box.e[i]) above |= 1 << i;
    }
    const int outside = below | above;
    auto corner = [&](int bits) {
        return glm::vec3(bits & 1 ? box.e.x : -box.e.x, bits & 2 ? box.e.y : -box.e.y, bits & 4 ? box.e.z : -box.e.z);
    };
    // Clearing the lowest set bit leaves something only when two or more axes are outside, meaning
    // an edge or corner region. With a single bit the entry is on a flat face and t already
    // stands.
    if (outside != 0 && (outside & (outside - 1)) != 0) {
        std::optional<float> best;
        if (outside == 7) {
            // All three axes are outside, so above names the nearest corner, and flipping one bit
            // gives the far end of each of the three edges that meet there.
            for (int axis : {1, 2, 4}) {
                auto te = RayCapsuleEnter(lo, ld, corner(above), corner(above ^ axis), r);
                if (te && (!best || *te < *best)) best = te;
            }
        } else {
            // The two corners differ only in the axis that is not outside. With x above and y
            // below, above is 1 and below ^ 7 is 5, which picks the edge along z at high x and low
            // y.
            best = RayCapsuleEnter(lo, ld, corner(below ^ 7), corner(above), r);
        }
        if (!best || *best > maxDistance) return std::nullopt;
        t = *best;
    }
    glm::vec3 c = o + t * d;
    return SurfaceHit(t, c, ClosestOnObb(box, c), d);
}

std::optional<ShapeHit> SphereCast(const ShapeMesh& m, glm::vec3 o, float r, glm::vec3 d, float maxDistance) {
    std::optional<WorldTriangle> hitTri;
    float tMax = maxDistance, tHit = 0.f;
    // Nodes are grown by r because the centre's path may pass a triangle at up to that distance
    // and still touch it.
    WalkMeshRay(m, o, d, r, tMax, [&](const WorldTriangle& tri, float& limit) {
        auto t = SweepSphereTriangle(o, r, d, tri.a, tri.b, tri.c);
        if (!t || *t > limit) return;
        limit = tHit = *t;
        // Only the triangle is remembered; the contact point and normal are worked out once, after
        // the walk has settled on the nearest.
        hitTri = tri;
    });
    if (!hitTri) return std::nullopt;
    glm::vec3 c = o + tHit * d;
    return SurfaceHit(tHit, c, ClosestOnTriangle(c, hitTri->a, hitTri->b, hitTri->c), d);
}

}  // namespace

// ---- public entry points ----

Aabb ShapeBounds(const Shape& s) {
    return std::visit(
        [](const auto& v) -> Aabb {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ShapeSphere>) {
                return Aabb::FromCenterHalf(v.center, glm::vec3(std::abs(v.radius)));
            } else if constexpr (std::is_same_v<T, ShapeBox>) {
                Obb o = MakeObb(v);
                glm::vec3 e = glm::abs(o.r[0]) * o.e.x + glm::abs(o.r[1]) * o.e.y + glm::abs(o.r[2]) * o.e.z;
                return Aabb::FromCenterHalf(o.c, e);
            } else {
                glm::vec3 origin(v.toWorld[3]);
                // A mesh without triangles gets a point-sized box at its own position, since the
                // reversed empty box would put huge values into the bounds.
                if (!v.mesh || v.mesh->nodes.empty()) return {origin, origin};
                return TransformAabb(v.toWorld, v.mesh->LocalBounds());
            }
        },
        s);
}

bool ShapesOverlap(const Shape& a, const Shape& b) {
    return std::visit([](const auto& x, const auto& y) { return OverlapEither(x, y); }, a, b);
}

glm::vec3 ShapeClosestPoint(const Shape& s, glm::vec3 p) {
    return std::visit(
        [&](const auto& v) -> glm::vec3 {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ShapeSphere>) {
                glm::vec3 d = p - v.center;
                float len = glm::length(d);
                // For a non-negative radius the first test also covers p at the centre, where len
                // is 0 and the division would fail.
                return len <= v.radius ? p : v.center + d * (v.radius / len);
            } else if constexpr (std::is_same_v<T, ShapeBox>) {
                return ClosestOnObb(MakeObb(v), p);
            } else {
                // The mesh's own origin is the answer when there are no triangles to visit.
                glm::vec3 best(v.toWorld[3]);
                float bestD2 = std::numeric_limits<float>::infinity();
                WalkMesh(
                    v, [&](const Aabb& box) { return box.DistanceSquared(p) < bestD2; },
                    [&](const WorldTriangle& t) {
                        glm::vec3 q = ClosestOnTriangle(p, t.a, t.b, t.c);
                        float d2 = glm::dot(q - p, q - p);
                        if (d2 < bestD2) bestD2 = d2, best = q;
                        // Returning false keeps the walk going; bestD2 does the pruning by making
                        // keep reject nodes that cannot be nearer.
                        return false;
                    });
                return best;
            }
        },
        s);
}

std::optional<ShapeHit> RaycastShape(const Shape& s, glm::vec3 origin, glm::vec3 dir, float maxDistance) {
    // Written as a negated comparison so that a NaN distance is rejected along with a negative
    // one.
    if (!(maxDistance >= 0.f)) return std::nullopt;
    return std::visit([&](const auto& v) { return Raycast(v, origin, dir, maxDistance); }, s);
}

std::optional<ShapeHit> SphereCastShape(const Shape& s, glm::vec3 origin, float radius, glm::vec3 dir,
                                        float maxDistance) {
    if (!(maxDistance >= 0.f)) return std::nullopt;
    // This must come before the dispatch, because the sweeps below assume a sphere that starts
    // apart from the shape.
    if (ShapesOverlap(ShapeSphere{origin, radius}, s)) return ShapeHit{0.f, origin, -dir};
    return std::visit([&](const auto& v) { return SphereCast(v, origin, radius, dir, maxDistance); }, s);
}

}  // namespace engine
