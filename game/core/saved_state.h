#pragma once
// Every key the game keeps on the device, in one place. Progress and switches go through the save
// store (typed, committed at once), the quality level and the survey flags through the integer
// preferences store. Each value is written the moment it changes; nothing is written on exit.
// What one player action changes is written in one engine::SaveBatch: a purchase's price with
// what it bought, a win's new level with its reward.
#include <limits>
#include <string>

namespace game {

namespace SaveKeys {
inline constexpr const char* Level = "Level";                                   // int, default 1
inline constexpr const char* Coins = "Coins";                                   // int, default 0
inline constexpr const char* UpgradeTimeLevel = "UpgradeTimeLevel";             // int, default 0
inline constexpr const char* UpgradeMultiplierLevel = "UpgradeMultiplierLevel"; // int, default 0
inline constexpr const char* UpgradeStairsLevel = "UpgradeStairsLevel";         // int, default 0
inline constexpr const char* UpgradeDeathAgeLevel = "UpgradeDeathAgeLevel";     // int, default 0
inline constexpr const char* SelectedCharacterID = "SelectedCharacterID";       // int, default 0
inline constexpr const char* Gender = "Gender";                                 // old key, deleted at start
inline constexpr const char* SoundOff = "SoundOff";                             // bool, default false
inline constexpr const char* VibrateOff = "VibrateOff";                         // bool, default false
// The coins a won level pays whatever the success screens offer (its score times the end
// platform's multiplier), saved with the new level number at the win and removed when the
// screens pay the reward; a start that finds it pays it. int, default 0.
inline constexpr const char* PendingReward = "PendingReward";
inline constexpr const char* PendingRewardLevel = "PendingRewardLevel";         // int: the level it was won on
// "Item_" + the item id in decimal: bool, default false; true once the character is owned.
inline std::string Item(int itemID) { return "Item_" + std::to_string(itemID); }
}  // namespace SaveKeys

namespace PrefKeys {
inline constexpr const char* QualityLevel = "Quillon.GameOps.QualityTuner.QualityLevel";
inline constexpr const char* SurveyCompleted = "12_Trait_module_completed";
inline constexpr const char* SurveyLastShown = "12_Trait_module_last_shown";
}  // namespace PrefKeys

namespace SaveDefaults {
inline constexpr int Level = 1;
inline constexpr int Coins = 0;
inline constexpr int UpgradeLevel = 0;
inline constexpr int SelectedCharacterID = 0;
}  // namespace SaveDefaults

// The ranges saved numbers are read through. A value outside (a hand-edited save, another
// version's) is held at the edge with one log line, so nothing downstream wraps: level labels add
// up to 4, the upgrade cards add 80 and 1.
namespace SaveRanges {
inline constexpr int MaxLevel = 1'000'000'000;
inline constexpr int MaxCoins = std::numeric_limits<int>::max();
inline constexpr int MaxUpgradeLevel = 1'000'000;
}  // namespace SaveRanges

// The saved int of `key` held within [lo, hi]; `def` when it is missing or no int (the store then
// keeps the row aside and says so).
int LoadSavedInt(const char* key, int def, int lo, int hi);

}  // namespace game
