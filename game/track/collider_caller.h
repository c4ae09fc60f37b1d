#pragma once
// The generic trigger relay: a level template puts one on a volume and binds its events to
// operations of other elements (escalators, switchers, graves), so contacts reach code nothing
// else calls. It reacts only to volumes with its tag, and never to a runner that is still waiting
// to start (a baby by the roadside).
#include <string>

#include "engine/event.h"

namespace game {

class ColliderCaller : public engine::ComponentT<ColliderCaller> {
public:
    // Listeners bound to a component of the same template (AddListener(escalator,
    // &Escalator::UpEscalator)) call that component's copy in an instantiated level.
    engine::Event<> m_callback;
    engine::Event<> m_callbackExit;
    std::string m_tag = "Player";
    bool m_trigger = true;
    bool m_triggerExit = false;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& c) override;

    // The tag matches and no runner owns the object, or its runner has started running.
    bool Accepts(const engine::GameObject* other) const;
};

}  // namespace game
