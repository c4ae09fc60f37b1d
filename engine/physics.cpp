// Placeholder until the collision world lands; replaced by the real contact pass.
#include "engine/physics.h"
#include "engine/scene.h"
#if __has_include("engine/collision.h")
#include "engine/collision.h"
#else
namespace engine { class CollisionWorld {}; }
#endif

namespace engine {
PhysicsScene::PhysicsScene(Scene& scene) : m_scene(scene) {}
PhysicsScene::~PhysicsScene() = default;
void PhysicsScene::Step() {}
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Collider::OnDestroy() {}
}  // namespace engine
