#pragma once
// The one event type of the engine and the game: a list of listeners called in the order they
// were added. A listener is a plain function, a function owned by an object (dropped once that
// object is destroyed, so a listener may die before the event), or a member of a component
// (it follows the component when a template is copied, because the target is a reference field).
// Invoke runs over the list as it was when the call began: listeners added meanwhile wait for
// the next call, listeners removed meanwhile still get this one, dead owners are skipped.
// Everything runs on the main thread; nothing here locks.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    int AddListener(Fn fn) { return Add(std::move(fn), nullptr); }
    // Dropped once `owner` is destroyed.
    int AddListener(const Object* owner, Fn fn) { return Add(std::move(fn), owner); }
    // Calls `method` on `target`; a copy of the event made with a copied template calls the copy.
    template <class T>
    int AddListener(T* target, void (T::*method)(Args...)) {
        static_assert(std::is_base_of_v<Component, T>, "bound listeners are members of components");
        Ref<Component> bound(target);
        return Add([method](Component* c, Args... a) { (static_cast<T*>(c)->*method)(a...); }, bound);
    }

    void RemoveListener(int id) {
        std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    // Listeners that would still be called (dead owners and targets left out).
    size_t listenerCount() const {
        return size_t(std::count_if(m_listeners.begin(), m_listeners.end(), [](const Listener& l) { return l.Live(); }));
    }
    bool HasListeners() const { return listenerCount() > 0; }

    void Invoke(Args... args) {
        Prune();
        if (m_listeners.empty()) return;
        std::vector<Listener> snapshot = m_listeners;
        for (Listener& l : snapshot) {
            if (!l.Live()) continue;
            if (l.bound) {
                if (Component* c = l.target.Get()) l.boundCall(c, args...);
            } else if (l.fn) {
                l.fn(args...);
            }
        }
    }

private:
    struct Listener {
        int id = 0;
        Fn fn;
        std::function<void(Component*, Args...)> boundCall;
        Ref<Component> target;
        std::shared_ptr<bool> ownerAlive;  // null: no owner
        bool bound = false;
        bool Live() const {
            if (ownerAlive && !*ownerAlive) return false;
            return !bound || target.Get() != nullptr;
        }
    };

    int Add(Fn fn, const Object* owner) {
        Listener l;
        l.id = m_next++;
        l.fn = std::move(fn);
        if (owner) l.ownerAlive = owner->AliveFlag();
        m_listeners.push_back(std::move(l));
        return m_listeners.back().id;
    }
    int Add(std::function<void(Component*, Args...)> call, Ref<Component> target) {
        Listener l;
        l.id = m_next++;
        l.boundCall = std::move(call);
        l.target = target;
        l.bound = true;
        m_listeners.push_back(std::move(l));
        return m_listeners.back().id;
    }
    void Prune() {
        std::erase_if(m_listeners, [](const Listener& l) { return !l.Live(); });
    }

    std::vector<Listener> m_listeners;
    int m_next = 1;
};

}  // namespace engine
