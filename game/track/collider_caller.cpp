/*
 * Passes physics contacts on to bound events: a handler checks its mode flag first, then the
 * shared filter, and only then invokes its callback.
 */
#include "game/track/collider_caller.h"

#include "engine/physics.h"
#include "game/core/character.h"

namespace game {

bool ColliderCaller::Accepts(const engine::GameObject* other) const {
    if (!other || !other->CompareTag(m_tag)) return false;
    const Character* runner = other->GetComponentInParent<Character>();
    return !runner || runner->startedRunning;
}

void ColliderCaller::OnTriggerEnter(engine::Collider* other) {
    if (m_trigger && other && Accepts(other->gameObject())) m_callback.Invoke();
}

void ColliderCaller::OnTriggerExit(engine::Collider* other) {
    if (m_triggerExit && other && Accepts(other->gameObject())) m_callbackExit.Invoke();
}

void ColliderCaller::OnCollisionEnter(const engine::Collision& c) {
    // Clearing m_trigger moves the enter event from trigger volumes to solid collisions, so one
    // contact never fires both.
    if (!m_trigger && Accepts(c.gameObject)) m_callback.Invoke();
}

}  // namespace game
