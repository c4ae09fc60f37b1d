#pragma once
// Inside the tweening library: the tween record shared by the playhead, sequences and the manager.
// Not for game code; use engine/tween.h.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/tween.h"

namespace engine::detail {

// Float sums of frame times fall a hair short of round durations (50 × 0.02 s); a playhead
// within a microsecond of a loop end counts as there.
inline constexpr double kEps = 1e-6;
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Callbacks running right now; killed tweens release their callbacks only outside every callback,
// so a callback may kill its own tween.
inline int g_callbackDepth = 0;

using CallbackPtr = std::shared_ptr<const std::function<void()>>;

// One tween or sequence. The playhead `time` counts seconds since play, delay included; every
// state (value, loop, callbacks crossed) is derived by moving the playhead, which lets sequences
// drive their children by absolute time in both directions.
struct TweenCore {
    virtual ~TweenCore() = default;

    // State, first: the update loop reads these for every tween.
    bool playing = true, killed = false, started = false, captured = false, complete = false, nested = false;
    bool fresh = true;  // the next forward move begins a play from the very start (callbacks at 0 fire)
    UpdateType updateType = UpdateType::Normal;
    bool unscaled = false;
    double time = 0;
    int completedLoops = 0;

    // Settings.
    double delay = 0, duration = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultOvershoot, period = 0;
    int id = kNoTweenId;
    const void* target = nullptr;
    bool autoKill = true, relative = false, isFrom = false;
    // Decorative: endless motion of something in the world that nothing else reads; its playhead
    // is the manager's decorative clock minus decoStart, and it only moves while near the viewer.
    bool decorative = false, decoAwake = false;
    double decoStart = 0;
    int64_t decoCell = 0;
    std::shared_ptr<bool> link;
    CallbackPtr onStart, onUpdate, onStepComplete, onComplete, onKill;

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
    void RenderSpan(int loop, double from, double to, bool playing) override;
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

SequenceCore* AsSequence(TweenCore* c);

}  // namespace engine::detail
