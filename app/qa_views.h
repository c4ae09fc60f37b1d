#pragma once
// What QA can see of the game beyond its counters, for the state dump and the script's taps:
// the controls a tap would act on now and their state, every toggle by name, the shop's
// characters and the gradual unlock, each runner's body in the world, the moving parts of the
// track (cars, jump pads), the grave ending, the sounds played last, and every text shown.
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Selectable;
}
namespace game {
class Character;
}

namespace app::qa {

// A tap at the control's centre would reach it and it would take it now: active, enabled and
// interactable in an interactable, raycast-blocking group, and the topmost target under its
// centre belongs to it (no overlay, advert or other screen covers it).
bool TappableNow(const engine::Selectable& control);
// Every control of the active scene that is tappable now, by name.
std::vector<engine::Selectable*> TappableControls();

// Adds the QA views to a state dump: "controls", "toggles", "shop", "gradualUnlock", "track",
// "grave", "sounds", "texts" and "missingGlyphs".
void AddViews(nlohmann::json& dump);
// A runner's body as the player sees it: "body" (its world position, height included, through
// stairs, escalators, jumps and falls), "animation", and the tombstone's "yearFrom" and "yearTo".
nlohmann::json RunnerView(const game::Character& runner);

}  // namespace app::qa
