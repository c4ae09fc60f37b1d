#pragma once
// The development switches and what the last level build made of them, as QA's state dump shows
// them under "development": level override and the layout built, the colour schemes (current,
// editable, and the one the level wears), the start age, the runner template, the view switches,
// whether the environment shows, and the advertising camera's pose.
#include <nlohmann/json.hpp>

namespace game {

class GameManager;

nlohmann::json DevelopmentState(GameManager& gm);

}  // namespace game
