#pragma once
// Tweening: values eased over time, loops, sequences and delayed calls.
//
// One process-wide TweenManager (TweenManager::Get()) holds every tween. It installs itself on the
// scene's frame stages, so any ticking scene drives it: physics-step tweens (UpdateType::Fixed)
// advance by the fixed step inside each physics step; frame tweens (UpdateType::Normal) advance
// after routines and named calls, by scaled time (scaled tweens first) or, when made independent of
// the time scale, by unscaled time. A time scale of 0 therefore freezes scaled tweens only.
//
// Rules every caller can rely on:
// - The start value is read when the tween starts playing (after its delay); From() reads it at
//   once, jumps to the given value and tweens back.
// - A tween that crosses its end in one update lands exactly on the end value; with loops the
//   leftover time carries into the next loop.
// - Int tweens interpolate as float and convert by truncation toward zero (1.9 shows as 1).
// - Tweens created during an update first advance in the next update of their kind; killing any
//   tween (itself included, or all of them) from inside a callback is safe.
// - Timing setters (delay, loops) apply only before a tween starts; handles to killed tweens are
//   harmless no-ops.
// - A tween linked to an object's alive flag is killed silently, without calling its setter or any
//   callback, once the object is gone.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Transform;


enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Restart jumps back to the start each loop, Yoyo plays every other loop backwards, Incremental
// starts each loop where the previous one ended (sequences treat it as Restart).
enum class LoopType { Restart, Yoyo, Incremental };
enum class UpdateType { Normal, Fixed };
// Fast turns each Euler axis the short way; FastBeyond360 goes exactly from start to end (full spins).
enum class RotateMode { Fast, FastBeyond360 };

inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr int kNoTweenId = std::numeric_limits<int>::min();

// Eased progress for t in 0..1 (clamped). overshootOrAmplitude drives Back and Elastic; period is a
// fraction of the duration, 0 meaning 0.3 (0.45 for InOutElastic).
float Evaluate(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = 0);

namespace detail {
struct TweenCore;
void SetEase(TweenCore*, Ease, float overshoot, float period);
void SetLoops(TweenCore*, int loops, LoopType type);
void SetDelay(TweenCore*, float seconds);
void SetId(TweenCore*, int id);
void SetTarget(TweenCore*, const void* target);
void SetUpdate(TweenCore*, UpdateType type, bool unscaled);
void SetAutoKill(TweenCore*, bool autoKill);
void SetLink(TweenCore*, std::shared_ptr<bool> aliveFlag);
void SetRelative(TweenCore*, bool relative);
void SetDecorative(TweenCore*, const Transform* anchor);
void From(TweenCore*);
enum class Callback { Start, Update, StepComplete, Complete, Kill };
void SetCallback(TweenCore*, Callback which, std::function<void()> fn);
void Pause(TweenCore*);
void Play(TweenCore*);
void Restart(TweenCore*, bool includeDelay);
void Complete(TweenCore*);
void Kill(TweenCore*, bool complete);
}  // namespace detail

// Shared part of Tween and Sequence handles: a cheap, copyable reference to one tween. A default
// handle, or one whose tween was killed, answers "inactive" and ignores every call.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : m_core(std::move(core)) {}

    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played, without the delay; with loops counts every loop, else the current loop only.
    float Elapsed(bool includeLoops = true) const;
    // Without the delay; infinite for endless loops.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Id() const;
    const void* Target() const;
    bool operator==(const TweenHandle& o) const { return m_core == o.m_core; }

    const std::shared_ptr<detail::TweenCore>& Core() const { return m_core; }

protected:
    detail::TweenCore* C() const { return m_core.get(); }
    std::shared_ptr<detail::TweenCore> m_core;
};

// Fluent setters shared by both handle kinds; each returns the handle it was called on.
template <class Self>
class TweenOps : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    Self& SetEase(Ease e, float overshootOrAmplitude = kDefaultOvershoot, float period = 0) {
        return Do(detail::SetEase, e, overshootOrAmplitude, period);
    }
    // loops: -1 = endless.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { return Do(detail::SetLoops, loops, type); }
    Self& SetDelay(float seconds) { return Do(detail::SetDelay, seconds); }
    Self& SetId(int id) { return Do(detail::SetId, id); }
    Self& SetTarget(const void* target) { return Do(detail::SetTarget, target); }
    Self& SetUpdate(UpdateType type, bool unscaled = false) { return Do(detail::SetUpdate, type, unscaled); }
    // Shorthand for SetUpdate(Normal, unscaled).
    Self& SetUpdate(bool unscaled) { return Do(detail::SetUpdate, UpdateType::Normal, unscaled); }
    // With autoKill off a finished tween stays active (not playing) and can be restarted.
    Self& SetAutoKill(bool autoKill) { return Do(detail::SetAutoKill, autoKill); }
    Self& SetLink(std::shared_ptr<bool> aliveFlag) { return Do(detail::SetLink, std::move(aliveFlag)); }
    // The end value is an offset from the start value.
    Self& SetRelative(bool relative = true) { return Do(detail::SetRelative, relative); }
    // Endless decoration of a still object (a spinning coin, a bobbing pill): it costs nothing
    // while its anchor is beyond the viewer's far plane, and shows exactly the pose it would have
    // had when the viewer comes near. Only for endless tweens without callbacks.
    Self& SetDecorative(const Transform* anchor) { return Do(detail::SetDecorative, anchor); }
    Self& From() { return Do(detail::From); }

    Self& OnStart(std::function<void()> fn) { return Cb(detail::Callback::Start, std::move(fn)); }
    Self& OnUpdate(std::function<void()> fn) { return Cb(detail::Callback::Update, std::move(fn)); }
    Self& OnStepComplete(std::function<void()> fn) { return Cb(detail::Callback::StepComplete, std::move(fn)); }
    Self& OnComplete(std::function<void()> fn) { return Cb(detail::Callback::Complete, std::move(fn)); }
    Self& OnKill(std::function<void()> fn) { return Cb(detail::Callback::Kill, std::move(fn)); }

    Self& Pause() { return Do(detail::Pause); }
    Self& Play() { return Do(detail::Play); }
    Self& Restart(bool includeDelay = true) { return Do(detail::Restart, includeDelay); }
    // Jumps to the end of the last loop and fires OnComplete; endless tweens cannot complete.
    Self& Complete() { return Do(detail::Complete); }
    Self& Kill(bool complete = false) { return Do(detail::Kill, complete); }

private:
    template <class F, class... A>
    Self& Do(F f, A&&... a) {
        if (m_core) f(m_core.get(), std::forward<A>(a)...);
        return static_cast<Self&>(*this);
    }
    Self& Cb(detail::Callback which, std::function<void()> fn) { return Do(detail::SetCallback, which, std::move(fn)); }
};

class Sequence;

class Tween : public TweenOps<Tween> {
public:
    using TweenOps<Tween>::TweenOps;
    Tween(const Sequence& s);  // NOLINT: a sequence is a tween too
};

// A timeline of tweens and callbacks. Nested tweens belong to the sequence from then on (their own
// update type, loops of -1 and playback controls no longer apply). Items can be added only until
// the sequence starts. Sequences run on linear time; callbacks exactly at the end fire.
class Sequence : public TweenOps<Sequence> {
public:
    using TweenOps<Sequence>::TweenOps;

    // At the current end of the sequence.
    Sequence& Append(const TweenHandle& t);
    // At the start time of the item added last.
    Sequence& Join(const TweenHandle& t);
    Sequence& Insert(float atSeconds, const TweenHandle& t);
    Sequence& AppendInterval(float seconds);
    // Shifts everything already added later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Get();

    // Easing of tweens created without SetEase.
    Ease defaultEase = Ease::OutQuad;

    // scaledDt drives scaled tweens of that type, unscaledDt the independent ones.
    void Update(UpdateType type, float scaledDt, float unscaledDt);
    void SetCapacity(int tweens, int sequences);

    // Each returns how many tweens it stopped; with `complete` finite tweens first jump to their end.
    int KillById(int id, bool complete = false);
    int KillByTarget(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    int CompleteById(int id);
    int CompleteByTarget(const void* target);
    bool IsTweening(int id, bool alsoCheckPlaying = false) const;
    bool IsTweening(const void* target, bool alsoCheckPlaying = false) const;
    int PlayingCount() const;
    int ActiveCount() const;
    // Drops every tween without callbacks and restores the defaults (a fresh process; for tests).
    void Reset();

    // Typed tweens: the value type follows the getter's return type (ints, floats, glm::vec2/3/4 for
    // vectors and rgba colours, glm::quat rotations slerped).
    template <class Getter, class Setter, class End>
    Tween To(Getter&& getter, Setter&& setter, const End& end, float duration);
    // Euler angles in degrees, interpolated per axis and set as a whole.
    Tween ToEuler(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 endDegrees,
                  float duration, RotateMode mode = RotateMode::Fast);
    Sequence NewSequence();
    Tween DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false);

    Tween ToFloat(std::function<float()> g, std::function<void(float)> s, float end, float duration);
    Tween ToInt(std::function<int()> g, std::function<void(int)> s, int end, float duration);
    Tween ToVec2(std::function<glm::vec2()> g, std::function<void(glm::vec2)> s, glm::vec2 end, float duration);
    Tween ToVec3(std::function<glm::vec3()> g, std::function<void(glm::vec3)> s, glm::vec3 end, float duration);
    Tween ToVec4(std::function<glm::vec4()> g, std::function<void(glm::vec4)> s, glm::vec4 end, float duration);
    Tween ToQuat(std::function<glm::quat()> g, std::function<void(glm::quat)> s, glm::quat end, float duration);

    // Where decorative tweens are judged near or far: the viewer's position and reach. Without a
    // viewer every decorative tween moves.
    void SetViewer(std::optional<glm::vec3> position, float reach);
    int SleepingCount() const;

private:
    friend void detail::SetDecorative(detail::TweenCore*, const Transform*);
    Tween Add(std::shared_ptr<detail::TweenCore> core);
    void Decorate(detail::TweenCore* core, glm::vec3 anchor);
    void UpdateDecorative(float scaledDt);
    void Wake(detail::TweenCore* t);
    void Compact();
    template <class Pred> int KillWhere(Pred pred, bool complete);
    template <class Pred> int CompleteWhere(Pred pred);
    template <class Pred> int CountWhere(Pred pred) const;

    std::vector<std::shared_ptr<detail::TweenCore>> m_tweens;
    bool m_updating = false;

    // Decorative tweens: all of them, the ones moving now, and a grid of cells by anchor.
    std::vector<std::shared_ptr<detail::TweenCore>> m_deco;
    std::vector<detail::TweenCore*> m_awake;
    std::unordered_map<int64_t, std::vector<detail::TweenCore*>> m_cells;
    size_t m_decoKilled = 0;
    double m_decoClock = 0;
    std::optional<glm::vec3> m_viewer;
    float m_reach = 0;
    struct Window { int x0 = 1, x1 = 0, z0 = 1, z1 = 0; bool all = true; } m_window;
};

template <class Getter, class Setter, class End>
Tween TweenManager::To(Getter&& getter, Setter&& setter, const End& end, float duration) {
    using V = std::decay_t<std::invoke_result_t<Getter&>>;
    if constexpr (std::is_integral_v<V>) {
        return ToInt([g = std::forward<Getter>(getter)]() mutable { return int(g()); },
                     [s = std::forward<Setter>(setter)](int v) mutable { s(V(v)); }, int(end), duration);
    } else if constexpr (std::is_floating_point_v<V>) {
        return ToFloat([g = std::forward<Getter>(getter)]() mutable { return float(g()); },
                       [s = std::forward<Setter>(setter)](float v) mutable { s(V(v)); }, float(end), duration);
    } else if constexpr (std::is_same_v<V, glm::vec2>) {
        return ToVec2(std::forward<Getter>(getter), std::forward<Setter>(setter), glm::vec2(end), duration);
    } else if constexpr (std::is_same_v<V, glm::vec3>) {
        return ToVec3(std::forward<Getter>(getter), std::forward<Setter>(setter), glm::vec3(end), duration);
    } else if constexpr (std::is_same_v<V, glm::vec4>) {
        return ToVec4(std::forward<Getter>(getter), std::forward<Setter>(setter), glm::vec4(end), duration);
    } else if constexpr (std::is_same_v<V, glm::quat>) {
        return ToQuat(std::forward<Getter>(getter), std::forward<Setter>(setter), glm::quat(end), duration);
    } else {
        static_assert(!sizeof(V), "tweens take ints, floats, glm::vec2/3/4 and glm::quat");
    }
}

// The global manager's factories.
template <class Getter, class Setter, class End>
Tween DoTo(Getter&& getter, Setter&& setter, const End& end, float duration) {
    return TweenManager::Get().To(std::forward<Getter>(getter), std::forward<Setter>(setter), end, duration);
}
inline Sequence NewSequence() { return TweenManager::Get().NewSequence(); }
inline Tween DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false) {
    return TweenManager::Get().DelayedCall(seconds, std::move(fn), ignoreTimeScale);
}

}  // namespace engine
