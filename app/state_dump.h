#pragma once
// The game's state as one JSON object, for QA: the phase, the level counters, coins, multiplier,
// upgrade levels, selected character, revive data, every runner, the buttons a player could tap,
// every saved key and preference (and rows kept aside by a save), and the analytics events sent
// so far by name. Text that is not UTF-8 is shown with \xNN escapes.
#include <string>

#include <nlohmann/json.hpp>

namespace app {

nlohmann::json DumpState();
bool WriteStateDump(const std::string& file);

}  // namespace app
