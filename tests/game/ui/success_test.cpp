// The success screen: the offer in both designs, the pay-out and count-up, the coin flight and the
// way on to the next level.
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/runner/character_sensor.h"
#include "game/core/ads_wrapper.h"
#include "game/ui/main_menu.h"
#include "tests/game/ui/screens_fixture.h"
#include "tests/support/save_states.h"

namespace {

using game::AdBehaviour;
using game::GamePhase;
using game::SuccessView;
using screens_test::ScreenOptions;
using screens_test::Screens;

// The offer button's caption, which carries both the factor and the coins it pays.
std::string ButtonText(SuccessView* v) { return v->m_rvMultiplierButton->m_multiplierText->text; }

// Pins the edges of the zones in degrees. The upper edge belongs to the zone below it: 20 is still
// x5 and 20.5 is x3, 100 is x2 and 100.5 is x5. The x5 zone at the top runs through zero, so 350,
// 0 and 10 agree.
TEST(Gauge, ZonesByNeedleAngle) {
    const std::pair<float, float> cases[] = {
        {10, 5},  {30, 3},  {90, 2},    {350, 5},  {0, 5},      {20, 5},   {20.5f, 3}, {57.5f, 3},
        {58, 2},  {100, 2}, {100.5f, 5}, {260, 5}, {260.5f, 2}, {302.5f, 2}, {303, 3},  {340, 3}, {340.5f, 5},
    };
    for (auto [angle, zone] : cases) EXPECT_EQ(SuccessView::GaugeMultiplierAt(angle), zone) << angle << " degrees";
}

TEST(Success, PaysTheTruncatedProductAndCountsToTheRoundedOneThenBuildsTheNextLevel) {
    Screens s;
    int before = s.SavedCoins();
    // The run counts coins in tenths, so 170 is 17 coins. 17 x 1.4 = 23.8, which is paid as 23 but
    // shown as 24; the checks below keep the two roundings apart.
    s.Win(170, 1.4f);  // 17 coins on the x1.4 step
    SuccessView* v = s.success();
    EXPECT_EQ(v->m_multiplierLabel->text, "x1.4");
    EXPECT_EQ(v->m_currentCoinsLabel->text, "17");
    // The level moves on with the win, before the offer is answered, in memory and in the save
    // alike.
    EXPECT_EQ(s.gm()->currentLevel, 2);
    EXPECT_EQ(engine::SaveStore::Load<int>(game::save_keys::kLevel, 0), 2);

    // The balance is saved within this call; the count-up and the coin flight that follow are
    // display and must not add to it.
    v->OnNoThanksClicked();
    EXPECT_EQ(s.SavedCoins(), before + 23);
    EXPECT_EQ(s.gm()->totalCoins, before + 23);
    s.world().Seconds(1.1);
    EXPECT_EQ(v->m_currentCoinsLabel->text, "24");

    s.world().Seconds(0.5);
    EXPECT_EQ(s.world().scene().FindGameObjectsWithTag("Icon").size(), size_t(SuccessView::kFlyingIconCount));
    EXPECT_TRUE(s.g.Events("game_finish").empty()) << "a won run reports when its screens are left";
    // The balance beside the currency icon climbs as the coins land, and reaches the new balance
    // while the screen is still up.
    std::vector<std::string> shown;
    // Collects the label each time it changes, so the list holds the steps of the count and not
    // one entry per frame.
    while (s.g.fsm()->currentPhase == GamePhase::SUCCESS && shown.size() < 600) {
        if (shown.empty() || shown.back() != v->m_totalCoinsLabel->text) shown.push_back(v->m_totalCoinsLabel->text);
        s.world().Frame();
    }
    // Fatal also because front() and back() below need a list that isn't empty.
    ASSERT_GE(shown.size(), 5u) << "the balance jumped instead of counting up";
    EXPECT_EQ(shown.front(), std::to_string(before));
    EXPECT_EQ(shown.back(), std::to_string(before + 23));
    s.g.RunUntilMenu();
    EXPECT_EQ(s.g.fsm()->currentPhase, GamePhase::MAIN_MENU);
    // The flying icons must be gone once the menu is up, or they would hang over it.
    EXPECT_TRUE(s.world().scene().FindGameObjectsWithTag("Icon").empty());
    auto finishes = s.g.Events("game_finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(std::get<int>(finishes[0].params.at("end_of_level_age")), 999);
    EXPECT_EQ(std::get<std::string>(finishes[0].params.at("death_cause")), "starway_to_heaven");
    EXPECT_EQ(std::get<int>(finishes[0].params.at("level_number")), 2) << "the level counter when it is sent, moved on by the win";
    EXPECT_EQ(s.SavedCoins(), before + 23) << "paid once";
}

// A won level's coins are in the save from the win on: the new level and the base reward land
// together, and the screens' pay-out replaces the pending reward with the coins in one commit.
// Whichever of these a kill leaves, nothing won is lost.
TEST(Success, TheWinSavesItsRewardWithTheNewLevelAndThePayOutSettlesItOnce) {
    // Starting at level 4 tells the two level keys apart: Level becomes 5, while
    // PendingRewardLevel stays at 4, the level that earned the coins.
    ScreenOptions o;
    o.savedLevel = 4;
    Screens s(o);
    const int before = s.SavedCoins();
    test_support::SaveStates save;
    s.Win(170, 1.4f);
    ASSERT_EQ(save.states().size(), 2u) << "the win is one commit";
    EXPECT_EQ(test_support::Changes(save.states()[0], save.last()),
              (std::vector<std::string>{"Level=5", "PendingReward=23", "PendingRewardLevel=4"}));
    EXPECT_EQ(s.gm()->PendingReward(), 23);

    // The offer triples the step's factor: 17 x 1.4 x 3 = 71.4, paid as 71. The pending reward
    // stays at the base 23 until the video has ended.
    s.success()->OnMultiplierButtonClicked();  // the offer of 3, watched to the end
    // A pending reward of 0 marks the pay-out. Waiting on it rather than on a fixed time keeps the
    // test free of the video's exact length.
    s.RunUntil([&] { return s.gm()->PendingReward() == 0; }, 8.0);
    ASSERT_EQ(save.states().size(), 3u) << "the pay-out is one commit";
    // Compared with state 1, the save after the win, so the level change isn't listed again. Both
    // pending keys must vanish in the same commit that adds the coins; otherwise a restart between
    // the two could pay twice or not at all.
    EXPECT_EQ(test_support::Changes(save.states()[1], save.last()),
              (std::vector<std::string>{"Coins=" + std::to_string(before + 71), "PendingReward gone", "PendingRewardLevel gone"}))
        << "17 coins x1.4 x3";
    s.g.RunUntilMenu(30.0);
    EXPECT_EQ(s.SavedCoins(), before + 71) << "paid once";
    // Leaving the screens for the menu must not commit anything further.
    EXPECT_EQ(save.states().size(), 3u);
}

TEST(Success, APayOutNearTheLimitHoldsAtTheLargestBalance) {
    Screens s;
    // Five coins of room for a pay-out of 23: a plain int addition would overflow, which is
    // undefined in C++. The balance is set in memory and in the save so that both start from the
    // same value.
    s.gm()->totalCoins = std::numeric_limits<int>::max() - 5;
    engine::SaveStore::Save<int>(game::save_keys::kCoins, s.gm()->totalCoins);
    s.Win(170, 1.4f);
    s.success()->OnNoThanksClicked();
    EXPECT_EQ(s.SavedCoins(), std::numeric_limits<int>::max());
    EXPECT_EQ(s.gm()->totalCoins, std::numeric_limits<int>::max());
    // Long enough for the count-up and the coin flight, where the label adds up the landing coins
    // on its own and could overflow separately from the balance.
    s.world().Seconds(4.0);
    EXPECT_EQ(s.success()->m_totalCoinsLabel->text, std::to_string(std::numeric_limits<int>::max()))
        << "the landing coins count up to it without wrapping";
}

// What follows the coin flight comes 1.25 s after it starts, with coins still in the air; the
// first coin to land in that time sounds once, and the balance is complete by then.
TEST(Success, TheNextStepComesOneAndAQuarterSecondsAfterTheCoinFlight) {
    Screens s;
    const int before = s.SavedCoins();
    s.Win(170, 1.4f);
    SuccessView* v = s.success();
    v->OnNoThanksClicked();
    // The first object tagged Icon marks the start of the flight, from which the 1.25 s are
    // measured.
    ASSERT_TRUE(s.RunUntil([&] { return !s.world().scene().FindGameObjectsWithTag("Icon").empty(); }, 3.0));
    const double flight = s.world().scene().time().unscaledTime;
    // Drops the sounds played before the flight, so the count covers the landings alone.
    engine::Audio::ClearRecentPlays();
    const std::string coin = s.gm()->soundCashPickup->name;
    auto landings = [&] {
        int n = 0;
        // A landing is told by clip and pitch together, since the same clip at another pitch must
        // not count. The whole condition is added to n as 0 or 1.
        for (const engine::AudioPlay& p : engine::Audio::RecentPlays()) n += p.clip == coin && p.pitch == 1.2f;
        return n;
    };
    // Either sign will do for the next step: the new level has begun to build, or the phase has
    // left SUCCESS.
    ASSERT_TRUE(s.RunUntil([&] { return s.gm()->IsBuildingLevel() || s.g.fsm()->currentPhase != GamePhase::SUCCESS; }, 3.0));
    // The wait ends on a frame and the flight was noticed on one, so a frame and a half is allowed
    // either way.
    EXPECT_NEAR(s.world().scene().time().unscaledTime - flight, 1.25, 1.5 / 60.0);
    EXPECT_EQ(landings(), 1) << "the coins' landing sounds before the screen goes";
    EXPECT_EQ(v->m_totalCoinsLabel->text, std::to_string(before + 23));
}

// MULTIPLIER level 3 puts the steps at 1.3, 1.4, ...: the fourth step pays exactly x1.6, which the
// label shows, the pay-out multiplies and the score table knows.
TEST(Success, AStepOverAnUpgradedBasePaysWholeTenths) {
    // The fourth step is 1.3 + 3 x 0.1. Added up in floats this can miss 1.6f by a bit, and the
    // pay-out truncates, so a factor slightly too small would turn 80 x 1.6 = 128 into 127. That
    // is why the multiplier is compared exactly.
    ScreenOptions o;
    o.savedLevel = 3;
    o.multiplierLevel = 3;
    // With no video there is no offer, and the coins are paid without a press.
    o.ads = AdBehaviour::Unavailable;
    Screens s(o);
    s.gm()->StartGame();
    engine::GameObject* step = s.world().Create("Step4");
    // A trigger volume built by hand and passed straight to the sensor: the step's tag carries its
    // number, and the bot needn't run up to it.
    step->tag = "x4";
    auto* volume = step->AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    s.gm()->character->GetComponentInChildren<game::CharacterSensor>()->OnTriggerEnter(volume);
    EXPECT_EQ(s.gm()->currentMultiplier, 1.6f);

    const int before = s.SavedCoins();
    // 800 tenths are 80 coins.
    s.gm()->currentCoins = 800;
    s.gm()->OnLevelComplete(0.5f);
    s.RunUntil([&] { return s.success()->IsInteractive(); }, 3.0);
    EXPECT_EQ(s.success()->m_multiplierLabel->text, "x1.6");
    // Passes the half second after which a screen without an offer pays by itself.
    s.world().Seconds(0.6);
    EXPECT_EQ(s.SavedCoins(), before + 128) << "80 coins at x1.6";
    // Stays at -1 if the event is never sent, so a missing event can't pass for a score.
    int scored = -1;
    for (const auto& e : s.g.services().events())
        if (e.name == "brinekit_game_finished") scored = int(std::get<float>(e.params.at("score")));
    EXPECT_EQ(scored, 4);
}

TEST(Success, TheFirstWinGrantsTheOfferFreeAndStillTimesOut) {
    {
        // Default options mean a fresh save, which makes this the first win. The two blocks use
        // separate games, because a second win in the same game would no longer be the first.
        Screens s;
        s.Win(170, 1.4f);
        SuccessView* v = s.success();
        EXPECT_TRUE(Screens::Active(v->m_rvMultiplierButton->gameObject()));
        EXPECT_FALSE(Screens::Active(v->m_rvVideoIcon));
        // The combined factor 1.4 x 3 = 4.2 is shown as x4, but the coins come from the exact
        // product: 17 x 4.2 = 71.4, so 71 and not 68.
        EXPECT_EQ(ButtonText(v), "Claim x4 = 71") << "a free bonus says what the button does";
        // No video is involved, so the free offer must not be counted as a rewarded button shown.
        EXPECT_EQ(s.g.services().RewardedButtonShownCount(game::rewarded_offer::kEndLevelMultiplierButton), 0);
        // Later than the three seconds after which a later win shows its refusal button.
        s.world().Seconds(3.2);
        EXPECT_FALSE(Screens::Active(v->m_noThanksButton)) << "the first win has no way to refuse";

        int before = s.SavedCoins();
        ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_rvMultiplierButton->gameObject()));
        EXPECT_TRUE(s.Videos().empty()) << "no video for the first win";
        EXPECT_EQ(v->m_multiplierLabel->text, "x4");
        EXPECT_EQ(s.SavedCoins(), before + 71) << "17 x 4.2";
        // The event carries the offer's own factor of 3, not the combined 4.2.
        EXPECT_EQ(s.gm()->gameFinishEventMultiplierRv, 3.f);
    }
    {
        // Nobody presses here. The balance is unchanged after 3.4 s and holds the base 23 after
        // 3.8 s, which brackets the timeout.
        Screens s;
        s.Win(170, 1.4f);
        int before = s.SavedCoins();
        s.world().Seconds(3.4);  // the screen has been up for the fade already
        EXPECT_EQ(s.SavedCoins(), before);
        s.world().Seconds(0.4);
        EXPECT_EQ(s.SavedCoins(), before + 23) << "the offer closed by itself, without the bonus";
    }
}

TEST(Success, ALaterOfferCostsAVideoAndOnlyAWatchedOnePaysTheBonus) {
    struct Case {
        AdBehaviour ads;
        int paid;
        const char* label;
    };
    // Watched, the offer pays 17 x 4.2 = 71; closed early, the base 23 is still paid. The label
    // drops the tenths once the offer is settled, so 4.2 reads x4 and 1.4 reads x1.
    const Case cases[] = {{AdBehaviour::Watch, 71, "x4"}, {AdBehaviour::Close, 23, "x1"}};
    for (const Case& c : cases) {
        ScreenOptions o;
        o.savedLevel = 3;
        o.ads = c.ads;
        Screens s(o);
        s.Win(170, 1.4f);
        SuccessView* v = s.success();
        EXPECT_TRUE(Screens::Active(v->m_rvVideoIcon));
        EXPECT_EQ(ButtonText(v), "x4 = 71") << "the video icon says what a paid offer costs, the number what it pays";
        EXPECT_EQ(s.g.services().RewardedButtonShownCount(game::rewarded_offer::kEndLevelMultiplierButton), 1);
        int before = s.SavedCoins();
        ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_rvMultiplierButton->gameObject()));
        EXPECT_EQ(s.SavedCoins(), before) << "nothing is paid before the video reports";
        // Waits for a change in the balance and checks the amount afterwards, so a wrong pay-out
        // shows up as a wrong number instead of a timeout.
        s.RunUntil([&] { return s.SavedCoins() != before; }, 5.0);
        EXPECT_EQ(s.SavedCoins(), before + c.paid);
        EXPECT_EQ(v->m_multiplierLabel->text, c.label);
        // One video in both cases: the one closed early was started too.
        ASSERT_EQ(s.Videos().size(), 1u);
        EXPECT_EQ(s.Videos()[0].placement, game::ad_placement::kBonusGauge);
    }
}

TEST(Success, NoThanksShowsThreeSecondsInFromTheThirdLevel) {
    ScreenOptions o;
    o.savedLevel = 2;
    // Moves the offer's timeout to 8 s, well clear of the refusal button at 3 s, so that a pay-out
    // in between can come from the press alone.
    o.offer.waitTime = 8.f;
    Screens s(o);
    s.gm()->currentCoins = 170;
    s.gm()->currentMultiplier = 1.4f;
    // Ends the level directly and stops as soon as the phase changes, because the times below
    // count from the screen's first frame.
    s.gm()->OnLevelComplete(0.f);
    s.RunUntil([&] { return s.g.fsm()->currentPhase == GamePhase::SUCCESS; }, 1.0);
    SuccessView* v = s.success();
    s.world().Seconds(2.9);
    EXPECT_FALSE(Screens::Active(v->m_noThanksButton));
    s.world().Seconds(0.2);
    EXPECT_TRUE(Screens::Active(v->m_noThanksButton));
    // The caption rounds 23.8 up to 24, like the count-up, while the press pays the truncated 23.
    EXPECT_EQ(v->m_noThanksLabel->text, "No thanks, take 24") << "declining still pays the level's coins, and says so";
    int before = s.SavedCoins();
    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_noThanksButton));
    EXPECT_FALSE(Screens::Active(v->m_rvMultiplierButton->gameObject()));
    EXPECT_EQ(s.SavedCoins(), before + 23);
    // 2.9 + 0.2 + 6.0 = 9.1 s, past the 8 s timeout; had it still been running, the coins would
    // have been paid a second time.
    s.world().Seconds(6.0);
    EXPECT_EQ(s.SavedCoins(), before + 23) << "the timeout was cancelled with the offer";
}

TEST(Success, WithoutAVideoNoOfferIsMadeAndTheCoinsArePaidHalfASecondLater) {
    ScreenOptions o;
    o.savedLevel = 3;
    o.ads = AdBehaviour::Unavailable;
    Screens s(o);
    int before = s.SavedCoins();
    s.gm()->currentCoins = 170;
    s.gm()->currentMultiplier = 1.4f;
    s.gm()->OnLevelComplete(0.f);
    // Stops at the phase change, so that 0.4 s and 0.6 s fall on either side of the half second.
    s.RunUntil([&] { return s.g.fsm()->currentPhase == GamePhase::SUCCESS; }, 1.0);
    SuccessView* v = s.success();
    EXPECT_FALSE(Screens::Active(v->m_rvMultiplierButton->gameObject()));
    s.world().Seconds(0.4);
    EXPECT_EQ(s.SavedCoins(), before);
    s.world().Seconds(0.2);
    EXPECT_EQ(s.SavedCoins(), before + 23);
}

TEST(Success, TheGaugeOffersTheCoinsOfItsZoneAndFreezesOnThePress) {
    ScreenOptions o;
    o.gauge = true;
    Screens s(o);
    s.Win(170, 1.4f);
    SuccessView* v = s.success();
    EXPECT_TRUE(Screens::Active(v->m_rvGaugeObject));
    // Over a few swings the needle crosses every zone, and the button always offers its coins.
    std::set<float> seen;
    // Samples frame by frame, so the caption is checked against the zone of that same frame. At 17
    // coins and x1.4 the zones offer 48, 71 and 119.
    for (int i = 0; i < 360; ++i) {
        s.world().Frame();
        seen.insert(v->m_gaugeMultiplier);
        ASSERT_EQ(ButtonText(v), "Claim " + std::to_string(engine::RoundToInt(1.4f * v->m_gaugeMultiplier * 17.f)));
    }
    // An exact set: a zone that is never reached fails as surely as a factor that doesn't belong.
    EXPECT_EQ(seen, (std::set<float>{2.f, 3.f, 5.f}));
    EXPECT_TRUE(Screens::Active(v->m_rvMultiplierButton->gameObject())) << "the gauge never times out";

    // Pressed over the x5 centre, away from the fixed record's x3.
    ASSERT_TRUE(s.RunUntil([&] { return v->m_gaugeMultiplier == 5.f; }, 3.0));
    int before = s.SavedCoins();
    // Both are read before the tap, since the press must stop the needle where it stands and pay
    // the zone under it.
    float frozen = v->m_rvGaugeNeedle->transform()->localEulerAngles().z;
    float offered = v->m_gaugeMultiplier;  // what the button shows is what the press pays
    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_rvMultiplierButton->gameObject()));
    s.world().Seconds(0.5);
    EXPECT_EQ(v->m_rvGaugeNeedle->transform()->localEulerAngles().z, frozen);
    EXPECT_FALSE(Screens::Active(v->m_rvGaugeObject));
    // The factors are multiplied first and the coins afterwards: 1.4 x 5 = 7, and 17 x 7 = 119.
    // Truncation makes the result sensitive to the order of float operations, so the grouping
    // matters.
    EXPECT_EQ(s.SavedCoins(), before + engine::TruncToInt(17.f * (1.4f * offered)));
    // Analytics hear the chosen record's factor, not the gauge's x5 (no record offers 5).
    EXPECT_NE(v->m_currentRvMultiplierData.multiplier, 5);
    EXPECT_EQ(s.gm()->gameFinishEventMultiplierRv, float(v->m_currentRvMultiplierData.multiplier));
}

TEST(Success, TheBotTakesAFreeBonusButDeclinesAnOfferItWouldNotWatch) {
    {
        // The first win's offer is free, so the bot takes it: 17 x 4.2 gives 71 within a second
        // and a half.
        Screens s;
        game::ScreenAutoplay::SetEnabled(true);
        int before = s.SavedCoins();
        s.Win(170, 1.4f);
        s.world().Seconds(1.5);
        EXPECT_EQ(s.SavedCoins(), before + 71);
    }
    {
        ScreenOptions o;
        o.savedLevel = 3;
        o.gauge = true;
        // The bot's readiness to watch follows this setting: with videos set to be closed early it
        // must leave the offer alone. The gauge never times out, so the 23 coins can come from the
        // refusal button alone.
        o.ads = AdBehaviour::Close;
        Screens s(o);
        game::ScreenAutoplay::SetEnabled(true);
        int before = s.SavedCoins();
        // The bot taps like a finger: the menu is hidden, as it is once a run has started.
        game::MainMenuView::Instance()->HideInstant();
        s.Win(170, 1.4f);
        // Leaves the bot time to press after the refusal button appears at 3 s.
        s.world().Seconds(4.5);
        EXPECT_EQ(s.SavedCoins(), before + 23) << "no thanks, once it shows";
        EXPECT_TRUE(s.Videos().empty());
    }
}

TEST(ScriptedRun, FromAFreshSaveTheBotClimbsTheStaircaseIsPaidAndReachesLevelTwo) {
    Screens s;  // a fresh save; adverts are watched to the end
    game::ScreenAutoplay::SetEnabled(true);
    // Searches the scene again on each call, and gives null while no such button exists.
    auto playButton = [&]() -> engine::GameObject* {
        for (engine::Button* b : s.world().scene().FindObjectsOfType<engine::Button>())
            if (b->gameObject()->name == "PlayButton") return b->gameObject();
        return nullptr;
    };
    // The tap is repeated until it lands, so the test needn't know when the menu starts to accept
    // input.
    ASSERT_TRUE(s.RunUntil([&] { return game::ScreenAutoplay::Tap(playButton()); }, 3.0));
    EXPECT_EQ(s.g.fsm()->currentPhase, GamePhase::GAME);

    // -1 means no win has been seen. The coins and the step's factor are noted the first time the
    // phase is SUCCESS, to be compared with the pay-out after the screens are gone.
    int runCoins = -1;
    float stepMultiplier = 0;
    bool done = s.RunUntil(
        [&] {
            if (runCoins < 0 && s.g.fsm()->currentPhase == GamePhase::SUCCESS) {
                runCoins = s.gm()->currentCoins / 10;
                stepMultiplier = s.gm()->currentMultiplier;
            }
            // The menu also counts as reached only after a win was noted and the next level is
            // built, so a lost run that returns to the menu doesn't end the wait.
            return runCoins >= 0 && s.g.fsm()->currentPhase == GamePhase::MAIN_MENU && !s.gm()->IsBuildingLevel();
        },
        240.0);
    ASSERT_TRUE(done) << "the bot did not finish the level";
    EXPECT_GE(stepMultiplier, 1.f) << "the run ended on the staircase";
    EXPECT_EQ(engine::SaveStore::Load<int>(game::save_keys::kLevel, 0), 2);
    // The bot took the first win's free offer of x3.
    SuccessView* v = s.success();
    EXPECT_EQ(v->m_currentMultiplier, stepMultiplier * 3.f);
    // The whole balance equals this one pay-out, because the fresh save began without coins.
    EXPECT_EQ(s.SavedCoins(), engine::TruncToInt(float(runCoins) * v->m_currentMultiplier));
    auto finishes = s.g.Events("game_finish");
    // More than one finish is accepted, since the bot may lose runs before it wins. The last one
    // must be the win, and the count below allows no second win.
    ASSERT_FALSE(finishes.empty());
    EXPECT_EQ(std::get<std::string>(finishes.back().params.at("death_cause")), "starway_to_heaven");
    EXPECT_EQ(std::get<int>(finishes.back().params.at("end_of_level_age")), 999);
    int won = 0;
    for (const auto& f : finishes) won += std::get<std::string>(f.params.at("death_cause")) == "starway_to_heaven";
    EXPECT_EQ(won, 1);
}

}  // namespace
