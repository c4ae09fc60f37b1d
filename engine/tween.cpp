/*
 * Turns elapsed time into eased progress and moves tweens and sequences along their timelines,
 * firing callbacks on the way. Goto takes an absolute time that includes the delay, captures the
 * start value on the first move past it, and hands the rest to Forward or Backward. These split
 * the move at loop borders and draw each piece through RenderSpan, which for a sequence also runs
 * its timed callbacks. The handle operations below change the same shared core, so a setter or
 * callback may kill a tween in mid-move; that is why killed and the result of Fire are tested
 * after such calls.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/tween_core.h"
#include "engine/maths.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Four parabolas of equal steepness, each shifted to its own low point. They meet at 1, where the
// value touches the end before dropping again. For t = 0.5 the second applies: t becomes about
// -0.045, giving 0.0156 + 0.75 = 0.7656.
double OutBounce(double t) {
    constexpr double kN = 7.5625, kD = 2.75;
    if (t < 1 / kD) return kN * t * t;
    if (t < 2 / kD) { t -= 1.5 / kD; return kN * t * t + 0.75; }
    if (t < 2.5 / kD) { t -= 2.25 / kD; return kN * t * t + 0.9375; }
    t -= 2.625 / kD;
    return kN * t * t + 0.984375;
}

// Elastic phase offset; an amplitude below 1 cannot reach the end value and is raised to 1.
double ElasticShift(double& a, double p) {
    // The amplitude is a reference so that the caller scales its wave with the raised value too.
    if (a < 1) { a = 1; return p / 4; }
    // Picks the shift where the sine is -1/a, so amplitude times sine is -1 and the out curve
    // starts at 0. For a = 1 this is the quarter period above.
    return p / (2 * kPi) * maths::Asin(1 / a);
}

}  // namespace

// Ends are returned exactly, as some curves only come close: InExpo would give 2^-10, about 0.001,
// at 0. Between the ends, Back and Elastic may leave the range 0..1.
float Evaluate(Ease ease, float tf, float overshootOrAmplitude, float period) {
    if (tf <= 0) return 0;
    if (tf >= 1) return 1;
    const double t = tf, s = overshootOrAmplitude;
    switch (ease) {
        case Ease::Linear: return tf;
        case Ease::InSine: return float(1 - maths::Cos(t * kPi / 2));
        case Ease::OutSine: return float(maths::Sin(t * kPi / 2));
        case Ease::InOutSine: return float(-0.5 * (maths::Cos(kPi * t) - 1));
        case Ease::InQuad: return float(t * t);
        case Ease::OutQuad: return float(-t * (t - 2));
        // The InOut power curves play the In curve at double speed and half height, then its
        // mirror image. For t = 0.75 here: -1.5 + 2 = 0.5, squared and halved 0.125, result 0.875.
        case Ease::InOutQuad: return float(t < 0.5 ? 2 * t * t : 1 - maths::Pow(-2 * t + 2, 2) / 2);
        case Ease::InCubic: return float(t * t * t);
        case Ease::OutCubic: return float(1 - maths::Pow(1 - t, 3));
        case Ease::InOutCubic: return float(t < 0.5 ? 4 * t * t * t : 1 - maths::Pow(-2 * t + 2, 3) / 2);
        case Ease::InQuart: return float(maths::Pow(t, 4));
        case Ease::OutQuart: return float(1 - maths::Pow(1 - t, 4));
        case Ease::InOutQuart: return float(t < 0.5 ? 8 * maths::Pow(t, 4) : 1 - maths::Pow(-2 * t + 2, 4) / 2);
        case Ease::InQuint: return float(maths::Pow(t, 5));
        case Ease::OutQuint: return float(1 - maths::Pow(1 - t, 5));
        case Ease::InOutQuint: return float(t < 0.5 ? 16 * maths::Pow(t, 5) : 1 - maths::Pow(-2 * t + 2, 5) / 2);
        case Ease::InExpo: return float(maths::Pow(2, 10 * (t - 1)));
        case Ease::OutExpo: return float(1 - maths::Pow(2, -10 * t));
        case Ease::InOutExpo:
            return float(t < 0.5 ? 0.5 * maths::Pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - maths::Pow(2, -10 * (2 * t - 1))));
        case Ease::InCirc: return float(1 - std::sqrt(1 - t * t));
        case Ease::OutCirc: return float(std::sqrt(1 - (t - 1) * (t - 1)));
        case Ease::InOutCirc: {
            double u = 2 * t;
            if (u < 1) return float(-0.5 * (std::sqrt(1 - u * u) - 1));
            u -= 2;
            return float(0.5 * (std::sqrt(1 - u * u) + 1));
        }
        // Negative while t < s / (s + 1), about 0.63 for the default overshoot, which makes the
        // pull backwards.
        case Ease::InBack: return float(t * t * ((s + 1) * t - s));
        case Ease::OutBack: { double u = t - 1; return float(u * u * ((s + 1) * u + s) + 1); }
        case Ease::InOutBack: {
            double k = s * 1.525, u = 2 * t;
            if (u < 1) return float(0.5 * (u * u * ((k + 1) * u - k)));
            u -= 2;
            return float(0.5 * (u * u * ((k + 1) * u + k) + 2));
        }
        case Ease::InElastic: {
            // ElasticShift may raise a, so it must run before a is used in the wave.
            double a = s, p = period > 0 ? period : 0.3, sh = ElasticShift(a, p), u = t - 1;
            return float(-(a * maths::Pow(2, 10 * u) * maths::Sin((u - sh) * 2 * kPi / p)));
        }
        case Ease::OutElastic: {
            double a = s, p = period > 0 ? period : 0.3, sh = ElasticShift(a, p);
            return float(a * maths::Pow(2, -10 * t) * maths::Sin((t - sh) * 2 * kPi / p) + 1);
        }
        case Ease::InOutElastic: {
            // u runs from -1 to 1. At u = 0 the wave is -1, so both halves give 0.5 and join
            // without a jump.
            double a = s, p = period > 0 ? period : 0.45, sh = ElasticShift(a, p), u = 2 * t - 1;
            if (u < 0) return float(-0.5 * (a * maths::Pow(2, 10 * u) * maths::Sin((u - sh) * 2 * kPi / p)));
            return float(a * maths::Pow(2, -10 * u) * maths::Sin((u - sh) * 2 * kPi / p) * 0.5 + 1);
        }
        // The In form is the Out form with time and value both flipped; InOutBounce squeezes one
        // after the other into half the time and height.
        case Ease::InBounce: return float(1 - OutBounce(1 - t));
        case Ease::OutBounce: return float(OutBounce(t));
        case Ease::InOutBounce: return float(t < 0.5 ? (1 - OutBounce(1 - 2 * t)) * 0.5 : OutBounce(2 * t - 1) * 0.5 + 0.5);
    }
    return tf;
}

namespace detail {

// Moves to absolute time t1, forwards or backwards. Loop times l0 and l1 below are counted from
// the end of the delay.
void TweenCore::Goto(double t1) {
    if (killed) return;
    double t0 = time;
    // Being asked for the current time again does nothing, unless the tween is fresh and its first
    // position is still to be drawn.
    if (started && t1 == t0 && !fresh) return;
    time = t1;
    // Inside the delay only the clock moves. Coming back from beyond it also restores the start
    // state and marks the tween fresh, so that the next pass counts as a new beginning.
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
        // From() has already captured the start, and reading it again here would pick up the value
        // it jumped to.
        if (!captured) {
            captured = true;
            Capture();
        }
        if (!Fire(onStart)) return;
    }
    // A beginning is told apart from a position of 0, so that sequence callbacks placed at the
    // very start fire too.
    bool fromStart = fresh || t0 < delay;
    double total = Total();
    double l0 = fromStart ? 0 : std::min(t0 - delay, total);
    double l1 = t1 - delay;
    // Snaps to the end when within kEps of it, so rounding in summed frame times cannot leave the
    // tween just short of completion.
    if (l1 + kEps >= total) l1 = total;
    if (!fromStart && l0 >= total && l1 >= total) return;
    if (l1 >= l0) Forward(l0, l1, fromStart);
    else Backward(l0, l1);
}

// Plays from l0 to l1 and fires the loop, update and completion callbacks. Any of them, or a
// setter, can kill the tween, and then nothing more may be drawn or fired.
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
            // The last loop's step callback is left to the end of the method, where it follows
            // onUpdate.
            if (k + 1 < loops) {
                completedLoops = k + 1;
                if (!Fire(onStepComplete)) return;
            }
        }
    } else {
        // Most updates stay inside the current loop: no division, no loop bookkeeping.
        if (!fromStart) {
            const int k = completedLoops;
            // With duration 2 and one loop done, l1 = 3.5 gives position 1.5. Reaching the loop's
            // end within kEps is left to the general path, which does the loop bookkeeping.
            const double pos = l1 - k * duration;
            if (pos >= 0 && pos + kEps < duration) {
                RenderSpan(k, l0 - k * duration, pos, true);
                if (!killed) Fire(onUpdate);
                return;
            }
        }
        int k0 = LoopIndex(l0), k1 = LoopIndex(l1);
        double p0 = fromStart ? -1 : LoopPos(l0, k0);
        for (int k = k0; k < k1; ++k) {
            // With k0 = 0 and k1 = 2, a plain tween draws the end of loop 0, skips drawing loop 1
            // and goes on in loop 2, though the step callback fires for both. A sequence draws
            // each loop because its own callbacks must run.
            if (k == k0 || IsSequence()) RenderSpan(k, p0, duration, true);
            if (killed) return;
            completedLoops = k + 1;
            if (!Fire(onStepComplete)) return;
            BeginLoop(k + 1);
            if (killed) return;
            p0 = LoopStart();
        }
        // If no loop border was crossed, p0 may still be -1 here, telling RenderSpan that the loop
        // is just beginning.
        RenderSpan(k1, p0, LoopPos(l1, k1), true);
        if (killed) return;
    }
    if (!Fire(onUpdate)) return;
    // The state is set before the callbacks, so they already see the tween as complete. The order
    // is update, step, complete.
    if (!Endless() && l1 >= Total()) {
        completedLoops = loops;
        complete = true;
        if (Fire(onStepComplete)) Fire(onComplete);
    }
}

// Moves back without firing this tween's callbacks, and passes playing as false so that a
// sequence's timed callbacks stay quiet as well.
void TweenCore::Backward(double l0, double l1) {
    complete = false;
    l1 = std::max(l1, 0.0);
    if (duration > 0) {
        int k0 = LoopIndex(l0), k1 = LoopIndex(l1);
        double p0 = LoopPos(l0, k0);
        // Children follow absolute time, so loops passed over need no drawing of their own.
        if (k0 > k1) {
            if (IsSequence()) RenderSpan(k0, p0, 0, false);
            p0 = duration;
        }
        RenderSpan(k1, p0, LoopPos(l1, k1), false);
        completedLoops = k1;
    } else {
        RenderSpan(0, 0, 0, false);
        completedLoops = 0;
    }
    // Back at the very start, the next forward move must count as a beginning again.
    if (l1 <= 0) fresh = true;
}

// ---- sequences ----

void SequenceCore::RenderSpan(int loop, double from, double to, bool playing) {
    bool back = loopType == LoopType::Yoyo && loop % 2 == 1;
    bool freshLoop = from < 0;
    double d0 = freshLoop ? (back ? duration : 0) : (back ? duration - from : from);
    double d1 = back ? duration - to : to;
    if (d1 >= d0) {
        if (playing) {
            for (size_t j = 0; j < calls.size(); ++j) {
                double at = calls[j].at;
                if (at > d1) break;
                // The start is excluded and the end included, so a callback on the border of two
                // updates fires once. Entering a loop includes the start as well. The early break
                // relies on calls being sorted by time.
                if (at > d0 || (freshLoop && at >= d0)) {
                    // Children are drawn at the callback's own time first, so it sees the values
                    // of that moment and not those of the end of the update.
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
                // Excludes the upper border, so a callback at the very end, fired by the forward
                // loop, does not fire again as the Yoyo loop turns back.
                if (at >= d0) continue;
                if (at < d1) break;
                RenderChildren(at, false);
                if (killed || !Fire(calls[j].fn)) return;
            }
        }
        RenderChildren(d1, false);
    }
}

SequenceCore* AsSequence(TweenCore* c) {
    return c && c->IsSequence() ? static_cast<SequenceCore*>(c) : nullptr;
}

// An empty function becomes a null pointer, so passing one to SetCallback clears that slot.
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
    // Any negative count means endless, and 0 is raised to one loop.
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
    // Has no effect after From(), which captures at once, so it must come earlier in a chain.
    if (!c->captured) c->relative = relative;
}
void From(TweenCore* c) {
    if (c->captured || c->killed || c->IsSequence()) return;
    // Jump to the given value now and play back to where the target was.
    c->isFrom = true;
    // Keeps Goto from capturing a second time when the delay ends.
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
// Rewinds a started tween to 0, or to the end of its delay, then resets the loop state so that
// even a completed tween plays again. Nested tweens are left to their sequence.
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
    // The linked object is gone, so the tween is killed without the jump to the end, which would
    // call its setter.
    if (c->LinkDead()) {
        c->KillNow(true);
        return;
    }
    c->Goto(c->delay + c->Total());
    // A callback may have stopped the move before the end, so completion is tested again.
    if (c->complete && c->autoKill) c->KillNow(false);
}
void Kill(TweenCore* c, bool complete) {
    if (c->killed || c->nested) return;
    // Does nothing for an endless tween, which is then killed where it stands.
    if (complete) Complete(c);
    c->KillNow(false);
}

}  // namespace detail

using detail::TweenCore;

// ---- handles ----

bool TweenHandle::IsActive() const { return m_core && !m_core->killed; }
// A nested tween reports false even while its sequence plays it.
bool TweenHandle::IsPlaying() const {
    return m_core && !m_core->killed && !m_core->nested && m_core->playing && !m_core->complete;
}
bool TweenHandle::IsComplete() const { return m_core && m_core->complete; }
float TweenHandle::Elapsed(bool includeLoops) const {
    if (!m_core) return 0;
    // Gives 0 during the delay and stops at the total length.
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

// Shares the sequence's core, so both handles control the same timeline.
Tween::Tween(const Sequence& s) : TweenOps<Tween>(s.Core()) {}

namespace {
// Items join a sequence only before it starts, and only tweens that are still free.
detail::SequenceCore* Editable(const std::shared_ptr<TweenCore>& core) {
    detail::SequenceCore* s = detail::AsSequence(core.get());
    return s && !s->TimingLocked() ? s : nullptr;
}
// Turns away empty handles, the sequence itself and tweens whose timing is locked; the calls below
// then silently add nothing.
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
        // A Join after the gap starts together with it: after 2 seconds of content and a gap of 1,
        // it lands at 2.
        s->lastAt = s->duration;
        s->Extend(s->duration + std::max(0.f, seconds));
    }
    return *this;
}
// Items, callbacks, lastAt and duration move by the same amount, which keeps their order and lets
// a later Join still match the last item. A negative gap counts as 0.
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
    // A negative time is raised to 0, the start of the sequence.
    if (auto* s = Editable(m_core)) s->AddCall(std::max(0.f, atSeconds), std::move(fn));
    return *this;
}

}  // namespace engine
