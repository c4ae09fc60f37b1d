/*
 * Implements identity, transforms, component services and activation for the scene graph.
 * Transform setters store local values and mark the subtree dirty; world getters go through
 * UpdateWorld, which cleans the parent chain first and then caches the result. Enabling,
 * activation, timed calls and coroutines are passed on to the scene the object belongs to, and
 * most of these calls do nothing when it has none. The reference tracking at the top serves
 * cloning and works on one global session.
 */
#include "engine/object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/log.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {

// ---- reference fields ----

namespace detail {
// Must point at a session before TrackReference or UntrackReference runs; both use it without a
// check.
CloneSession* g_cloning = nullptr;
uint64_t g_fieldEpoch = 1;

void TrackReference(void* field, RemapFn fn) { g_cloning->fields.emplace_back(field, fn); }
void UntrackReference(void* field) {
    // Temporaries die right after they were made: look from the back.
    auto& v = g_cloning->fields;
    // The test reads i before decrementing it, so the body runs from size-1 down to 0 and an empty
    // list is skipped without unsigned wrap-around.
    for (size_t i = v.size(); i-- > 0;)
        if (v[i].first == field) {
            v.erase(v.begin() + std::ptrdiff_t(i));
            return;
        }
}
}  // namespace detail

void CloneMap::AddObject(const GameObject* original, GameObject* copy) { m_map[original] = copy; }
// Stored under two keys, the Component base address and the address of the most derived object.
// With multiple inheritance these can differ, and a lookup by either gets the matching address in
// the copy.
void CloneMap::AddComponent(const Component* original, Component* copy) {
    m_map[original] = copy;
    m_map[dynamic_cast<const void*>(original)] = dynamic_cast<void*>(copy);
}

namespace {
// Starts at 1, so a fresh object never gets id 0; atomic, so objects made on two threads cannot
// share an id.
std::atomic<uint64_t> g_nextInstanceId{1};

constexpr float kDeg = 3.14159265358979323846f / 180.f;

float NormalizeDegrees(float d) {
    // fmod keeps the sign of its input, hence the added turn: -450 becomes -90, then 270.
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    if (d >= 360.f - 1e-4f) d = 0;  // keep 359.99998 from showing up for 0
    return d;
}

// rotation = Ry * Rx * Rz, so a point is turned about z first, then x, then y.
glm::quat QuatFromEuler(glm::vec3 deg) {
    glm::quat qx = engine::maths::AngleAxis(deg.x * kDeg, glm::vec3(1, 0, 0));
    glm::quat qy = engine::maths::AngleAxis(deg.y * kDeg, glm::vec3(0, 1, 0));
    glm::quat qz = engine::maths::AngleAxis(deg.z * kDeg, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// Undoes QuatFromEuler by reading angles off Ry·Rx·Rz, where entry (1,2) is -sin x. It yields an
// equivalent triple, not always the one that was set: (120, 0, 0) reads back as (60, 180, 180).
glm::vec3 EulerFromQuat(glm::quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto r = [&](int row, int col) { return m[col][row]; };  // glm is column-major
    // Rounding can push the entry just past 1, and Asin returns NaN there.
    float sx = std::clamp(-r(1, 2), -1.f, 1.f);
    float x = engine::maths::Asin(sx);
    float y, z;
    // The limit is about 89.7 degrees of pitch. Beyond it cos x is close to zero, and it scales
    // both arguments of each Atan2 here, leaving mostly rounding noise.
    if (std::abs(sx) < 0.99999f) {
        y = engine::maths::Atan2(r(0, 2), r(2, 2));
        z = engine::maths::Atan2(r(1, 0), r(1, 1));
    } else {  // looking straight up or down: z folds into y
        // At x = 90 only y - z can be recovered: y = 30, z = 10 comes back as y = 20, z = 0.
        z = 0;
        y = engine::maths::Atan2(-r(2, 0), r(0, 0));
    }
    return {NormalizeDegrees(x / kDeg), NormalizeDegrees(y / kDeg), NormalizeDegrees(z / kDeg)};
}
}  // namespace

// ---- Object ----

Object::Object() : m_instanceId(g_nextInstanceId++), m_alive(std::make_shared<bool>(true)) {}
Object::~Object() { *m_alive = false; }
// A copy is a new object: its own id and its own life.
Object::Object(const Object&) : Object() {}
// Assignment keeps the target's own id and life flag; identity is never copied.
Object& Object::operator=(const Object&) { return *this; }

// ---- Transform ----

void Transform::SetLocalPosition(glm::vec3 p) { m_localPosition = p; MarkDirty(); }
// Unit length matters because the matrix cast and the world rotation product both assume it.
void Transform::SetLocalRotation(glm::quat q) { m_localRotation = glm::normalize(q); MarkDirty(); }
void Transform::SetLocalScale(glm::vec3 s) { m_localScale = s; MarkDirty(); }
glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(m_localRotation); }
void Transform::SetLocalEulerAngles(glm::vec3 d) { SetLocalRotation(QuatFromEuler(d)); }

void Transform::MarkDirty() {
    // A dirty transform's whole subtree is dirty already (a clean one implies clean parents), so
    // marking stops there; caches read the version through worldVersion(), which cleans first.
    if (m_dirty) return;
    m_dirty = true;
    // Counts changes from clean to dirty, not setter calls. The physics notice below follows the
    // same rule: further moves before the world pose is read again are not reported.
    ++m_version;
    if (m_gameObject && m_gameObject->m_colliderCount > 0 && m_gameObject->m_scene)
        m_gameObject->m_scene->physics().OnObjectMoved(m_gameObject);
    for (Transform* c : m_children) c->MarkDirty();
}

// Const because it only fills the cache. Asking the parent for its matrix cleans every ancestor
// first, which upholds the rule MarkDirty relies on.
void Transform::UpdateWorld() const {
    if (!m_dirty) return;
    glm::mat4 local = glm::translate(glm::mat4(1.f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.f), m_localScale);
    if (m_parent) {
        m_world = m_parent->localToWorldMatrix() * local;
        // Rotation is cached apart from the matrix, since scale and shear mixed into the matrix
        // would spoil a rotation read back from it.
        m_worldRotation = glm::normalize(m_parent->rotation() * m_localRotation);
    } else {
        m_world = local;
        m_worldRotation = m_localRotation;
    }
    m_dirty = false;
}

// From version 5, move, read, move, read gives 6 and then 7; two moves with no read between them
// give only 6.
uint64_t Transform::worldVersion() const {
    UpdateWorld();
    return m_version;
}
const glm::mat4& Transform::localToWorldMatrix() const { UpdateWorld(); return m_world; }
// Inverted anew on each call, so keep it out of tight loops. A zero scale on any axis, here or in
// an ancestor, leaves no inverse.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
glm::quat Transform::rotation() const { UpdateWorld(); return m_worldRotation; }
// A plain per-axis product that ignores rotation, so under a rotated child of a stretched parent
// it only approximates the real world scale.
glm::vec3 Transform::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }
glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }

void Transform::SetPosition(glm::vec3 p) {
    if (m_parent) SetLocalPosition(glm::vec3(m_parent->worldToLocalMatrix() * glm::vec4(p, 1.f)));
    else SetLocalPosition(p);
}
// Solves parent · local = q for the local rotation.
void Transform::SetRotation(glm::quat q) {
    if (m_parent) SetLocalRotation(glm::inverse(m_parent->rotation()) * q);
    else SetLocalRotation(q);
}
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(QuatFromEuler(d)); }
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) { SetPosition(p); SetRotation(q); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(glm::vec3 dir) {
    if (glm::length(dir) < 1e-6f) return;
    LookAt(position() + dir);
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.f)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const { return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.f)); }
// Directions are only rotated, so they keep their length; points above also take scale and
// translation.
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }

void Transform::Translate(glm::vec3 delta, Space space) {
    // Turned but not scaled: (0, 0, 2) moves two world units even on an object scaled by 5.
    if (space == Space::Self) delta = TransformDirection(delta);
    SetPosition(position() + delta);
}
void Transform::Rotate(glm::vec3 euler, Space space) {
    glm::quat q = QuatFromEuler(euler);
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}
void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Within about 0.8 degrees of the up vector the cross product nearly vanishes and could not be
    // normalised reliably, so another up is used.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // The order up × dir, then dir × right, gives a right-handed basis (y × z = x), which
    // quat_cast needs to produce a rotation.
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    glm::vec3 realUp = glm::cross(dir, right);
    glm::mat3 m(right, realUp, dir);
    SetRotation(glm::quat_cast(m));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || parent == this) return;
    // A cycle would make the walks up the parents and down the children endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("SetParent: cannot put '" + m_gameObject->name + "' under its own child");
        return;
    }
    // Taken before relinking, because these getters read through m_parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    bool wasActive = m_gameObject->activeInHierarchy();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.f);
        // World scale 6 under a parent scale of 2 becomes local 3; on an axis where the parent is
        // 0 the world value is kept instead of dividing.
        for (int i = 0; i < 3; ++i) m_localScale[i] = ps[i] != 0 ? ws[i] / ps[i] : ws[i];
        MarkDirty();
        SetRotation(wr);
        SetPosition(wp);
    } else {
        // Local values stay as they are, so the object may jump in the world.
        MarkDirty();
    }
    // The new parent may be active where the old one was not, or the reverse. Flags are refreshed
    // first because PropagateActive compares them with the earlier state.
    m_gameObject->RefreshActiveInHierarchy();
    m_gameObject->PropagateActive(wasActive);
}

// Walks the path one direct child at a time, taking the first name match without backtracking: if
// two children are called A and only the second holds B, "A/B" finds nothing. An empty path gives
// null, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children)
            if (c->m_gameObject->name == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// Depth first: a child's whole subtree is searched before its next sibling. The starting transform
// itself is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* c : m_children) {
        if (c->m_gameObject->name == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

// A transform counts as a child of itself; null as the argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}
void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after removal, so the index is the final position: in A, B, C, moving A to 2 gives
    // B, C, A.
    index = std::clamp(index, 0, int(s.size()));
    s.insert(s.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::DetachChildren() {
    // A copy, because SetParent erases each child from m_children during the loop.
    auto kids = m_children;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

// ---- Component ----

Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}
Component::~Component() = default;

// The owner is set in AttachComponent, after construction, so these accessors cannot be used from
// a component's constructor.
Transform* Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name; }
const std::string& Component::tag() const { return m_gameObject->tag; }
bool Component::CompareTag(std::string_view t) const { return m_gameObject->tag == t; }

void Component::SetEnabled(bool e) {
    if (m_enabled == e) return;
    m_enabled = e;
    if (m_gameObject && m_gameObject->m_scene) m_gameObject->m_scene->OnComponentEnabledChanged(this);
}
void Component::SetResting(bool resting) {
    if (m_resting == resting) return;
    m_resting = resting;
    if (m_gameObject && m_gameObject->m_scene) m_gameObject->m_scene->RefreshMembership(this);
}

// Becomes false as soon as destruction is pending, before the object is actually gone.
bool Component::isActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->activeInHierarchy() && !m_gameObject->m_destroyPending;
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
    if (Scene* s = m_gameObject->m_scene) s->AddInvoke(this, std::move(name), delay, -1.f, std::move(fn));
}
void Component::InvokeRepeating(std::string name, float delay, float interval, std::function<void()> fn) {
    if (Scene* s = m_gameObject->m_scene) s->AddInvoke(this, std::move(name), delay, interval, std::move(fn));
}
void Component::CancelInvoke(std::string_view name) {
    if (Scene* s = m_gameObject->m_scene) s->CancelInvokes(this, name, false);
}
void Component::CancelInvoke() {
    // The flag, not the empty name, asks for everything; CancelInvoke("") passes false.
    if (Scene* s = m_gameObject->m_scene) s->CancelInvokes(this, {}, true);
}
bool Component::IsInvoking(std::string_view name) const {
    Scene* s = m_gameObject->m_scene;
    return s && s->IsInvoking(this, name);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->owner = this;
    // Release hands over the coroutine frame, so from here each path must pass it to the scene or
    // destroy it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    state->handle = h;
    // A raw pointer back to the state, so the state must outlive any use the frame makes of it.
    h.promise().state = state.get();
    Scene* s = m_gameObject->m_scene;
    // A disabled component can still start a routine; only the object and its scene are checked.
    if (!s || !s->IsLive() || !m_gameObject->activeInHierarchy() || m_gameObject->m_destroyPending) {
        Log::Warning("Routine not started: '" + m_gameObject->name + "' is inactive");
        h.destroy();
        // Cleared so that nobody resumes or destroys the dead frame; the caller gets a handle that
        // is already done.
        state->handle = nullptr;
        state->done = true;
        return RoutineHandle(state);
    }
    s->StartRoutine(state);
    return RoutineHandle(state);
}
void Component::StopCoroutine(const RoutineHandle& handle) {
    if (handle.State() && m_gameObject->m_scene) m_gameObject->m_scene->StopRoutine(handle.State());
}
void Component::StopAllCoroutines() {
    if (m_gameObject->m_scene) m_gameObject->m_scene->StopRoutines(this);
}

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)), m_transform(this) {}
GameObject::~GameObject() = default;

// Works top down from the parent's cached flag, which must therefore be current. A child under an
// inactive parent keeps its own m_activeSelf and returns with the parent.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = m_transform.parent();
    m_activeInHierarchy = m_activeSelf && (!p || p->gameObject()->m_activeInHierarchy);
    for (Transform* c : m_transform.children()) c->gameObject()->RefreshActiveInHierarchy();
}

bool GameObject::IsTemplate() const { return m_scene && !m_scene->IsLive(); }

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    bool was = activeInHierarchy();
    m_activeSelf = active;
    RefreshActiveInHierarchy();
    PropagateActive(was);
}

// Reports only this object, and only on a real change: switching a child under an inactive parent
// tells the scene nothing. Descendants' flags are already refreshed by then.
void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now != wasActive && m_scene) m_scene->OnActiveChanged(this, now);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner and ownership are settled before the scene hears of the component, so its callback can
    // use both.
    raw->m_gameObject = this;
    m_components.push_back(std::move(c));
    if (m_scene) m_scene->OnComponentAdded(raw);
    return raw;
}

}  // namespace engine
