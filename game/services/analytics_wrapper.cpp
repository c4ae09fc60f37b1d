/*
 * Turns game moments into named analytics events with typed parameters and hands them to Brinekit.
 * Gameplay events go through TrackEvent, which adds the current level and uses the full provider
 * list. The quality, offline and traits events call Brinekit directly, so they choose their own
 * provider list and type and carry no level.
 */
#include "game/services/analytics_wrapper.h"

#include "game/services/level_source.h"

namespace game {

const char* DeathCauseName(DeathCause c) {
    switch (c) {
        case DeathCause::Car: return "car";
        case DeathCause::KilledByObstacle: return "killed_by_obstacle";
        case DeathCause::Fall: return "fall";
        case DeathCause::Success: return "starway_to_heaven";
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new cause is left out of the switch.
    return "";
}

const ProviderList& AnalyticsWrapper::providers() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const ProviderList p{AnalyticsProvider::QuillonAnalytics, AnalyticsProvider::Mixpanel,
                                AnalyticsProvider::GameAnalytics, AnalyticsProvider::FirebaseAnalytics,
                                AnalyticsProvider::Adjust};
    return p;
}

const ProviderList& AnalyticsWrapper::OpsProviders() {
    static const ProviderList p{AnalyticsProvider::GameAnalytics, AnalyticsProvider::QuillonAnalytics,
                                AnalyticsProvider::Mixpanel};
    return p;
}

// The parameters are taken by value, so adding the level leaves the caller's map alone. A
// "level_number" already in them is overwritten.
void AnalyticsWrapper::TrackEvent(const std::string& eventName, AnalyticsParams data) {
    data["level_number"] = CurrentLevel::Get();
    Brinekit::TrackCustomEvent(eventName, data, "custom", providers());
}

void AnalyticsWrapper::SendGameStart(int currentSkin, int coinBalance, int timeLevel, int multiplierLevel,
                                     int stairsLevel, int deathAgeLevel) {
    TrackEvent("game_start", {{"current_skin", currentSkin},
                              {"coin_balance", coinBalance},
                              {"incremental_TimeLevel", timeLevel},
                              {"incremental_MultiplierLevel", multiplierLevel},
                              {"incremental_StairsLevel", stairsLevel},
                              {"incremental_DeathAgeLevel", deathAgeLevel}});
}

void AnalyticsWrapper::SendGameFinish(int currentSkin, int coinBalance, float multiplierInGame, float multiplierRv,
                                      int endOfLevelAge, DeathCause cause) {
    // The cause is wrapped in std::string because a bare const char* can also convert to bool,
    // another type AnalyticsValue can hold. The multipliers stay floats and the other numbers
    // ints.
    TrackEvent("game_finish",
               {{"current_skin", currentSkin},
                {"coin_balance", coinBalance},
                {"multiplier_ingame", multiplierInGame},
                {"multiplier_rv", multiplierRv},
                {"end_of_level_age", endOfLevelAge},
                {"death_cause", std::string(DeathCauseName(cause))}});
}

void AnalyticsWrapper::SendShopOpen(int currentSkin, int coinBalance) {
    // The level goes out twice: level 7 is "00007" under "level", and TrackEvent adds it unpadded
    // as "level_number".
    TrackEvent("shop_open", {{"level", FiveDigitLevel(CurrentLevel::Get())},
                             {"current_skin", currentSkin},
                             {"coin_balance", coinBalance}});
}

// Shares its event name with the priced overload; the missing "skin_price" and
// "coins_after_purchase" keys are what tell the two apart in the data.
void AnalyticsWrapper::SendSkinPurchase(int newSkin) {
    TrackEvent("skin_purchase", {{"level", FiveDigitLevel(CurrentLevel::Get())}, {"new_skin", newSkin}});
}

void AnalyticsWrapper::SendSkinPurchase(int newSkin, int skinPrice, int coinsAfterPurchase) {
    TrackEvent("skin_purchase", {{"level", FiveDigitLevel(CurrentLevel::Get())},
                                 {"new_skin", newSkin},
                                 {"skin_price", skinPrice},
                                 {"coins_after_purchase", coinsAfterPurchase}});
}

void AnalyticsWrapper::SendVendingMachine(const std::string& itemName, const std::variant<int, std::string>& itemPrice,
                                          int coinsAfterPurchase) {
    // The two variants are different types, so the held value is unpacked and wrapped again. A
    // price of 300 stays an int and "rv" stays a string under the same key.
    AnalyticsValue price = std::holds_alternative<int>(itemPrice) ? AnalyticsValue(std::get<int>(itemPrice))
                                                                  : AnalyticsValue(std::get<std::string>(itemPrice));
    TrackEvent("vending_machine", {{"item_name", itemName}, {"item_price", price}, {"coins_after_purchase", coinsAfterPurchase}});
}

void AnalyticsWrapper::SendLoveOfYourLife(bool newDesign) {
    TrackEvent("love_of_your_life", {{"level", FiveDigitLevel(CurrentLevel::Get())},
                                     {"game_count", AnalyticsStorageHelper::GetGameCount()},
                                     {"design", std::string(newDesign ? "new" : "old")}});
}

void AnalyticsWrapper::SendRedZone(bool fastLane) {
    TrackEvent("red_zone", {{"categorie", std::string(fastLane ? "good" : "bad")}});
}

void AnalyticsWrapper::SendChineseCookie(const std::string& bonus) {
    TrackEvent("chinese_cookie", {{"bonus", bonus}, {"categorie", std::string("good")}});
}

void AnalyticsWrapper::SendQualityTuner(const AnalyticsParams& params) {
    // The caller's parameters are forwarded unchanged.
    Brinekit::TrackCustomEvent("quality_tuner", params, "custom", OpsProviders());
}

void AnalyticsWrapper::SendOfflineMode(const std::string& eventName, int gameCount) {
    // The count is sent as text under a capitalised key, so 12 becomes "12" in "Game_count". The
    // traits events below send an int under "game_count"; keys are case-sensitive, so the two are
    // separate parameters.
    Brinekit::TrackCustomEvent(eventName, {{"Game_count", std::to_string(gameCount)}}, "custom", OpsProviders());
}

void AnalyticsWrapper::SendTraitsModuleClicked(int gameCount) {
    // Sent with no type, where the other events pass "custom", but to the full provider list.
    Brinekit::TrackCustomEvent("12_traits_module_clicked", {{"game_count", gameCount}}, std::nullopt, providers());
}

void AnalyticsWrapper::SendTraitsModuleCompleted(int gameCount) {
    Brinekit::TrackCustomEvent("12_traits_module_completed", {{"game_count", gameCount}}, std::nullopt, providers());
}

}  // namespace game
