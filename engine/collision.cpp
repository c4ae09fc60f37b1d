// CollisionWorld: collider bookkeeping over the broad-phase tree, and the scene-wide queries.
#include "engine/collision.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Room around each collider in the tree, so a body moving a little per physics step leaves its
// tree node alone most steps.
constexpr float kFatMargin = 0.1f;
// The fat box also reaches ahead along the last move, this many moves far.
constexpr float kMotionLookAhead = 2.f;

Aabb Fatten(const Aabb& tight, glm::vec3 displacement) {
    Aabb fat = tight.Expanded(kFatMargin);
    glm::vec3 d = displacement * kMotionLookAhead;
    fat.min += glm::min(d, glm::vec3(0.f));
    fat.max += glm::max(d, glm::vec3(0.f));
    return fat;
}

// The negated test also turns away NaN lengths. On false, unit is left unset.
bool UnitDirection(glm::vec3 dir, glm::vec3& unit) {
    float len = glm::length(dir);
    if (!(len > 0.f) || !std::isfinite(len)) return false;
    unit = dir / len;
    return true;
}

// Nearest first; equal distances by id so the answer does not depend on the tree's shape.
bool Nearer(const RayHit& a, const RayHit& b) { return a.distance < b.distance || (a.distance == b.distance && a.id < b.id); }
}  // namespace

// Ids of removed colliders are used again, so an id kept after Remove may later name a different
// collider.
ColliderId CollisionWorld::Add(const Shape& s, uint32_t layer, bool isTrigger, void* user) {
    ColliderId id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
    } else {
        id = static_cast<ColliderId>(m_entries.size());
        m_entries.emplace_back();
    }
    Entry& e = m_entries[id];
    e.shape = s;
    e.bounds = ShapeBounds(s);
    e.layer = layer;
    e.trigger = isTrigger;
    e.enabled = true;
    e.alive = true;
    e.user = user;
    // Link only creates a leaf when there is none, so this has to be set before the call.
    e.leaf = AabbTree::kNull;
    Link(id);
    return id;
}

// Linking twice does nothing, and neither does unlinking twice. A disabled collider has no leaf,
// which is what keeps it out of the tree queries.
void CollisionWorld::Link(ColliderId id) {
    Entry& e = m_entries[id];
    if (e.leaf == AabbTree::kNull) e.leaf = m_tree.CreateLeaf(Fatten(e.bounds, glm::vec3(0.f)), id);
}

void CollisionWorld::Unlink(ColliderId id) {
    Entry& e = m_entries[id];
    if (e.leaf != AabbTree::kNull) m_tree.DestroyLeaf(e.leaf);
    e.leaf = AabbTree::kNull;
}

// A disabled collider still takes the new shape and bounds, so enabling it later links it at its
// current place.
void CollisionWorld::Update(ColliderId id, const Shape& s) {
    Entry& e = m_entries[id];
    const Aabb old = e.bounds;
    e.shape = s;
    e.bounds = ShapeBounds(s);
    if (e.leaf == AabbTree::kNull) return;
    const Aabb& fat = m_tree.LeafBox(e.leaf);
    // The shift of the box centre since the last update stands in for the motion to look ahead
    // along.
    const Aabb wanted = Fatten(e.bounds, e.bounds.Center() - old.Center());
    // Keep the node while it still holds the shape and has not grown far looser than needed
    // (after a teleport or a shrink it would otherwise stay huge).
    if (fat.Contains(e.bounds) && wanted.Expanded(4.f * kFatMargin).Contains(fat)) return;
    m_tree.MoveLeaf(e.leaf, wanted);
}

void CollisionWorld::SetEnabled(ColliderId id, bool enabled) {
    Entry& e = m_entries[id];
    if (e.enabled == enabled) return;
    e.enabled = enabled;
    if (enabled) Link(id);
    else Unlink(id);
}

// Layer and trigger flag are read from the entry during a query, so changing them needs no work on
// the tree.
void CollisionWorld::SetLayer(ColliderId id, uint32_t layer) { m_entries[id].layer = layer; }

void CollisionWorld::SetTrigger(ColliderId id, bool isTrigger) { m_entries[id].trigger = isTrigger; }

void CollisionWorld::Remove(ColliderId id) {
    // Ignoring a dead id keeps it from entering the free list twice, which would give two
    // colliders the same id.
    if (!IsValid(id)) return;
    // Has to come before the entry is reset, as that discards the leaf handle.
    Unlink(id);
    m_entries[id] = Entry{};
    m_free.push_back(id);
}

bool CollisionWorld::IsValid(ColliderId id) const {
    return id >= 0 && id < static_cast<ColliderId>(m_entries.size()) && m_entries[id].alive;
}

bool CollisionWorld::Passes(const Entry& e, uint32_t layerMask, bool includeTriggers) const {
    if (e.trigger && !includeTriggers) return false;
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined. A
    // mask of 5 lets layers 0 and 2 through.
    return e.layer < 32 && (layerMask & (1u << e.layer)) != 0;
}

template <class CastFn>
std::optional<RayHit> CollisionWorld::CastClosest(glm::vec3 origin, glm::vec3 dir, float maxDistance, float inflate,
                                                  uint32_t layerMask, bool includeTriggers, CastFn&& cast) const {
    glm::vec3 d;
    // Zero distance is allowed; a negative or NaN distance or a direction without usable length
    // gives no hit.
    if (!UnitDirection(dir, d) || !(maxDistance >= 0.f)) return std::nullopt;
    m_tree.Flush();
    std::optional<RayHit> best;
    m_tree.RayQuery(origin, d, maxDistance, inflate, [&](int32_t id, float tMax) {
        const Entry& e = m_entries[id];
        if (!Passes(e, layerMask, includeTriggers)) return tMax;
        std::optional<ShapeHit> h = cast(e.shape, origin, d, tMax);
        if (!h) return tMax;
        RayHit hit{id, h->distance, h->point, h->normal};
        if (!best || Nearer(hit, *best)) best = hit;
        // Returning the best distance so far shortens the rest of the search: after a hit at 7,
        // shapes are only tested up to 7. Colliders that are filtered out or missed return the
        // limit unchanged.
        return best->distance;
    });
    return best;
}

template <class CastFn>
std::vector<RayHit> CollisionWorld::CastAll(glm::vec3 origin, glm::vec3 dir, float maxDistance, float inflate,
                                            uint32_t layerMask, bool includeTriggers, CastFn&& cast) const {
    std::vector<RayHit> hits;
    glm::vec3 d;
    if (!UnitDirection(dir, d) || !(maxDistance >= 0.f)) return hits;
    m_tree.Flush();
    m_tree.RayQuery(origin, d, maxDistance, inflate, [&](int32_t id, float tMax) {
        const Entry& e = m_entries[id];
        if (!Passes(e, layerMask, includeTriggers)) return tMax;
        if (std::optional<ShapeHit> h = cast(e.shape, origin, d, tMax))
            hits.push_back({id, h->distance, h->point, h->normal});
        // Unlike CastClosest, the limit is never shortened, since farther hits are wanted too.
        return tMax;
    });
    // The tree reports colliders in its own order, so the hits are sorted by distance and then id.
    std::sort(hits.begin(), hits.end(), Nearer);
    return hits;
}

std::optional<RayHit> CollisionWorld::Raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t layerMask,
                                              bool includeTriggers) const {
    return CastClosest(origin, dir, maxDistance, 0.f, layerMask, includeTriggers, RaycastShape);
}

std::vector<RayHit> CollisionWorld::RaycastAll(glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                               uint32_t layerMask, bool includeTriggers) const {
    return CastAll(origin, dir, maxDistance, 0.f, layerMask, includeTriggers, RaycastShape);
}

std::optional<RayHit> CollisionWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 dir, float maxDistance,
                                                 uint32_t layerMask, bool includeTriggers) const {
    const float r = std::max(radius, 0.f);
    // The tree search is widened by the radius plus a small touch margin, while the exact shape
    // test uses the radius alone. A negative radius counts as 0, making the sweep a ray.
    return CastClosest(origin, dir, maxDistance, r + kTouchEpsilon, layerMask, includeTriggers,
                       [r](const Shape& s, glm::vec3 o, glm::vec3 d, float t) { return SphereCastShape(s, o, r, d, t); });
}

std::vector<RayHit> CollisionWorld::SphereCastAll(glm::vec3 origin, float radius, glm::vec3 dir, float maxDistance,
                                                  uint32_t layerMask, bool includeTriggers) const {
    const float r = std::max(radius, 0.f);
    return CastAll(origin, dir, maxDistance, r + kTouchEpsilon, layerMask, includeTriggers,
                   [r](const Shape& s, glm::vec3 o, glm::vec3 d, float t) { return SphereCastShape(s, o, r, d, t); });
}

void CollisionWorld::OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask, bool includeTriggers,
                                   std::vector<ColliderId>& out) const {
    out.clear();
    m_tree.Flush();
    const ShapeSphere probe{center, std::max(radius, 0.f)};
    const Aabb box = Aabb::FromCenterHalf(center, glm::vec3(probe.radius + kTouchEpsilon));
    m_tree.Query(box, [&](int32_t id) {
        // Tests run from cheap to costly. Tree boxes are looser than the shapes, so the tight
        // bounds weed out near misses before the exact shape test.
        const Entry& e = m_entries[id];
        if (Passes(e, layerMask, includeTriggers) && e.bounds.Overlaps(box) && ShapesOverlap(probe, e.shape))
            out.push_back(id);
    });
    // Sorting by id makes the result independent of how the tree happens to be built.
    std::sort(out.begin(), out.end());
}

// Tests one pair directly without the tree, so disabled colliders have to be turned away here
// explicitly.
bool CollisionWorld::Overlaps(ColliderId a, ColliderId b) const {
    if (a == b || !IsValid(a) || !IsValid(b)) return false;
    const Entry& ea = m_entries[a];
    const Entry& eb = m_entries[b];
    if (!ea.enabled || !eb.enabled) return false;
    // Uses the same widened box test as QueryOverlaps, so shapes that only just touch aren't
    // dropped before the exact test.
    return ea.bounds.Expanded(kTouchEpsilon).Overlaps(eb.bounds) && ShapesOverlap(ea.shape, eb.shape);
}

// Applies no layer or trigger filter, so a caller that cares about them must sort the ids out
// itself. An invalid or disabled collider gives an empty list, as the output is cleared first.
void CollisionWorld::QueryOverlaps(ColliderId a, std::vector<ColliderId>& out) const {
    out.clear();
    if (!IsValid(a) || !m_entries[a].enabled) return;
    m_tree.Flush();
    const Entry& ea = m_entries[a];
    const Aabb box = ea.bounds.Expanded(kTouchEpsilon);
    m_tree.Query(box, [&](int32_t id) {
        // The collider's own leaf lies inside the searched box, so it would otherwise report
        // itself.
        if (id == a) return;
        const Entry& e = m_entries[id];
        if (e.bounds.Overlaps(box) && ShapesOverlap(ea.shape, e.shape)) out.push_back(id);
    });
    std::sort(out.begin(), out.end());
}

}  // namespace engine
