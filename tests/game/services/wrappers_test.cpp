/*
 * Checks the advert and analytics wrappers against the local services layer, which records adverts
 * and events in memory. A test installs the layer, sets the current level, calls a wrapper and
 * inspects the newest event or the advert list. The advert wrapper also depends on the cohort
 * manager, which has to exist with its flags set before the wrapper is created. The level source
 * is global and is cleared after each test.
 */
#include <functional>
#include <string>
#include <vector>

#include "game/config/ab_testing_manager.h"
#include "game/core/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/level_source.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

class WrappersTest : public ServicesTest {
protected:
    // The level source captures this fixture, so it must be removed before the fixture is gone.
    ~WrappersTest() override { CurrentLevel::SetSource(nullptr); }
    void SetLevel(int level) {
        m_level = level;
        // The source reads m_level each time it is called, so it holds a pointer to the fixture
        // and not a copy of the level.
        CurrentLevel::SetSource([this] { return m_level; });
    }
    // The cohort manager as the startup scene makes it, then the advert wrapper of the game scene.
    AdsWrapper* MakeWrappers(std::function<void(ABTestingManager&)> adjust = nullptr) {
        // The flags are adjusted between the two creations because the wrapper takes its advert
        // data and pacing from them as it is created. The cohort test checks both without running
        // a frame.
        auto* ab = engine::CreateObject("ABTestingManager")->AddComponent<ABTestingManager>();
        if (adjust) adjust(*ab);
        return engine::CreateObject("AdsWrapper")->AddComponent<AdsWrapper>();
    }
    // Needs an installed layer and at least one event, since back() on an empty list is undefined.
    // Read the result before sending another event.
    const AnalyticsEvent& Last() { return LocalBrinekit::Current()->events().back(); }
    nlohmann::json LastParams() { return AnalyticsEventToJson(Last())["params"]; }

    int m_level = 1;
};

// expectedData points to a member of the cohort manager, so a case can name the data set it
// expects before any manager exists. gamePacing tells whether the wrapper replaces the layer's
// pacing with the game's own.
struct CohortCase {
    const char* name;
    std::function<void(ABTestingManager&)> flags;
    AdsData ABTestingManager::*expectedData;
    bool gamePacing;
};

TEST_F(WrappersTest, AdvertDataAndPacingFollowTheAdvertCohort) {
    auto set = [](bool high, bool low, bool onboarding) {
        // Captures by value, because the returned function runs long after set has returned and
        // its parameters are gone.
        return [=](ABTestingManager& m) {
            m.highFrequencyAb = high;
            m.lowFrequencyAb = low;
            m.onBoardingAdAb = onboarding;
        };
    };
    // Data and pacing are decided separately. With both onboarding and low frequency on, the data
    // is the onboarding set while the pacing still follows low frequency.
    const std::vector<CohortCase> cases = {
        {"no cohort", set(false, false, false), &ABTestingManager::m_controlAdsData, false},
        {"high frequency", set(true, false, false), &ABTestingManager::m_controlAdsData, false},
        {"low frequency", set(false, true, false), &ABTestingManager::m_lowFrequencyAbAdsData, true},
        {"onboarding", set(false, false, true), &ABTestingManager::m_onBoardingAbAdsData, false},
        {"onboarding and low frequency", set(false, true, true), &ABTestingManager::m_onBoardingAbAdsData, true},
    };
    for (const CohortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world and layer, so neither a cohort manager nor pacing set by
        // the previous case can affect it.
        testing_world::TestWorld world;
        LocalBrinekit& b = Install();
        AdsWrapper* ads = MakeWrappers(c.flags);
        ABTestingManager* ab = ABTestingManager::Instance();
        EXPECT_EQ(ads->m_currentAdsData, ab->*c.expectedData);
        const InterstitialPacing& p = b.pacing();
        if (c.gamePacing) {
            EXPECT_EQ(std::vector<int>({p.secondsBeforeFirst, p.secondsBetween, p.gamesBetween, p.delayAfterRewarded,
                                        p.delayAfterAppStart, p.delayAfterAppOpen}),
                      std::vector<int>({45, 45, 3, -1, -1, -1}));
        } else {
            // The settings from Quick have 0 here against the game's 45, so this one field is
            // enough to tell the two apart.
            EXPECT_EQ(p.secondsBeforeFirst, Quick().pacing.secondsBeforeFirst) << "the layer keeps its own pacing";
        }
    }
}

TEST_F(WrappersTest, LevelInterstitialsOnlyAboveTheMinimumLevel) {
    LocalBrinekit& b = Install();
    // The layer becomes ready in its first frame, so one must run before an interstitial can show.
    w.Frame();
    AdsWrapper* ads = MakeWrappers();
    ads->m_currentAdsData.minLevel = 2;

    // The limit is exclusive: with a minimum of 2, level 2 shows nothing and level 3 is the first
    // that does.
    SetLevel(2);
    int done = 0;
    ads->OnLevelComplete([&] { ++done; });
    EXPECT_EQ(done, 1) << "no interstitial: the callback runs at once";
    EXPECT_TRUE(b.adverts().empty());

    SetLevel(3);
    ads->OnLevelFailed([&] { ++done; });
    EXPECT_TRUE(b.IsAdvertShowing());
    EXPECT_EQ(done, 1);
    // Four seconds outlast the simulated advert. The callback is held back until it closes, which
    // is why done is still 1 above.
    w.Seconds(4);
    EXPECT_EQ(done, 2);
    ASSERT_EQ(b.adverts().size(), 1u);
    EXPECT_EQ(b.adverts()[0].placement, "") << "level interstitials carry no placement";
}

TEST_F(WrappersTest, HighFrequencyCohortForcesTheLevelCompleteInterstitialPastPacing) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "high frequency" : "control");
        testing_world::TestWorld world;
        LocalBrinekit& b = Install();
        // This loop has its own world, so time is advanced through it and not through the
        // fixture's.
        world.Frame();
        AdsWrapper* ads = MakeWrappers([&](ABTestingManager& m) { m.highFrequencyAb = high; });
        // Only one frame has run, so the 45 seconds before the first advert have not passed and an
        // unforced request is refused. With the zero pacing from Quick, the control group would
        // show an advert too and the two cases would look alike.
        Brinekit::SetInterstitialAdsDisplayConditions(45, 45, 3, -1, -1, -1);
        SetLevel(10);
        int done = 0;
        ads->OnLevelComplete([&] { ++done; });
        EXPECT_EQ(b.IsAdvertShowing(), high);
        world.Seconds(4);
        ads->OnLevelFailed([&] { ++done; });
        world.Seconds(4);
        EXPECT_EQ(done, 2);
        // Refused requests are recorded as well, so there are two entries in both cases and the
        // shown flag tells them apart. Both callbacks run either way.
        EXPECT_EQ(b.adverts().size(), 2u);
        EXPECT_EQ(b.adverts()[0].shown, high);
        EXPECT_FALSE(b.adverts()[1].shown) << "death interstitials are never forced";
    }
}

TEST_F(WrappersTest, TrackEventAddsTheLevelNumberAndSendsToTheFiveProvidersInOrder) {
    Install();
    SetLevel(7);
    AnalyticsWrapper::SendShopOpen(2, 350);
    const AnalyticsEvent& e = Last();
    EXPECT_EQ(e.name, "shop_open");
    EXPECT_EQ(e.type, "custom");
    EXPECT_EQ(e.providers, (ProviderList{AnalyticsProvider::QuillonAnalytics, AnalyticsProvider::Mixpanel,
                                         AnalyticsProvider::GameAnalytics, AnalyticsProvider::FirebaseAnalytics,
                                         AnalyticsProvider::Adjust}));
    // SendShopOpen supplies the padded text "level", and TrackEvent adds the integer
    // "level_number" to whatever it is given.
    EXPECT_EQ(LastParams(), nlohmann::json({{"level", "00007"}, {"level_number", 7}, {"current_skin", 2}, {"coin_balance", 350}}))
        << "both the five-digit level and the level number";
    // JSON equality treats 7 and 7.0 as equal, so the number's type needs a check of its own.
    EXPECT_TRUE(LastParams()["level_number"].is_number_integer());

    AnalyticsWrapper::TrackEvent("custom_thing");
    EXPECT_EQ(LastParams(), nlohmann::json({{"level_number", 7}})) << "no data still carries the level";
}

struct EventCase {
    const char* name;
    std::function<void()> send;
    const char* event;
    nlohmann::json params;  // without "level_number"
};

TEST_F(WrappersTest, EachGameEventCarriesItsParameters) {
    LocalBrinekit& b = Install();
    SetLevel(12);
    // Two starts make the game count 2, the value the partner track event is expected to carry.
    Brinekit::OnGameStarted("00012");
    Brinekit::OnGameStarted("00012");
    // Parameters are compared as whole objects, so an extra one fails just like a missing one.
    // Widened directly to double, 1.4f is about 1.39999998 and differs from 1.4, so the multiplier
    // has to reach the JSON as the decimal 1.4. A purchase by video leaves out price and balance,
    // while a vending machine used by video sends "rv" as its price.
    const std::vector<EventCase> cases = {
        {"game start", [] { AnalyticsWrapper::SendGameStart(1, 500, 2, 3, 4, 5); }, "game_start",
         {{"current_skin", 1}, {"coin_balance", 500}, {"incremental_TimeLevel", 2}, {"incremental_MultiplierLevel", 3},
          {"incremental_StairsLevel", 4}, {"incremental_DeathAgeLevel", 5}}},
        {"death by car", [] { AnalyticsWrapper::SendGameFinish(1, 500, 1.4f, 1, 431, DeathCause::Car); }, "game_finish",
         {{"current_skin", 1}, {"coin_balance", 500}, {"multiplier_ingame", 1.4}, {"multiplier_rv", 1.0},
          {"end_of_level_age", 431}, {"death_cause", "car"}}},
        {"success", [] { AnalyticsWrapper::SendGameFinish(0, 90, 2, 3, 999, DeathCause::Success); }, "game_finish",
         {{"current_skin", 0}, {"coin_balance", 90}, {"multiplier_ingame", 2.0}, {"multiplier_rv", 3.0},
          {"end_of_level_age", 999}, {"death_cause", "starway_to_heaven"}}},
        {"unlock by video", [] { AnalyticsWrapper::SendSkinPurchase(4); }, "skin_purchase", {{"level", "00012"}, {"new_skin", 4}}},
        {"coin purchase", [] { AnalyticsWrapper::SendSkinPurchase(4, 1500, 20); }, "skin_purchase",
         {{"level", "00012"}, {"new_skin", 4}, {"skin_price", 1500}, {"coins_after_purchase", 20}}},
        {"vending by coins", [] { AnalyticsWrapper::SendVendingMachine("-10 years", 300, 700); }, "vending_machine",
         {{"item_name", "-10 years"}, {"item_price", 300}, {"coins_after_purchase", 700}}},
        {"vending by video", [] { AnalyticsWrapper::SendVendingMachine("-10 years", std::string("rv"), 700); }, "vending_machine",
         {{"item_name", "-10 years"}, {"item_price", "rv"}, {"coins_after_purchase", 700}}},
        {"partner track", [] { AnalyticsWrapper::SendLoveOfYourLife(true); }, "love_of_your_life",
         {{"level", "00012"}, {"game_count", 2}, {"design", "new"}}},
        {"slow lane", [] { AnalyticsWrapper::SendRedZone(false); }, "red_zone", {{"categorie", "bad"}}},
        {"fast lane", [] { AnalyticsWrapper::SendRedZone(true); }, "red_zone", {{"categorie", "good"}}},
        {"cookie", [] { AnalyticsWrapper::SendChineseCookie("Coins x2"); }, "chinese_cookie", {{"bonus", "Coins x2"}, {"categorie", "good"}}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        EXPECT_EQ(Last().name, c.event);
        nlohmann::json expected = c.params;
        expected["level_number"] = 12;
        EXPECT_EQ(LastParams(), expected);
    }
    // Typed to the end: multipliers are floats even when whole, ages are ints.
    AnalyticsWrapper::SendGameFinish(0, 90, 2, 3, 999, DeathCause::Success);
    // The table cannot show this, because an integer 3 would also equal its 3.0.
    EXPECT_TRUE(LastParams()["multiplier_rv"].is_number_float());
    EXPECT_TRUE(LastParams()["end_of_level_age"].is_number_integer());
    // Two finishes come from the table, death by car and success, and the third was sent just
    // above.
    EXPECT_EQ(b.CountEvents("game_finish"), 3);
}

TEST_F(WrappersTest, DirectEventsGoWithoutTheLevelNumberToTheirOwnProviders) {
    Install();
    SetLevel(3);
    // The order counts, as the lists are compared element by element.
    const ProviderList ops{AnalyticsProvider::GameAnalytics, AnalyticsProvider::QuillonAnalytics, AnalyticsProvider::Mixpanel};

    AnalyticsWrapper::SendOfflineMode("offline_mode_popup", 4);
    EXPECT_EQ(Last().providers, ops);
    EXPECT_EQ(Last().type, "custom");
    // Here the key has a capital G and the count is text; the traits event below sends
    // "game_count" as a number.
    EXPECT_EQ(LastParams(), nlohmann::json({{"Game_count", "4"}})) << "the game count as text";

    AnalyticsWrapper::SendQualityTuner({{"avgFPS", 58.5f}});
    EXPECT_EQ(Last().name, "quality_tuner");
    EXPECT_EQ(Last().providers, ops);
    EXPECT_FALSE(LastParams().contains("level_number"));

    AnalyticsWrapper::SendTraitsModuleCompleted(6);
    EXPECT_EQ(Last().name, "12_traits_module_completed");
    // This event has no type at all, which is different from the "custom" of the others.
    EXPECT_EQ(Last().type, std::nullopt);
    EXPECT_EQ(Last().providers, AnalyticsWrapper::providers());
    EXPECT_EQ(LastParams(), nlohmann::json({{"game_count", 6}}));
}

TEST_F(WrappersTest, PlacementAndOfferNamesBuiltFromTheirParts) {
    EXPECT_EQ(ad_placement::Incremental("TIME"), "incremental_TIME");
    EXPECT_EQ(ad_placement::FsAlwaysReplaces("chest"), "FS_AlwaysReplaces_chest");
    EXPECT_EQ(ad_placement::FsDowngrade("chest"), "FS_Downgrade_chest");
    EXPECT_EQ(rewarded_offer::Upgrade("DEATHAGE"), "UpgradeDEATHAGEButton");
    // Padded with zeros on the left to five digits.
    EXPECT_EQ(FiveDigitLevel(7), "00007");
}

}  // namespace
