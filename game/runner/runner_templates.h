#pragma once
// Registers what the runner subsystem puts in a level, by name: one runner template per character
// of data/settings/runner.json ("RunnerBoy", "RunnerGirl", ...), the four pools ("HealPool",
// "DeathPool", "HealPoolRun", "DeathPoolRun", fields `length` and `width`), the instant-death skull
// ("DeathSkull", field `movingSkull`), the waiting baby "BabySpawner" and the partner "LOLPickup",
// and the pool effects "PoolSplash" and "PoolRipple".
#include "engine/object.h"
#include "game/runner/runner_settings.h"

namespace game {

class ContactTable;

// Every element above; safe to call more than once (a second registration replaces the first).
void RegisterRunnerElements();

// The contact rows of the runner folder's elements: runners joining, lane barriers, potholes, the
// skull, the pools, the waiting babies and the partner.
void RegisterRunnerContacts(ContactTable& table);
// The four pools: the runner wades in on first touch (and stays in the first kind it touched).
void RegisterPoolContacts(ContactTable& table);

// Builds a runner of the given look into `root`: the trigger volume and body, the seven stage
// models, the age label, the speed streaks and the climbing effects, with the designer settings of
// the settings file.
void BuildRunner(engine::GameObject& root, const RunnerLook& look);

}  // namespace game
