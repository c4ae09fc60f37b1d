#pragma once
// A small world for tests: one live scene made active, stepped frame by frame on a simulated clock.
#include <functional>
#include <string_view>

#include "engine/log.h"
#include "engine/scene.h"

namespace testing_world {

class TestWorld {
public:
    explicit TestWorld(float frameTime = 1.f / 60.f);
    ~TestWorld();

    engine::Scene& scene() { return m_scene; }
    engine::GameObject* Create(std::string name = "GameObject", engine::Transform* parent = nullptr) {
        return m_scene.CreateObject(std::move(name), parent);
    }

    void SetFrameTime(float seconds) { m_frameTime = seconds; }
    float frameTime() const { return m_frameTime; }
    void Frame() { m_scene.Tick(m_frameTime); }
    void Frames(int n) { for (int i = 0; i < n; ++i) Frame(); }
    // Runs whole frames until at least `seconds` of real time have passed.
    void Seconds(double seconds);
    // Frames until `done` holds; false when `limit` seconds of simulated real time passed first.
    bool RunUntil(const std::function<bool()>& done, double limit);
    // Frames of exactly one physics step each.
    void PhysicsSteps(int n);
    void SetTimeScale(float s) { m_scene.time().timeScale = s; }

    // Touch input through the same path the window uses (engine/input.h).
    void TouchDown(float x, float y, int finger = 0);
    void TouchMove(float x, float y, int finger = 0);
    void TouchUp(int finger = 0);

    bool LogContains(std::string_view text) const { return engine::Log::Contains(text); }

private:
    engine::Scene m_scene;
    engine::Scene* m_previous;
    float m_frameTime;
    float m_lastX = 0, m_lastY = 0;
};

}  // namespace testing_world
