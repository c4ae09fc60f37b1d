#include "game/track/collider_caller.h"

#include "engine/physics.h"
#include "game/runner/character.h"

namespace game {

void TrackEvent::AddListener(std::function<void()> fn) {
    m_listeners.push_back({{}, [fn = std::move(fn)](engine::Component*) { fn(); }, false});
}

void TrackEvent::Invoke() {
    // A listener may add or remove others; run the ones present when the event fired.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener& l : listeners) {
        engine::Component* target = l.target.Get();
        if (l.bound && !target) continue;
        l.call(target);
    }
}

void TrackEvent::Remap(const engine::CloneMap& map) {
    for (Listener& l : m_listeners) map.Fix(l.target);
}

void ColliderCaller::RemapReferences(const engine::CloneMap& map) {
    m_Callback.Remap(map);
    m_CallbackExit.Remap(map);
}

bool ColliderCaller::Accepts(const engine::GameObject* other) const {
    if (!other || !other->CompareTag(m_tag)) return false;
    const Character* runner = other->GetComponentInParent<Character>();
    return !runner || runner->startedRunning;
}

void ColliderCaller::OnTriggerEnter(engine::Collider* other) {
    if (m_Trigger && other && Accepts(other->gameObject())) m_Callback.Invoke();
}

void ColliderCaller::OnTriggerExit(engine::Collider* other) {
    if (m_TriggerEXit && other && Accepts(other->gameObject())) m_CallbackExit.Invoke();
}

void ColliderCaller::OnCollisionEnter(const engine::Collision& c) {
    if (!m_Trigger && Accepts(c.gameObject)) m_Callback.Invoke();
}

}  // namespace game
