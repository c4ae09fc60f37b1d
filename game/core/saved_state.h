#pragma once
// Every key the game keeps on the device, in one place. Progress and switches go through the save
// store (typed, committed at once), the quality level and the survey flags through the integer
// preferences store. Each value is written the moment it changes; nothing is written on exit.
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

}  // namespace game
