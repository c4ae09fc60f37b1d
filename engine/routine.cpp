/*
 * Connects coroutines to the scene's routine stage: each co_await writes its wait into the shared
 * RoutineState, which the scene reads every frame to decide when to resume.
 */
#include "engine/routine.h"

#include <exception>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the game keeps running.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far is destroyed before the handle is overwritten, or nothing could
        // free it afterwards.
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

void RoutineAwait::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    if (!s) return;
    s->wait = kind;
    s->until = until;
    s->waitingOn = other;
    Scene* scene = s->owner && s->owner->gameObject() ? s->owner->gameObject()->scene() : Scene::Active();
    const TimeState& t = scene->time();
    s->frameStarted = t.frameCount;
    // Scaled waits use game time: at time 2.0, a 0.5 second wait wakes at 2.5.
    if (kind == WaitKind::Scaled) s->wakeAt = t.time + seconds;
    else if (kind == WaitKind::Realtime) s->wakeAt = t.realtimeSinceStartup + seconds;
}

}  // namespace engine
