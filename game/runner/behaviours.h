#pragma once
// Where a unit registers what it does to runners and what the autoplay bot sees of it: its rows of
// the contact table, its hooks into every runner, the parts it adds to every runner template and
// its rows of the bot's sight table. The game's tables are filled by RegisterGameBehaviours
// (game/assembly/game_elements.h) before the first runner template is built.
#include "game/runner/contact_table.h"
#include "game/runner/runner_hooks.h"
#include "game/runner/runner_templates.h"
#include "game/runner/track_ahead.h"

namespace game {

struct Behaviours {
    ContactTable& contacts;
    RunnerHooks& runner;
    RunnerParts& parts;
    TrackSights& sights;

    // The game's own tables.
    static Behaviours Game() { return {ContactTable::Get(), RunnerHooks::Get(), RunnerParts::Get(), TrackSights::Get()}; }
    void Clear() {
        contacts.Clear();
        runner.Clear();
        parts.Clear();
        sights.Clear();
    }
};

}  // namespace game
