#pragma once
// The game's own analytics events. TrackEvent sends to a fixed list of providers and adds
// "level_number" to every event; the Send* functions build each event of the game with its
// parameters and types, so every sender reports the same shape.
#include <string>
#include <variant>

#include "engine/numbers.h"
#include "game/services/brinekit.h"

namespace game {

enum class DeathCause { Car, KilledByObstacle, Fall, Success };
// "car", "killed_by_obstacle", "fall", and "starway_to_heaven" for a success.
const char* DeathCauseName(DeathCause c);

// The current level as five digits with leading zeros (7 → "00007"), as the events send it.
inline std::string FiveDigitLevel(int level) { return engine::FiveDigitLevel(level); }

class AnalyticsWrapper {
public:
    // QuillonAnalytics, Mixpanel, GameAnalytics, FirebaseAnalytics, Adjust.
    static const ProviderList& providers();
    // The providers of the quality tuner and the offline-mode prompt.
    static const ProviderList& OpsProviders();

    static void TrackEvent(const std::string& eventName, AnalyticsParams data = {});

    // Events sent through TrackEvent.
    static void SendGameStart(int currentSkin, int coinBalance, int timeLevel, int multiplierLevel, int stairsLevel,
                              int deathAgeLevel);
    // `endOfLevelAge` in months; 999 for a success. Like every event it carries the current level,
    // which a success has already advanced past the level played.
    static void SendGameFinish(int currentSkin, int coinBalance, float multiplierInGame, float multiplierRv,
                               int endOfLevelAge, DeathCause cause);
    static void SendShopOpen(int currentSkin, int coinBalance);
    // A gradual unlock by video: no price.
    static void SendSkinPurchase(int newSkin);
    static void SendSkinPurchase(int newSkin, int skinPrice, int coinsAfterPurchase);
    // `itemPrice`: the price in coins, or "fs" / "rv" for an advert item.
    static void SendVendingMachine(const std::string& itemName, const std::variant<int, std::string>& itemPrice,
                                   int coinsAfterPurchase);
    static void SendLoveOfYourLife(bool newDesign);
    static void SendRedZone(bool fastLane);
    static void SendChineseCookie(const std::string& bonus);

    // Events sent straight to the services layer, without "level_number".
    static void SendQualityTuner(const AnalyticsParams& params);
    // "offline_mode_popup", "offline_mode_ingame_popup_on" or "offline_mode_ingame_popup_off".
    static void SendOfflineMode(const std::string& eventName, int gameCount);
    static void SendTraitsModuleClicked(int gameCount);
    static void SendTraitsModuleCompleted(int gameCount);
};

}  // namespace game
