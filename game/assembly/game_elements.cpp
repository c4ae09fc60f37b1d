/*
 * Fills the element registry and the behaviour tables by calling each subsystem's own register
 * function, in a fixed order.
 */
#include "game/assembly/game_elements.h"

#include "game/core/element_registry.h"
#include "game/level_end/level_end_templates.h"
#include "game/runner/behaviours.h"
#include "game/runner/runner_templates.h"
#include "game/track/track_templates.h"

namespace game {

void RegisterGameBehaviours(Behaviours& b) {
    // Clearing first lets a repeated call rebuild the rows instead of adding them again.
    b.Clear();
    RegisterRunnerBehaviours(b);
    RegisterTrackBehaviours(b);
    RegisterLevelEndBehaviours(b);
}

void RegisterGameBehaviours() {
    Behaviours b = Behaviours::Game();
    RegisterGameBehaviours(b);
}

void RegisterGameElements() {
    ElementRegistry::RegisterStarterElements();
    RegisterTrackElements();
    RegisterRunnerElements();
    RegisterLevelEndElements();
    RegisterGameBehaviours();
}

}  // namespace game
