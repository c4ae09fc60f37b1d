#pragma once
// Registers what the runner subsystem puts in a level, by name: one runner template per character
// of data/settings/runner.json ("RunnerBoy", "RunnerGirl", ...), the four pools ("HealPool",
// "DeathPool", "HealPoolRun", "DeathPoolRun", fields `length` and `width`), the instant-death skull
// ("DeathSkull", field `movingSkull`) and the pool effects "PoolSplash" and "PoolRipple".
#include "engine/object.h"
#include "game/runner/runner_settings.h"

namespace game {

// Every element above; safe to call more than once (a second registration replaces the first).
void RegisterRunnerElements();

// Builds a runner of the given look into `root`: the trigger volume and body, the seven stage
// models, the age label, the speed streaks and the climbing effects, with the editor values of
// the settings file.
void BuildRunner(engine::GameObject& root, const RunnerLook& look);

}  // namespace game
