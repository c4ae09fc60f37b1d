#pragma once
// Resumable routines for multi-step game behaviour. A routine is a C++ coroutine returning
// `Routine`; it waits with `co_await WaitForSeconds(s)` (scaled time), `WaitForSecondsRealtime(s)`,
// `NextFrame()`, `WaitUntil(pred)` or `WaitFor(handle)` (another routine). Started through
// Component::StartCoroutine, it runs at once up to its first wait, then resumes in the routine
// stage of the frame. A routine ends with its object (destroyed or deactivated) or when stopped.
#include <functional>
#include <memory>

#include "engine/coro.h"

namespace engine {

class Component;

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();
    Handle Release() { auto h = m_handle; m_handle = nullptr; return h; }

private:
    Handle m_handle = nullptr;
};

enum class WaitKind { None, Scaled, Realtime, NextFrame, Until, Routine };

struct RoutineState {
    Component* owner = nullptr;
    Routine::Handle handle = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;  // scaled or real time, by wait kind
    std::function<bool()> until;
    std::shared_ptr<RoutineState> waitingOn;
    bool done = false;
    bool running = false;  // inside resume; stopping then defers destruction
    uint64_t frameStarted = 0;
};

// A started routine; lets the starter stop it or ask whether it is still running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : m_state(std::move(s)) {}
    bool IsRunning() const { return m_state && !m_state->done; }
    explicit operator bool() const { return IsRunning(); }
    const std::shared_ptr<RoutineState>& State() const { return m_state; }

private:
    std::shared_ptr<RoutineState> m_state;
};

// Awaitables. Each records its wait on the current routine and suspends.
struct RoutineAwait {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    std::shared_ptr<RoutineState> other;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline RoutineAwait WaitForSeconds(double s) { return {WaitKind::Scaled, s, {}, {}}; }
inline RoutineAwait WaitForSecondsRealtime(double s) { return {WaitKind::Realtime, s, {}, {}}; }
inline RoutineAwait NextFrame() { return {WaitKind::NextFrame, 0, {}, {}}; }
inline RoutineAwait WaitUntil(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred), {}}; }
inline RoutineAwait WaitWhile(std::function<bool()> pred) {
    return {WaitKind::Until, 0, [p = std::move(pred)] { return !p(); }, {}};
}
inline RoutineAwait WaitFor(const RoutineHandle& h) { return {WaitKind::Routine, 0, {}, h.State()}; }

}  // namespace engine
