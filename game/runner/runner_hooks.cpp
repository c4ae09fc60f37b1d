/*
 * Keeps the callbacks that other units register and calls them when the runner reaches a point or
 * asks a question. Work hooks are sorted as they are added, so running a point is a plain walk
 * over its list. Speed factors are multiplied together, while a yes/no question stops at the first
 * hook that answers true. With nothing registered, the factor is 1 and every answer is false.
 */
#include "game/runner/runner_hooks.h"

#include <algorithm>

namespace game {

RunnerHooks& RunnerHooks::Get() {
    static RunnerHooks hooks;
    return hooks;
}

void RunnerHooks::Add(RunnerPoint point, int order, Action action) {
    // The point is used directly as an array index, so kCount, the array's size, must not be
    // passed.
    auto& list = m_points[int(point)];
    // After every hook of the same order or lower: equal orders keep their registration order.
    auto at = std::upper_bound(list.begin(), list.end(), order, [](int o, const Entry& e) { return o < e.order; });
    // With orders 0, 10 and 10 in the list, a new 5 lands after the 0 and a new 10 lands last.
    list.insert(at, {order, std::move(action)});
}

void RunnerHooks::OnDeath(std::function<void(Character&, DeathKind)> action) { m_death.push_back(std::move(action)); }
void RunnerHooks::SpeedFactor(std::function<float(const Character&)> factor) { m_speed.push_back(std::move(factor)); }
void RunnerHooks::OnPastDeathAge(std::function<bool(Character&)> decide) { m_pastDeathAge.push_back(std::move(decide)); }
void RunnerHooks::OnStruckDown(std::function<bool(Character&, bool)> fall) { m_struckDown.push_back(std::move(fall)); }
void RunnerHooks::HoldsBody(Test test) { m_holdsBody.push_back(std::move(test)); }
void RunnerHooks::Raised(Test test) { m_raised.push_back(std::move(test)); }
void RunnerHooks::AgeHarmless(Test test) { m_ageHarmless.push_back(std::move(test)); }

// Assigning a fresh object empties every list in place, so references obtained from Get stay
// valid.
void RunnerHooks::Clear() { *this = RunnerHooks(); }

void RunnerHooks::Run(RunnerPoint point, Character& runner) const {
    // The list is walked directly, so an action must not add hooks to this point or clear them:
    // either could invalidate the iteration.
    for (const Entry& e : m_points[int(point)]) e.action(runner);
}

void RunnerHooks::Death(Character& runner, DeathKind kind) const {
    for (const auto& action : m_death) action(runner, kind);
}

float RunnerHooks::SpeedFactorFor(const Character& runner) const {
    // Starting from 1 makes an empty list neutral. Factors 1.5 and 0.5 give 0.75, and a single 0
    // makes the whole product 0.
    float factor = 1.f;
    for (const auto& f : m_speed) factor *= f(runner);
    return factor;
}

bool RunnerHooks::PastDeathAge(Character& runner) const {
    // Hooks after the first true answer are not called, so registration order decides which one
    // handles the runner.
    return std::any_of(m_pastDeathAge.begin(), m_pastDeathAge.end(), [&](const auto& f) { return f(runner); });
}

bool RunnerHooks::StruckDown(Character& runner, bool last) const {
    return std::any_of(m_struckDown.begin(), m_struckDown.end(), [&](const auto& f) { return f(runner, last); });
}

bool RunnerHooks::HoldsBodyOf(const Character& runner) const {
    return std::any_of(m_holdsBody.begin(), m_holdsBody.end(), [&](const Test& t) { return t(runner); });
}

bool RunnerHooks::IsAgeHarmless(const Character& runner) const {
    return std::any_of(m_ageHarmless.begin(), m_ageHarmless.end(), [&](const Test& t) { return t(runner); });
}

bool RunnerHooks::IsRaised(const Character& runner) const {
    return std::any_of(m_raised.begin(), m_raised.end(), [&](const Test& t) { return t(runner); });
}

}  // namespace game
