#pragma once
// What the runner's contact handling asks of track elements that live in other folders and are not
// built yet (the partner pickup). An element implements
// the interface on a component of the volume the runner touches, or of one of its parents; the
// dispatch finds it there, so the element's folder never needs to know the runner's.
#include "engine/object.h"

namespace game {

// The partner pickup ("LoveOfLife").
class PartnerPickupPort {
public:
    virtual ~PartnerPickupPort() = default;
    virtual bool PickedUp() const = 0;
    virtual void MarkPickedUp() = 0;
    virtual void ShowEffects() = 0;
};

// The first component implementing T on `obj` or one of its parents, or null.
template <class T>
T* FindInParents(const engine::GameObject* obj) {
    for (const engine::Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* port = dynamic_cast<T*>(c.get()); port && c->IsAlive()) return port;
    return nullptr;
}

// The same on `obj` only.
template <class T>
T* FindOn(const engine::GameObject* obj) {
    if (!obj) return nullptr;
    for (const auto& c : obj->components())
        if (auto* port = dynamic_cast<T*>(c.get()); port && c->IsAlive()) return port;
    return nullptr;
}

}  // namespace game
