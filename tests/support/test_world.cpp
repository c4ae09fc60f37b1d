/*
 * Steps one private scene on a simulated clock, so a test decides when time passes. Construction
 * makes that scene active and clears the process-wide log, tweens and input; destruction puts the
 * earlier scene back. Touches are fed to the process-wide input between steps.
 */
#include "tests/support/test_world.h"

#include "engine/input.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace testing_world {

TestWorld::TestWorld(float frameTime) : m_scene(true), m_previous(engine::Scene::Active()), m_frameTime(frameTime) {
    engine::Scene::SetActive(&m_scene);
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    // Tweens, touches and pressed buttons are process-wide; each world starts from a clean slate.
    engine::TweenManager::Get().Reset();
    engine::Input::ResetForTests();
    engine::UiEvents::ResetForTests();
}

// m_scene is built before m_previous is read, so the two can be the same scene; putting it back
// would leave a dangling active pointer.
TestWorld::~TestWorld() { engine::Scene::SetActive(m_previous == &m_scene ? nullptr : m_previous); }

bool TestWorld::RunUntil(const std::function<bool()>& done, double limit) {
    const double start = m_scene.time().unscaledTime;
    while (!done()) {
        if (m_scene.time().unscaledTime - start > limit) return false;
        Frame();
    }
    return true;
}

void TestWorld::Seconds(double seconds) {
    double start = m_scene.time().realtimeSinceStartup;
    while (m_scene.time().realtimeSinceStartup - start + 1e-9 < seconds) Frame();
}

void TestWorld::PhysicsSteps(int n) {
    for (int i = 0; i < n; ++i) {
        float scale = m_scene.time().timeScale;
        // At time scale 0.5 a 0.02 s physics step takes 0.04 s of real time; scale 0 would divide
        // by zero.
        m_scene.Tick(scale > 0 ? m_scene.time().fixedDeltaTime / scale : m_frameTime);
    }
}

void TestWorld::TouchDown(float x, float y, int finger) { m_lastX = x; m_lastY = y; engine::Input::FeedPointer(finger, true, {x, y}); }
void TestWorld::TouchMove(float x, float y, int finger) { m_lastX = x; m_lastY = y; engine::Input::FeedPointer(finger, true, {x, y}); }
void TestWorld::TouchUp(int finger) { engine::Input::FeedPointer(finger, false, {m_lastX, m_lastY}); }

}  // namespace testing_world
