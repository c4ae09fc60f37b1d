#pragma once
// What the runner's contact handling asks of track elements that live in other folders (cars,
// bridges, jump pads, roadside machines). An element implements
// the interface on a component of the volume the runner touches, or of one of its parents; the
// dispatch finds it there, so the element's folder never needs to know the runner's.
#include "engine/object.h"

namespace game {

class CarObstaclePort {
public:
    virtual ~CarObstaclePort() = default;
    virtual void StopCar(engine::GameObject* car) = 0;
    virtual void StopAll() = 0;
};

class AtmPort {
public:
    virtual ~AtmPort() = default;
    virtual void StartATM() = 0;
    virtual void StopATM() = 0;
    virtual void DestroyATM() = 0;
};

class ItemDispenserPort {
public:
    virtual ~ItemDispenserPort() = default;
    virtual void StartItemDispenser() = 0;
    virtual void StopItemDispenser() = 0;
    virtual void DestroyItemDispenser() = 0;
};

class BridgePort {
public:
    virtual ~BridgePort() = default;
    virtual void ActivateBridge() = 0;
};

class JumpPadPort {
public:
    virtual ~JumpPadPort() = default;
    virtual void Activate() = 0;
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
