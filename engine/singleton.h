#pragma once
// Scene-singleton base for managers and screens: Instance() finds the one instance in the active
// scene on first use and caches it; the cache empties itself when that instance is destroyed, so
// the next call finds the replacement built by the next scene load. Managers that must survive
// scene loads set `persistent` (their root object is then kept across loads).
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

template <class T>
class SingletonMB : public ComponentT<T> {
public:
    static T* Instance() {
        if (T* t = s_instance.Get()) return t;
        Scene* s = Scene::Active();
        if (!s) return nullptr;
        T* found = s->FindObjectOfType<T>(true);
        s_instance = Ref<T>(found);
        return found;
    }
    static bool HasInstance() { return Instance() != nullptr; }

    void Awake() override {
        if (!s_instance) s_instance = Ref<T>(static_cast<T*>(this));
        if (persistent) this->transform()->root()->gameObject()->dontDestroyOnLoad = true;
    }
    void OnDestroy() override {
        if (s_instance.Get() == static_cast<T*>(this)) s_instance = Ref<T>();
    }

protected:
    bool persistent = false;

private:
    static inline Ref<T> s_instance;
};

}  // namespace engine
