#pragma once
// The generic trigger relay: a level template puts one on a volume and binds its events to
// operations of other elements (escalators, switchers, graves), so contacts reach code nothing
// else calls. It reacts only to volumes with its tag, and never to a runner that is still waiting
// to start (a baby by the roadside).
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace game {

// An editor-bound event: listeners are either bound to a component (kept pointing at the copy
// when a template is instantiated) or plain functions added at run time.
class TrackEvent {
public:
    void AddListener(std::function<void()> fn);
    // Binds a member of a component of the same template, e.g. AddListener(escalator, &Escalator::UpEscalator).
    template <class T>
    void AddListener(T* target, void (T::*method)()) {
        m_listeners.push_back({engine::Ref<engine::Component>(target),
                               [method](engine::Component* c) { (static_cast<T*>(c)->*method)(); }, true});
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    void Invoke();
    size_t listenerCount() const { return m_listeners.size(); }
    void Remap(const engine::CloneMap& map);

private:
    struct Listener {
        engine::Ref<engine::Component> target;
        std::function<void(engine::Component*)> call;
        bool bound;  // a bound listener whose component is gone does nothing
    };
    std::vector<Listener> m_listeners;
};

class ColliderCaller : public engine::ComponentT<ColliderCaller> {
public:
    TrackEvent m_Callback;
    TrackEvent m_CallbackExit;
    std::string m_tag = "Player";
    bool m_Trigger = true;
    bool m_TriggerEXit = false;

    void RemapReferences(const engine::CloneMap& map) override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& c) override;

    // The tag matches and no runner owns the object, or its runner has started running.
    bool Accepts(const engine::GameObject* other) const;
};

}  // namespace game
