#pragma once
// Kinematic physics for the game: colliders (box, sphere, triangle mesh), trigger volumes,
// kinematic bodies, and the queries the game asks (ray cast, sphere cast, sphere overlap). No
// dynamics. Contacts are evaluated once per physics step: enter on the first step two colliders
// touch, stay on every further step, exit on the first step they no longer do (or when one is
// disabled, deactivated or destroyed). Events go to the components of both colliders' objects and,
// when a collider belongs to a body, to the body's object. A pair reports contacts when at least
// one side belongs to a body (as in the engine the game was designed on: static-static pairs never
// meet); a pair where either side is a trigger reports OnTrigger*, a solid-solid pair OnCollision*.
// A collider that is disabled, deactivated or destroyed leaves its pairs silently (no exit), and
// trigger calls reach disabled behaviours too, both as in that engine.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"

namespace engine {

class CollisionWorld;
class Rigidbody;
struct TriangleMesh;
struct ShapeOut;  // a world-space shape (engine/collision.h)

class Collider : public Component {
public:
    // Writes to these (and to the object's layer) are noticed by the physics scene.
    Watched<bool> isTrigger = false;
    Watched<glm::vec3> center = glm::vec3(0.f);  // local offset

    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the current shape.
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;
    glm::vec3 ClosestPoint(glm::vec3 p) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Kept by the physics scene.
    int32_t worldId = -1;
    int32_t sceneIndex = -1;  // in the physics scene's list of colliders
    int32_t moverIndex = -1;  // in its list of colliders that belong to bodies
    bool queued = false;      // moved since the last sync
    uint64_t syncedVersion = 0;
    bool syncedTrigger = false;
    int syncedLayer = -1;
    glm::vec4 syncedParams{0.f};
    glm::vec3 syncedCenter{0.f};
    const void* syncedMesh = nullptr;
    Ref<Rigidbody> cachedBody;  // the body found when the collider joined the scene

protected:
    Collider() = default;
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}
    friend class PhysicsScene;
    // The collider's shape in world space, from its transform and fields.
    virtual void WorldShape(ShapeOut& out) const = 0;
    virtual glm::vec4 Params() const = 0;
    virtual const void* MeshKey() const { return nullptr; }
};

class BoxCollider : public ComponentT<BoxCollider, Collider> {
public:
    Watched<glm::vec3> size = glm::vec3(1.f);
protected:
    void WorldShape(ShapeOut& out) const override;
    glm::vec4 Params() const override { return {size.Get(), 0.f}; }
};

class SphereCollider : public ComponentT<SphereCollider, Collider> {
public:
    Watched<float> radius = 0.5f;
protected:
    void WorldShape(ShapeOut& out) const override;
    glm::vec4 Params() const override { return {radius.Get(), 0.f, 0.f, 0.f}; }
};

// Triangle mesh in the object's local space (shared between copies).
class MeshCollider : public ComponentT<MeshCollider, Collider> {
public:
    std::shared_ptr<const TriangleMesh> mesh;
    void SetTriangles(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices);
protected:
    void WorldShape(ShapeOut& out) const override;
    glm::vec4 Params() const override { return glm::vec4(0.f); }
    const void* MeshKey() const override { return mesh.get(); }
};

// A kinematic body: the game moves it by its transform; its colliders (on its object and
// children) meet triggers and other colliders.
class Rigidbody : public ComponentT<Rigidbody> {
public:
    bool isKinematic = true;
    bool useGravity = false;
    glm::vec3 velocity{0.f};
};

struct ContactPoint {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

enum class QueryTriggers { Ignore, Collide };

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // One physics step: bring moved colliders up to date, then send contact events.
    void Step();
    // Bring the query structure up to date with moved transforms (queries do this themselves):
    // only colliders whose objects moved are refitted, and every collider once after a write to
    // a collider setting or a layer.
    void SyncTransforms();
    // Called by a transform with registered colliders when it (or a parent) moves.
    void OnObjectMoved(GameObject* g);

    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance = 1e30f,
                                      uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 dir, float maxDistance = 1e30f,
                                       uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 dir, float maxDistance = 1e30f,
                                         uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);

    void Register(Collider* c);
    void Unregister(Collider* c);
    size_t ColliderCount() const { return m_colliders.size(); }
    CollisionWorld& world() { return *m_world; }

private:
    void Sync(Collider* c, bool force);
    void Deliver(Collider* self, Collider* other, int kind, bool trigger);

    std::unique_ptr<CollisionWorld> m_world;
    std::vector<Collider*> m_colliders;
    std::vector<Collider*> m_movers;  // colliders that belong to a body
    std::vector<Collider*> m_moved;   // waiting for their next sync
    uint64_t m_seenEpoch = 0;
    // Pairs by the instance ids of their colliders (lower first), so contact events go out in
    // the same order on every platform.
    struct PairKey {
        uint64_t a;
        uint64_t b;
        bool operator<(const PairKey& o) const { return a < o.a || (a == o.a && b < o.b); }
    };
    struct PairState { Ref<Collider> a, b; bool trigger; uint64_t seenStep; bool fresh; };
    std::map<PairKey, PairState> m_pairs;
    uint64_t m_step = 0;
    std::vector<int32_t> m_scratch;
};

// Queries on the active scene, named as the game expects them.
class Physics {
public:
    static bool Raycast(glm::vec3 origin, glm::vec3 dir, RaycastHit* hit, float maxDistance = 1e30f,
                        uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 dir, float maxDistance = 1e30f,
                                              uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    static bool SphereCast(glm::vec3 origin, float radius, glm::vec3 dir, RaycastHit* hit, float maxDistance = 1e30f,
                           uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
};

}  // namespace engine
