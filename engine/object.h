#pragma once
// Scene objects, transforms and components: the object model every other part of the engine and
// the game builds on. Coordinates: x right, y up, z forward; Euler angles in degrees, applied z,
// then x, then y (rotation = Ry * Rx * Rz).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;
class Component;
class Transform;
class Scene;
class Collider;
class CloneMap;
struct Collision;

// Common base of everything the scene owns. The alive flag lets weak references (Ref<T>) notice
// destruction without a registry lookup.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&);
    Object& operator=(const Object&);
    uint64_t InstanceId() const { return m_instanceId; }
    bool IsAlive() const { return *m_alive; }
    const std::shared_ptr<bool>& AliveFlag() const { return m_alive; }

private:
    friend class Scene;
    uint64_t m_instanceId;
    std::shared_ptr<bool> m_alive;
};

namespace detail {
// While a hierarchy is being copied, every reference field copied with it (Ptr, Ref, and so
// whatever holds them: vectors, events) registers here, and the copy is remapped once all copies
// exist. Outside a copy this is null and reference fields cost nothing extra.
using RemapFn = void (*)(void* field, const CloneMap& map);
struct CloneSession {
    std::vector<std::pair<void*, RemapFn>> fields;
};
extern CloneSession* g_cloning;
void TrackReference(void* field, RemapFn fn);
void UntrackReference(void* field);
}  // namespace detail

// A weak reference that turns null once its object is destroyed (after the end-of-frame sweep, or
// at once when destroyed immediately). Copied with a template, it points at the copy.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_ptr(p), m_alive(p ? p->AliveFlag() : nullptr) {}
    Ref(const Ref& o) : m_ptr(o.m_ptr), m_alive(o.m_alive) { Track(); }
    Ref(Ref&& o) noexcept : m_ptr(o.m_ptr), m_alive(std::move(o.m_alive)) { Track(); }
    Ref& operator=(const Ref& o) { m_ptr = o.m_ptr; m_alive = o.m_alive; return *this; }
    Ref& operator=(Ref&& o) noexcept { m_ptr = o.m_ptr; m_alive = std::move(o.m_alive); return *this; }
    ~Ref() { if (detail::g_cloning) detail::UntrackReference(this); }
    T* Get() const { return (m_alive && *m_alive) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    void Track() { if (detail::g_cloning && m_ptr) detail::TrackReference(this, &Remap); }
    static void Remap(void* field, const CloneMap& map);
    T* m_ptr = nullptr;
    std::shared_ptr<bool> m_alive;
};

// A plain (non-owning) reference field of a component: reads like a raw pointer, and copied with
// a template it points into the copy's own hierarchy, so no component lists its fields by hand.
// Valid until its object is destroyed, as the game's references into a level are.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : m_ptr(p) {}
    Ptr(const Ptr& o) : m_ptr(o.m_ptr) { Track(); }
    Ptr(Ptr&& o) noexcept : m_ptr(o.m_ptr) { Track(); }
    Ptr& operator=(const Ptr& o) { m_ptr = o.m_ptr; return *this; }
    Ptr& operator=(Ptr&& o) noexcept { m_ptr = o.m_ptr; return *this; }
    Ptr& operator=(T* p) { m_ptr = p; return *this; }
    Ptr& operator=(std::nullptr_t) { m_ptr = nullptr; return *this; }
    ~Ptr() { if (detail::g_cloning) detail::UntrackReference(this); }
    T* Get() const { return m_ptr; }
    operator T*() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }

private:
    void Track() { if (detail::g_cloning && m_ptr) detail::TrackReference(this, &Remap); }
    static void Remap(void* field, const CloneMap& map);
    T* m_ptr = nullptr;
};

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject* owner) : m_gameObject(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return m_gameObject; }

    // Local pose.
    glm::vec3 localPosition() const { return m_localPosition; }
    glm::quat localRotation() const { return m_localRotation; }
    glm::vec3 localScale() const { return m_localScale; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat q);
    void SetLocalScale(glm::vec3 s);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    void SetLocalPositionX(float v) { auto p = m_localPosition; p.x = v; SetLocalPosition(p); }
    void SetLocalPositionY(float v) { auto p = m_localPosition; p.y = v; SetLocalPosition(p); }
    void SetLocalPositionZ(float v) { auto p = m_localPosition; p.z = v; SetLocalPosition(p); }

    // World pose.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    glm::vec3 eulerAngles() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat q);
    void SetEulerAngles(glm::vec3 degrees);
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);

    glm::vec3 forward() const;  // +z of the world rotation
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y
    void SetForward(glm::vec3 dir);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const;
    glm::vec3 InverseTransformDirection(glm::vec3 d) const;

    void Translate(glm::vec3 delta, Space space = Space::Self);
    void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void LookAt(glm::vec3 worldPoint, glm::vec3 worldUp = {0, 1, 0});

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    // worldPositionStays = true keeps the world pose; false keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return m_children.size(); }
    Transform* GetChild(size_t i) const { return m_children.at(i); }
    const std::vector<Transform*>& children() const { return m_children; }
    Transform* Find(std::string_view path) const;  // "a/b/c" among descendants by name
    Transform* FindDeep(std::string_view name) const;  // any descendant with this name
    Transform* root();
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    void DetachChildren();

    // Bumped on every change of the world pose; lets caches (colliders, renderer) skip work.
    uint64_t worldVersion() const;

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void UpdateWorld() const;

    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    glm::vec3 m_localPosition{0.f};
    glm::quat m_localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 m_localScale{1.f};
    mutable glm::mat4 m_world{1.f};
    mutable glm::quat m_worldRotation{1.f, 0.f, 0.f, 0.f};
    mutable bool m_dirty = true;
    mutable uint64_t m_version = 1;
};

// Maps originals to their copies while a template is instantiated, so copied reference fields
// point at the copied objects of their own hierarchy (references outside it stay as they were).
// Lookups are by address, which needs no complete type: a component is known by its Component
// base and by its most-derived address (the same for every component built on ComponentT).
class CloneMap {
public:
    void AddObject(const GameObject* original, GameObject* copy);
    void AddTransform(const Transform* original, Transform* copy) { m_map[original] = copy; }
    void AddComponent(const Component* original, Component* copy);

    template <class T>
    T* Remap(T* p) const {
        if (!p) return nullptr;
        auto it = m_map.find(static_cast<const void*>(p));
        return it == m_map.end() ? p : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<const void*, void*> m_map;
};

template <class T>
void Ref<T>::Remap(void* field, const CloneMap& map) {
    auto* r = static_cast<Ref*>(field);
    if (T* p = r->Get()) *r = Ref(map.Remap(p));
}
template <class T>
void Ptr<T>::Remap(void* field, const CloneMap& map) {
    auto* r = static_cast<Ptr*>(field);
    r->m_ptr = map.Remap(r->m_ptr);
}

// A field whose writes the physics scene must notice (a collider's size, a layer): it reads like
// its value, and every assignment tells the engine that collider settings may have changed.
namespace detail {
extern uint64_t g_fieldEpoch;
}
template <class T>
class Watched {
public:
    Watched() = default;
    Watched(const T& v) : m_value(v) {}
    Watched& operator=(const T& v) { m_value = v; ++detail::g_fieldEpoch; return *this; }
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& o) { return *this = o.m_value; }
    operator const T&() const { return m_value; }
    const T& Get() const { return m_value; }
    const T* operator->() const { return &m_value; }

private:
    T m_value{};
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Behaviours can be switched off: no per-frame hooks, no trigger calls.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& c) {}
    virtual void OnCollisionStay(const Collision& c) {}
    virtual void OnCollisionExit(const Collision& c) {}

    // Which hooks a component overrides (found from its type by ComponentT); the scene keeps a list
    // per frame hook of the enabled components of active objects that have it.
    enum Hook : uint32_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kTriggers = 8, kCollisions = 16 };
    virtual uint32_t Hooks() const = 0;
    // The size of the most-derived object (lets tests look through a copy for stray references).
    virtual size_t ObjectSize() const { return sizeof(Component); }

    // Deep copy for instantiation; reference fields (Ptr, Ref) then point into the copy.
    virtual std::unique_ptr<Component> Clone() const = 0;

    // Named calls on scaled time. The name identifies the call for cancelling.
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float interval, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // A component with nothing to do in its frame hooks can rest: it leaves the scene's per-hook
    // lists (its enabled state and everything else stay as they are) until it is woken.
    void SetResting(bool resting);
    bool resting() const { return m_resting; }

    // Routines (see engine/routine.h): started here, they end with their object.
    class RoutineHandle StartCoroutine(class Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class Scene;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not
    // Kept by the scene: the hooks found for this type, and where the component sits in the
    // scene's per-hook lists and type registry.
    uint32_t m_hooks = 0;
    int32_t m_slot[3] = {-1, -1, -1};
    uint8_t m_leftList = 0;  // bit i: left list i while keeping its slot as a hole
    bool m_dying = false;
    bool m_resting = false;
};

namespace detail {
// A hook counts as overridden when the member named by T is not Component's own.
template <class T>
constexpr uint32_t HookMask() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= Component::kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= Component::kLateUpdate;
    using TriggerFn = void (Component::*)(Collider*);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerFn> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), TriggerFn> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), TriggerFn>)
        m |= Component::kTriggers;
    using CollisionFn = void (Component::*)(const Collision&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionFn> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), CollisionFn> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), CollisionFn>)
        m |= Component::kCollisions;
    return m;
}
}  // namespace detail

// Convenience base that writes Clone() for a component type and finds the hooks it overrides.
template <class T, class Base = Component>
class ComponentT : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
    uint32_t Hooks() const final { return detail::HookMask<T>(); }
    size_t ObjectSize() const override { return sizeof(T); }
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    Watched<int> layer = 0;

    Transform* transform() { return &m_transform; }
    const Transform* transform() const { return &m_transform; }
    Scene* scene() const { return m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool IsTemplate() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> c);
    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Kept across scene loads.
    bool dontDestroyOnLoad = false;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class PhysicsScene;
    void PropagateActive(bool wasActive);
    // Recomputes the cached active-in-hierarchy flag of this object and its descendants.
    void RefreshActiveInHierarchy();

    Transform m_transform;
    Scene* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    int m_colliderCount = 0;  // registered colliders on this object (its moves reach the physics scene)
    bool m_destroyPending = false;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : m_transform.children())
        if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject*)> walk = [&](const GameObject* g) {
        if (!includeInactive && !g->activeInHierarchy()) return;
        for (T* t : g->GetComponents<T>()) out.push_back(t);
        for (Transform* c : g->transform()->children()) walk(c->gameObject());
    };
    walk(this);
    return out;
}
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}
template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return m_gameObject->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const { return m_gameObject->GetComponentsInChildren<T>(inc); }

}  // namespace engine
