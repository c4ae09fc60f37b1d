/*
 * Keeps the list of live tweens and moves them on in each frame. Scene hooks call Update, which
 * advances each playing tween through Goto; a ValueTween then turns the loop and position it
 * reaches into a value for its setter. New tweens join m_tweens, and endless decorative ones can
 * move on to m_deco, where a grid of cells around the viewer decides which are awake. Killing only
 * marks a tween; Compact later releases its callbacks and drops it, and does nothing while an
 * update is walking the lists.
 */
#include <algorithm>
#include <cmath>

#include "engine/graphics.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_core.h"
#include "engine/maths.h"

namespace engine {

namespace detail {

// An int is tweened as a float, so the fractions between whole numbers survive easing and loop
// steps; ValueTween::Set converts back on the way out.
template <class V> struct Store { using type = V; };
template <> struct Store<int> { using type = float; };

inline float Add(float a, float b) { return a + b; }
template <int N> glm::vec<N, float> Add(glm::vec<N, float> a, glm::vec<N, float> b) { return a + b; }
// Quaternions add by multiplying, with b applied first, so a relative rotation turns about the
// current orientation's own axes.
inline glm::quat Add(glm::quat a, glm::quat b) { return a * b; }

inline float Mix(float a, float b, float e) { return a + (b - a) * e; }
template <int N> glm::vec<N, float> Mix(glm::vec<N, float> a, glm::vec<N, float> b, float e) { return a + (b - a) * e; }
inline glm::quat Mix(glm::quat a, glm::quat b, float e) { return glm::normalize(maths::Slerp(a, b, e)); }

// Start of loop k of an incremental tween: k whole changes past the start.
inline float Step(float a, float b, int k) { return a + (b - a) * float(k); }
template <int N> glm::vec<N, float> Step(glm::vec<N, float> a, glm::vec<N, float> b, int k) { return a + (b - a) * float(k); }
// The turn d that leads from a to b has its angle multiplied by k and is applied on top of a: k =
// 0 gives a, k = 1 gives b, and a 30 degree turn at k = 3 ends 90 degrees past a.
inline glm::quat Step(glm::quat a, glm::quat b, int k) {
    glm::quat d = b * glm::inverse(a);
    return glm::normalize(maths::AngleAxis(maths::Angle(d) * float(k), glm::axis(d)) * a);
}

// Signed turn in the range above -180 up to 180. From 350 to 10, fmod gives -340 and adding 360
// gives 20; an exact half turn comes out as +180 either way.
inline float ShortestDegrees(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

// Tween of one value. Capture fixes start and end; after that each render depends only on loop and
// position, not on the value shown before, so the playhead can jump or run backwards.
template <class V>
struct ValueTween final : TweenCore {
    using S = typename Store<V>::type;
    std::function<V()> getter;
    std::function<void(V)> setter;
    // given is the requested value, or an offset when relative is set; Capture derives start and
    // end from it.
    S given{}, start{}, end{};
    bool euler = false;
    RotateMode rotateMode = RotateMode::Fast;

    void Capture() override {
        if (LinkDead() || !getter) return;
        S current = S(getter());
        S goal = relative ? Add(current, given) : given;
        if constexpr (std::is_same_v<S, glm::vec3>) {
            // Moves the goal to the equivalent angle nearest the current one: from 350 to 10 the
            // goal becomes 370, a turn of 20 degrees instead of 340 the other way.
            if (euler && rotateMode == RotateMode::Fast && !relative)
                for (int i = 0; i < 3; ++i) goal[i] = current[i] + ShortestDegrees(current[i], goal[i]);
        }
        // A "from" tween runs from the given value back to the one found at capture.
        start = isFrom ? goal : current;
        end = isFrom ? current : goal;
    }
    void Set(const S& v) {
        // The setter may hold a raw pointer into the linked object, so the link is tested before
        // each call.
        if (LinkDead() || !setter) return;
        if constexpr (std::is_same_v<V, int>) setter(int(v));  // truncation toward zero
        else setter(v);
    }
    S ValueAt(int loop, double pos) const {
        // A zero duration counts as finished, which also avoids dividing by zero.
        double frac = duration > 0 ? pos / duration : 1;
        // Odd yoyo loops run backwards: with a duration of 2, position 0.5 of loop 1 gives 0.25,
        // turned into 0.75.
        if (loopType == LoopType::Yoyo && loop % 2 == 1) frac = 1 - frac;
        S a = start, b = end;
        // Each incremental loop starts where the last ended: for 0 to 10, loop 2 runs from 20 to
        // 30.
        if (loopType == LoopType::Incremental && loop > 0) {
            a = Step(start, end, loop);
            b = Step(start, end, loop + 1);
        }
        // The ends skip the ease, so a finished loop lands exactly on its end value without
        // rounding error.
        if (frac >= 1) return b;
        if (frac <= 0) return a;
        // period is in seconds, while the ease works on a 0 to 1 scale; 0.5 s in a 2 s tween
        // becomes 0.25.
        float p = period > 0 && duration > 0 ? float(period / duration) : 0.f;
        return Mix(a, b, Evaluate(ease, float(frac), overshoot, p));
    }
    void RenderSpan(int loop, double, double to, bool) override { Set(ValueAt(loop, to)); }
    void Rewind() override { Set(start); }
    void Release() override {
        TweenCore::Release();
        getter = nullptr;
        setter = nullptr;
    }
};

}  // namespace detail

using detail::TweenCore;

// ---- manager ----

TweenManager::TweenManager() = default;
// Only marks the tweens, without running onKill; a handle that still shares a core then sees it as
// killed.
TweenManager::~TweenManager() {
    for (auto& t : m_tweens) t->MarkKilled();
    for (auto& t : m_deco) t->MarkKilled();
}

// Built on first use, so the hooks can be installed during static initialization without depending
// on the order of other globals.
TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

// Every ticking scene drives the global manager at its two tween points of the frame.
[[maybe_unused]] static const bool kTweenHooksInstalled = [] {
    Scene::AddStageHook(Scene::FrameStage::PhysicsStep, [](Scene& scene) {
        float step = scene.time().fixedDeltaTime;
        TweenManager::Get().Update(UpdateType::Fixed, step, step);
    });
    Scene::AddStageHook(Scene::FrameStage::AfterRoutines, [](Scene& scene) {
        // Decorations sleep beyond the main camera's far plane (plus a margin for its move this frame).
        if (Camera* cam = Camera::MainIn(scene)) TweenManager::Get().SetViewer(cam->transform()->position(), cam->farClipPlane + 60.f);
        else TweenManager::Get().SetViewer(std::nullopt, 0.f);
        // SetViewer has to come before this call, since the decorative part of Update reads the
        // viewer.
        TweenManager::Get().Update(UpdateType::Normal, scene.time().deltaTime, scene.time().unscaledDeltaTime);
    });
    return true;
}();

void TweenManager::Update(UpdateType type, float scaledDt, float unscaledDt) {
    // A callback that calls Update again gets an immediate return, so no tween is stepped twice
    // from inside its own step.
    if (m_updating) return;
    m_updating = true;
    // Tweens added by callbacks during this update wait for the next one.
    const size_t n = m_tweens.size();
    bool dirty = false, anyUnscaled = false;
    auto pass = [&](bool unscaledPass, double dt) {
        for (size_t i = 0; i < n; ++i) {
            TweenCore* t = m_tweens[i].get();
            if (t->killed || t->nested) {
                dirty = true;
                continue;
            }
            if (!t->playing || t->complete || t->updateType != type) continue;
            // Only frame tweens are split by time scale. The first pass notes whether an unscaled
            // one exists, so the second walk is skipped when there is none.
            if (type == UpdateType::Normal && t->unscaled != unscaledPass) {
                anyUnscaled = true;
                continue;
            }
            // The linked object is gone, so the tween ends silently: onKill does not run.
            if (t->LinkDead()) {
                t->KillNow(true);
                dirty = true;
                continue;
            }
            t->Goto(t->time + dt);
            if (t->complete && t->autoKill) t->KillNow(false);
            // Callbacks inside Goto may have killed this tween, so the flag is read again
            // afterwards.
            dirty |= t->killed;
        }
    };
    // Frame tweens on scaled time run before the unscaled ones.
    pass(false, scaledDt);
    if (type == UpdateType::Normal) UpdateDecorative(scaledDt);
    if (anyUnscaled) pass(true, unscaledDt);
    m_updating = false;
    // Decorations are cleaned up only when more than half are dead: 6 of 10 triggers it, 5 does
    // not.
    if (dirty || m_decoKilled * 2 > m_deco.size()) Compact();
}

// ---- decorations ----

namespace {
constexpr float kCell = 50.f;
// floor rather than a plain cast keeps cells even across zero: 120 falls in cell 2, -10 in cell
// -1.
int CellCoord(float v) { return int(std::floor(v / kCell)); }
// x fills the upper 32 bits. z goes through uint32_t so that a negative z does not spread its sign
// bits over x.
int64_t CellKey(int x, int z) { return (int64_t(x) << 32) ^ int64_t(uint32_t(z)); }
}  // namespace

// A sleeping decoration skips frames and follows the scaled decorative clock, so tweens with
// callbacks, an end, unscaled time or another update type are refused and stay ordinary tweens.
void detail::SetDecorative(TweenCore* c, const Transform* anchor) {
    if (!anchor || c->decorative || c->nested || c->IsSequence() || !c->Endless() || c->unscaled ||
        c->updateType != UpdateType::Normal || c->onStart || c->onUpdate || c->onStepComplete || c->onComplete || c->onKill)
        return;
    TweenManager::Get().Decorate(c, anchor->position());
}

void TweenManager::Decorate(TweenCore* core, glm::vec3 anchor) {
    // Just made: it is near the back of the list.
    for (size_t i = m_tweens.size(); i-- > 0;) {
        if (m_tweens[i].get() != core) continue;
        if (core->time > 0 || core->started) return;  // already moving on its own clock
        core->decorative = true;
        // The playhead is the clock minus this value, so the tween begins at 0 now.
        core->decoStart = m_decoClock;
        core->decoCell = CellKey(CellCoord(anchor.x), CellCoord(anchor.z));
        // m_deco takes shared ownership before the entry leaves m_tweens; m_cells and m_awake hold
        // only raw pointers and rely on it.
        m_deco.push_back(m_tweens[i]);
        m_tweens.erase(m_tweens.begin() + std::ptrdiff_t(i));
        m_cells[core->decoCell].push_back(core);
        const int cx = CellCoord(anchor.x), cz = CellCoord(anchor.z);
        if (m_window.all || (cx >= m_window.x0 && cx <= m_window.x1 && cz >= m_window.z0 && cz <= m_window.z1)) Wake(core);
        return;
    }
}

// The decoAwake flag keeps a tween from entering m_awake twice and being moved twice per frame.
void TweenManager::Wake(TweenCore* t) {
    if (t->decoAwake || t->killed) return;
    t->decoAwake = true;
    m_awake.push_back(t);
}

void TweenManager::SetViewer(std::optional<glm::vec3> position, float reach) {
    m_viewer = position;
    m_reach = reach;
}

void TweenManager::UpdateDecorative(float scaledDt) {
    m_decoClock += scaledDt;
    Window w;
    if (m_viewer) {
        w.all = false;
        // The window is a square of cells: a viewer at x = 120 with a reach of 60 covers 60 to
        // 180, cells 1 to 3.
        w.x0 = CellCoord(m_viewer->x - m_reach);
        w.x1 = CellCoord(m_viewer->x + m_reach);
        w.z0 = CellCoord(m_viewer->z - m_reach);
        w.z1 = CellCoord(m_viewer->z + m_reach);
    }
    const Window& o = m_window;
    // Cells are visited only when the window changes; while the viewer stays within the same
    // cells, only the awake list is walked.
    if (w.all != o.all || w.x0 != o.x0 || w.x1 != o.x1 || w.z0 != o.z0 || w.z1 != o.z1) {
        auto inside = [](const Window& v, int x, int z) { return v.all || (x >= v.x0 && x <= v.x1 && z >= v.z0 && z <= v.z1); };
        if (w.all) {
            for (auto& t : m_deco) Wake(t.get());
        } else {
            // Sleep what left the window (dropped from the moving list below), wake what entered.
            for (TweenCore* t : m_awake) {
                // Undoes CellKey; the cast through int32_t gives z its sign back.
                const int x = int(t->decoCell >> 32), z = int(int32_t(uint32_t(t->decoCell)));
                if (!inside(w, x, z)) t->decoAwake = false;
            }
            for (int x = w.x0; x <= w.x1; ++x)
                for (int z = w.z0; z <= w.z1; ++z) {
                    // Cells in the old window were handled when it was set, so only newly covered
                    // ones are looked up.
                    if (inside(o, x, z)) continue;
                    auto it = m_cells.find(CellKey(x, z));
                    if (it == m_cells.end()) continue;
                    std::erase_if(it->second, [](TweenCore* t) { return t->killed; });
                    for (TweenCore* t : it->second) Wake(t);
                }
        }
        m_window = w;
    }
    bool dropped = false;
    for (TweenCore* t : m_awake) {
        if (t->killed || !t->decoAwake) {
            dropped = true;
            continue;
        }
        if (t->LinkDead()) {
            t->KillNow(true);
            ++m_decoKilled;
            dropped = true;
            continue;
        }
        // The absolute time puts a tween that slept for 10 s straight where it would have been,
        // with no catching up.
        if (t->playing) t->Goto(m_decoClock - t->decoStart);
    }
    if (dropped) std::erase_if(m_awake, [](TweenCore* t) {
        if (t->killed) t->decoAwake = false;
        return !t->decoAwake;
    });
}

int TweenManager::SleepingCount() const {
    return int(std::count_if(m_deco.begin(), m_deco.end(), [](const auto& t) { return !t->killed && !t->decoAwake; }));
}

void TweenManager::Compact() {
    if (m_updating) return;
    // Releasing destroys the stored functions, one of which may be running, so it waits until no
    // callback is active.
    bool release = detail::g_callbackDepth == 0;
    auto gone = [release](const std::shared_ptr<TweenCore>& t) {
        if (t->killed && release) t->Release();
        // Nested tweens leave the list too; their sequence holds them in its items and drives
        // them.
        return t->killed || t->nested;
    };
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(), gone), m_tweens.end());
    // Killed decorations leave their list once they are many (a killed one is skipped everywhere).
    if (release && m_decoKilled * 2 > m_deco.size()) {
        // Raw pointers in the cells and the awake list go first, because erasing from m_deco may
        // free the tweens.
        for (auto& [key, cell] : m_cells) std::erase_if(cell, [](TweenCore* t) { return t->killed; });
        std::erase_if(m_awake, [](TweenCore* t) { return t->killed; });
        m_deco.erase(std::remove_if(m_deco.begin(), m_deco.end(), gone), m_deco.end());
        m_decoKilled = 0;
    }
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    // Tweens and sequences share one list, so the counts are added; a negative count is taken as
    // 0.
    m_tweens.reserve(size_t(std::max(0, tweens) + std::max(0, sequences)));
}

template <class Pred>
int TweenManager::KillWhere(Pred pred, bool complete) {
    int count = 0;
    const size_t n = m_tweens.size();
    // The size is read once, so tweens added by callbacks during the kill are not examined. Nested
    // tweens are skipped and left to their sequence.
    for (size_t i = 0; i < n; ++i) {
        TweenCore* t = m_tweens[i].get();
        if (t->killed || t->nested || !pred(*t)) continue;
        ++count;
        detail::Kill(t, complete);
    }
    for (size_t i = 0, m = m_deco.size(); i < m; ++i) {
        TweenCore* t = m_deco[i].get();
        if (t->killed || !pred(*t)) continue;
        ++count;
        detail::Kill(t, complete);
        ++m_decoKilled;
    }
    return count;
}

template <class Pred>
int TweenManager::CompleteWhere(Pred pred) {
    int count = 0;
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore* t = m_tweens[i].get();
        // An endless tween has no end to jump to. Decorations are endless when accepted, so m_deco
        // is not searched.
        if (t->killed || t->nested || t->complete || t->Endless() || !pred(*t)) continue;
        ++count;
        detail::Complete(t);
    }
    return count;
}

int TweenManager::KillById(int id, bool complete) {
    return KillWhere([id](const TweenCore& t) { return t.id == id; }, complete);
}
int TweenManager::KillByTarget(const void* target, bool complete) {
    // Tweens without a target store null, so a null search would match all of them.
    if (!target) return 0;
    return KillWhere([target](const TweenCore& t) { return t.target == target; }, complete);
}
int TweenManager::KillAll(bool complete) {
    return KillWhere([](const TweenCore&) { return true; }, complete);
}
int TweenManager::CompleteById(int id) {
    return CompleteWhere([id](const TweenCore& t) { return t.id == id; });
}
int TweenManager::CompleteByTarget(const void* target) {
    if (!target) return 0;
    return CompleteWhere([target](const TweenCore& t) { return t.target == target; });
}

template <class Pred>
int TweenManager::CountWhere(Pred pred) const {
    // A sequence counts as one, without its children; sleeping decorations count as well.
    auto live = [&](const auto& t) { return !t->killed && !t->nested && pred(*t); };
    return int(std::count_if(m_tweens.begin(), m_tweens.end(), live) + std::count_if(m_deco.begin(), m_deco.end(), live));
}

bool TweenManager::IsTweening(int id, bool alsoCheckPlaying) const {
    return CountWhere([&](const TweenCore& t) { return t.id == id && (!alsoCheckPlaying || (t.playing && !t.complete)); }) > 0;
}
bool TweenManager::IsTweening(const void* target, bool alsoCheckPlaying) const {
    if (!target) return false;
    return CountWhere([&](const TweenCore& t) { return t.target == target && (!alsoCheckPlaying || (t.playing && !t.complete)); }) > 0;
}
int TweenManager::PlayingCount() const {
    return CountWhere([](const TweenCore& t) { return t.playing && !t.complete; });
}
int TweenManager::ActiveCount() const {
    return CountWhere([](const TweenCore&) { return true; });
}

void TweenManager::Reset() {
    for (auto& t : m_tweens) t->KillNow(true);
    for (auto& t : m_deco) t->KillNow(true);
    // Counting all decorations as killed takes Compact past its threshold, so they are dropped as
    // well.
    m_decoKilled = m_deco.size();
    Compact();
    defaultEase = Ease::OutQuad;
}

Tween TweenManager::Add(std::shared_ptr<TweenCore> core) {
    // The default ease is copied now; changing defaultEase later does not affect existing tweens.
    core->ease = defaultEase;
    m_tweens.push_back(core);
    return Tween(std::move(core));
}

namespace {
template <class V>
std::shared_ptr<detail::ValueTween<V>> MakeValue(std::function<V()> g, std::function<void(V)> s, V end, float duration) {
    auto t = std::make_shared<detail::ValueTween<V>>();
    t->getter = std::move(g);
    t->setter = std::move(s);
    t->given = typename detail::Store<V>::type(end);
    // A negative duration becomes 0. The getter is not called here: the start value is read in
    // Capture.
    t->duration = std::max(0.f, duration);
    return t;
}
}  // namespace

Tween TweenManager::ToFloat(std::function<float()> g, std::function<void(float)> s, float end, float duration) {
    return Add(MakeValue(std::move(g), std::move(s), end, duration));
}
Tween TweenManager::ToInt(std::function<int()> g, std::function<void(int)> s, int end, float duration) {
    return Add(MakeValue(std::move(g), std::move(s), end, duration));
}
Tween TweenManager::ToVec2(std::function<glm::vec2()> g, std::function<void(glm::vec2)> s, glm::vec2 end, float duration) {
    return Add(MakeValue(std::move(g), std::move(s), end, duration));
}
Tween TweenManager::ToVec3(std::function<glm::vec3()> g, std::function<void(glm::vec3)> s, glm::vec3 end, float duration) {
    return Add(MakeValue(std::move(g), std::move(s), end, duration));
}
Tween TweenManager::ToVec4(std::function<glm::vec4()> g, std::function<void(glm::vec4)> s, glm::vec4 end, float duration) {
    return Add(MakeValue(std::move(g), std::move(s), end, duration));
}
Tween TweenManager::ToQuat(std::function<glm::quat()> g, std::function<void(glm::quat)> s, glm::quat end, float duration) {
    return Add(MakeValue(std::move(g), std::move(s), end, duration));
}
Tween TweenManager::ToEuler(std::function<glm::vec3()> g, std::function<void(glm::vec3)> s, glm::vec3 endDegrees,
                            float duration, RotateMode mode) {
    auto t = MakeValue(std::move(g), std::move(s), endDegrees, duration);
    // Without this flag the angles would be blended as a plain vector, with no shortest turn.
    t->euler = true;
    t->rotateMode = mode;
    return Add(std::move(t));
}

Sequence TweenManager::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    m_tweens.push_back(core);
    // Sequences bypass Add and start out linear whatever defaultEase is.
    core->ease = Ease::Linear;
    return Sequence(std::move(core));
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    Sequence s = NewSequence();
    // The interval goes in first so that the callback lands at its end.
    s.AppendInterval(seconds).AppendCallback(std::move(fn)).SetUpdate(UpdateType::Normal, ignoreTimeScale);
    return s;
}

}  // namespace engine
