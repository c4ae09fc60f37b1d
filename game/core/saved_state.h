#pragma once
// Every key the game keeps on the device, in one place. Progress and switches go through the save
// store (typed, committed at once), the quality level and the survey flags through the integer
// preferences store. Each value is written the moment it changes; nothing is written on exit.
// What one player action changes is written in one engine::SaveBatch: a purchase's price with
// what it bought, a win's new level with its reward.
#include <limits>
#include <string>

namespace game {

namespace save_keys {
inline constexpr const char* kLevel = "Level";                                   // int, default 1
inline constexpr const char* kCoins = "Coins";                                   // int, default 0
inline constexpr const char* kUpgradeTimeLevel = "UpgradeTimeLevel";             // int, default 0
inline constexpr const char* kUpgradeMultiplierLevel = "UpgradeMultiplierLevel"; // int, default 0
inline constexpr const char* kUpgradeStairsLevel = "UpgradeStairsLevel";         // int, default 0
inline constexpr const char* kUpgradeDeathAgeLevel = "UpgradeDeathAgeLevel";     // int, default 0
inline constexpr const char* kSelectedCharacterId = "SelectedCharacterID";       // int, default 0
inline constexpr const char* kGender = "Gender";                                 // old key, deleted at start
inline constexpr const char* kSoundOff = "SoundOff";                             // bool, default false
inline constexpr const char* kVibrateOff = "VibrateOff";                         // bool, default false
inline constexpr const char* kGateHintShown = "GateHintShown";                   // bool, default false
// The coins a won level pays whatever the success screens offer (its score times the end
// platform's multiplier), saved with the new level number at the win and removed when the
// screens pay the reward; a start that finds it pays it. int, default 0.
inline constexpr const char* kPendingReward = "PendingReward";
inline constexpr const char* kPendingRewardLevel = "PendingRewardLevel";         // int: the level it was won on
// "Item_" + the item id in decimal: bool, default false; true once the character is owned.
inline std::string Item(int itemId) { return "Item_" + std::to_string(itemId); }
}  // namespace save_keys

namespace pref_keys {
inline constexpr const char* kQualityLevel = "Quillon.GameOps.QualityTuner.QualityLevel";
inline constexpr const char* kSurveyCompleted = "12_Trait_module_completed";
inline constexpr const char* kSurveyLastShown = "12_Trait_module_last_shown";
}  // namespace pref_keys

namespace save_defaults {
inline constexpr int kLevel = 1;
inline constexpr int kCoins = 0;
inline constexpr int kUpgradeLevel = 0;
inline constexpr int kSelectedCharacterId = 0;
}  // namespace save_defaults

// The ranges saved numbers are read through. A value outside (a hand-edited save, another
// version's) is held at the edge with one log line, so nothing downstream wraps: level labels add
// up to 4, the upgrade cards add 80 and 1.
namespace save_ranges {
inline constexpr int kMaxLevel = 1'000'000'000;
inline constexpr int kMaxCoins = std::numeric_limits<int>::max();
inline constexpr int kMaxUpgradeLevel = 1'000'000;
}  // namespace save_ranges

// The saved int of `key` held within [lo, hi]; `def` when it is missing or no int (the store then
// keeps the row aside and says so).
int LoadSavedInt(const char* key, int def, int lo, int hi);

}  // namespace game
