#pragma once
// What the things a runner meets add to the runner, each registered from its own unit: work at
// fixed points of every runner's frame, physics step and life, a factor on its path speed, and
// answers to the few questions a death asks. The runner runs the hooks of a point in the order of
// their `order` numbers (then of registration) and asks every hook of a question; with none
// registered it is a plain runner: it ages, steers, runs its path, follows and dies.
//
// Whatever such a unit keeps on a runner lives in a component of its own on the runner's object
// (Character::State), so the runner's class holds none of it.
#include <functional>
#include <vector>

#include "game/core/character.h"

namespace game {

// The points of a runner's work hooks run at, in the order the runner reaches them.
enum class RunnerPoint {
    Start,         // the runner's start hook, after its own set-up
    StartRunning,  // StartRunning, after the runner's own changes
    FrameStart,    // first of every frame, before the stage is read from the age
    Frame,         // every frame, after steering and the phone prop
    FrameEnd,      // last of every frame, after the label: the checks that may end the run
    Step,          // every physics step, after moving along the path or following
    Stop,          // StopRunning: the runner stops for good (the finish, the end of the level)
    BodyReset,     // a dead runner's body drops back onto the path (ResetY)
    kCount
};

class RunnerHooks {
public:
    using Action = std::function<void(Character&)>;
    using Test = std::function<bool(const Character&)>;

    static RunnerHooks& Get();

    void Add(RunnerPoint point, int order, Action action);
    // A death begins: the runner is marked dead, its volume is off and its scheduled calls are gone.
    void OnDeath(std::function<void(Character&, DeathKind)> action);
    // Every physics step the path advance is multiplied by each factor (1 for none).
    void SpeedFactor(std::function<float(const Character&)> factor);
    // Past the death age: true when the hook has decided what happens (the runner does nothing more).
    void OnPastDeathAge(std::function<bool(Character&)> decide);
    // A struck-down runner (other than one that dies gliding, DieGliding): true when the hook plays
    // the fall (`last`: no runner is left to take the lead); otherwise the runner plays its own.
    void OnStruckDown(std::function<bool(Character&, bool last)> fall);
    // After a death the body keeps its height (no drop back onto the path) while any test holds.
    void HoldsBody(Test test);
    // The runner stands above the road (it dies standing) while any test holds.
    void Raised(Test test);
    // Old age is no threat to the run while any test holds (the level's end decides it): the age
    // label gives no warning.
    void AgeHarmless(Test test);

    // Forgets every hook (tests that register their own).
    void Clear();

    // What the runner calls.
    void Run(RunnerPoint point, Character& runner) const;
    void Death(Character& runner, DeathKind kind) const;
    float SpeedFactorFor(const Character& runner) const;
    bool PastDeathAge(Character& runner) const;
    bool StruckDown(Character& runner, bool last) const;
    bool HoldsBodyOf(const Character& runner) const;
    bool IsRaised(const Character& runner) const;
    bool IsAgeHarmless(const Character& runner) const;

private:
    struct Entry {
        int order;
        Action action;
    };
    std::vector<Entry> m_points[int(RunnerPoint::kCount)];
    std::vector<std::function<void(Character&, DeathKind)>> m_death;
    std::vector<std::function<float(const Character&)>> m_speed;
    std::vector<std::function<bool(Character&)>> m_pastDeathAge;
    std::vector<std::function<bool(Character&, bool)>> m_struckDown;
    std::vector<Test> m_holdsBody, m_raised, m_ageHarmless;
};

}  // namespace game
