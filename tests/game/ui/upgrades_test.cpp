// The upgrade tables built from the designers' numbers, their data file, and the upgrade card's
// three states: coin price, video offer and max.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/numbers.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "game/core/fsm_manager.h"
#include "game/core/ads_wrapper.h"
#include "game/services/localization.h"
#include "tests/game/ui/menu_fixture.h"
#include "tests/support/save_states.h"
#include "tests/support/test_world.h"

namespace {

using game::UpgradeButton;
using game::UpgradeType;
using menu_test::Menu;
using menu_test::MenuOptions;

// Checks upgrades from the raw numbers up to what a press on a card does. These settings give the
// four tables different lengths and steps, so mixing up two types shows in a value, a price or a
// count. The JSON tests damage copies of the shipped document and look for the field's name in the
// error. The card tests work on a whole menu: they set coins or a level on the game manager, call
// Refresh so that the card picks its state, then press it and read back the balance, save and
// adverts.
game::UpgradesSettings SmallTables() {
    game::UpgradesSettings s;
    s.tickTimeStart = 0.5f;
    s.tickTimeIncrement = 0.05f;
    s.costTimeIncrement = 100;
    s.multiplierIncrement = 0.2f;
    s.costMultiplierIncrement = 30;
    s.stairsYOffsetStart = 0.02f;
    s.stairsIncrement = 0.01f;
    s.costStairsIncrement = 40;
    s.deathAgeStart = 900;
    s.deathAgeIncrement = 12;
    s.costDeathAgeIncrement = 70;
    s.tickTimeLevelCount = 5;
    s.multiplierLevelCount = 3;
    s.stairsLevelCount = 4;
    s.deathAgeLevelCount = 2;
    return s;
}

TEST(UpgradeTables, EachLevelGivesItsValueAndPricesTheNextOne) {
    testing_world::TestWorld world;
    game::UpgradesManager* m = game::UpgradesManager::Build(world.scene(), SmallTables());
    struct Case {
        UpgradeType type;
        int level;
        float value;
        int cost;
    };
    // Levels count from zero: a value is the start plus or minus level times step, and the price
    // is the cost step times level + 1. TIME at level 4 gives 0.5 - 4 x 0.05 = 0.3 and costs 100 x
    // 5 = 500. The multiplier has no start setting and begins at 1, so level 2 gives 1 + 2 x 0.2 =
    // 1.4 for 30 x 3 = 90.
    const Case cases[] = {
        {UpgradeType::TIME, 0, 0.5f, 100},       {UpgradeType::TIME, 1, 0.45f, 200},      {UpgradeType::TIME, 4, 0.3f, 500},
        {UpgradeType::MULTIPLIER, 0, 1.f, 30},   {UpgradeType::MULTIPLIER, 2, 1.4f, 90},  {UpgradeType::STAIRS, 0, 0.02f, 40},
        {UpgradeType::STAIRS, 3, 0.05f, 160},    {UpgradeType::DEATHAGE, 0, 900.f, 70},   {UpgradeType::DEATHAGE, 1, 912.f, 140},
        // A save from a build with longer tables reads the last level.
        {UpgradeType::TIME, 9, 0.3f, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::UpgradeTypeName(c.type)) + " level " + std::to_string(c.level));
        // The death age is cast to float so that one comparison serves all four types; 900 and 912
        // are exact in a float.
        float value = c.type == UpgradeType::TIME         ? m->TimeLevelTickTime(c.level)
                      : c.type == UpgradeType::MULTIPLIER ? m->MultiplierBase(c.level)
                      : c.type == UpgradeType::STAIRS     ? m->StairsYOffset(c.level)
                                                          : float(m->DeathAgeMaxAge(c.level));
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(m->Cost(c.type, c.level), c.cost);
    }
    EXPECT_EQ(m->timeLevels.size(), 5u);
    EXPECT_EQ(m->multiplierLevels.size(), 3u);
    EXPECT_EQ(m->stairsLevels.size(), 4u);
    EXPECT_EQ(m->deathAgeLevels.size(), 2u);
}

TEST(UpgradesSettings, TheShippedFileReadsAndBadNumbersAreRefusedByName) {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    // Stops here on failure, because the cases below use the same file as their starting point.
    ASSERT_TRUE(game::UpgradesSettings::Load().has_value()) << "data/settings/upgrades.json";

    const nlohmann::json good = engine::Resources::LoadJson("settings/upgrades");
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* field;
    };
    // The stopping clock is wrong only as a combination: its twelfth level would tick every 0.1 -
    // 11 x 0.01 = -0.01 s, and the error names the increment. The multiplier case looks for file
    // and field together, so the message must say where the number lives.
    const Case cases[] = {
        {"a missing number", [](nlohmann::json& j) { j.erase("costStairsIncrement"); }, "costStairsIncrement"},
        {"an unknown field", [](nlohmann::json& j) { j["tickTimeStep"] = 1; }, "tickTimeStep"},
        {"no level", [](nlohmann::json& j) { j["deathAgeLevelCount"] = 0; }, "deathAgeLevelCount"},
        {"a negative price", [](nlohmann::json& j) { j["costTimeIncrement"] = -5; }, "costTimeIncrement"},
        {"a clock that stops", [](nlohmann::json& j) { j["tickTimeStart"] = 0.1; j["tickTimeIncrement"] = 0.01; j["tickTimeLevelCount"] = 12; },
         "tickTimeIncrement"},
        {"a multiplier step between tenths", [](nlohmann::json& j) { j["multiplierIncrement"] = 0.15; }, "upgrades.json: multiplierIncrement"},
    };
    // Steps such as 0.3 and 0.7 have no exact binary form, so a test for whole tenths that left no
    // room for rounding could refuse them.
    for (double step : {0.1, 0.2, 0.3, 0.7, 1.0}) {
        nlohmann::json doc = good;
        doc["multiplierIncrement"] = step;
        EXPECT_NO_THROW(game::UpgradesSettings::FromJson(engine::JsonReader(doc, "upgrades.json"))) << step << " is whole tenths";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so one change cannot hide the error expected from the
        // next.
        nlohmann::json doc = good;
        c.change(doc);
        try {
            game::UpgradesSettings::FromJson(engine::JsonReader(doc, "upgrades.json"));
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

// The TIME card of a returning player's menu, its prices stepping by 100.
class TimeCard : public ::testing::Test {
protected:
    // The menu comes up with the shipped prices, so the tables must be rebuilt after the step
    // changes; otherwise the card would still ask the old price.
    explicit TimeCard(int coins = 0) : menu(Options(coins)) {
        menu.upgrades()->costTimeIncrement = 100;
        menu.upgrades()->BuildTables();
        card = menu.view()->m_upgradeTimeButton;
    }
    // Static because the constructor calls it to build the menu, before the fixture's members
    // exist.
    static MenuOptions Options(int coins) {
        MenuOptions o;
        o.coins = coins;
        return o;
    }
    // Changes the balance in memory and leaves the card alone; tests call Refresh before they read
    // its state.
    void SetCoins(int coins) { menu.gm()->totalCoins = coins; }
    // The "!" badge marks a card the balance pays for, and only such a card.
    bool CoinState() const {
        return Menu::Active(card->m_currencyTab) && !Menu::Active(card->m_rvTab) && !card->isRvButton &&
               Menu::Active(card->m_exclamationIcon);
    }
    // Not simply the opposite of CoinState: if the tabs, the flag and the badge disagree, both are
    // false. Tests therefore ask for the state they expect instead of denying the other.
    bool VideoState() const {
        return !Menu::Active(card->m_currencyTab) && Menu::Active(card->m_rvTab) && card->isRvButton &&
               !Menu::Active(card->m_exclamationIcon);
    }
    // A failed assertion leaves only this helper, and the calling test carries on, so clean-up at
    // its end still runs.
    void Press() { ASSERT_TRUE(game::ScreenAutoplay::Tap(card->gameObject())); }

    Menu menu;
    UpgradeButton* card = nullptr;
};

TEST_F(TimeCard, ShowsTheLevelAndAPriceThatGrowsWithIt) {
    // Enough for the dearest price here, 300 at level 2, so the card stays in its coin state
    // throughout.
    SetCoins(1000);
    for (int level : {0, 1, 2}) {
        menu.gm()->upgradesTimeLevel = level;
        card->Refresh();
        EXPECT_EQ(card->m_currencyLabel->text, std::to_string(100 * (level + 1))) << level;
        EXPECT_EQ(card->m_levelLabel->text, std::to_string(level + 1));
        EXPECT_TRUE(CoinState());
    }
}

TEST_F(TimeCard, ExactCoinsBuyAndOneCoinLessOffersAVideo) {
    const std::string offer = game::rewarded_offer::Upgrade("TIME");
    // Taken as a baseline because the menu opens with no coins and may already have shown the
    // offer; only the rise of one matters.
    const int shown = menu.services().RewardedButtonShownCount(offer);
    SetCoins(99);
    card->Refresh();
    EXPECT_TRUE(VideoState());
    EXPECT_EQ(menu.services().RewardedButtonShownCount(offer), shown + 1);

    SetCoins(100);
    card->Refresh();
    // Must hold before the press, since the same press on a video card would start an advert
    // instead of spending coins.
    ASSERT_TRUE(CoinState());
    Press();
    EXPECT_EQ(menu.gm()->totalCoins, 0);
    EXPECT_EQ(menu.SavedInt(game::save_keys::kCoins), 0);
    EXPECT_EQ(menu.gm()->upgradesTimeLevel, 1);
    EXPECT_EQ(menu.SavedInt(game::save_keys::kUpgradeTimeLevel), 1);
    EXPECT_EQ(menu.g.fsm()->currentPhase, game::GamePhase::MAIN_MENU);
    // The card now offers the next level, which the empty balance cannot pay.
    EXPECT_EQ(card->m_levelLabel->text, "2");
    EXPECT_EQ(card->m_currencyLabel->text, "200");
    EXPECT_TRUE(VideoState());
    EXPECT_TRUE(menu.services().adverts().empty() || !menu.services().adverts().back().rewarded) << "coins, not a video";
}

// A kill at any moment of a purchase leaves the save as it was or with the level bought and paid
// for: the price never goes without the level.
TEST_F(TimeCard, APurchaseReachesTheSaveWholeOrNotAtAll) {
    SetCoins(250);
    card->Refresh();
    // Recording starts after the setup, so the first state is the save before the press and the
    // second is the purchase's commit. The price of 100 leaves 150 of the 250 coins.
    test_support::SaveStates save;
    Press();
    ASSERT_EQ(save.states().size(), 2u) << "one commit for the price and the level";
    EXPECT_EQ(test_support::Changes(save.states()[0], save.last()),
              (std::vector<std::string>{"Coins=150", "UpgradeTimeLevel=1"}));
}

TEST_F(TimeCard, AVideoOfferUpgradesOnlyWhenTheVideoIsWatchedToTheEnd) {
    SetCoins(99);
    card->Refresh();
    struct Case {
        game::AdBehaviour ads;
        int levelAfter;
    };
    // The order matters because both cases share one menu: closing the video must leave level 0
    // for the watched one to raise to 1. The next price is then 200, so 99 coins keep the card on
    // its video offer.
    for (const Case& c : {Case{game::AdBehaviour::Close, 0}, Case{game::AdBehaviour::Watch, 1}}) {
        SCOPED_TRACE(game::AdBehaviourName(c.ads));
        menu.services().SetAdBehaviour(c.ads);
        Press();
        Press();  // a second press while the video plays buys nothing more
        menu.world().Seconds(2.0);
        EXPECT_EQ(menu.services().adverts().back().placement, "incremental_TIME");
        EXPECT_EQ(menu.gm()->upgradesTimeLevel, c.levelAfter);
        EXPECT_EQ(menu.gm()->totalCoins, 99) << "no coins change hands";
        EXPECT_TRUE(VideoState());
    }
    // Adds each flag as 0 or 1. Four presses make two videos, which shows that the second press of
    // each pair was ignored.
    int videos = 0;
    for (const auto& a : menu.services().adverts()) videos += a.rewarded;
    EXPECT_EQ(videos, 2);
}

TEST_F(TimeCard, TheLastLevelShowsTheTranslatedMaxLabelAndIgnoresPresses) {
    game::Localization::instance().SetLanguage("ES");
    // Five levels make index 4 the last one, which the card shows as 5.
    menu.upgrades()->tickTimeLevelCount = 5;
    menu.upgrades()->BuildTables();
    menu.gm()->upgradesTimeLevel = 4;
    // Far above the last price of 500, so a press that buys nothing is stopped by the maximum and
    // not by a lack of coins.
    SetCoins(5000);
    card->Refresh();
    EXPECT_EQ(card->m_currencyLabel->text, "MÁX");
    EXPECT_EQ(card->m_levelLabel->text, "5");
    EXPECT_TRUE(card->isMaxLvl);
    EXPECT_TRUE(Menu::Active(card->m_currencyTab));
    EXPECT_FALSE(Menu::Active(card->m_rvTab));
    EXPECT_FALSE(Menu::Active(card->m_dollarIcon));
    EXPECT_FALSE(Menu::Active(card->m_upArrowIcon));
    // With the dollar and arrow icons hidden, the label sits in the middle of its tab.
    EXPECT_FLOAT_EQ(card->m_currencyLabel->transform()->localPosition().x, 0.f);
    EXPECT_EQ(card->m_currencyLabel->fontSize, 50);
    EXPECT_EQ(card->m_currencyTab->GetComponent<engine::Image>()->color, glm::vec4(150, 92, 192, 255) / 255.f);

    Press();
    // Leaves time for a video to play out, so an upgrade granted at its end would be seen as well.
    menu.world().Seconds(1.5);
    EXPECT_EQ(menu.gm()->upgradesTimeLevel, 4);
    EXPECT_EQ(menu.gm()->totalCoins, 5000);
    // Even a balance below the last price keeps the max label instead of a video offer.
    SetCoins(0);
    card->Refresh();
    EXPECT_TRUE(Menu::Active(card->m_currencyTab));
    EXPECT_FALSE(Menu::Active(card->m_rvTab));
    Press();
    menu.world().Seconds(1.5);
    EXPECT_EQ(menu.gm()->upgradesTimeLevel, 4);
    // The language belongs to a shared instance and would carry over into later tests.
    game::Localization::instance().SetLanguage("EN");
}

TEST(UpgradeCards, TheMultiplierAndLifespanCardsShowWhatTheirLevelGives) {
    Menu menu;
    game::GameManager* gm = menu.gm();
    game::MainMenuView* view = menu.view();
    // Levels are set before Enter, which brings the cards up to date with them.
    gm->upgradesMultiplierLevel = 2;
    gm->upgradesDeathAgeLevel = 3;
    menu.Enter();
    // Read from the table instead of written as a number, so the test still holds when designers
    // retune the multiplier.
    const float base = menu.upgrades()->MultiplierBase(2);
    EXPECT_EQ(view->m_upgradeMultiplierButton->m_offlineAgeLabel->text, std::string("x").append(engine::FormatGeneral(base)));
    // The lifespan card counts years from 80 whatever its table's death age.
    EXPECT_EQ(view->m_upgradeDeathAgeButton->m_deathAgeLabel->text, "83");
    // Each card also says, in words, what its next level gives.
    EXPECT_EQ(view->m_upgradeMultiplierButton->m_effectLabel->text,
              "Coins x" + engine::FormatGeneral(menu.upgrades()->MultiplierBase(3)));
    // One year more than the 83 shown now: 80 + 3 + 1.
    EXPECT_EQ(view->m_upgradeDeathAgeButton->m_effectLabel->text, "Live to 84");
    // The menu's time level is still 0, so this compares the first two entries: (0.1 - 0.096) /
    // 0.1 = 4%.
    EXPECT_EQ(view->m_upgradeTimeButton->m_effectLabel->text, "Gates 4% faster") << "0.1 s a count down to 0.096 s";
    gm->upgradesDeathAgeLevel = menu.upgrades()->LevelCount(game::UpgradeType::DEATHAGE) - 1;
    menu.Enter();
    EXPECT_EQ(view->m_upgradeDeathAgeButton->m_effectLabel->text, "") << "the last level has nothing next";
}

}  // namespace
