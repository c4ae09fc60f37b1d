#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"

namespace engine {

namespace {

// Float sums of frame times fall a hair short of round durations (60 × 1/60 s); a playhead
// within a microsecond of a loop end counts as there.
constexpr double kEps = 1e-6;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

// Callbacks running right now; killed tweens release their callbacks only outside every callback,
// so a callback may kill its own tween.
int g_callbackDepth = 0;

double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Elastic phase offset; an amplitude below 1 cannot reach the end value and is raised to 1.
double ElasticShift(double& a, double p) {
    if (a < 1) { a = 1; return p / 4; }
    return p / (2 * kPi) * std::asin(1 / a);
}

}  // namespace

float Evaluate(Ease ease, float tf, float overshootOrAmplitude, float period) {
    if (tf <= 0) return 0;
    if (tf >= 1) return 1;
    const double t = tf, s = overshootOrAmplitude;
    switch (ease) {
        case Ease::Linear: return tf;
        case Ease::InSine: return float(1 - std::cos(t * kPi / 2));
        case Ease::OutSine: return float(std::sin(t * kPi / 2));
        case Ease::InOutSine: return float(-0.5 * (std::cos(kPi * t) - 1));
        case Ease::InQuad: return float(t * t);
        case Ease::OutQuad: return float(-t * (t - 2));
        case Ease::InOutQuad: return float(t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2);
        case Ease::InCubic: return float(t * t * t);
        case Ease::OutCubic: return float(1 - std::pow(1 - t, 3));
        case Ease::InOutCubic: return float(t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2);
        case Ease::InQuart: return float(std::pow(t, 4));
        case Ease::OutQuart: return float(1 - std::pow(1 - t, 4));
        case Ease::InOutQuart: return float(t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2);
        case Ease::InQuint: return float(std::pow(t, 5));
        case Ease::OutQuint: return float(1 - std::pow(1 - t, 5));
        case Ease::InOutQuint: return float(t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2);
        case Ease::InExpo: return float(std::pow(2, 10 * (t - 1)));
        case Ease::OutExpo: return float(1 - std::pow(2, -10 * t));
        case Ease::InOutExpo:
            return float(t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1))));
        case Ease::InCirc: return float(1 - std::sqrt(1 - t * t));
        case Ease::OutCirc: return float(std::sqrt(1 - (t - 1) * (t - 1)));
        case Ease::InOutCirc: {
            double u = 2 * t;
            if (u < 1) return float(-0.5 * (std::sqrt(1 - u * u) - 1));
            u -= 2;
            return float(0.5 * (std::sqrt(1 - u * u) + 1));
        }
        case Ease::InBack: return float(t * t * ((s + 1) * t - s));
        case Ease::OutBack: { double u = t - 1; return float(u * u * ((s + 1) * u + s) + 1); }
        case Ease::InOutBack: {
            double k = s * 1.525, u = 2 * t;
            if (u < 1) return float(0.5 * (u * u * ((k + 1) * u - k)));
            u -= 2;
            return float(0.5 * (u * u * ((k + 1) * u + k) + 2));
        }
        case Ease::InElastic: {
            double a = s, p = period > 0 ? period : 0.3, sh = ElasticShift(a, p), u = t - 1;
            return float(-(a * std::pow(2, 10 * u) * std::sin((u - sh) * 2 * kPi / p)));
        }
        case Ease::OutElastic: {
            double a = s, p = period > 0 ? period : 0.3, sh = ElasticShift(a, p);
            return float(a * std::pow(2, -10 * t) * std::sin((t - sh) * 2 * kPi / p) + 1);
        }
        case Ease::InOutElastic: {
            double a = s, p = period > 0 ? period : 0.45, sh = ElasticShift(a, p), u = 2 * t - 1;
            if (u < 0) return float(-0.5 * (a * std::pow(2, 10 * u) * std::sin((u - sh) * 2 * kPi / p)));
            return float(a * std::pow(2, -10 * u) * std::sin((u - sh) * 2 * kPi / p) * 0.5 + 1);
        }
        case Ease::InBounce: return float(1 - OutBounce(1 - t));
        case Ease::OutBounce: return float(OutBounce(t));
        case Ease::InOutBounce: return float(t < 0.5 ? (1 - OutBounce(1 - 2 * t)) * 0.5 : OutBounce(2 * t - 1) * 0.5 + 0.5);
    }
    return tf;
}

namespace detail {

using CallbackPtr = std::shared_ptr<const std::function<void()>>;

// One tween or sequence. The playhead `time` counts seconds since play, delay included; every
// state (value, loop, callbacks crossed) is derived by moving the playhead, which lets sequences
// drive their children by absolute time in both directions.
struct TweenCore {
    virtual ~TweenCore() = default;

    // Settings.
    double delay = 0, duration = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultOvershoot, period = 0;
    int id = kNoTweenId;
    const void* target = nullptr;
    UpdateType updateType = UpdateType::Normal;
    bool unscaled = false, autoKill = true, relative = false, isFrom = false;
    std::shared_ptr<bool> link;
    CallbackPtr onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    double time = 0;
    int completedLoops = 0;
    bool playing = true, killed = false, started = false, captured = false, complete = false, nested = false;
    bool fresh = true;  // the next forward move begins a play from the very start (callbacks at 0 fire)

    virtual bool IsSequence() const { return false; }
    virtual void Capture() {}
    // Shows the loop `loop` at loop-time `to`, coming from `from` (negative: a fresh loop start);
    // `playing` is false while rewinding, when inserted callbacks stay quiet.
    virtual void RenderSpan(int loop, double from, double to, bool playing) = 0;
    virtual void BeginLoop(int /*loop*/) {}
    virtual void Rewind() = 0;
    virtual void MarkKilled() { killed = true; }
    virtual void Release() { onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr; link.reset(); }

    bool LinkDead() const { return link && !*link; }
    bool Endless() const { return loops < 0; }
    double Total() const { return Endless() ? kInf : duration * loops; }
    bool TimingLocked() const { return started || nested || killed || time > 0; }
    bool Fire(const CallbackPtr& cb) {
        if (cb && *cb) {
            CallbackPtr keep = cb;  // the callback may replace itself
            ++g_callbackDepth;
            (*keep)();
            --g_callbackDepth;
        }
        return !killed;
    }
    int LoopIndex(double l) const {
        if (!Endless() && l >= Total()) return loops - 1;
        int k = int(std::floor((l + kEps) / duration));
        return Endless() ? std::max(k, 0) : std::clamp(k, 0, loops - 1);
    }
    double LoopPos(double l, int k) const { return std::clamp(l - k * duration, 0.0, duration); }
    double LoopStart() const { return loopType == LoopType::Yoyo ? 0 : -1; }

    void Goto(double t1);
    void Forward(double l0, double l1, bool fromStart);
    void Backward(double l0, double l1);
    void KillNow(bool silent) {
        if (killed) return;
        MarkKilled();
        if (!silent) Fire(onKill);
    }
};

void TweenCore::Goto(double t1) {
    if (killed) return;
    double t0 = time;
    if (started && t1 == t0 && !fresh) return;
    time = t1;
    if (t1 < delay) {
        if (started && t1 < t0) {
            Rewind();
            complete = false;
            completedLoops = 0;
            fresh = true;
        }
        return;
    }
    if (!started) {
        started = true;
        if (!captured) {
            captured = true;
            Capture();
        }
        if (!Fire(onStart)) return;
    }
    bool fromStart = fresh || t0 < delay;
    double total = Total();
    double l0 = fromStart ? 0 : std::min(t0 - delay, total);
    double l1 = t1 - delay;
    if (l1 + kEps >= total) l1 = total;
    if (!fromStart && l0 >= total && l1 >= total) return;
    if (l1 >= l0) Forward(l0, l1, fromStart);
    else Backward(l0, l1);
}

void TweenCore::Forward(double l0, double l1, bool fromStart) {
    fresh = false;
    if (duration <= 0) {
        // Zero-length loops: an endless tween completes one loop per update, a finite one all at once.
        if (Endless()) {
            if (completedLoops > 0) BeginLoop(completedLoops);
            RenderSpan(completedLoops, -1, 0, true);
            if (killed) return;
            ++completedLoops;
            if (Fire(onUpdate)) Fire(onStepComplete);
            return;
        }
        for (int k = 0; k < loops; ++k) {
            if (k > 0) BeginLoop(k);
            RenderSpan(k, -1, 0, true);
            if (killed) return;
            if (k + 1 < loops) {
                completedLoops = k + 1;
                if (!Fire(onStepComplete)) return;
            }
        }
    } else {
        int k0 = LoopIndex(l0), k1 = LoopIndex(l1);
        double p0 = fromStart ? -1 : LoopPos(l0, k0);
        for (int k = k0; k < k1; ++k) {
            if (k == k0 || IsSequence()) RenderSpan(k, p0, duration, true);
            if (killed) return;
            completedLoops = k + 1;
            if (!Fire(onStepComplete)) return;
            BeginLoop(k + 1);
            if (killed) return;
            p0 = LoopStart();
        }
        RenderSpan(k1, p0, LoopPos(l1, k1), true);
        if (killed) return;
    }
    if (!Fire(onUpdate)) return;
    if (!Endless() && l1 >= Total()) {
        completedLoops = loops;
        complete = true;
        if (Fire(onStepComplete)) Fire(onComplete);
    }
}

void TweenCore::Backward(double l0, double l1) {
    complete = false;
    l1 = std::max(l1, 0.0);
    if (duration > 0) {
        int k0 = LoopIndex(l0), k1 = LoopIndex(l1);
        double p0 = LoopPos(l0, k0);
        for (int k = k0; k > k1; --k) {
            if (IsSequence()) RenderSpan(k, p0, 0, false);
            p0 = duration;
        }
        RenderSpan(k1, p0, LoopPos(l1, k1), false);
        completedLoops = k1;
    } else {
        RenderSpan(0, 0, 0, false);
        completedLoops = 0;
    }
    if (l1 <= 0) fresh = true;
}

// ---- value tweens ----

template <class V> struct Store { using type = V; };
template <> struct Store<int> { using type = float; };

inline float Add(float a, float b) { return a + b; }
template <int N> glm::vec<N, float> Add(glm::vec<N, float> a, glm::vec<N, float> b) { return a + b; }
inline glm::quat Add(glm::quat a, glm::quat b) { return a * b; }

inline float Mix(float a, float b, float e) { return a + (b - a) * e; }
template <int N> glm::vec<N, float> Mix(glm::vec<N, float> a, glm::vec<N, float> b, float e) { return a + (b - a) * e; }
inline glm::quat Mix(glm::quat a, glm::quat b, float e) { return glm::normalize(glm::slerp(a, b, e)); }

// Start of loop k of an incremental tween: k whole changes past the start.
inline float Step(float a, float b, int k) { return a + (b - a) * float(k); }
template <int N> glm::vec<N, float> Step(glm::vec<N, float> a, glm::vec<N, float> b, int k) { return a + (b - a) * float(k); }
inline glm::quat Step(glm::quat a, glm::quat b, int k) {
    glm::quat d = b * glm::inverse(a);
    return glm::normalize(glm::angleAxis(glm::angle(d) * float(k), glm::axis(d)) * a);
}

inline float ShortestDegrees(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

template <class V>
struct ValueTween final : TweenCore {
    using S = typename Store<V>::type;
    std::function<V()> getter;
    std::function<void(V)> setter;
    S given{}, start{}, end{};
    bool euler = false;
    RotateMode rotateMode = RotateMode::Fast;

    void Capture() override {
        if (LinkDead() || !getter) return;
        S current = S(getter());
        S goal = relative ? Add(current, given) : given;
        if constexpr (std::is_same_v<S, glm::vec3>) {
            if (euler && rotateMode == RotateMode::Fast && !relative)
                for (int i = 0; i < 3; ++i) goal[i] = current[i] + ShortestDegrees(current[i], goal[i]);
        }
        start = isFrom ? goal : current;
        end = isFrom ? current : goal;
    }
    void Set(const S& v) {
        if (LinkDead() || !setter) return;
        if constexpr (std::is_same_v<V, int>) setter(int(v));  // truncation toward zero
        else setter(v);
    }
    S ValueAt(int loop, double pos) const {
        double frac = duration > 0 ? pos / duration : 1;
        if (loopType == LoopType::Yoyo && loop % 2 == 1) frac = 1 - frac;
        S a = start, b = end;
        if (loopType == LoopType::Incremental && loop > 0) {
            a = Step(start, end, loop);
            b = Step(start, end, loop + 1);
        }
        if (frac >= 1) return b;
        if (frac <= 0) return a;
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

// ---- sequences ----

struct SequenceCore final : TweenCore {
    struct Item { double at; std::shared_ptr<TweenCore> tween; };
    struct Call { double at; CallbackPtr fn; };
    std::vector<Item> items;  // by start time, ties in the order added
    std::vector<Call> calls;
    double lastAt = 0;

    bool IsSequence() const override { return true; }

    static double Span(const TweenCore& t) { return t.delay + t.duration * std::max(t.loops, 1); }
    void Extend(double end) { duration = std::max(duration, end); }
    void AddItem(double at, const std::shared_ptr<TweenCore>& t) {
        t->nested = true;
        if (t->loops < 0) t->loops = 1;
        auto pos = std::upper_bound(items.begin(), items.end(), at, [](double v, const Item& i) { return v < i.at; });
        items.insert(pos, Item{at, t});
        lastAt = at;
        Extend(at + Span(*t));
    }
    void AddCall(double at, std::function<void()> fn) {
        auto pos = std::upper_bound(calls.begin(), calls.end(), at, [](double v, const Call& c) { return v < c.at; });
        calls.insert(pos, Call{at, std::make_shared<const std::function<void()>>(std::move(fn))});
        lastAt = at;
        Extend(at);
    }

    // Children in start order going forward, in reverse going back, so the latest writer wins.
    void RenderChildren(double d, bool forward) {
        size_t n = items.size();
        for (size_t j = 0; j < n && !killed; ++j) {
            Item& it = items[forward ? j : n - 1 - j];
            it.tween->Goto(d - it.at);
        }
    }
    void RenderSpan(int loop, double from, double to, bool playing) override {
        bool back = loopType == LoopType::Yoyo && loop % 2 == 1;
        bool freshLoop = from < 0;
        double d0 = freshLoop ? (back ? duration : 0) : (back ? duration - from : from);
        double d1 = back ? duration - to : to;
        if (d1 >= d0) {
            if (playing) {
                for (size_t j = 0; j < calls.size(); ++j) {
                    double at = calls[j].at;
                    if (at > d1) break;
                    if (at > d0 || (freshLoop && at >= d0)) {
                        RenderChildren(at, true);
                        if (killed || !Fire(calls[j].fn)) return;
                    }
                }
            }
            RenderChildren(d1, true);
        } else {
            if (playing) {
                for (size_t j = calls.size(); j-- > 0;) {
                    double at = calls[j].at;
                    if (at >= d0) continue;
                    if (at < d1) break;
                    RenderChildren(at, false);
                    if (killed || !Fire(calls[j].fn)) return;
                }
            }
            RenderChildren(d1, false);
        }
    }
    void BeginLoop(int) override {
        if (loopType != LoopType::Yoyo) Rewind();
    }
    void Rewind() override { RenderChildren(0, false); }
    void MarkKilled() override {
        killed = true;
        for (auto& it : items) it.tween->MarkKilled();
    }
    void Release() override {
        TweenCore::Release();
        for (auto& it : items) it.tween->Release();
        items.clear();
        calls.clear();
    }
};

SequenceCore* AsSequence(TweenCore* c) {
    return c && c->IsSequence() ? static_cast<SequenceCore*>(c) : nullptr;
}

CallbackPtr MakeCallback(std::function<void()> fn) {
    return fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
}

// ---- handle operations ----

void SetEase(TweenCore* c, Ease e, float overshoot, float period) {
    c->ease = e;
    c->overshoot = overshoot;
    c->period = period;
}
void SetLoops(TweenCore* c, int loops, LoopType type) {
    if (c->TimingLocked()) return;
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
}
void SetDelay(TweenCore* c, float seconds) {
    if (!c->TimingLocked()) c->delay = std::max(0.f, seconds);
}
void SetId(TweenCore* c, int id) { c->id = id; }
void SetTarget(TweenCore* c, const void* target) { c->target = target; }
void SetUpdate(TweenCore* c, UpdateType type, bool unscaled) {
    c->updateType = type;
    c->unscaled = unscaled;
}
void SetAutoKill(TweenCore* c, bool autoKill) { c->autoKill = autoKill; }
void SetLink(TweenCore* c, std::shared_ptr<bool> aliveFlag) { c->link = std::move(aliveFlag); }
void SetRelative(TweenCore* c, bool relative) {
    if (!c->captured) c->relative = relative;
}
void From(TweenCore* c) {
    if (c->captured || c->killed || c->IsSequence()) return;
    // Jump to the given value now and play back to where the target was.
    c->isFrom = true;
    c->captured = true;
    c->Capture();
    c->Rewind();
}
void SetCallback(TweenCore* c, Callback which, std::function<void()> fn) {
    if (c->killed) return;
    CallbackPtr cb = MakeCallback(std::move(fn));
    switch (which) {
        case Callback::Start: c->onStart = cb; break;
        case Callback::Update: c->onUpdate = cb; break;
        case Callback::StepComplete: c->onStepComplete = cb; break;
        case Callback::Complete: c->onComplete = cb; break;
        case Callback::Kill: c->onKill = cb; break;
    }
}
void Pause(TweenCore* c) { c->playing = false; }
void Play(TweenCore* c) {
    if (!c->killed) c->playing = true;
}
void Restart(TweenCore* c, bool includeDelay) {
    if (c->killed || c->nested) return;
    double to = includeDelay ? 0 : c->delay;
    if (c->started) c->Goto(to);
    c->time = to;
    c->complete = false;
    c->completedLoops = 0;
    c->fresh = true;
    c->playing = true;
}
void Complete(TweenCore* c) {
    if (c->killed || c->nested || c->Endless() || c->complete) return;
    if (c->LinkDead()) {
        c->KillNow(true);
        return;
    }
    c->Goto(c->delay + c->Total());
    if (c->complete && c->autoKill) c->KillNow(false);
}
void Kill(TweenCore* c, bool complete) {
    if (c->killed || c->nested) return;
    if (complete) Complete(c);
    c->KillNow(false);
}

}  // namespace detail

using detail::TweenCore;

// ---- handles ----

bool TweenHandle::IsActive() const { return m_core && !m_core->killed; }
bool TweenHandle::IsPlaying() const {
    return m_core && !m_core->killed && !m_core->nested && m_core->playing && !m_core->complete;
}
bool TweenHandle::IsComplete() const { return m_core && m_core->complete; }
float TweenHandle::Elapsed(bool includeLoops) const {
    if (!m_core) return 0;
    double l = std::clamp(m_core->time - m_core->delay, 0.0, m_core->Total());
    if (!includeLoops && m_core->duration > 0) l = m_core->LoopPos(l, m_core->LoopIndex(l));
    return float(l);
}
float TweenHandle::Duration(bool includeLoops) const {
    if (!m_core) return 0;
    return float(includeLoops ? m_core->Total() : m_core->duration);
}
int TweenHandle::CompletedLoops() const { return m_core ? m_core->completedLoops : 0; }
int TweenHandle::Id() const { return m_core ? m_core->id : kNoTweenId; }
const void* TweenHandle::Target() const { return m_core ? m_core->target : nullptr; }

Tween::Tween(const Sequence& s) : TweenOps<Tween>(s.Core()) {}

namespace {
// Items join a sequence only before it starts, and only tweens that are still free.
detail::SequenceCore* Editable(const std::shared_ptr<TweenCore>& core) {
    detail::SequenceCore* s = detail::AsSequence(core.get());
    return s && !s->TimingLocked() ? s : nullptr;
}
bool Nestable(const TweenHandle& t, const TweenCore* into) {
    const TweenCore* c = t.Core().get();
    return c && c != into && !c->TimingLocked();
}
}  // namespace

Sequence& Sequence::Append(const TweenHandle& t) {
    if (auto* s = Editable(m_core); s && Nestable(t, s)) s->AddItem(s->duration, t.Core());
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& t) {
    if (auto* s = Editable(m_core); s && Nestable(t, s)) s->AddItem(s->lastAt, t.Core());
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, const TweenHandle& t) {
    if (auto* s = Editable(m_core); s && Nestable(t, s)) s->AddItem(std::max(0.f, atSeconds), t.Core());
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Editable(m_core)) {
        s->lastAt = s->duration;
        s->Extend(s->duration + std::max(0.f, seconds));
    }
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* s = Editable(m_core)) {
        double d = std::max(0.f, seconds);
        for (auto& it : s->items) it.at += d;
        for (auto& c : s->calls) c.at += d;
        s->lastAt += d;
        s->duration += d;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto* s = Editable(m_core)) s->AddCall(s->duration, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (auto* s = Editable(m_core)) s->AddCall(std::max(0.f, atSeconds), std::move(fn));
    return *this;
}

// ---- manager ----

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() {
    for (auto& t : m_tweens) t->MarkKilled();
}

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

// Every ticking scene drives the global manager at its two tween points of the frame.
[[maybe_unused]] static const bool g_tweenHooksInstalled = [] {
    Scene::AddStageHook(Scene::FrameStage::PhysicsStep, [](Scene& scene) {
        float step = scene.time().fixedDeltaTime;
        TweenManager::Get().Update(UpdateType::Fixed, step, step);
    });
    Scene::AddStageHook(Scene::FrameStage::AfterRoutines, [](Scene& scene) {
        TweenManager::Get().Update(UpdateType::Normal, scene.time().deltaTime, scene.time().unscaledDeltaTime);
    });
    return true;
}();

void TweenManager::Update(UpdateType type, float scaledDt, float unscaledDt) {
    if (m_updating) return;
    m_updating = true;
    // Tweens added by callbacks during this update wait for the next one.
    const size_t n = m_tweens.size();
    auto pass = [&](bool unscaledPass, double dt) {
        for (size_t i = 0; i < n; ++i) {
            TweenCore* t = m_tweens[i].get();
            if (t->killed || t->nested || !t->playing || t->complete || t->updateType != type) continue;
            if (type == UpdateType::Normal && t->unscaled != unscaledPass) continue;
            if (t->LinkDead()) {
                t->KillNow(true);
                continue;
            }
            t->Goto(t->time + dt);
            if (t->complete && t->autoKill) t->KillNow(false);
        }
    };
    if (type == UpdateType::Fixed) {
        pass(false, scaledDt);
    } else {
        pass(false, scaledDt);
        pass(true, unscaledDt);
    }
    m_updating = false;
    Compact();
}

void TweenManager::Compact() {
    if (m_updating) return;
    bool release = g_callbackDepth == 0;
    auto gone = [release](const std::shared_ptr<TweenCore>& t) {
        if (t->killed && release) t->Release();
        return t->killed || t->nested;
    };
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(), gone), m_tweens.end());
}

void TweenManager::SetCapacity(int tweens, int sequences) {
    m_tweens.reserve(size_t(std::max(0, tweens) + std::max(0, sequences)));
}

template <class Pred>
int TweenManager::KillWhere(Pred pred, bool complete) {
    int count = 0;
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore* t = m_tweens[i].get();
        if (t->killed || t->nested || !pred(*t)) continue;
        ++count;
        detail::Kill(t, complete);
    }
    return count;
}

template <class Pred>
int TweenManager::CompleteWhere(Pred pred) {
    int count = 0;
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore* t = m_tweens[i].get();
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

bool TweenManager::IsTweening(int id, bool alsoCheckPlaying) const {
    return std::any_of(m_tweens.begin(), m_tweens.end(), [&](const auto& t) {
        return !t->killed && !t->nested && t->id == id && (!alsoCheckPlaying || (t->playing && !t->complete));
    });
}
bool TweenManager::IsTweening(const void* target, bool alsoCheckPlaying) const {
    if (!target) return false;
    return std::any_of(m_tweens.begin(), m_tweens.end(), [&](const auto& t) {
        return !t->killed && !t->nested && t->target == target && (!alsoCheckPlaying || (t->playing && !t->complete));
    });
}
int TweenManager::PlayingCount() const {
    return int(std::count_if(m_tweens.begin(), m_tweens.end(), [](const auto& t) {
        return !t->killed && !t->nested && t->playing && !t->complete;
    }));
}
int TweenManager::ActiveCount() const {
    return int(std::count_if(m_tweens.begin(), m_tweens.end(),
                             [](const auto& t) { return !t->killed && !t->nested; }));
}

void TweenManager::Reset() {
    for (auto& t : m_tweens) t->KillNow(true);
    Compact();
    defaultEase = Ease::OutQuad;
}

Tween TweenManager::Add(std::shared_ptr<TweenCore> core) {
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
    t->euler = true;
    t->rotateMode = mode;
    return Add(std::move(t));
}

Sequence TweenManager::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    m_tweens.push_back(core);
    core->ease = Ease::Linear;
    return Sequence(std::move(core));
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    Sequence s = NewSequence();
    s.AppendInterval(seconds).AppendCallback(std::move(fn)).SetUpdate(UpdateType::Normal, ignoreTimeScale);
    return s;
}

}  // namespace engine
