/*
 * Mirrors a scene's colliders into a CollisionWorld, reports their overlaps as enter, stay and
 * exit callbacks, and answers ray and sphere queries. Colliders register when enabled and
 * unregister when disabled or destroyed; moved ones wait in a queue. SyncTransforms brings the
 * mirror up to date at the start of each step and query. Step compares the overlapping pairs with
 * those of the step before and delivers the events after its search; it does not push bodies
 * apart. The static Physics functions forward to the active scene.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/collision.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

// Carries a collider's shape in world space out of WorldShape.
struct ShapeOut {
    Shape shape;
};

namespace {
// A mirrored object has negative scale, which would otherwise give negative box extents or shrink
// a radius.
glm::vec3 AbsScale(const Transform* t) { return glm::abs(t->lossyScale()); }
}  // namespace

// ---- colliders ----

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

// A collider whose object is in no scene is simply not registered.
void Collider::OnEnable() {
    if (Scene* s = gameObject()->scene()) s->physics().Register(this);
}
void Collider::OnDisable() {
    if (Scene* s = gameObject()->scene()) s->physics().Unregister(this);
}
// May follow OnDisable; Unregister returns at once for a collider that is already out.
void Collider::OnDestroy() {
    if (Scene* s = gameObject()->scene()) s->physics().Unregister(this);
}

// Builds the shape from the current transform instead of asking the collision world, so the bounds
// include moves not yet synced and also work while unregistered.
glm::vec3 Collider::boundsMin() const {
    ShapeOut o;
    WorldShape(o);
    return ShapeBounds(o.shape).min;
}
glm::vec3 Collider::boundsMax() const {
    ShapeOut o;
    WorldShape(o);
    return ShapeBounds(o.shape).max;
}
glm::vec3 Collider::ClosestPoint(glm::vec3 p) const {
    ShapeOut o;
    WorldShape(o);
    return ShapeClosestPoint(o.shape, p);
}

void BoxCollider::WorldShape(ShapeOut& out) const {
    const Transform* t = transform();
    // ShapeBox takes half extents: a size of 2 under a scale of -3 gives 3. The centre goes
    // through the whole transform, while rotation is passed separately.
    out.shape = ShapeBox{t->TransformPoint(center), size.Get() * 0.5f * AbsScale(t), t->rotation()};
}

void SphereCollider::WorldShape(ShapeOut& out) const {
    const Transform* t = transform();
    glm::vec3 s = AbsScale(t);
    // A sphere cannot follow uneven scale, so the largest axis decides: radius 0.5 under scale (1,
    // 2, -3) becomes 1.5.
    out.shape = ShapeSphere{t->TransformPoint(center), radius * std::max(s.x, std::max(s.y, s.z))};
}

void MeshCollider::SetTriangles(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices) {
    mesh = std::make_shared<const TriangleMesh>(vertices, indices);
    syncedMesh = nullptr;  // forces a refresh at the next sync
    // Only a registered collider is queued; another one has its shape read when Register next
    // runs.
    if (worldId >= 0 && gameObject() && gameObject()->scene()) gameObject()->scene()->physics().OnObjectMoved(gameObject());
}

void MeshCollider::WorldShape(ShapeOut& out) const {
    // Stands in while no mesh is set, so the shape has a mesh to point to. It is created once and
    // shared by all such colliders.
    static const auto empty = std::make_shared<const TriangleMesh>();
    // The offset is applied before the object's matrix, so center is in local space and is rotated
    // and scaled with the object.
    out.shape = ShapeMesh{mesh ? mesh : empty, transform()->localToWorldMatrix() * glm::translate(glm::mat4(1.f), center.Get())};
}

// ---- the physics scene ----

PhysicsScene::PhysicsScene() : m_world(std::make_unique<CollisionWorld>()) {}
// Defaulted here, where CollisionWorld is a complete type, as unique_ptr needs in order to delete
// it.
PhysicsScene::~PhysicsScene() = default;

// Adds the collider to the world and notes the values it was added with. Sync compares against
// these synced copies, so each must match what the world was given. worldId is -1 while
// unregistered, which makes a second call do nothing.
void PhysicsScene::Register(Collider* c) {
    if (c->worldId >= 0) return;
    ShapeOut o;
    c->WorldShape(o);
    c->worldId = m_world->Add(o.shape, uint32_t(c->gameObject()->layer), c->isTrigger, c);
    c->syncedVersion = c->transform()->worldVersion();
    c->syncedLayer = c->gameObject()->layer;
    c->syncedTrigger = c->isTrigger;
    c->syncedParams = c->Params();
    c->syncedCenter = c->center;
    c->syncedMesh = c->MeshKey();
    // Step reads this stored body instead of searching the parents for each overlap.
    c->cachedBody = Ref<Rigidbody>(c->attachedRigidbody());
    c->sceneIndex = int32_t(m_colliders.size());
    m_colliders.push_back(c);
    // Only colliders with a body start an overlap search in Step, so they have a second list with
    // its own index.
    if (c->cachedBody) {
        c->moverIndex = int32_t(m_movers.size());
        m_movers.push_back(c);
    }
    ++c->gameObject()->m_colliderCount;
}

namespace {
// Swap-remove from a list that keeps each member's index in the member.
void RemoveIndexed(std::vector<Collider*>& v, Collider* c, int32_t Collider::*index) {
    // The last member fills the gap, so removal needs no search but does not keep the order:
    // taking A from A, B, C leaves C, B. The -1 must be written last, because when c is itself the
    // last member the line before sets its index again.
    int32_t i = c->*index;
    if (i < 0) return;
    v[size_t(i)] = v.back();
    v[size_t(i)]->*index = i;
    v.pop_back();
    c->*index = -1;
}
}  // namespace

// Undoes Register and forgets the collider's pairs; a collider that is not registered is left
// alone.
void PhysicsScene::Unregister(Collider* c) {
    if (c->worldId < 0) return;
    m_world->Remove(c->worldId);
    c->worldId = -1;
    RemoveIndexed(m_colliders, c, &Collider::sceneIndex);
    RemoveIndexed(m_movers, c, &Collider::moverIndex);
    // Takes the raw pointer out of the queue, where SyncTransforms would otherwise follow it after
    // the collider is gone.
    if (c->queued) {
        std::erase(m_moved, c);
        c->queued = false;
    }
    --c->gameObject()->m_colliderCount;
    const uint64_t id = c->InstanceId();
    // Pairs are erased without an event, so the other collider gets no exit callback for an
    // overlap ended this way.
    for (auto it = m_pairs.begin(); it != m_pairs.end();)
        it = (it->first.a == id || it->first.b == id) ? m_pairs.erase(it) : std::next(it);
}

// Queues the registered colliders of this object alone, not those of its children. The queued flag
// keeps a collider that moves several times before a sync from being listed twice.
void PhysicsScene::OnObjectMoved(GameObject* g) {
    for (auto& comp : g->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->worldId >= 0 && !c->queued) {
            c->queued = true;
            m_moved.push_back(c);
        }
}

// Compares the collider with its synced copies and passes on what differs. The shape is rebuilt
// for a changed transform, parameters, mesh or centre; layer and trigger are updated separately,
// as they do not affect it.
void PhysicsScene::Sync(Collider* c, bool force) {
    const void* meshPtr = c->MeshKey();
    uint64_t v = c->transform()->worldVersion();
    glm::vec4 params = c->Params();
    if (force || v != c->syncedVersion || params != c->syncedParams || meshPtr != c->syncedMesh ||
        c->center.Get() != c->syncedCenter) {
        ShapeOut o;
        c->WorldShape(o);
        m_world->Update(c->worldId, o.shape);
        c->syncedVersion = v;
        c->syncedParams = params;
        c->syncedMesh = meshPtr;
        c->syncedCenter = c->center;
    }
    if (c->gameObject()->layer != c->syncedLayer) {
        m_world->SetLayer(c->worldId, uint32_t(c->gameObject()->layer));
        c->syncedLayer = c->gameObject()->layer;
    }
    if (c->isTrigger != c->syncedTrigger) {
        m_world->SetTrigger(c->worldId, c->isTrigger);
        c->syncedTrigger = c->isTrigger;
    }
}

void PhysicsScene::SyncTransforms() {
    if (m_seenEpoch != detail::g_fieldEpoch) {
        // A collider setting or a layer was written somewhere: look at every collider once.
        m_seenEpoch = detail::g_fieldEpoch;
        for (Collider* c : m_colliders) Sync(c, false);
    }
    if (m_moved.empty()) return;
    std::vector<Collider*> moved;
    // Empties the member list before the work starts, so anything queued from here on goes into a
    // fresh list for the next sync. A collider already handled in the pass above matches its
    // synced copies and costs only the comparison.
    moved.swap(m_moved);
    for (Collider* c : moved) {
        c->queued = false;
        if (c->worldId >= 0) Sync(c, false);
    }
}

// Calls the hooks on self's side of a pair: kind 0 is enter, 1 is stay, 2 is exit. Step calls it
// once for each side.
void PhysicsScene::Deliver(Collider* self, Collider* other, int kind, bool trigger) {
    // The collider's own object, and its body's object when that is another one.
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject()) targets[1] = rb->gameObject();
    Ref<Collider> otherRef(other);
    for (GameObject* g : targets) {
        if (!g) continue;
        // Receivers are collected first because a callback may add or remove components while the
        // list is being walked. Only live components with a hook of the right sort are taken.
        std::vector<Ref<Component>> receivers;
        for (auto& c : g->components())
            if (c->IsAlive() && (c->Hooks() & (trigger ? Component::kTriggers : Component::kCollisions)))
                receivers.emplace_back(c.get());
        for (auto& r : receivers) {
            // Looked up again before each call, since an earlier callback may have destroyed the
            // receiver or the other collider.
            Component* c = r.Get();
            Collider* o = otherRef.Get();
            if (!c || !o) continue;
            if (trigger) {
                if (kind == 0) c->OnTriggerEnter(o);
                else if (kind == 1) c->OnTriggerStay(o);
                else c->OnTriggerExit(o);
            } else {
                Collision col;
                col.collider = o;
                col.gameObject = o->gameObject();
                col.transform = o->transform();
                // The contact is an approximation: the other collider's point nearest to self's
                // transform position, with a fixed upward normal instead of a measured one.
                col.contacts.push_back({o->ClosestPoint(self->transform()->position()), glm::vec3(0, 1, 0)});
                if (kind == 0) c->OnCollisionEnter(col);
                else if (kind == 1) c->OnCollisionStay(col);
                else c->OnCollisionExit(col);
            }
        }
    }
}

// Finds overlapping pairs, sorts them into new, continuing and ended, and only then runs the
// callbacks. A pair that overlaps in steps 5 and 6 but not 7 gets enter, stay and exit in turn.
void PhysicsScene::Step() {
    ++m_step;
    SyncTransforms();
    // Pairs are found from the colliders that belong to bodies; static pairs never meet.
    std::vector<Collider*> movers = m_movers;
    for (Collider* c : movers) {
        m_scratch.clear();
        m_world->QueryOverlaps(c->worldId, m_scratch);
        Rigidbody* rb = c->cachedBody.Get();
        if (!rb) continue;
        for (int32_t id : m_scratch) {
            auto* o = static_cast<Collider*>(m_world->user(id));
            if (!o || o == c) continue;
            Rigidbody* orb = o->cachedBody.Get();
            if (orb == rb) continue;                                    // parts of one body never meet
            if (orb && o->InstanceId() < c->InstanceId()) continue;     // body-body pairs are seen from both sides; take one
            // Ordering by id gives the pair one key, whichever side found it.
            Collider* lo = o->InstanceId() < c->InstanceId() ? o : c;
            Collider* hi = lo == o ? c : o;
            PairKey key{lo->InstanceId(), hi->InstanceId()};
            bool trigger = c->isTrigger || o->isTrigger;
            auto it = m_pairs.find(key);
            // The trigger flag is taken when the pair begins and kept until it ends, so enter and
            // exit go to the same sort of hook.
            if (it == m_pairs.end()) m_pairs[key] = PairState{Ref<Collider>(lo), Ref<Collider>(hi), trigger, m_step, true};
            else it->second.seenStep = m_step;
        }
    }
    // Events after the search, so callbacks that move or destroy things do not disturb it.
    std::vector<std::pair<PairState, int>> events;
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        PairState& p = it->second;
        // Not seen in this step means the overlap has ended.
        if (p.seenStep != m_step) {
            events.emplace_back(p, 2);
            it = m_pairs.erase(it);
            continue;
        }
        events.emplace_back(p, p.fresh ? 0 : 1);
        p.fresh = false;
        ++it;
    }
    for (auto& [p, kind] : events) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b) continue;
        Deliver(a, b, kind, p.trigger);
        // Both are looked up again because the first delivery may have destroyed either one.
        if ((a = p.a.Get()) && (b = p.b.Get())) Deliver(b, a, kind, p.trigger);
    }
}

// ---- queries ----

namespace {
// A unit direction makes maxD and the hit distance world units, whatever length the caller passed.
// A zero vector becomes +z.
glm::vec3 Unit(glm::vec3 d) {
    float l = glm::length(d);
    return l > 0 ? d / l : glm::vec3(0, 0, 1);
}
RaycastHit ToHit(const CollisionWorld& w, const RayHit& h) {
    RaycastHit r;
    // Register stored a Collider pointer as the user value, so the cast back must name that same
    // type.
    r.collider = static_cast<Collider*>(w.user(h.id));
    r.distance = h.distance;
    r.point = h.point;
    r.normal = h.normal;
    return r;
}
}  // namespace

// Syncs first, so a query made between steps sees moves made since the last one. The other queries
// below do the same.
std::optional<RaycastHit> PhysicsScene::Raycast(glm::vec3 o, glm::vec3 d, float maxD, uint32_t mask, QueryTriggers t) {
    SyncTransforms();
    auto h = m_world->Raycast(o, Unit(d), maxD, mask, t == QueryTriggers::Collide);
    if (!h) return std::nullopt;
    return ToHit(*m_world, *h);
}
std::vector<RaycastHit> PhysicsScene::RaycastAll(glm::vec3 o, glm::vec3 d, float maxD, uint32_t mask, QueryTriggers t) {
    SyncTransforms();
    std::vector<RaycastHit> out;
    for (auto& h : m_world->RaycastAll(o, Unit(d), maxD, mask, t == QueryTriggers::Collide)) out.push_back(ToHit(*m_world, h));
    return out;
}
std::optional<RaycastHit> PhysicsScene::SphereCast(glm::vec3 o, float r, glm::vec3 d, float maxD, uint32_t mask, QueryTriggers t) {
    SyncTransforms();
    auto h = m_world->SphereCast(o, r, Unit(d), maxD, mask, t == QueryTriggers::Collide);
    if (!h) return std::nullopt;
    return ToHit(*m_world, *h);
}
// Turns the ids found by the world back into colliders, keeping the world's order.
std::vector<Collider*> PhysicsScene::OverlapSphere(glm::vec3 c, float r, uint32_t mask, QueryTriggers t) {
    SyncTransforms();
    std::vector<ColliderId> ids;
    m_world->OverlapSphere(c, r, mask, t == QueryTriggers::Collide, ids);
    std::vector<Collider*> out;
    for (ColliderId id : ids) out.push_back(static_cast<Collider*>(m_world->user(id)));
    return out;
}

// Null while no scene is active; the functions below then report no hit or an empty list.
static PhysicsScene* ActivePhysics() { return Scene::Active() ? &Scene::Active()->physics() : nullptr; }

bool Physics::Raycast(glm::vec3 o, glm::vec3 d, RaycastHit* hit, float maxD, uint32_t mask, QueryTriggers t) {
    PhysicsScene* p = ActivePhysics();
    if (!p) return false;
    auto h = p->Raycast(o, d, maxD, mask, t);
    // hit may be null when only the answer matters, and on a miss it keeps its old contents.
    if (h && hit) *hit = *h;
    return h.has_value();
}
std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 o, glm::vec3 d, float maxD, uint32_t mask, QueryTriggers t) {
    PhysicsScene* p = ActivePhysics();
    return p ? p->RaycastAll(o, d, maxD, mask, t) : std::vector<RaycastHit>{};
}
bool Physics::SphereCast(glm::vec3 o, float r, glm::vec3 d, RaycastHit* hit, float maxD, uint32_t mask, QueryTriggers t) {
    PhysicsScene* p = ActivePhysics();
    if (!p) return false;
    auto h = p->SphereCast(o, r, d, maxD, mask, t);
    if (h && hit) *hit = *h;
    return h.has_value();
}
std::vector<Collider*> Physics::OverlapSphere(glm::vec3 c, float r, uint32_t mask, QueryTriggers t) {
    PhysicsScene* p = ActivePhysics();
    return p ? p->OverlapSphere(c, r, mask, t) : std::vector<Collider*>{};
}

}  // namespace engine
