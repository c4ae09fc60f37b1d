#pragma once
// The scene: owns every object, runs the frame loop in a fixed order, keeps time, named calls and
// routines, and loads scenes by name. Frame order:
//   pending start hooks; zero or more fixed steps (each: fixed hooks, physics-step tweens, trigger and
//   collision events); frame hooks; due routines and named calls; frame tweens (scaled, then
//   unscaled); late hooks; end-of-frame destruction. The renderer draws after Tick returns.
//
// Additive scenes (a small scene opened on top of the running one, like the fortune cookie's):
// - LoadSceneAdditive runs the named builder at once, into this same scene. Its objects are
//   ordinary objects from then on: creation and enable hooks as they are made, start before their
//   first frame, the same frame order, clock, time scale, physics, registry and Find as the rest.
// - The handle owns the top-most objects the builder made (at the root, or under an object that
//   existed before the load) with everything under them. Objects made later belong to the added
//   scene only by being placed under one of those; one its components make at the root belongs to
//   the running scene and stays.
// - UnloadScene takes exactly those objects, including any of them since moved under an object of
//   the running scene, as Destroy does: at once they get no new hooks and are not found; their
//   destroy hooks run and they are freed at the end of the frame. Objects marked dontDestroyOnLoad
//   leave the added scene and stay. Nothing else is touched.
// - A single-scene load takes the added scenes' objects like every other unmarked object and
//   unloads their handles.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class CollisionWorld;
class PhysicsScene;

struct TimeState {
    double time = 0;               // scaled seconds since start
    double unscaledTime = 0;       // unscaled seconds since start
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    float deltaTime = 0;           // scaled; the fixed step length inside fixed steps
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333333f;
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

class Scene {
public:
    explicit Scene(bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the game runs in; static helpers (Time, Find, Instantiate) use it.
    static Scene* Active();
    static void SetActive(Scene* scene);
    // Where templates live: never ticked, no lifecycle hooks.
    static Scene& TemplateScene();

    bool IsLive() const { return m_live; }

    GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Deep copy of an object and its hierarchy, with every component's fields; references inside
    // the copied hierarchy are remapped to the copies. The copy keeps the original's local pose
    // under the new parent (or its world pose at the root).
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);

    // Deferred to the end of the frame; the object keeps working until then but gets no new hooks
    // once destroyed. Children go with their parent.
    void Destroy(GameObject* obj, float delay = 0);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* obj);

    GameObject* Find(std::string_view name) const;  // active objects only
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Answered from the scene's registry of components by type (interfaces included), in the
    // order objects were created; no scan of the scene.
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        VisitType(QueryId<T>(), includeInactive, [&](Component* c) {
            found = dynamic_cast<T*>(c);
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitType(QueryId<T>(), includeInactive, [&](Component* c) {
            if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
            return true;
        });
        return out;
    }
    // The first living component of type T, whatever its object's state (one being destroyed too).
    template <class T> T* FindAnyOfType() const {
        T* found = nullptr;
        VisitType(QueryId<T>(), true, [&](Component* c) {
            found = dynamic_cast<T*>(c);
            return found == nullptr;
        }, true);
        return found;
    }
    // How many components of type T exist (active or not); for tests and benchmarks.
    template <class T> size_t CountOfType() const { return TypeListFor(QueryId<T>()).items.size(); }
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_objects; }

    // One frame of `realDeltaSeconds` of real time.
    void Tick(float realDeltaSeconds);
    TimeState& time() { return m_time; }
    const TimeState& time() const { return m_time; }

    PhysicsScene& physics() { return *m_physics; }

    // Scene loading by name: builders are registered once; loading destroys every object not
    // marked dontDestroyOnLoad and runs the builder. LoadScene happens at the end of the frame.
    using SceneBuilder = std::function<void(Scene&)>;
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    void LoadScene(const std::string& name);
    void LoadSceneNow(const std::string& name);
    const std::string& CurrentSceneName() const { return m_sceneName; }
    bool IsLoading() const { return !m_pendingScene.empty(); }
    // A background load in steps: progress runs 0..0.9 over the given frames, then the switch.
    struct AsyncLoad { std::string name; int framesLeft = 0; int framesTotal = 1; bool done = false; float progress = 0; };
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name, int frames = 10);

    // Additive loading (see the top of this file). 0 is no scene: an unknown name is refused with a
    // log line. UnloadScene is false for an unknown or already unloaded handle.
    using SceneHandle = int;
    SceneHandle LoadSceneAdditive(const std::string& name);
    bool UnloadScene(SceneHandle handle);
    bool IsSceneLoaded(SceneHandle handle) const;
    // The living top-most objects of a loaded additive scene, in creation order.
    std::vector<GameObject*> SceneRoots(SceneHandle handle) const;

    // Called by components and objects.
    void OnComponentAdded(Component* c);
    // Puts a component into (or takes it out of) the per-hook lists as its state says.
    void RefreshMembership(Component* c);
    void OnActiveChanged(GameObject* g, bool nowActive);
    void OnComponentEnabledChanged(Component* c);
    void StartRoutine(const std::shared_ptr<RoutineState>& s);
    void StopRoutine(const std::shared_ptr<RoutineState>& s);
    void StopRoutines(Component* owner);
    void AddInvoke(Component* owner, std::string name, float delay, float interval, std::function<void()> fn);
    void CancelInvokes(Component* owner, std::string_view name, bool all);
    bool IsInvoking(const Component* owner, std::string_view name) const;

    // Hooks for other engine modules (physics syncing, renderer caches) to observe destruction.
    using DestroyListener = std::function<void(Object*)>;
    // Engine modules that run at fixed points of the frame (tweens, UI events) register here once.
    enum class FrameStage { PhysicsStep = 0, BeforeUpdate = 1, AfterRoutines = 2 };
    using StageHook = std::function<void(Scene&)>;
    static void AddStageHook(FrameStage stage, StageHook hook);
    static std::vector<StageHook>& StageHooks(FrameStage stage);
    int AddDestroyListener(DestroyListener fn);
    void RemoveDestroyListener(int id);

    // Components in the per-hook list (fixed, frame, late); for tests and benchmarks.
    size_t ActiveCount(uint32_t hook) const;

private:
    friend class GameObject;
    friend class Component;
    template <class Place> GameObject* CopyIntoScene(const GameObject* original, Transform* parent, Place&& place);
    GameObject* CloneHierarchy(const GameObject* original, Transform* parent, CloneMap& map, std::vector<GameObject*>& made);
    void RunAwakeAndEnable(GameObject* g);
    void CallAwake(Component* c);
    void CallEnable(Component* c);
    void CallDisable(Component* c);
    void RunPendingStarts();
    void FixedStep();
    void RunRoutines();
    void RunInvokes();
    void SweepDestroyed();
    void MarkDestroyed(GameObject* g);
    void PurgeDying();
    void DoLoadScene(const std::string& name);
    void ResumeRoutine(const std::shared_ptr<RoutineState>& s);
    template <class F> void ForEachLiveComponent(int list, F&& f);
    void Register(Component* c);
    void Unregister(Component* c);

    // Per frame hook: the enabled, started components of active objects that have the hook, in
    // creation order (object, then component). A component taken out while the list is being
    // walked leaves a hole it can fill again; holes and order are tidied before the next walk.
    struct HookList {
        std::vector<Component*> items;
        size_t holes = 0;
        bool unsorted = false;
        size_t sorted = 0;  // items before this index are in creation order (holes aside)
        int walking = 0;
    };
    HookList m_hooks[3];
    void ListAdd(int list, Component* c);
    void ListRemove(int list, Component* c);
    void ListTidy(HookList& l, int list);

    // Type registry: per queried type, every component of the scene that is one, in creation order.
    struct TypeList {
        std::vector<Component*> items;  // in creation order
        bool built = false;
    };
    using MatchFn = bool (*)(const Component*);
    static int NewQueryId(MatchFn match);
    template <class T> static int QueryId() {
        static const int id = NewQueryId([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
        return id;
    }
    TypeList& TypeListFor(int id) const;
    const std::vector<int>& MatchingQueries(const Component* c) const;
    template <class F> void VisitType(int id, bool includeInactive, F&& f, bool includeDestroying = false) const {
        TypeList& l = TypeListFor(id);
        for (Component* c : l.items) {
            GameObject* g = c->m_gameObject;
            if (!c->IsAlive() || (g->m_destroyPending && !includeDestroying) || (!includeInactive && !g->m_activeInHierarchy))
                continue;
            if (!f(c)) return;
        }
    }
    mutable std::vector<TypeList> m_types;
    // Per concrete type: the queries it answers (learnt as queries appear) and its components in
    // creation order, so a query seen for the first time gathers from these, not from a scan.
    struct TypeMatches { std::vector<int> ids; size_t checked = 0; std::vector<Component*> items; };
    mutable std::unordered_map<std::type_index, TypeMatches> m_typeMatches;
    std::vector<Component*> m_dying;  // components leaving this sweep, taken out of the registry at once

    bool m_live;
    TimeState m_time;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_pendingStart;
    std::vector<GameObject*> m_pendingDestroy;
    std::vector<Component*> m_pendingComponentDestroy;
    struct DelayedDestroy { Ref<GameObject> obj; double at; };
    std::vector<DelayedDestroy> m_delayedDestroy;
    std::vector<std::shared_ptr<RoutineState>> m_routines;
    struct InvokeEntry { Component* owner; std::shared_ptr<bool> alive; std::string name; double at; float interval; std::function<void()> fn; bool cancelled = false; };
    std::vector<std::shared_ptr<InvokeEntry>> m_invokes;
    std::unique_ptr<PhysicsScene> m_physics;
    std::string m_sceneName;
    std::string m_pendingScene;
    std::vector<std::shared_ptr<AsyncLoad>> m_asyncLoads;
    struct AddedScene { SceneHandle handle; std::string name; std::vector<Ref<GameObject>> roots; };
    std::vector<AddedScene> m_addedScenes;
    SceneHandle m_nextSceneHandle = 1;
    std::map<int, DestroyListener> m_destroyListeners;
    int m_nextListener = 1;
};

// Time of the active scene.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float s);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static uint64_t frameCount();
};

// Static shortcuts on the active scene, named as the game expects them.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);
void Destroy(GameObject* obj, float delay = 0);
void Destroy(Component* c);
GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);

// Templates are built by registered functions into the template scene, once, on first use.
class Templates {
public:
    using Builder = std::function<void(GameObject& root)>;
    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    static GameObject* Get(const std::string& name);  // nullptr when unknown
    static std::vector<std::string> Names();
    static void ClearBuilt();  // drop built templates (tests, data reload)
};

}  // namespace engine
