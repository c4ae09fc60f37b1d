#pragma once
// Decides whether the end-of-level and death interstitials are shown, by the player's advert
// cohort, and names every advert placement and rewarded offer the game hands the services layer.
#include <functional>
#include <string>
#include <string_view>

#include "engine/singleton.h"
#include "game/config/game_config.h"

namespace game {

class ABTestingManager;

// Placement names handed to ShowRewardedVideo / ShowInterstitial.
namespace ad_placement {
inline constexpr const char* kRevive = "revive";
inline constexpr const char* kUnlockSkin = "unlock_skin";
inline constexpr const char* kSkinShop = "skin_shop";
inline constexpr const char* kStartYounger = "start_younger";
inline constexpr const char* kBonusGauge = "bonus_gauge";
inline constexpr const char* kSpinWheel = "spin_wheel";
inline constexpr const char* kAtm = "atm";
inline constexpr const char* kVendingMachine = "vending_machine";
inline constexpr const char* kRedZone = "red_zone";
inline constexpr const char* kChineseCookie = "chinese_cookie";
// "incremental_" + the upgrade type's name, e.g. "incremental_TIME".
inline std::string Incremental(std::string_view upgradeTypeName) { return "incremental_" + std::string(upgradeTypeName); }
// Interstitials a rewarded-video button shows in place of its video.
inline std::string FsAlwaysReplaces(std::string_view rvType) { return "FS_AlwaysReplaces_" + std::string(rvType); }
inline std::string FsDowngrade(std::string_view rvType) { return "FS_Downgrade_" + std::string(rvType); }
}  // namespace ad_placement

// Offer names reported with OnRewardedVideoButtonShown when an offer becomes visible.
namespace rewarded_offer {
inline constexpr const char* kReviveButton = "ReviveButton";
inline constexpr const char* kGetItButton = "GetItButton";
inline constexpr const char* kShopAddCoinsButton = "ShopAddCoinsButton";
inline constexpr const char* kStartYoungerButton = "StartYoungerButton";
inline constexpr const char* kEndLevelMultiplierButton = "EndLevelMultiplierButton";
inline constexpr const char* kRespinWofButton = "RespinWOFButton";
// "Upgrade" + the upgrade type's name + "Button", e.g. "UpgradeTIMEButton".
inline std::string Upgrade(std::string_view upgradeTypeName) { return "Upgrade" + std::string(upgradeTypeName) + "Button"; }
}  // namespace rewarded_offer

class AdsWrapper : public engine::SingletonMB<AdsWrapper> {
public:
    AdsData m_currentAdsData;
    engine::Ptr<ABTestingManager> m_abTestingManager;

    void Awake() override;

    // Interstitial after a success; forced past the pacing for the high-frequency cohort.
    void OnLevelComplete(std::function<void()> onComplete);
    // Interstitial after a death.
    void OnLevelFailed(std::function<void()> onComplete);

private:
    void ShowInterstitial(bool forceAd, std::function<void()> onComplete);
};

}  // namespace game
