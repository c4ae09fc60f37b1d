#pragma once
// The whole check a layout file must pass before the game may build it, as levelcheck runs it:
// the JSON itself, the format (every element, field and type, game/core/level_format.h), then the
// design rules (game/assembly/level_rules.h). Each problem names the file, its line and column,
// the element and the field; a file that is missing, unreadable or not JSON is one problem saying so.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "game/assembly/level_rules.h"

namespace game {

// `shownName` is how problems name the file ("levels/LevelsRedZone/Level3.json").
std::vector<engine::DataProblem> CheckLayoutFile(const std::filesystem::path& file, const std::string& shownName,
                                                 const GateWaitRule& ages, const SideTrackSpan& sideTracks);
// The same with the rules the data folder's settings give now.
std::vector<engine::DataProblem> CheckLayoutFile(const std::filesystem::path& file, const std::string& shownName);

}  // namespace game
