#pragma once
// Pure collision geometry for the kinematic physics: world-space shapes (oriented box, sphere,
// triangle mesh), the exact narrow-phase tests and casts between them, and CollisionWorld, which
// keeps colliders in a dynamic AABB tree so every query stays O(log n) in the collider count.
// Nothing here knows about scene objects; the physics layer feeds shapes in and maps ids back.
//
// Conventions the game relies on:
//  - Touching counts as overlapping (a gap of up to kTouchEpsilon still meets).
//  - A ray that starts inside a box or sphere does not hit it; mesh triangles are hit from both
//    faces.
//  - A sphere cast that starts overlapping a collider reports distance 0, point = origin and
//    normal = -direction.
//  - Layer masks test bit (1 << layer). Disabled colliders take part in nothing.
//  - Two meshes never meet each other (non-convex against non-convex has no contact).
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr float kTouchEpsilon = 1e-5f;

struct Aabb {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{-std::numeric_limits<float>::max()};

    static Aabb FromCenterHalf(glm::vec3 center, glm::vec3 half) { return {center - half, center + half}; }
    static Aabb Union(const Aabb& a, const Aabb& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 HalfExtents() const { return (max - min) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
    float SurfaceArea() const {
        glm::vec3 d = max - min;
        return 2.f * (d.x * d.y + d.y * d.z + d.z * d.x);
    }
    bool Contains(glm::vec3 p) const { return glm::all(glm::lessThanEqual(min, p)) && glm::all(glm::lessThanEqual(p, max)); }
    bool Contains(const Aabb& o) const { return glm::all(glm::lessThanEqual(min, o.min)) && glm::all(glm::lessThanEqual(o.max, max)); }
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
               o.min.z <= max.z;
    }
    Aabb Expanded(float by) const { return {min - glm::vec3(by), max + glm::vec3(by)}; }
    void Grow(glm::vec3 p) { min = glm::min(min, p), max = glm::max(max, p); }
    void Grow(const Aabb& o) { min = glm::min(min, o.min), max = glm::max(max, o.max); }
    // Squared distance from p to the box (0 inside).
    float DistanceSquared(glm::vec3 p) const {
        glm::vec3 d = glm::max(glm::max(min - p, p - max), glm::vec3(0.f));
        return glm::dot(d, d);
    }
    // Slab test of the ray origin + t*dir for t in [0, tMax] against the box grown by `grow`;
    // invDir = 1/dir (infinities allowed). Returns the entry parameter (0 when the origin is
    // inside) or a negative value on a miss.
    float RayEnter(glm::vec3 origin, glm::vec3 invDir, float tMax, float grow = 0.f) const {
        // A zero direction component gives an infinite inverse; 0 * inf is NaN, and every select
        // below keeps its other operand for a NaN, so a ray lying in a face plane stays inside.
        // Written as selects (not branches) so the compiler emits min/max: node tests are the
        // hot loop of every cast and their outcomes are unpredictable.
        float tEnter = 0.f, tExit = tMax;
        for (int i = 0; i < 3; ++i) {
            float a = (min[i] - grow - origin[i]) * invDir[i];
            float b = (max[i] + grow - origin[i]) * invDir[i];
            float lo = b < a ? b : a;
            float hi = a > b ? a : b;
            tEnter = lo > tEnter ? lo : tEnter;
            tExit = hi < tExit ? hi : tExit;
        }
        return tEnter <= tExit ? tEnter : -1.f;
    }
};

// The bounds of box m applied to a: exact for affine m (centre moved, extents through |m|).
Aabb TransformAabb(const glm::mat4& m, const Aabb& a);

// Shapes in world space. Scale is already baked in: boxes by half-extents, spheres by radius,
// meshes carry their full local-to-world matrix.
struct ShapeBox {
    glm::vec3 center{0.f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

struct ShapeSphere {
    glm::vec3 center{0.f};
    float radius = 0.5f;
};

// Triangles in the mesh's own space with a bounding-volume hierarchy over them, built once and
// shared by every collider that uses the mesh.
struct TriangleMesh {
    struct Node {
        Aabb box;
        uint32_t first = 0;  // leaf: first entry of triangleOrder; inner: index of the right child
        uint32_t count = 0;  // leaf: triangle count; 0 for an inner node (its left child is next)
    };

    TriangleMesh() = default;
    // Indices come three per triangle; a trailing partial triangle and out-of-range indices are
    // dropped.
    TriangleMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);

    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<Node> nodes;               // nodes[0] is the root; empty for a mesh without triangles
    std::vector<uint32_t> triangleOrder;   // triangle numbers in leaf order

    size_t TriangleCount() const { return indices.size() / 3; }
    Aabb LocalBounds() const { return nodes.empty() ? Aabb{} : nodes[0].box; }
    void Triangle(uint32_t tri, glm::vec3& a, glm::vec3& b, glm::vec3& c) const {
        a = vertices[indices[3 * tri]], b = vertices[indices[3 * tri + 1]], c = vertices[indices[3 * tri + 2]];
    }
};

struct ShapeMesh {
    std::shared_ptr<const TriangleMesh> mesh;
    glm::mat4 toWorld{1.f};
};

using Shape = std::variant<ShapeBox, ShapeSphere, ShapeMesh>;

// One hit of a ray or sphere cast against a single shape.
struct ShapeHit {
    float distance = 0.f;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
};

// Narrow phase on single shapes. Directions passed to the casts must be unit length.
Aabb ShapeBounds(const Shape& s);
bool ShapesOverlap(const Shape& a, const Shape& b);
// The point of the shape nearest to p (p itself inside a box or sphere; on the surface of a mesh).
glm::vec3 ShapeClosestPoint(const Shape& s, glm::vec3 p);
std::optional<ShapeHit> RaycastShape(const Shape& s, glm::vec3 origin, glm::vec3 dir, float maxDistance);
std::optional<ShapeHit> SphereCastShape(const Shape& s, glm::vec3 origin, float radius, glm::vec3 dir,
                                        float maxDistance);

// Dynamic AABB tree over fattened leaf boxes, balanced by rotations on insertion. Leaves added in
// bulk wait in a pending list and go in with one top-down build, so loading a level of 100k static
// colliders costs one O(n log n) build instead of 100k insertions.
class AabbTree {
public:
    static constexpr int32_t kNull = -1;

    int32_t CreateLeaf(const Aabb& box, int32_t payload);
    void DestroyLeaf(int32_t leaf);
    void MoveLeaf(int32_t leaf, const Aabb& box);
    const Aabb& LeafBox(int32_t leaf) const { return m_nodes[leaf].box; }
    // Links pending leaves in (incrementally when few, else by rebuilding the whole tree).
    void Flush();
    void Rebuild();
    int32_t Height() const { return m_root == kNull ? 0 : m_links[m_root].height; }
    size_t LeafCount() const { return m_leafCount; }

    // Calls f(payload) for every leaf whose box overlaps `box`.
    template <class F>
    void Query(const Aabb& box, F&& f) const;
    // Visits leaves whose box, grown by `inflate`, meets the ray origin + t*dir, t in [0, tMax],
    // nearest first. f(payload, tMax) returns the new tMax, so a closest-hit search prunes as it
    // goes; returning a negative value stops the walk.
    template <class F>
    void RayQuery(glm::vec3 origin, glm::vec3 dir, float tMax, float inflate, F&& f) const;

private:
    // What queries read, kept to 32 bytes so a walk touches few cache lines.
    struct Node {
        Aabb box;
        int32_t child1 = kNull;  // kNull for a leaf
        int32_t child2 = kNull;  // a leaf's payload
        bool IsLeaf() const { return child1 == kNull; }
        int32_t payload() const { return child2; }
    };
    // What only edits need.
    struct Link {
        int32_t parent = kNull;  // next free node while on the free list
        int32_t height = 0;      // 0 for a leaf, -1 for a free node
        int32_t pendingSlot = -1;
    };

    int32_t AllocateNode();
    void FreeNode(int32_t n);
    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);
    int32_t Balance(int32_t a);
    void Refit(int32_t from);
    struct BuildItem;
    int32_t BuildRange(BuildItem* items, int32_t count, int depth);

    std::vector<Node> m_nodes;
    std::vector<Link> m_links;
    int32_t m_root = kNull;
    int32_t m_freeList = kNull;
    size_t m_leafCount = 0;
    std::vector<int32_t> m_pending;
};

using ColliderId = int32_t;
inline constexpr ColliderId kNoCollider = -1;

struct RayHit {
    ColliderId id = kNoCollider;
    float distance = 0.f;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
};

// All colliders of one scene. Ids are small integers reused after Remove.
class CollisionWorld {
public:
    ColliderId Add(const Shape& s, uint32_t layer, bool isTrigger, void* user);
    // Moves or resizes; a move that stays inside the fattened broad-phase box costs no tree work.
    void Update(ColliderId id, const Shape& s);
    void SetEnabled(ColliderId id, bool enabled);
    void SetLayer(ColliderId id, uint32_t layer);
    void SetTrigger(ColliderId id, bool isTrigger);
    void Remove(ColliderId id);

    bool IsValid(ColliderId id) const;
    void* user(ColliderId id) const { return m_entries[id].user; }
    const Shape& shape(ColliderId id) const { return m_entries[id].shape; }
    const Aabb& bounds(ColliderId id) const { return m_entries[id].bounds; }
    uint32_t layer(ColliderId id) const { return m_entries[id].layer; }
    bool isTrigger(ColliderId id) const { return m_entries[id].trigger; }
    bool isEnabled(ColliderId id) const { return m_entries[id].enabled; }
    size_t Count() const { return m_entries.size() - m_free.size(); }

    std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t layerMask,
                                  bool includeTriggers) const;
    // Every collider the ray meets (once each), nearest first.
    std::vector<RayHit> RaycastAll(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t layerMask,
                                   bool includeTriggers) const;
    std::optional<RayHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 dir, float maxDistance,
                                     uint32_t layerMask, bool includeTriggers) const;
    std::vector<RayHit> SphereCastAll(glm::vec3 origin, float radius, glm::vec3 dir, float maxDistance,
                                      uint32_t layerMask, bool includeTriggers) const;
    // Replaces the contents of out with the colliders the sphere touches.
    void OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask, bool includeTriggers,
                       std::vector<ColliderId>& out) const;

    // Exact shape test; false when either collider is disabled.
    bool Overlaps(ColliderId a, ColliderId b) const;
    // Replaces out with every other enabled collider touching a, ignoring layers and the trigger
    // flag (trigger contacts do not filter by mask).
    void QueryOverlaps(ColliderId a, std::vector<ColliderId>& out) const;

    // Links colliders added since the last query into the tree now (queries do it on demand).
    void Flush() const { m_tree.Flush(); }
    const AabbTree& tree() const { return m_tree; }

private:
    struct Entry {
        Shape shape;
        Aabb bounds;
        uint32_t layer = 0;
        bool trigger = false;
        bool enabled = true;
        bool alive = false;
        void* user = nullptr;
        int32_t leaf = AabbTree::kNull;
    };

    bool Passes(const Entry& e, uint32_t layerMask, bool includeTriggers) const;
    void Link(ColliderId id);
    void Unlink(ColliderId id);
    template <class CastFn>
    std::vector<RayHit> CastAll(glm::vec3 origin, glm::vec3 dir, float maxDistance, float inflate,
                                uint32_t layerMask, bool includeTriggers, CastFn&& cast) const;
    template <class CastFn>
    std::optional<RayHit> CastClosest(glm::vec3 origin, glm::vec3 dir, float maxDistance, float inflate,
                                      uint32_t layerMask, bool includeTriggers, CastFn&& cast) const;

    std::vector<Entry> m_entries;
    std::vector<ColliderId> m_free;
    // Pending leaves are linked lazily by the first query after a bulk add.
    mutable AabbTree m_tree;
};

// ---- tree walks (templates) ----

namespace detail {
// A walk stack that lives on the C++ stack for any reasonable tree and spills to the heap after.
template <class T>
class WalkStack {
public:
    void Push(const T& v) {
        if (m_size < kInline) m_inline[m_size] = v;
        else m_spill.push_back(v);
        ++m_size;
    }
    T Pop() {
        --m_size;
        if (m_size < kInline) return m_inline[m_size];
        T v = m_spill.back();
        m_spill.pop_back();
        return v;
    }
    bool Empty() const { return m_size == 0; }

private:
    static constexpr int kInline = 64;
    T m_inline[kInline];
    int m_size = 0;
    std::vector<T> m_spill;
};
}  // namespace detail

template <class F>
void AabbTree::Query(const Aabb& box, F&& f) const {
    if (m_root == kNull) return;
    detail::WalkStack<int32_t> stack;
    stack.Push(m_root);
    while (!stack.Empty()) {
        const Node& n = m_nodes[stack.Pop()];
        if (!n.box.Overlaps(box)) continue;
        if (n.IsLeaf()) {
            f(n.payload());
        } else {
            stack.Push(n.child1);
            stack.Push(n.child2);
        }
    }
}

template <class F>
void AabbTree::RayQuery(glm::vec3 origin, glm::vec3 dir, float tMax, float inflate, F&& f) const {
    if (m_root == kNull || !(tMax >= 0.f)) return;
    const glm::vec3 invDir = 1.f / dir;
    auto enter = [&](int32_t n) { return m_nodes[n].box.RayEnter(origin, invDir, tMax, inflate); };
    struct Item {
        int32_t node;
        float t;
    };
    detail::WalkStack<Item> stack;
    float tRoot = enter(m_root);
    if (tRoot < 0.f) return;
    stack.Push({m_root, tRoot});
    while (!stack.Empty()) {
        Item it = stack.Pop();
        if (it.t > tMax) continue;  // a nearer hit was found since this node was pushed
        const Node& n = m_nodes[it.node];
        if (n.IsLeaf()) {
            tMax = f(n.payload(), tMax);
            if (tMax < 0.f) return;
            continue;
        }
        Item a{n.child1, enter(n.child1)}, b{n.child2, enter(n.child2)};
        if (b.t >= 0.f && (a.t < 0.f || b.t < a.t)) std::swap(a, b);
        if (b.t >= 0.f) stack.Push(b);
        if (a.t >= 0.f) stack.Push(a);
    }
}

}  // namespace engine
