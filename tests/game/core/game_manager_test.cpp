// The game manager: start from the save, level wrap-around, the run's events, score, coins,
// upgrades, revive and portal pairs, in a live game scene.
#include <cmath>
#include <functional>
#include <limits>
#include <variant>

#include "engine/log.h"
#include "game/core/level_path.h"
#include "game/core/saved_state.h"
#include "game/services/localization.h"
#include "game/track/pickups.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::GamePhase;

// Records what the game manager tells the HUD.
class FakeHud : public engine::ComponentT<FakeHud>, public game::HudPort {
public:
    // The -1 in fill, score and level is a value no test expects, so a check for 0 passes only
    // once the game manager has really sent that 0.
    float fill = -1;
    int score = -1, level = -1;
    std::string message;
    float messageTime = 0, messageSize = 0;
    uint32_t messageColor = 0;
    bool barActive = false, barVisible = false, wheel = false;
    void UpdateProgressBarFill(float f) override { fill = f; }
    void UpdateProgressBarScore(int s) override { score = s; }
    void UpdateProgressBarLevel(int l) override { level = l; }
    // Only the latest message is kept; an earlier one is overwritten, so a test must look before
    // another is shown.
    void ShowMessage(const std::string& text, float time, uint32_t color, float size) override {
        message = text;
        messageTime = time;
        messageColor = color;
        messageSize = size;
    }
    void SetProgressBarActiveState(bool s) override { barActive = s; }
    void SetProgressBarVisibilty(bool s) override { barVisible = s; }
    void ShowWheelOfFortune(bool s) override { wheel = s; }
};
using game_test::GameOptions;
using game_test::GameWorld;

// Levels count from 1, so the expected values follow ((level - 1) % count) + 1: level 23 of 10
// gives 22 % 10 = 2, plus 1 is 3. A plain remainder would turn level 20 into 0 instead of 10.
TEST(LevelWrap, PlaysLayoutsInTurnAndKeepsTheShownNumber) {
    struct Case {
        int level, count, actual;
    };
    const Case cases[] = {{1, 10, 1}, {10, 10, 10}, {11, 10, 1}, {20, 10, 10}, {23, 10, 3}, {24, 10, 4},
                          {7, 3, 1},  {9, 3, 3},    {5, 0, 5}};  // no layouts: left unwrapped
    for (const Case& c : cases) EXPECT_EQ(game::GameManager::WrapLevel(c.level, c.count), c.actual) << c.level << " of " << c.count;
}

// Steps of 0.2 from 1 to 2 score 1 to 6, and 3 scores 7. The match has to forgive a rounding error
// in the last digits, yet 1.21, a hundredth off a step, must already give 0.
TEST(PublisherScore, ExactMultipliersMapToTheirScoreAndAnythingElseToZero) {
    // 1.5999999 is what 1.3 + 0.3 adds up to in floats: still the 1.6 step.
    const std::pair<float, int> cases[] = {{1.f, 1}, {1.2f, 2}, {1.4f, 3}, {1.6f, 4},  {1.8f, 5},       {2.f, 6},
                                           {3.f, 7}, {1.5f, 0}, {0.f, 0},  {1.21f, 0}, {1.5999999f, 4}, {1.3f + 0.3f, 4}};
    for (auto [m, score] : cases) EXPECT_EQ(game::GameManager::PublisherScore(m), score) << m;
}

TEST(GameStart, AFreshSaveStartsAtLevelOneWithCharacterZeroOwned) {
    // The gender key is planted before the game starts, so that the KeyExists check below shows
    // the start removing it rather than its never having been there.
    GameWorld g({.save = [] { engine::SaveStore::Save<int>(game::save_keys::kGender, 1); }});
    game::GameManager* gm = g.gm();
    EXPECT_EQ(g.fsm()->currentPhase, GamePhase::MAIN_MENU);
    EXPECT_EQ(gm->currentLevel, 1);
    EXPECT_EQ(gm->currentLevelActual, 1);
    EXPECT_EQ(gm->totalCoins, 0);
    EXPECT_EQ(gm->m_selectedCharacterId, 0);
    EXPECT_EQ(gm->upgradesTimeLevel + gm->upgradesMultiplierLevel + gm->upgradesStairsLevel + gm->upgradesDeathAgeLevel, 0);
    EXPECT_TRUE(engine::SaveStore::Load<bool>("Item_0", false));
    EXPECT_FALSE(engine::SaveStore::KeyExists(game::save_keys::kGender));
    // -1 means that no changed start age is waiting. It cannot be 0, because 0 is a real age that
    // DecreaseAge can leave here.
    EXPECT_EQ(gm->modifiedStartAge, -1);
    // A lone runner is both the character and entry 0 of the stack; further runners are appended
    // behind it, as the baby boost does at index 1.
    ASSERT_EQ(gm->runnerStack.size(), 1u);
    EXPECT_EQ(gm->runnerStack[0], gm->character);
    EXPECT_TRUE(gm->character->frontRunner);
    // speedOg keeps the normal speed, which the wheel of fortune later puts back into speedForward
    // after a stop.
    EXPECT_FLOAT_EQ(gm->character->speedOg, gm->runSpeed);
    ASSERT_TRUE(gm->spawnedLevel);
    EXPECT_EQ(gm->character->myPath, gm->spawnedLevel->path.front());
}

TEST(GameStart, ASavedPlayerResumesWhereTheyLeft) {
    // Each value differs from what a fresh save gives (level 1, no coins, upgrade level 0,
    // character 0), so none of the checks can pass on a default.
    GameWorld g({.save = [] {
        engine::SaveStore::Save<int>("Level", 2);
        engine::SaveStore::Save<int>("Coins", 345);
        engine::SaveStore::Save<int>("UpgradeStairsLevel", 4);
        engine::SaveStore::Save<int>("SelectedCharacterID", 1);
    }});
    EXPECT_EQ(g.gm()->currentLevel, 2);
    EXPECT_EQ(g.gm()->totalCoins, 345);
    EXPECT_EQ(g.gm()->upgradesStairsLevel, 4);
    EXPECT_TRUE(g.gm()->IsGirl());
}

// What another version (or a hand) may have saved is read through its range: the game never
// plays with a number that wraps, nor with a character it does not have.
TEST(GameStart, SavedNumbersAreReadThroughTheirRanges) {
    // Each case spoils one saved value. The four numbers are what the game should then play with,
    // so the untouched ones stay at the fresh start's 1, 0, 0 and 0.
    struct Case {
        const char* name;
        std::function<void()> save;
        int level, coins, timeLevel, character;
        const char* warning;
    };
    // Save<int> cannot carry 5000000000, which is above the int limit of 2147483647, so the row is
    // put straight into the storage under the same "int" type tag.
    auto raw = [](const char* key, const char* sqlValue) {
        // A value the game itself would never write: an int row beyond int, as a newer version might.
        engine::Storage::Get().Put(engine::StoreTable::Save, key, "int",
                                   {engine::StoredValue::Kind::Integer, std::stoll(sqlValue), 0.0, {}});
    };
    // Numbers are pulled to the nearest end of their range: 5000000000 coins become the largest
    // int, -40 become 0, and level 0 becomes 1. A character id has no nearest match, so both 999
    // and -1 fall back to character 0.
    const Case cases[] = {
        {"a character this game lacks", [] { engine::SaveStore::Save<int>("SelectedCharacterID", 999); }, 1, 0, 0, 0,
         "names character 999"},
        {"a negative character", [] { engine::SaveStore::Save<int>("SelectedCharacterID", -1); }, 1, 0, 0, 0,
         "names character -1"},
        {"coins beyond int", [&] { raw("Coins", "5000000000"); }, 1, std::numeric_limits<int>::max(), 0, 0, "\"Coins\" holds 5000000000"},
        {"negative coins", [] { engine::SaveStore::Save<int>("Coins", -40); }, 1, 0, 0, 0, "\"Coins\" holds -40"},
        {"level 0", [] { engine::SaveStore::Save<int>("Level", 0); }, 1, 0, 0, 0, "\"Level\" holds 0"},
        {"the largest level", [] { engine::SaveStore::Save<int>("Level", std::numeric_limits<int>::max()); },
         game::save_ranges::kMaxLevel, 0, 0, 0, "\"Level\" holds 2147483647"},
        {"a huge upgrade level", [] { engine::SaveStore::Save<int>("UpgradeTimeLevel", std::numeric_limits<int>::max()); }, 1, 0,
         game::save_ranges::kMaxUpgradeLevel, 0, "\"UpgradeTimeLevel\" holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so the warning found below was written by this start
        // and not by an earlier one.
        engine::Log::Clear();
        GameWorld g({.save = c.save});
        EXPECT_EQ(g.gm()->currentLevel, c.level);
        EXPECT_EQ(g.gm()->totalCoins, c.coins);
        EXPECT_EQ(g.gm()->upgradesTimeLevel, c.timeLevel);
        EXPECT_EQ(g.gm()->m_selectedCharacterId, c.character);
        EXPECT_TRUE(engine::Log::Contains(c.warning));
        ASSERT_TRUE(g.gm()->character) << "the level has its runner";
        // The corrected numbers must also be playable: with the highest level or upgrade in place,
        // the runner still has to cover more than 1 unit within a second.
        g.gm()->StartGame();
        g.world.Seconds(1.0);
        EXPECT_GT(g.gm()->character->distanceTravelled, 1.f) << "and it runs";
    }
    {
        // The id stays saved for the version that knows the character.
        GameWorld g({.save = [] { engine::SaveStore::Save<int>("SelectedCharacterID", 999); }});
        // The default here is 0, so reading 999 proves that the row survived and that the fallback
        // to character 0 was not written back.
        EXPECT_EQ(engine::SaveStore::Load<int>("SelectedCharacterID", 0), 999);
    }
}

TEST(kCoins, ArithmeticHoldsAtTheIntLimits) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    // Sums stop at the int limits instead of wrapping: max - 10 plus 1000 gives max, and further
    // down min + 10 minus 1000 gives min.
    gm->totalCoins = std::numeric_limits<int>::max() - 10;
    gm->ChangeCoins(1000);
    EXPECT_EQ(gm->totalCoins, std::numeric_limits<int>::max());
    EXPECT_EQ(engine::SaveStore::Load<int>("Coins", 0), std::numeric_limits<int>::max());
    gm->totalCoins = std::numeric_limits<int>::min() + 10;
    // The lower limit is reached through the form that takes a phase, since the one-argument form
    // stops at 0 and would never get there.
    gm->ChangeCoins(-1000, GamePhase::MAIN_MENU);
    EXPECT_EQ(gm->totalCoins, std::numeric_limits<int>::min());
    gm->currentCoins = std::numeric_limits<int>::max() - 1;
    gm->AddScore(50);
    EXPECT_EQ(gm->currentCoins, std::numeric_limits<int>::max());
    gm->DoubleScore();
    EXPECT_EQ(gm->currentCoins, std::numeric_limits<int>::max());
    // An upgrade already at its cap stays there, so the level that is raised and saved never
    // leaves the range it is read back through.
    gm->upgradesStairsLevel = game::save_ranges::kMaxUpgradeLevel;
    gm->UpgradeIncremental(game::UpgradeType::STAIRS);
    EXPECT_EQ(gm->upgradesStairsLevel, game::save_ranges::kMaxUpgradeLevel);
}

// A game closed on the success screens left its level's reward pending: the next start pays it,
// once, and the menu says so.
TEST(GameStart, ARewardLeftPendingIsPaidOnceAtTheNextStart) {
    {
        // The block ends the first game before the second one starts on the same save.
        engine::Log::Clear();
        GameWorld g({.save = [] {
            engine::SaveStore::Save<int>("Level", 5);
            engine::SaveStore::Save<int>("Coins", 100);
            engine::SaveStore::Save<int>("PendingReward", 23);
            engine::SaveStore::Save<int>("PendingRewardLevel", 4);
        }});
        // 100 saved coins plus the pending 23 make 123. The level stays 5, because the reward
        // belongs to level 4, which is already behind the player.
        EXPECT_EQ(g.gm()->totalCoins, 123);
        EXPECT_EQ(engine::SaveStore::Load<int>("Coins", 0), 123);
        // Removing both keys is what keeps the payment single: the next start finds nothing
        // pending.
        EXPECT_FALSE(engine::SaveStore::KeyExists("PendingReward"));
        EXPECT_FALSE(engine::SaveStore::KeyExists("PendingRewardLevel"));
        EXPECT_TRUE(engine::Log::Contains("Paid the 23 coins of level 4")) << "and the menu tells of it once";
        EXPECT_EQ(g.gm()->currentLevel, 5);
    }
    engine::Log::Clear();
    // With freshSave off, this game opens the save that the first one left behind, as a real
    // restart would.
    GameWorld again({.freshSave = false});
    EXPECT_EQ(again.gm()->totalCoins, 123) << "paid once";
    EXPECT_FALSE(engine::Log::Contains("Paid the"));
}

TEST(GameStart, DebugModeGrantsTenThousandCoins) {
    // The grant comes on top of a fresh save's 0 coins and is written to the save as well, not
    // just held in memory.
    GameWorld g({.settings = [](game::GameSettings& s) { s.debugMode = true; }});
    EXPECT_EQ(g.gm()->totalCoins, 10000);
    EXPECT_EQ(engine::SaveStore::Load<int>("Coins", 0), 10000);
}

// A lone runner that dies of age on the staircase ends the run, and may still reach the finish: the
// run is won once, whatever reports it a second time.
TEST(LevelChoice, ARunIsWonOnceHoweverOftenItsEndIsReported) {
    GameWorld g({.save = [] { engine::SaveStore::Save<int>("Level", 4); }});
    game::GameManager* gm = g.gm();
    gm->StartGame();
    // The run's score is in tenths of a coin: 170 is 17 coins, and the multiplier of 2 makes the
    // 34 pending below.
    gm->currentCoins = 170;
    gm->currentMultiplier = 2.f;
    gm->OnLevelComplete(0.1f);
    // The second report comes before the first has played out. Were it counted, the level would
    // reach 6 instead of 5.
    gm->OnLevelComplete(3.5f);
    g.world.Seconds(0.5);
    EXPECT_EQ(gm->currentLevel, 5);
    EXPECT_EQ(engine::SaveStore::Load<int>("Level", 0), 5);
    EXPECT_EQ(gm->PendingReward(), 34);
    gm->ContinueGame();
    g.RunUntilMenu();
    gm->StartGame();  // the next run is won again
    gm->OnLevelComplete(0.1f);
    g.world.Seconds(0.5);
    EXPECT_EQ(gm->currentLevel, 6);
}

// Saved level 23 over ten layouts plays layout 3; a success saves 24 and builds layout 4. Layout k
// starts its runner at 10·k months, which tells the layouts apart.
TEST(LevelChoice, WrapsTheSavedLevelAndMovesOnAfterASuccess) {
    GameWorld g({.dataDir = game_test::MakeNumberedLayouts(10),
                 .settings =
                     [](game::GameSettings& s) {
                         // The order of this list decides which layout a level plays and its
                         // length is the count to wrap by, so entry k has to be "Level" plus k.
                         s.levelNamesRedZone.clear();
                         for (int k = 1; k <= 10; ++k) s.levelNamesRedZone.push_back("Level" + std::to_string(k));
                     },
                 .save = [] { engine::SaveStore::Save<int>("Level", 23); }});
    game::GameManager* gm = g.gm();
    EXPECT_EQ(gm->levelCount, 10);
    EXPECT_EQ(gm->currentLevel, 23);
    EXPECT_EQ(gm->currentLevelActual, 3);
    EXPECT_EQ(gm->builtLevelName(), "Level3");
    EXPECT_EQ(gm->character->ageMonths, 30);

    gm->StartGame();
    gm->OnLevelComplete(0.1f);
    g.world.Seconds(0.5);
    EXPECT_EQ(engine::SaveStore::Load<int>("Level", 0), 24);
    // Level 24 over ten layouts gives 23 % 10 + 1 = 4. That choice is made at the success, while
    // the new level is built only after ContinueGame, so its name is checked once the menu is
    // back.
    EXPECT_EQ(gm->currentLevelActual, 4);
    gm->ContinueGame();
    g.RunUntilMenu();
    EXPECT_EQ(gm->builtLevelName(), "Level4");
    EXPECT_EQ(gm->character->ageMonths, 40);
}

// A run that fails sends one "game_start" and one "game_finish" with the table's types.
TEST(RunEvents, AFailedRunSendsOneStartAndOneFinish) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    gm->StartGame();
    EXPECT_EQ(g.fsm()->currentPhase, GamePhase::GAME);
    EXPECT_TRUE(gm->gameStarted);
    g.world.Seconds(1.0);
    gm->currentMultiplier = 1.4f;
    // The run stops counting as started at once, but the failure phase is looked for only after
    // 2.5 seconds, which outlasts the 2 passed here.
    gm->LevelFail(2.f, 321, "car");
    EXPECT_FALSE(gm->gameStarted);
    g.world.Seconds(2.5);
    EXPECT_EQ(g.fsm()->currentPhase, GamePhase::FAILURE);
    // The failure is left through ContinueGame before the events are counted, because that call
    // sends the finish of a won run and must not add a second one to a failed run.
    gm->ContinueGame();
    g.RunUntilMenu();

    auto starts = g.Events("game_start");
    auto finishes = g.Events("game_finish");
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(finishes.size(), 1u);
    // Only the type held in the variant is checked, not the value: a level sent as a float or a
    // string would fail here.
    for (const char* key : {"current_skin", "coin_balance", "incremental_TimeLevel", "incremental_MultiplierLevel",
                            "incremental_StairsLevel", "incremental_DeathAgeLevel"})
        EXPECT_TRUE(std::holds_alternative<int>(starts[0].params.at(key))) << key;
    const auto& p = finishes[0].params;
    EXPECT_EQ(std::get<float>(p.at("multiplier_ingame")), 1.4f);
    EXPECT_EQ(std::get<float>(p.at("multiplier_rv")), 0.f);
    EXPECT_EQ(std::get<int>(p.at("end_of_level_age")), 321);
    EXPECT_EQ(std::get<std::string>(p.at("death_cause")), "car");
    EXPECT_TRUE(std::holds_alternative<int>(p.at("current_skin")));
}

TEST(RunEvents, ASuccessReportsItsFinishOnlyWhenTheScreensAreLeft) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    gm->StartGame();
    gm->currentMultiplier = 2.f;
    gm->OnLevelComplete(0.5f);
    g.world.Seconds(1.0);
    EXPECT_EQ(g.fsm()->currentPhase, GamePhase::SUCCESS);
    // This flag marks a won run whose finish event is still owed. ContinueGame sends it when the
    // screens are left, and the next StartGame clears the flag.
    EXPECT_TRUE(gm->gameFinishEventWon);
    EXPECT_TRUE(g.Events("game_finish").empty());
    gm->ContinueGame();
    auto finishes = g.Events("game_finish");
    ASSERT_EQ(finishes.size(), 1u);
    // A won run reports the fixed age 999 and a fixed cause in place of the runner's own; the
    // spelling of the cause is part of the event and has to match exactly.
    EXPECT_EQ(std::get<int>(finishes[0].params.at("end_of_level_age")), 999);
    EXPECT_EQ(std::get<std::string>(finishes[0].params.at("death_cause")), "starway_to_heaven");
    g.RunUntilMenu();
    gm->StartGame();
    EXPECT_FALSE(gm->gameFinishEventWon);
}

TEST(HudFromTheGameManager, TheFirstLevelStartsWithTheGoalMessageAndAnActiveBar) {
    GameWorld g;
    auto* hud = g.world.Create("Hud")->AddComponent<FakeHud>();
    // The HUD has to be attached before StartGame, which is the call that sends the message,
    // level, score and bar states checked below.
    g.gm()->m_inGameView.Set(hud);
    g.gm()->StartGame();
    EXPECT_EQ(hud->message, game::Localization::instance().GetTranslation("Generic.GoalStayYoung"));
    EXPECT_FLOAT_EQ(hud->messageTime, 2.5f);
    EXPECT_EQ(hud->messageColor, engine::Pack({255, 235, 4, 255}));
    EXPECT_FLOAT_EQ(hud->messageSize, 40.f);
    EXPECT_EQ(hud->level, 1);
    EXPECT_EQ(hud->score, 0);
    EXPECT_TRUE(hud->barVisible);
    EXPECT_TRUE(hud->barActive);
    g.gm()->AddScore(19);
    EXPECT_EQ(hud->score, 1);  // tenths of a coin, truncated
}

TEST(HudFromTheGameManager, TheProgressFillUsesSquaredDistancesToTheEnd) {
    GameWorld g;
    auto* hud = g.world.Create("Hud")->AddComponent<FakeHud>();
    game::GameManager* gm = g.gm();
    gm->m_inGameView.Set(hud);
    // Hiding the interface turns the bar off but does not stop the fill from being updated, which
    // is why the fill can still be read here.
    gm->hideUi = true;
    gm->StartGame();
    EXPECT_FALSE(hud->barVisible);
    EXPECT_FALSE(hud->barActive);
    // With no forward speed the runner stays put during the frame, so the fill belongs to a known
    // position.
    gm->character->speedForward = 0;
    g.world.Frame();
    EXPECT_NEAR(hud->fill, 0.f, 1e-4f) << "empty where the run starts";
    // Half-way along the road to the finish: half the distance is a quarter of the squared one.
    game::LevelPath* main = gm->spawnedLevel->path.front();
    // totalDistance holds a squared length, so its root is the road length to the finish.
    // Half-way, the remaining share is 0.5 * 0.5 = 0.25, and the fill is 1 - 0.25 = 0.75.
    gm->character->SetPathPosition(0.5f * std::sqrt(gm->totalDistance), main);
    g.world.Frame();
    EXPECT_NEAR(hud->fill, 0.75f, 1e-3f);
}

TEST(WheelOfFortune, AResultPaysItsPrizeAndHandsTheRunBack) {
    GameWorld g;
    auto* hud = g.world.Create("Hud")->AddComponent<FakeHud>();
    game::GameManager* gm = g.gm();
    gm->m_inGameView.Set(hud);
    gm->StartGame();
    game::Character* runner = gm->character;
    // onFinished is static and other listeners may be attached, so the count is compared with what
    // it was before the wheel was shown.
    size_t listeners = game::WheelOfFortuneEvents::onFinished.listenerCount();
    gm->ActivateTapToSpin();
    EXPECT_TRUE(hud->wheel);
    EXPECT_EQ(game::WheelOfFortuneEvents::onFinished.listenerCount(), listeners + 1);

    // Twenty months below the limit, a result that adds 60 would overshoot by 40; the age has to
    // stop at m_maxAge - 1, the last one still alive.
    runner->ageMonths = runner->m_maxAge - 20;
    // The lock and the zero speed are set by hand, so that the checks below show the result
    // undoing both.
    runner->locked = true;
    runner->speedForward = 0;
    game::WheelOfFortuneEvents::onFinished.Invoke(2);  // older by 60, but never past the death age
    // The listener is gone as soon as the result arrives, before the prize has played out, so a
    // second result could not pay again.
    EXPECT_EQ(game::WheelOfFortuneEvents::onFinished.listenerCount(), listeners);
    g.world.Seconds(2.0);
    EXPECT_EQ(runner->ageMonths, runner->m_maxAge - 1);
    EXPECT_FALSE(runner->locked);
    EXPECT_FLOAT_EQ(runner->speedForward, runner->speedOg);
    EXPECT_FALSE(hud->wheel);

    int coins = gm->currentCoins;
    // The wheel has to be activated again, because the first result removed the listener.
    gm->ActivateTapToSpin();
    game::WheelOfFortuneEvents::onFinished.Invoke(0);
    g.world.Seconds(1.0);
    EXPECT_EQ(gm->currentCoins, coins + 200);
}

TEST(Score, DoubleScoreHasAFloorOfTwentyCoins) {
    GameWorld g;
    // The score becomes twice its value but at least 200, which is twenty coins in tenths: 40
    // would give 80 and is lifted to 200, 100 meets the floor exactly, and 101 gives 202.
    const std::pair<int, int> cases[] = {{40, 200}, {150, 300}, {0, 200}, {100, 200}, {101, 202}};
    for (auto [before, after] : cases) {
        g.gm()->currentCoins = before;
        g.gm()->DoubleScore();
        EXPECT_EQ(g.gm()->currentCoins, after) << before;
    }
    g.gm()->currentCoins = 0;
    g.gm()->AddScore(19);
    // GetCurrentCoins returns the raw score of 19, not the 1 whole coin that the HUD shows for it.
    EXPECT_EQ(g.gm()->GetCurrentCoins(), 19);
}

TEST(kCoins, OnlyTheOneArgumentChangeIsFlooredAtZero) {
    GameWorld g({.save = [] { engine::SaveStore::Save<int>("Coins", 100); }});
    game::GameManager* gm = g.gm();
    int raised = 0;
    gm->onCurrencyChange.AddListener([&] { ++raised; });
    // 100 - 250 would be -150, so the balance stops at 0. The load below uses -1 as its default,
    // which tells a saved 0 from a missing key.
    gm->ChangeCoins(-250);
    EXPECT_EQ(gm->totalCoins, 0);
    EXPECT_EQ(engine::SaveStore::Load<int>("Coins", -1), 0);
    // The form with a phase has no floor: 0 - 30 is kept and saved as -30. It also moves the game
    // to the given phase, and both forms raise the currency event once.
    gm->ChangeCoins(-30, GamePhase::SHOP);
    EXPECT_EQ(gm->totalCoins, -30);
    EXPECT_EQ(engine::SaveStore::Load<int>("Coins", 0), -30);
    EXPECT_EQ(g.fsm()->currentPhase, GamePhase::SHOP);
    EXPECT_EQ(raised, 2);
}

TEST(Upgrades, EachTypeRaisesAndSavesItsOwnLevel) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    const std::pair<game::UpgradeType, const char*> cases[] = {{game::UpgradeType::TIME, "UpgradeTimeLevel"},
                                                               {game::UpgradeType::MULTIPLIER, "UpgradeMultiplierLevel"},
                                                               {game::UpgradeType::STAIRS, "UpgradeStairsLevel"},
                                                               {game::UpgradeType::DEATHAGE, "UpgradeDeathAgeLevel"}};
    for (auto [type, key] : cases) {
        // Each type is raised twice and then its own key is read; two types sharing a key would
        // show up as a count above 2.
        gm->UpgradeIncremental(type);
        gm->UpgradeIncremental(type);
        EXPECT_EQ(engine::SaveStore::Load<int>(key, 0), 2) << key;
    }
    // A cast number takes the place of a named type here, and the time level has to stay at 2.
    gm->UpgradeIncremental(static_cast<game::UpgradeType>(9));
    EXPECT_EQ(gm->upgradesTimeLevel, 2);
}

TEST(Unlocks, UnlockingTwiceKeepsTheItemOwned) {
    GameWorld g;
    EXPECT_FALSE(g.gm()->CheckUnlocked(3));
    g.gm()->UnlockItem(3);
    // The second call must leave the item owned rather than switch it back.
    g.gm()->UnlockItem(3);
    EXPECT_TRUE(g.gm()->CheckUnlocked(3));
    EXPECT_TRUE(engine::SaveStore::Load<bool>("Item_3", false));
}

TEST(PortalPairs, EachPairPaysOncePerLevel) {
    GameWorld g;
    EXPECT_TRUE(g.gm()->CheckPortalPairID(5));
    // Asking also records the pair: the first call for 5 answers true and marks it used, so the
    // second answers false. Pair 6 is tracked separately, and rebuilding the level forgets both
    // marks.
    EXPECT_FALSE(g.gm()->CheckPortalPairID(5));
    EXPECT_TRUE(g.gm()->CheckPortalPairID(6));
    g.gm()->ContinueGame();
    g.RunUntilMenu();
    EXPECT_TRUE(g.gm()->CheckPortalPairID(5));
}

TEST(Revive, IsOfferedOnlyAfterACheckpointAndRestoresIt) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    EXPECT_FALSE(gm->CanRevive());
    gm->StartGame();
    // NotifyCheckpoint takes the distance, age and coins but no path, so the path index has to be
    // in place before it is called.
    gm->m_revivePath = 0;
    gm->NotifyCheckpoint(25.f, 900, 70);
    EXPECT_TRUE(gm->CanRevive());
    // The stored age is held between 0 and 750: 900 becomes 750, and -4 becomes 0.
    EXPECT_EQ(gm->m_reviveAge, 750);
    gm->NotifyCheckpoint(25.f, -4, 70);
    EXPECT_EQ(gm->m_reviveAge, 0);
    gm->NotifyCheckpoint(25.f, 333, 70);
    // The runner fails at 400 months, yet the revive below brings back the checkpoint's 333, along
    // with its distance of 25 and its score of 70.
    gm->LevelFail(0.1f, 400, "fall");
    EXPECT_TRUE(gm->CanRevive());  // the failure keeps the checkpoint

    gm->OnRevive();
    g.RunUntilMenu();
    ASSERT_TRUE(gm->character);
    EXPECT_FLOAT_EQ(gm->character->distanceTravelled, 25.f);
    EXPECT_EQ(gm->character->ageMonths, 333);
    EXPECT_EQ(gm->currentCoins, 70);
    EXPECT_NEAR(gm->character->transform()->position().z, 25.f, 1e-3f);
    EXPECT_TRUE(gm->CanRevive());  // a second death can revive again

    // Leaving by ContinueGame instead of OnRevive gives the checkpoint up, so the next level
    // starts from its beginning.
    gm->ContinueGame();
    EXPECT_FALSE(gm->CanRevive());
}

// A level built while a revive position is stored starts with every flag used, those past the
// revive point too: running on past one keeps the revive at the flag it was taken from.
TEST(Revive, EveryFlagOfTheRebuiltLevelStartsUsedAndNoneMovesTheRevivePoint) {
    using nlohmann::json;
    const json flag20 = {{"template", "Checkpoint"}, {"distance", 20}}, flag50 = {{"template", "Checkpoint"}, {"distance", 50}};
    GameWorld g(game_test::WithLayouts("revive_flags", {{"Flags", game_test::StraightLayout(120, 110, json::array({flag20, flag50}))}}));
    game::GameManager* gm = g.gm();
    gm->StartGame();
    gm->m_revivePath = 0;
    // The stored distance of 19 lies just short of the first flag, so the revived runner passes
    // both the flag at 20 and the one at 50.
    gm->NotifyCheckpoint(19.f, 240, 30);
    gm->LevelFail(0.1f, 260, "fall");
    gm->OnRevive();
    g.RunUntilMenu();
    ASSERT_TRUE(gm->spawnedLevel);
    std::vector<game::FlagCheckpoint*> flags = gm->spawnedLevel->GetComponentsInChildren<game::FlagCheckpoint>(true);
    ASSERT_EQ(flags.size(), 2u);
    for (game::FlagCheckpoint* f : flags) EXPECT_TRUE(f->activated) << "the flag at " << f->transform()->position().z;

    gm->StartGame();
    // 55 is past the second flag. Had either flag registered again, the revive distance would no
    // longer be 19.
    ASSERT_TRUE(g.RunUntil([&] { return gm->character && gm->character->distanceTravelled > 55.f; }, 10.0));
    EXPECT_FLOAT_EQ(gm->m_reviveDistance, 19.f) << "the flag at 50 registered again";
}

TEST(Revive, ASuccessClearsTheCheckpointButKeepsItsPath) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    gm->m_revivePath = 2;
    gm->NotifyCheckpoint(10.f, 100, 5);
    gm->OnLevelComplete(1.f);
    EXPECT_FALSE(gm->CanRevive());
    EXPECT_EQ(gm->m_reviveAge, 0);
    EXPECT_EQ(gm->m_reviveCoins, 0);
    // The index of the current path returns to 0 with the other values, while the one recorded
    // with the checkpoint keeps its 2.
    EXPECT_EQ(gm->m_revivePath, 0);
    EXPECT_EQ(gm->m_revivePathCheckpoint, 2);
}

TEST(AgeDecrease, ClampsAndBecomesTheNextStartAge) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    gm->character->ageMonths = 100;
    // 100 - 150 would be negative, so the age stops at 0, and the same 0 is stored as the next
    // start age.
    gm->DecreaseAge(150);
    EXPECT_EQ(gm->character->ageMonths, 0);
    EXPECT_EQ(gm->modifiedStartAge, 0);
    gm->character->ageMonths = 700;
    gm->DecreaseAgeRV();
    // The next start age is set at once, while the runner's visible age takes a second to fall
    // from 700 to 300. A level built in between would already use 300.
    EXPECT_EQ(gm->modifiedStartAge, 300);
    EXPECT_EQ(gm->character->ageMonths, 700);  // tweened over a second
    g.world.Seconds(1.1);
    EXPECT_EQ(gm->character->ageMonths, 300);
    // Starting the run uses up the changed start age and sets it back to -1, so it does not carry
    // over to later levels.
    gm->StartGame();
    EXPECT_EQ(gm->modifiedStartAge, -1);
}

TEST(Cohort, DebugNumbersNameTheCohorts) {
    GameWorld g;
    const std::pair<int, const char*> cases[] = {
        {1, "RVIncremental"}, {2, "LifeChoices"}, {3, "CharacterShop"}, {4, "ControlV1.1"}, {0, ""}, {7, ""}};
    for (auto [n, name] : cases) {
        // The cases run in one game, so the 0 that follows 4 also shows that an unknown number
        // clears the earlier cohort. A missing cohort and an empty name count as the same here.
        g.gm()->SetCohort(n);
        EXPECT_EQ(game::Brinekit::GetPlayerCohort().value_or(""), name) << n;
    }
}

}  // namespace
