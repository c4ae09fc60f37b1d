/*
 * Owns a game world's objects and drives them through creation, frame hooks, destruction and scene
 * changes. A new component is registered by type, then awoken and enabled once its object is
 * active, and started before it may enter the fixed, update and late lists that Tick walks. Those
 * lists and the type lists hold raw pointers in creation order, so destruction first marks
 * objects, then runs their hooks and clears the pointers, and frees the memory last. Tick fixes
 * the order of a frame: physics steps, updates, routines, timed calls, late updates, the
 * destruction sweep, then any pending scene load. The free functions and the Time getters work on
 * whichever scene is active.
 */
#include "engine/scene.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/log.h"
#include "engine/physics.h"

namespace engine {

namespace {
Scene* g_active = nullptr;
// A function-local static is built on first use, so scenes can be registered from static
// initialisers in other source files whatever order those run in.
std::map<std::string, Scene::SceneBuilder>& SceneRegistry() {
    static std::map<std::string, Scene::SceneBuilder> r;
    return r;
}
}  // namespace

// The first live scene to be constructed becomes the active one. A scene that is not live stores
// objects but runs no Awake, OnEnable or Start on them.
Scene::Scene(bool live) : m_live(live), m_physics(std::make_unique<PhysicsScene>()) {
    if (live && !g_active) g_active = this;
}

// Coroutine frames go first, while the objects their locals may point to still exist.
Scene::~Scene() {
    // Tear down without hooks: the game is gone, only memory is released.
    for (auto& s : m_routines)
        if (s->handle) { s->handle.destroy(); s->handle = nullptr; s->done = true; }
    m_routines.clear();
    m_invokes.clear();
    // All flags turn false before any object is freed, so destructors run during the clear already
    // see the whole world as gone.
    for (auto& o : m_objects) {
        for (auto& c : o->m_components) *c->AliveFlag() = false;
        *o->AliveFlag() = false;
    }
    m_objects.clear();
    if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }
Scene& Scene::TemplateScene() {
    static Scene templates(false);
    return templates;
}

// ---- creation ----

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    raw->m_scene = this;
    // Appending keeps m_objects in creation order, which LoadSceneAdditive relies on to tell new
    // objects from old ones.
    m_objects.push_back(std::move(obj));
    if (parent) raw->m_transform.SetParent(parent, false);
    return raw;
}

// Copies depth first, parent before children, and only builds data: no component is registered or
// awoken here, and the effective activity is left for CopyIntoScene to work out. `made` collects
// the copies in that same order.
GameObject* Scene::CloneHierarchy(const GameObject* original, Transform* parent, CloneMap& map,
                                  std::vector<GameObject*>& made) {
    auto obj = std::make_unique<GameObject>(original->name);
    GameObject* copy = obj.get();
    copy->m_scene = this;
    copy->tag = original->tag;
    copy->layer = original->layer;
    copy->m_activeSelf = original->m_activeSelf;
    m_objects.push_back(std::move(obj));
    // Pairs of original and copy let CopyIntoScene redirect references that pointed inside the
    // original hierarchy.
    map.AddObject(original, copy);
    map.AddTransform(&original->m_transform, &copy->m_transform);
    const Transform& ot = original->m_transform;
    copy->m_transform.m_localPosition = ot.m_localPosition;
    copy->m_transform.m_localRotation = ot.m_localRotation;
    copy->m_transform.m_localScale = ot.m_localScale;
    if (parent) {
        copy->m_transform.m_parent = parent;
        parent->m_children.push_back(&copy->m_transform);
    }
    made.push_back(copy);
    for (auto& c : original->m_components) {
        if (!c->IsAlive()) continue;
        std::unique_ptr<Component> cc = c->Clone();
        cc->m_gameObject = copy;
        map.AddComponent(c.get(), cc.get());
        copy->m_components.push_back(std::move(cc));
    }
    for (Transform* child : ot.m_children) CloneHierarchy(child->m_gameObject, &copy->m_transform, map, made);
    return copy;
}

// Works in strict phases: clone, redirect references, link to the parent, settle activity and
// pose, register, then run hooks. Awake and OnEnable therefore see a finished copy with its final
// pose.
template <class Place>
GameObject* Scene::CopyIntoScene(const GameObject* original, Transform* parent, Place&& place) {
    CloneMap map;
    std::vector<GameObject*> made;
    detail::CloneSession session;
    // The session is published only while components are being cloned, and the outer one is put
    // back afterwards so that nested copies do not mix their reference fields.
    detail::CloneSession* outer = detail::g_cloning;
    detail::g_cloning = &session;
    // The root is cloned without its parent on purpose. If the parent lies inside the original,
    // linking first would put the copy into a child list that is still being walked, and the copy
    // would be cloned again.
    GameObject* root = CloneHierarchy(original, nullptr, map, made);
    detail::g_cloning = outer;
    root->name += "(Clone)";
    // Every reference field copied with the hierarchy now points into the copy.
    for (auto& [field, remap] : session.fields) remap(field, map);
    if (parent) {
        root->m_transform.m_parent = parent;
        parent->m_children.push_back(&root->m_transform);
    }
    // Registration and the hooks below depend on effective activity, so it must be settled once
    // the parent link exists.
    root->RefreshActiveInHierarchy();
    place(root->m_transform);
    root->m_transform.MarkDirty();
    // All components are registered before the first hook runs, so an Awake that looks up
    // components by type can already find the whole copy.
    for (GameObject* g : made)
        for (auto& c : g->m_components) Register(c.get());
    // Awake and OnEnable run back to back for one component before the next gets its turn. The
    // index loop tolerates hooks that add components, and the break stops once a hook has
    // deactivated or destroyed the object.
    if (m_live)
        for (GameObject* g : made)
            if (g->activeInHierarchy())
                for (size_t i = 0; i < g->m_components.size(); ++i) {
                    if (!g->activeInHierarchy() || g->m_destroyPending) break;
                    CallAwake(g->m_components[i].get());
                    CallEnable(g->m_components[i].get());
                }
    return root;
}

GameObject* Scene::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is missing");
        return nullptr;
    }
    // The copy keeps its local pose under a new parent unless asked otherwise; a copy of a child
    // made at the root keeps the original's world pose.
    const bool keepWorld = parent ? worldPositionStays : original->m_transform.parent() != nullptr;
    // For an unrotated, unscaled parent at x 4 and a child at local x 1, a copy made at the root
    // lands at world x 5 instead of 1. An original without a parent needs no correction, as its
    // local pose is its world pose.
    const glm::vec3 wp = original->m_transform.position();
    const glm::quat wr = original->m_transform.rotation();
    return CopyIntoScene(original, parent, [&](Transform& t) {
        if (keepWorld) t.SetPositionAndRotation(wp, wr);
    });
}

GameObject* Scene::Instantiate(const GameObject* original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    // A missing original goes to the other overload, which logs the error and returns null.
    if (!original) return Instantiate(original, parent);
    // Placed before the hooks run, so creation hooks see the final pose.
    return CopyIntoScene(original, parent, [&](Transform& t) { t.SetPositionAndRotation(position, rotation); });
}

// ---- lifecycle ----

void Scene::CallAwake(Component* c) {
    if (c->m_awoken || !c->IsAlive()) return;
    // Set before the call, so an activation triggered from inside Awake cannot run it a second
    // time.
    c->m_awoken = true;
    c->Awake();
}

// m_enabledCalled pairs the hooks: OnEnable runs only if no earlier OnEnable is still waiting for
// its OnDisable, however often this is called.
void Scene::CallEnable(Component* c) {
    if (!c->IsAlive() || !c->m_enabled || c->m_enabledCalled) return;
    if (!c->m_gameObject->activeInHierarchy() || c->m_gameObject->m_destroyPending) return;
    c->m_enabledCalled = true;
    c->OnEnable();
    // Start is queued, not called. A component switched off and on before its Start is queued
    // twice, and RunPendingStarts drops the second entry because m_started is set by then.
    if (!c->m_started) m_pendingStart.push_back(c);
}

void Scene::CallDisable(Component* c) {
    if (!c->m_enabledCalled) return;
    c->m_enabledCalled = false;
    c->OnDisable();
}

// Registration happens even for inactive objects, so they show up in the type lists. Their Awake
// waits until OnActiveChanged reaches them.
void Scene::OnComponentAdded(Component* c) {
    Register(c);
    if (!m_live) return;
    GameObject* g = c->m_gameObject;
    if (!g->activeInHierarchy() || g->m_destroyPending) return;
    CallAwake(c);
    CallEnable(c);
}

void Scene::OnComponentEnabledChanged(Component* c) {
    if (!m_live) return;
    RefreshMembership(c);
    // A component that has not been awoken needs nothing yet: when its object becomes active,
    // CallAwake and CallEnable run and read m_enabled as it is then.
    if (!c->m_awoken) return;
    if (c->m_enabled) CallEnable(c);
    else CallDisable(c);
}

// Expects the effective activity of the subtree to be updated already, since the walk and
// CallEnable both read it.
void Scene::OnActiveChanged(GameObject* g, bool nowActive) {
    if (!m_live) return;
    // Walk the subtree whose effective activity followed the change.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (o != g && !o->m_activeSelf) return;  // its own flag keeps it as it was
        if (nowActive) {
            // Indexed because Awake or OnEnable may add components. Activity is checked again
            // before each one, as an earlier hook may have switched the object off, which also
            // ends the walk below it.
            for (size_t i = 0; i < o->m_components.size(); ++i) {
                Component* c = o->m_components[i].get();
                if (!o->activeInHierarchy()) return;
                CallAwake(c);
                CallEnable(c);
                RefreshMembership(c);
            }
        } else {
            // The component leaves the frame lists before OnDisable runs, and its routines are
            // ended rather than paused, so reactivation does not bring them back. Timed calls are
            // left alone.
            for (auto& c : o->m_components) {
                RefreshMembership(c.get());
                CallDisable(c.get());
                StopRoutines(c.get());
            }
        }
        // The child list is copied because hooks may reparent or create children during the walk.
        auto kids = o->m_transform.m_children;
        for (Transform* t : kids) walk(t->m_gameObject);
    };
    walk(g);
}

void Scene::RunPendingStarts() {
    // Swapping the queue out lets a Start enable further components. They land in the emptied
    // queue and the outer loop starts them within the same call.
    while (!m_pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        for (Component* c : batch) {
            // A component disabled since it was queued is dropped here without being started;
            // enabling it again queues it again.
            if (c->m_started || !c->m_enabledCalled) continue;
            if (!c->isActiveAndEnabled()) continue;
            c->m_started = true;
            // With m_started set, the component now qualifies for the frame lists, so its update
            // hooks run from the next walk on.
            RefreshMembership(c);
            c->Start();
        }
    }
}

// ---- per-hook lists ----

namespace {
// The index in this table is shared: it also selects the list in m_hooks, the entry in m_slot and
// the bit in m_leftList.
constexpr uint32_t kListHook[3] = {Component::kFixedUpdate, Component::kUpdate, Component::kLateUpdate};

// Orders by the object first and the component second. Component 9 on object 3 comes before
// component 6 on object 5, so an object's components stay together.
bool CreatedBefore(const Component* a, const Component* b) {
    uint64_t ga = a->gameObject()->InstanceId(), gb = b->gameObject()->InstanceId();
    return ga != gb ? ga < gb : a->InstanceId() < b->InstanceId();
}
}  // namespace

namespace {
// Usually the newest; a component added to an older object goes to its place.
void InsertInCreationOrder(std::vector<Component*>& items, Component* c) {
    if (items.empty() || !CreatedBefore(c, items.back())) items.push_back(c);
    else items.insert(std::upper_bound(items.begin(), items.end(), c, CreatedBefore), c);
}
}  // namespace

void Scene::Register(Component* c) {
    // The hook mask is read once here, and RefreshMembership uses the stored value from then on.
    c->m_hooks = c->Hooks();
    InsertInCreationOrder(m_typeMatches[std::type_index(typeid(*c))].items, c);
    for (int id : MatchingQueries(c)) {
        // m_types grows only when a query is first asked for, so an id beyond its end has no list
        // yet. TypeListFor will pick this component up from the per-type list filled above.
        if (size_t(id) >= m_types.size()) continue;
        TypeList& l = m_types[size_t(id)];
        if (!l.built) continue;  // gathered from the per-type lists when first asked
        InsertInCreationOrder(l.items, c);
    }
}

// The one place that decides whether a component gets per-frame hooks. It compares what should be
// with what is and changes nothing if they agree, so it can be called after any state change, in
// any number.
void Scene::RefreshMembership(Component* c) {
    GameObject* g = c->m_gameObject;
    const bool eligible = m_live && c->IsAlive() && c->m_enabled && c->m_started && !c->m_resting &&
                          g->m_activeInHierarchy && !g->m_destroyPending;
    for (int i = 0; i < 3; ++i) {
        if (!(c->m_hooks & kListHook[i])) continue;
        const int32_t slot = c->m_slot[i];
        // Being listed takes both a slot that holds this component and a clear left bit, because a
        // component that left keeps its slot until the next tidy.
        const bool listed = slot >= 0 && m_hooks[i].items[size_t(slot)] == c && !(c->m_leftList & (1u << i));
        if (eligible && !listed) ListAdd(i, c);
        else if (!eligible && listed) ListRemove(i, c);
    }
}

// A listed component holds its slot; one that left keeps the slot as a hole it can fill again.
void Scene::ListAdd(int i, Component* c) {
    HookList& l = m_hooks[i];
    const uint8_t out = uint8_t(1u << i);
    const int32_t slot = c->m_slot[i];
    // With items A, B, C, when B leaves, its pointer stays in slot 1 with the left bit set and
    // holes at 1. If B returns before the next tidy, the bit clears, holes drop to 0 and its place
    // in the order is unchanged.
    if (slot >= 0 && size_t(slot) < l.items.size() && l.items[size_t(slot)] == c) {
        c->m_leftList &= uint8_t(~out);  // back into its own hole
        --l.holes;
        return;
    }
    // Once the list turns unsorted this length is frozen. Adding 3 to the list 1, 4, 7 gives
    // sorted 3 and sets unsorted; adding 9 after that leaves sorted at 3.
    if (!l.unsorted) l.sorted = l.items.size();  // everything so far is in order
    // A null last entry cannot be compared, so the list is treated as out of order.
    if (!l.items.empty() && (!l.items.back() || CreatedBefore(c, l.items.back()))) l.unsorted = true;
    c->m_slot[i] = int32_t(l.items.size());
    c->m_leftList &= uint8_t(~out);
    l.items.push_back(c);
}

// The item itself stays in place, so a walk in progress keeps its indices and skips the component
// by its left bit.
void Scene::ListRemove(int i, Component* c) {
    c->m_leftList |= uint8_t(1u << i);
    ++m_hooks[i].holes;
}

void Scene::ListTidy(HookList& l, int i) {
    // Moving items during a walk would make it skip or repeat components, so tidying waits until
    // no walk is running.
    if (l.walking > 0 || (l.holes == 0 && !l.unsorted)) return;
    const uint8_t out = uint8_t(1u << i);
    // Squeeze out the holes; what stays keeps its order, so only the components that joined out
    // of order at the end need sorting, then merging in.
    size_t w = 0, sortedEnd = 0;
    // Take 1, 4, 7, 3 with sorted 3, where 4 has left. Squeezing gives 1, 7, 3 with sortedEnd 2,
    // the tail holding 3 is sorted, and the merge yields 1, 3, 7.
    for (size_t k = 0; k < l.items.size(); ++k) {
        Component* c = l.items[k];
        // Unregister nulls the entry and resets the component's slot itself, so there is nothing
        // to update and the component may be freed already.
        if (!c) continue;
        if (c->m_leftList & out) {
            // With no slot left, the component's next ListAdd appends it at the end instead of
            // looking for its old hole.
            c->m_slot[i] = -1;
            c->m_leftList &= uint8_t(~out);
            continue;
        }
        l.items[w++] = c;
        if (k < l.sorted) sortedEnd = w;
    }
    l.items.resize(w);
    if (l.unsorted) {
        std::sort(l.items.begin() + std::ptrdiff_t(sortedEnd), l.items.end(), CreatedBefore);
        std::inplace_merge(l.items.begin(), l.items.begin() + std::ptrdiff_t(sortedEnd), l.items.end(), CreatedBefore);
    }
    for (size_t k = 0; k < l.items.size(); ++k) l.items[k]->m_slot[i] = int32_t(k);
    l.holes = 0;
    l.unsorted = false;
    l.sorted = l.items.size();
}

// Counts without tidying, so holes have to be skipped. The argument must be exactly one of the
// three hook bits; any other value gives 0.
size_t Scene::ActiveCount(uint32_t hook) const {
    for (int i = 0; i < 3; ++i)
        if (kListHook[i] == hook) {
            const uint8_t out = uint8_t(1u << i);
            return size_t(std::count_if(m_hooks[i].items.begin(), m_hooks[i].items.end(),
                                        [out](Component* c) { return c && !(c->m_leftList & out); }));
        }
    return 0;
}

// Hooks called here may add, remove or unregister components freely: additions go past n, removals
// only set a bit or a null, and the walking count, which also covers nested walks, keeps ListTidy
// from moving items.
template <class F>
void Scene::ForEachLiveComponent(int i, F&& f) {
    HookList& l = m_hooks[i];
    ListTidy(l, i);
    const uint8_t out = uint8_t(1u << i);
    ++l.walking;
    // Components that join during the walk wait for the next one.
    const size_t n = l.items.size();
    for (size_t k = 0; k < n; ++k) {
        Component* c = l.items[k];
        // Tested at the moment of the call, so a component disabled or destroyed by an earlier one
        // in the same walk is skipped.
        if (!c || (c->m_leftList & out)) continue;
        f(c);
    }
    --l.walking;
}

// ---- type registry ----

namespace {
std::vector<bool (*)(const Component*)>& QueryMatchers() {
    static std::vector<bool (*)(const Component*)> m;
    return m;
}
}  // namespace

// A query id is the matcher's index in a table shared by all scenes, while the results are cached
// per scene.
int Scene::NewQueryId(MatchFn match) {
    QueryMatchers().push_back(match);
    return int(QueryMatchers().size()) - 1;
}

// The answer is cached per exact type and given to every component of that type, so a matcher must
// judge by type and not by the state of one component. After 5 matchers have been checked and 2
// more added, the next call tests only ids 5 and 6.
const std::vector<int>& Scene::MatchingQueries(const Component* c) const {
    TypeMatches& m = m_typeMatches[std::type_index(typeid(*c))];
    const auto& matchers = QueryMatchers();
    for (; m.checked < matchers.size(); ++m.checked)
        if (matchers[m.checked](c)) m.ids.push_back(int(m.checked));
    return m.ids;
}

Scene::TypeList& Scene::TypeListFor(int id) const {
    if (m_types.size() <= size_t(id)) m_types.resize(size_t(id) + 1);
    TypeList& l = m_types[size_t(id)];
    // Built on the first request only. From then on Register inserts new components and PurgeDying
    // removes dying ones.
    if (!l.built) {
        l.built = true;
        // Whatever order the types come in, the list is sorted into creation order.
        for (auto& [type, m] : m_typeMatches) {
            // An empty list has no component to test. Otherwise the type's key exists already, so
            // the lookup in MatchingQueries does not insert into the map being walked.
            if (m.items.empty()) continue;
            const std::vector<int>& ids = MatchingQueries(m.items.front());
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) l.items.insert(l.items.end(), m.items.begin(), m.items.end());
        }
        std::sort(l.items.begin(), l.items.end(), CreatedBefore);
    }
    return l;
}

// Clears the frame lists at once but leaves the type lists to PurgeDying, which must follow before
// the component is freed.
void Scene::Unregister(Component* c) {
    for (int i = 0; i < 3; ++i) {
        int32_t slot = c->m_slot[i];
        if (slot < 0) continue;
        HookList& l = m_hooks[i];
        if (size_t(slot) < l.items.size() && l.items[size_t(slot)] == c) {
            // A component that had already left was counted as a hole by ListRemove, so it must
            // not be counted twice.
            if (!(c->m_leftList & (1u << i))) ++l.holes;
            l.items[size_t(slot)] = nullptr;
        }
        c->m_slot[i] = -1;
    }
    m_dying.push_back(c);
}

// ---- the frame ----

void Scene::Tick(float realDt) {
    if (realDt < 0) realDt = 0;
    Scene* previous = g_active;
    g_active = this;
    TimeState& t = m_time;
    ++t.frameCount;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    t.realtimeSinceStartup += realDt;
    // The cap and the scale touch game time only. With a cap of 0.1 and a scale of 0.5, a stall of
    // 0.4 s gives a dt of 0.05, while unscaled time still advances by 0.4.
    float capped = std::min(realDt, t.maximumDeltaTime);
    float dt = capped * t.timeScale;

    RunPendingStarts();

    // Physics steps on scaled time; none while the time scale is 0.
    t.fixedAccumulator += dt;
    int steps = 0;
    // With a step of 0.02 and a dt of 0.05 on an empty accumulator, two steps run and 0.01 carries
    // over. The small tolerance keeps rounding from pushing a step into the next frame, and the
    // test for a positive step length prevents an endless loop.
    while (t.fixedDeltaTime > 0 && t.fixedAccumulator + 1e-5 >= t.fixedDeltaTime && steps < 1000) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = true;
        // During a step, deltaTime is the step length, so FixedUpdate can read it; the frame's own
        // value is set after the loop.
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        ForEachLiveComponent(0, [](Component* c) { c->FixedUpdate(); });
        for (auto& hook : StageHooks(FrameStage::PhysicsStep)) hook(*this);
        m_physics->Step();
        t.inFixedStep = false;
        // Components enabled during this step are started now, so they can take part in the next
        // step of the same frame.
        RunPendingStarts();
    }

    t.deltaTime = dt;
    t.time += dt;

    for (auto& hook : StageHooks(FrameStage::BeforeUpdate)) hook(*this);
    // Catches components enabled by the last stage hooks, so they get Start before this frame's
    // Update.
    RunPendingStarts();
    ForEachLiveComponent(1, [](Component* c) { c->Update(); });
    RunRoutines();
    RunInvokes();
    for (auto& hook : StageHooks(FrameStage::AfterRoutines)) hook(*this);
    ForEachLiveComponent(2, [](Component* c) { c->LateUpdate(); });

    for (auto it = m_delayedDestroy.begin(); it != m_delayedDestroy.end();) {
        if (!it->obj) { it = m_delayedDestroy.erase(it); continue; }
        if (t.time + 1e-5 >= it->at) {
            MarkDestroyed(it->obj.Get());
            it = m_delayedDestroy.erase(it);
        } else {
            ++it;
        }
    }
    // Objects marked during the frame are freed here, after all the walks above have finished.
    SweepDestroyed();

    for (auto& a : m_asyncLoads) {
        if (a->done) continue;
        // With 3 frames in total, progress reads 0.3, then 0.6, then 0.9 as the load is handed
        // over below.
        if (--a->framesLeft <= 0) {
            a->progress = 0.9f;
            a->done = true;
            // A load that is already pending wins over a finished asynchronous one.
            if (m_pendingScene.empty()) m_pendingScene = a->name;
        } else {
            a->progress = 0.9f * float(a->framesTotal - a->framesLeft) / float(a->framesTotal);
        }
    }
    if (!m_pendingScene.empty()) {
        std::string name;
        // The name is taken out first, so a LoadScene call made by the builder stays pending for
        // the next frame instead of being cleared.
        name.swap(m_pendingScene);
        DoLoadScene(name);
        for (auto& a : m_asyncLoads) if (a->done) a->progress = 1.f;
        m_asyncLoads.erase(std::remove_if(m_asyncLoads.begin(), m_asyncLoads.end(),
                                          [](auto& a) { return a->done; }), m_asyncLoads.end());
    }
    if (previous && previous != this) g_active = previous;
}

// The hook lists belong to all scenes together, which is why a hook is passed the scene being
// ticked.
std::vector<Scene::StageHook>& Scene::StageHooks(FrameStage stage) {
    static std::vector<StageHook> hooks[3];
    return hooks[int(stage)];
}
void Scene::AddStageHook(FrameStage stage, StageHook hook) { StageHooks(stage).push_back(std::move(hook)); }

// ---- routines ----

void Scene::StartRoutine(const std::shared_ptr<RoutineState>& s) {
    // Listed before the first resume, so that code inside the routine can already stop it through
    // its owner.
    m_routines.push_back(s);
    ResumeRoutine(s);
}

void Scene::ResumeRoutine(const std::shared_ptr<RoutineState>& s) {
    if (s->done || !s->handle) return;
    s->wait = WaitKind::None;
    // The flag guards the coroutine frame while its code is on the stack. StopRoutine then only
    // sets done, and the frame is destroyed below after control has come back.
    s->running = true;
    s->handle.resume();
    s->running = false;
    // The routine suspends at its end instead of freeing itself, so done() can still be asked and
    // the frame has to be destroyed by hand.
    if (s->handle.done() || s->done) {
        s->done = true;
        s->handle.destroy();
        s->handle = nullptr;
    }
}

void Scene::StopRoutine(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done) return;
    s->done = true;
    // A routine stopping itself is destroyed once it suspends (ResumeRoutine sees done).
    if (!s->running && s->handle) {
        s->handle.destroy();
        s->handle = nullptr;
    }
}

// Stopped entries stay in the list until RunRoutines erases them.
void Scene::StopRoutines(Component* owner) {
    for (auto& s : m_routines)
        if (s->owner == owner) StopRoutine(s);
}

void Scene::RunRoutines() {
    const TimeState& t = m_time;
    // Routines started while this runs wait for the next frame's pass.
    size_t n = m_routines.size();
    for (size_t i = 0; i < n && i < m_routines.size(); ++i) {
        // A copy of the pointer is held because a resumed routine may start others and make the
        // vector reallocate.
        std::shared_ptr<RoutineState> s = m_routines[i];
        // Must come before the owner is touched: the sweep stops a component's routines before
        // freeing it, so only unfinished ones are sure to have an owner.
        if (s->done) continue;
        Component* c = s->owner;
        if (!c->IsAlive() || c->m_gameObject->m_destroyPending || !c->m_gameObject->activeInHierarchy()) {
            StopRoutine(s);
            continue;
        }
        bool due = false;
        // The timed kinds also need a later frame, so a wait of 0 seconds does not resume within
        // the frame it is measured from. Until and Routine have no such test: a routine waiting on
        // one that finishes earlier in this pass can resume in the same pass.
        switch (s->wait) {
            case WaitKind::None: due = true; break;
            case WaitKind::NextFrame: due = t.frameCount > s->frameStarted; break;
            case WaitKind::Scaled: due = t.time + 1e-5 >= s->wakeAt && t.frameCount > s->frameStarted; break;
            case WaitKind::Realtime: due = t.realtimeSinceStartup + 1e-5 >= s->wakeAt && t.frameCount > s->frameStarted; break;
            case WaitKind::Until: due = s->until && s->until(); break;
            case WaitKind::Routine: due = !s->waitingOn || s->waitingOn->done; break;
        }
        if (due) ResumeRoutine(s);
    }
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [](auto& s) { return s->done; }),
                     m_routines.end());
}

// ---- named calls ----

void Scene::AddInvoke(Component* owner, std::string name, float delay, float interval, std::function<void()> fn) {
    auto e = std::make_shared<InvokeEntry>();
    e->owner = owner;
    e->alive = owner->AliveFlag();
    e->name = std::move(name);
    // Measured in scaled time, with a negative delay counting as 0. An interval above 0 repeats,
    // exactly 0 runs once per frame, and a negative one makes a single call.
    e->at = m_time.time + std::max(0.f, delay);
    e->interval = interval;
    e->fn = std::move(fn);
    m_invokes.push_back(std::move(e));
}

// Entries are only marked, so a call may cancel itself or others while RunInvokes is walking the
// list.
void Scene::CancelInvokes(Component* owner, std::string_view name, bool all) {
    for (auto& e : m_invokes)
        if (e->owner == owner && (all || e->name == name)) e->cancelled = true;
}

// An empty name asks about any call of this owner.
bool Scene::IsInvoking(const Component* owner, std::string_view name) const {
    for (auto& e : m_invokes)
        if (!e->cancelled && e->owner == owner && *e->alive && (name.empty() || e->name == name)) return true;
    return false;
}

void Scene::RunInvokes() {
    // Calls keep running while their object is inactive (only destruction or a cancel ends them).
    size_t n = m_invokes.size();
    for (size_t i = 0; i < n && i < m_invokes.size(); ++i) {
        std::shared_ptr<InvokeEntry> e = m_invokes[i];
        int guard = 0;
        // The alive flag is read before the owner is dereferenced, since the entry can outlast its
        // component. With an interval of 0.1, a due time of 1.0 and a clock at 1.35, the call runs
        // for 1.0, 1.1, 1.2 and 1.3 and is next due at 1.4; at most 100 calls are made up per
        // frame.
        while (!e->cancelled && *e->alive && !e->owner->m_gameObject->m_destroyPending &&
               m_time.time + 1e-5 >= e->at && guard++ < 100) {
            // The entry is rescheduled or retired before the call, so whatever the function
            // cancels or asks through IsInvoking sees the new state.
            if (e->interval > 0) e->at += e->interval;
            else if (e->interval == 0) e->at = m_time.time + 1e-6;  // every frame at most once
            else e->cancelled = true;
            e->fn();
            // The new due time is within the tolerance and would count as due at once, so the loop
            // must be left here. That same closeness lets the call run next frame even when the
            // time scale is 0.
            if (e->interval == 0) break;
        }
    }
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                   [](auto& e) { return e->cancelled || !*e->alive; }),
                    m_invokes.end());
}

// ---- destruction ----

void Scene::Destroy(GameObject* obj, float delay) {
    if (!obj || !obj->IsAlive() || obj->m_scene != this) return;
    if (delay > 0) {
        // The delay runs on scaled time, and an object that is gone before then simply has its
        // entry dropped by Tick.
        m_delayedDestroy.push_back({Ref<GameObject>(obj), m_time.time + delay});
        return;
    }
    MarkDestroyed(obj);
}

// Only queued, with duplicates ignored; the component keeps working until the next sweep.
void Scene::Destroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    if (std::find(m_pendingComponentDestroy.begin(), m_pendingComponentDestroy.end(), c) == m_pendingComponentDestroy.end())
        m_pendingComponentDestroy.push_back(c);
}

// Takes the whole subtree out of the frame lists at once but keeps the memory, so pointers held
// during the frame stay usable until the sweep.
void Scene::MarkDestroyed(GameObject* g) {
    if (!g || g->m_destroyPending) return;
    std::function<void(GameObject*)> mark = [&](GameObject* o) {
        o->m_destroyPending = true;
        for (auto& c : o->m_components) RefreshMembership(c.get());
        for (Transform* t : o->m_transform.m_children) mark(t->m_gameObject);
    };
    mark(g);
    m_pendingDestroy.push_back(g);
    if (!m_live) SweepDestroyed();
}

// The sweep handles everything queued so far, not just this object, and the memory is gone on
// return.
void Scene::DestroyImmediate(GameObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    MarkDestroyed(obj);
    SweepDestroyed();
}

// Flags the whole batch first, then filters each affected list once, instead of searching the
// lists for one component at a time. It reads the components' types, so it must run before they
// are freed.
void Scene::PurgeDying() {
    if (m_dying.empty()) return;
    std::vector<int> touched;
    std::vector<std::vector<Component*>*> buckets;
    for (Component* c : m_dying) {
        c->m_dying = true;
        buckets.push_back(&m_typeMatches[std::type_index(typeid(*c))].items);
        for (int id : MatchingQueries(c))
            if (size_t(id) < m_types.size() && m_types[size_t(id)].built) touched.push_back(id);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (int id : touched) std::erase_if(m_types[size_t(id)].items, [](Component* c) { return c->m_dying; });
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    for (auto* b : buckets) std::erase_if(*b, [](Component* c) { return c->m_dying; });
    m_dying.clear();
}

void Scene::SweepDestroyed() {
    int rounds = 0;
    // OnDestroy may destroy more, which the next round picks up. After 100 rounds the rest waits
    // for a later sweep.
    while ((!m_pendingDestroy.empty() || !m_pendingComponentDestroy.empty()) && rounds++ < 100) {
        std::vector<Component*> comps;
        comps.swap(m_pendingComponentDestroy);
        for (Component* c : comps) {
            // The object may have gone already in this sweep (its components with it).
            if (!c->IsAlive()) continue;
            GameObject* g = c->m_gameObject;
            CallDisable(c);
            StopRoutines(c);
            CancelInvokes(c, {}, true);
            // A component that never had Awake gets no OnDestroy either.
            if (c->m_awoken) c->OnDestroy();
            for (auto& [id, fn] : m_destroyListeners) fn(c);
            auto& v = g->m_components;
            // Looked up only now, because the hooks above may have changed the component list.
            auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
            if (it != v.end()) {
                // Ownership moves to this local, so the component lives until the end of the
                // block, after its pointers have been cleared from the type lists and the start
                // queue.
                std::unique_ptr<Component> dead = std::move(*it);
                v.erase(it);
                *dead->AliveFlag() = false;
                Unregister(dead.get());
                PurgeDying();
                std::erase(m_pendingStart, dead.get());
            }
        }

        std::vector<GameObject*> roots;
        roots.swap(m_pendingDestroy);
        std::vector<GameObject*> all;
        for (GameObject* r : roots) {
            if (std::find(all.begin(), all.end(), r) != all.end()) continue;
            std::function<void(GameObject*)> collect = [&](GameObject* o) {
                all.push_back(o);
                for (Transform* t : o->m_transform.m_children) collect(t->m_gameObject);
            };
            collect(r);
        }
        if (all.empty()) continue;
        // Hooks first, for the whole batch, while every object still exists.
        for (GameObject* o : all)
            for (auto& c : o->m_components) {
                CallDisable(c.get());
                StopRoutines(c.get());
                CancelInvokes(c.get(), {}, true);
            }
        for (GameObject* o : all)
            for (size_t i = 0; i < o->m_components.size(); ++i)
                if (o->m_components[i]->m_awoken) o->m_components[i]->OnDestroy();
        for (GameObject* o : all) {
            for (auto& c : o->m_components) {
                // Listeners run while the component is still whole and marked alive.
                for (auto& [id, fn] : m_destroyListeners) fn(c.get());
                *c->AliveFlag() = false;
                Unregister(c.get());
            }
            for (auto& [id, fn] : m_destroyListeners) fn(o);
            *o->AliveFlag() = false;
        }
        PurgeDying();
        // Unlink roots from surviving parents, then free.
        for (GameObject* r : roots) {
            Transform* p = r->m_transform.m_parent;
            // A surviving parent would keep a pointer to a freed transform. A parent that is
            // pending as well needs no unlinking.
            if (p && !p->m_gameObject->m_destroyPending) {
                auto& sib = p->m_children;
                sib.erase(std::remove(sib.begin(), sib.end(), &r->m_transform), sib.end());
            }
        }
        // Every object in `all` is pending and dead now; nothing else is both.
        auto dead = [](const GameObject* o) { return o->m_destroyPending && !o->IsAlive(); };
        m_pendingStart.erase(std::remove_if(m_pendingStart.begin(), m_pendingStart.end(),
                                            [&](Component* c) { return dead(c->m_gameObject); }),
                             m_pendingStart.end());
        std::vector<std::unique_ptr<GameObject>> doomed;
        // The stable partition keeps the survivors in creation order. The doomed objects leave
        // m_objects before they are freed, so their destructors run against a list that is already
        // consistent.
        auto keep = std::stable_partition(m_objects.begin(), m_objects.end(), [&](auto& o) { return !dead(o.get()); });
        for (auto it = keep; it != m_objects.end(); ++it) doomed.push_back(std::move(*it));
        m_objects.erase(keep, m_objects.end());
        doomed.clear();
    }
}

// ---- finding ----

GameObject* Scene::Find(std::string_view name) const {
    // Returns the oldest match, as the list is in creation order. Inactive and pending objects are
    // not found.
    for (auto& o : m_objects)
        if (!o->m_destroyPending && o->activeInHierarchy() && o->name == name) return o.get();
    return nullptr;
}
GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : m_objects)
        if (!o->m_destroyPending && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}
std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : m_objects)
        if (!o->m_destroyPending && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}
// Unlike the searches above, this includes inactive objects.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : m_objects)
        if (!o->m_transform.parent() && !o->m_destroyPending) out.push_back(o.get());
    return out;
}


int Scene::AddDestroyListener(DestroyListener fn) {
    int id = m_nextListener++;
    m_destroyListeners[id] = std::move(fn);
    return id;
}
void Scene::RemoveDestroyListener(int id) { m_destroyListeners.erase(id); }

// ---- scene loading ----

void Scene::RegisterScene(const std::string& name, SceneBuilder builder) { SceneRegistry()[name] = std::move(builder); }
bool Scene::HasScene(const std::string& name) { return SceneRegistry().count(name) > 0; }

// Only notes the name; the change happens at the end of Tick. A second call before then replaces
// the first.
void Scene::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' is not registered");
        return;
    }
    m_pendingScene = name;
}

// Objects that are not kept are freed before this returns, so pointers to them must not be used
// afterwards.
void Scene::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' is not registered");
        return;
    }
    DoLoadScene(name);
}

std::shared_ptr<Scene::AsyncLoad> Scene::LoadSceneAsync(const std::string& name, int frames) {
    auto a = std::make_shared<AsyncLoad>();
    a->name = name;
    a->framesTotal = a->framesLeft = std::max(1, frames);
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' is not registered");
        // An unknown name yields an entry that is done from the start, so a caller waiting on it
        // does not wait forever.
        a->done = true;
        return a;
    }
    m_asyncLoads.push_back(a);
    return a;
}

void Scene::DoLoadScene(const std::string& name) {
    Scene* previous = g_active;
    g_active = this;
    // Only the flag on a root counts: children stay or go with it.
    for (auto& o : m_objects)
        if (!o->m_transform.parent() && !o->dontDestroyOnLoad) MarkDestroyed(o.get());
    SweepDestroyed();
    m_addedScenes.clear();
    m_sceneName = name;
    // This scene is active while the builder runs, so the free creation functions put their
    // objects here.
    SceneRegistry()[name](*this);
    g_active = previous ? previous : this;
}

Scene::SceneHandle Scene::LoadSceneAdditive(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' is not registered");
        return 0;
    }
    // Objects keep creation order here and ids only grow, so whatever has a larger id than the
    // newest object so far was made by the builder.
    const uint64_t before = m_objects.empty() ? 0 : m_objects.back()->InstanceId();
    Scene* previous = g_active;
    g_active = this;
    SceneRegistry()[name](*this);
    g_active = previous ? previous : this;
    AddedScene added{m_nextSceneHandle++, name, {}};
    // If the newest id was 40 and the builder makes 41, 42 under 41, and 43 under the older 12,
    // the recorded roots are 41 and 43: a new object hung below an old one must be unloaded
    // separately.
    for (auto& o : m_objects) {
        if (o->InstanceId() <= before || o->m_destroyPending) continue;
        const Transform* parent = o->m_transform.parent();
        if (!parent || parent->m_gameObject->InstanceId() <= before) added.roots.emplace_back(o.get());
    }
    m_addedScenes.push_back(std::move(added));
    return m_addedScenes.back().handle;
}

// The record goes at once, so a second call with the same handle returns false, while the objects
// themselves wait for the sweep. Roots marked to survive loading are left in place.
bool Scene::UnloadScene(SceneHandle handle) {
    auto it = std::find_if(m_addedScenes.begin(), m_addedScenes.end(), [&](const AddedScene& a) { return a.handle == handle; });
    if (it == m_addedScenes.end()) return false;
    std::vector<Ref<GameObject>> roots = std::move(it->roots);
    m_addedScenes.erase(it);
    for (const Ref<GameObject>& r : roots)
        if (GameObject* g = r.Get(); g && !g->dontDestroyOnLoad) Destroy(g);
    return true;
}

bool Scene::IsSceneLoaded(SceneHandle handle) const {
    return std::any_of(m_addedScenes.begin(), m_addedScenes.end(), [&](const AddedScene& a) { return a.handle == handle; });
}

std::vector<GameObject*> Scene::SceneRoots(SceneHandle handle) const {
    std::vector<GameObject*> out;
    for (const AddedScene& a : m_addedScenes)
        if (a.handle == handle)
            for (const Ref<GameObject>& r : a.roots)
                if (GameObject* g = r.Get(); g && !g->m_destroyPending) out.push_back(g);
    return out;
}

// ---- Time ----

static TimeState& T() {
    // Stands in when no scene is active, so the getters still return something. Values set at that
    // time stay here and do not carry over to a scene.
    static TimeState none;
    return Scene::Active() ? Scene::Active()->time() : none;
}
float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero or less is ignored and the old step length stays.
void Time::SetFixedDeltaTime(float s) { if (s > 0) T().fixedDeltaTime = s; }
// Inside a physics step this is the fixed clock, because the frame clock advances only after the
// steps.
float Time::time() { return float(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::realtimeSinceStartup() { return float(T().realtimeSinceStartup); }
float Time::fixedTime() { return float(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float s) { T().timeScale = std::max(0.f, s); }
uint64_t Time::frameCount() { return T().frameCount; }

// ---- shortcuts ----

static Scene& ActiveOrDie() {
    Scene* s = Scene::Active();
    if (!s) {
        Log::Error("No active scene");
        std::abort();
    }
    return *s;
}
GameObject* Instantiate(const GameObject* o, Transform* parent, bool stays) { return ActiveOrDie().Instantiate(o, parent, stays); }
GameObject* Instantiate(const GameObject* o, glm::vec3 p, glm::quat r, Transform* parent) { return ActiveOrDie().Instantiate(o, p, r, parent); }
// Goes to the object's own scene, which need not be the active one.
void Destroy(GameObject* obj, float delay) { if (obj && obj->scene()) obj->scene()->Destroy(obj, delay); }
void Destroy(Component* c) { if (c && c->gameObject() && c->gameObject()->scene()) c->gameObject()->scene()->Destroy(c); }
GameObject* CreateObject(std::string name, Transform* parent) { return ActiveOrDie().CreateObject(std::move(name), parent); }

// ---- templates ----

namespace {
struct TemplateEntry { Templates::Builder builder; Ref<GameObject> built; };
std::map<std::string, TemplateEntry>& TemplateRegistry() {
    static std::map<std::string, TemplateEntry> r;
    return r;
}
}  // namespace

// Registering a name again also forgets the built object, so the next Get uses the new builder.
void Templates::Register(const std::string& name, Builder builder) { TemplateRegistry()[name] = {std::move(builder), {}}; }
bool Templates::Has(const std::string& name) { return TemplateRegistry().count(name) > 0; }
GameObject* Templates::Get(const std::string& name) {
    auto it = TemplateRegistry().find(name);
    if (it == TemplateRegistry().end()) return nullptr;
    // Built on first request in a scene that is not live, so no hooks run on it. The reference is
    // stored before the builder runs, so a builder that asks for its own name gets the unfinished
    // object instead of recursing.
    if (!it->second.built) {
        GameObject* root = Scene::TemplateScene().CreateObject(name);
        it->second.built = Ref<GameObject>(root);
        it->second.builder(*root);
    }
    return it->second.built.Get();
}
std::vector<std::string> Templates::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : TemplateRegistry()) out.push_back(k);
    return out;
}
// The builders stay registered, so a later Get builds the object afresh.
void Templates::ClearBuilt() {
    for (auto& [k, v] : TemplateRegistry())
        if (GameObject* g = v.built.Get()) Scene::TemplateScene().DestroyImmediate(g);
    for (auto& [k, v] : TemplateRegistry()) v.built = {};
}

}  // namespace engine
