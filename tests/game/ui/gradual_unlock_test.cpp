// The gradual unlock after a win: how far the next locked character fills, the screen moving on by
// itself below 100 %, the character taken for a watched video at 100 %, a refused video, and wins
// with nothing left to unlock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/store.h"
#include "game/core/fsm_manager.h"
#include "game/core/saved_state.h"
#include "game/ui/character_portrait.h"
#include "game/ui/gradual_unlock_view.h"
#include "game/ui/shop_view.h"
#include "tests/game/ui/screens_fixture.h"

namespace {

using game::GamePhase;
using game::GradualUnlockView;
using screens_test::ScreenOptions;
using screens_test::Screens;

// A game saved at `level`, the shop flag on, run to the success screen and declined, waiting for
// what comes after the coins.
class AfterAWin {
public:
    // The saved level and advert behaviour go in through Options before the game exists. The shop
    // flag is set and the listener added before StartGame, so phases records each change from the
    // start of the run on. Declining on the success screen is the last step, so a new object
    // stands at the wait before the unlock screen.
    explicit AfterAWin(int level, game::AdBehaviour ads = game::AdBehaviour::Watch) : s(Options(level, ads)) {
        game::ABTestingManager::currentConfig.shopConfig.useCharactersShop = true;
        m_listener = game::FSMManager::onGamePhaseChanged.AddListener([this](GamePhase, GamePhase p) { phases.push_back(p); });
        s.gm()->StartGame();
        s.Win(300, 1.2f);
        s.success()->OnNoThanksClicked();
    }
    // The event is static and its listener captured this. Left registered, it would push phases
    // into a destroyed vector when the next test changes phase.
    ~AfterAWin() { game::FSMManager::onGamePhaseChanged.RemoveListener(m_listener); }

    GradualUnlockView* view() { return GradualUnlockView::Instance(); }
    bool ReachUnlock() { return s.RunUntil([this] { return view()->IsInteractive(); }, 6.0); }
    // The phase alone is not enough: callers read the current level and the front runner next, so
    // the wait also lasts until the level build has ended.
    bool ReachMenu() {
        return s.RunUntil([this] {
            return s.g.fsm()->currentPhase == GamePhase::MAIN_MENU && !s.gm()->IsBuildingLevel();
        }, 8.0);
    }
    // Reads the saved key, not the shop's buttons, so it proves the unlock was stored. A key never
    // written counts as locked.
    bool Owned(int id) { return engine::SaveStore::Load<bool>(game::save_keys::Item(id), false); }

    Screens s;
    std::vector<GamePhase> phases;

private:
    static ScreenOptions Options(int level, game::AdBehaviour ads) {
        ScreenOptions o;
        o.savedLevel = level;
        o.ads = ads;
        return o;
    }
    int m_listener = 0;
};

// The level passed in is the one reached by the win. The cases fit one step of 20 % per win since
// level 1, starting over after five: level 5 has four steps, level 6 the full five, and level 7 is
// back at one.
TEST(GradualUnlock, EachWinFillsTwentyPercentAndEveryFifthLevelIsFull) {
    const std::pair<int, float> cases[] = {{2, 0.2f}, {3, 0.4f}, {5, 0.8f}, {6, 1.f}, {7, 0.2f}, {11, 1.f}, {12, 0.2f}};
    for (auto [level, percent] : cases) EXPECT_FLOAT_EQ(GradualUnlockView::PercentageFor(level), percent) << level;
}

TEST(GradualUnlock, BelowFullTheSilhouetteFillsOneStepAndTheGameMovesOnByItself) {
    // Winning level 3 leads to level 4, which stands for three steps. The fill therefore runs from
    // 0.4, the value for level 3, to 0.6.
    AfterAWin win(3);
    ASSERT_TRUE(win.ReachUnlock());
    GradualUnlockView* v = win.view();
    EXPECT_EQ(v->itemId, 1) << "the first locked character";
    // The tolerance of 0.02 accepts a fill that has just begun to move; the end value is checked
    // without it.
    EXPECT_NEAR(v->m_characterFill->fillAmount(), 0.4f, 0.02f) << "where the last win left it";
    ASSERT_TRUE(win.s.RunUntil([v] { return !v->isFilling; }, 3.0));
    EXPECT_FLOAT_EQ(v->m_characterFill->fillAmount(), 0.6f);
    EXPECT_EQ(v->m_percentLabel->text, "60%");
    EXPECT_FALSE(v->m_getItButtonRv->activeSelf());
    EXPECT_FALSE(v->m_loseItButton->activeSelf());
    // Nothing is tapped between the fill and this wait, so reaching the menu shows that the screen
    // leaves without the player.
    ASSERT_TRUE(win.ReachMenu());
    EXPECT_EQ(win.s.gm()->currentLevel, 4);
    EXPECT_FALSE(win.Owned(1));
}

TEST(GradualUnlock, AtFullTheCharacterIsTakenForAWatchedVideo) {
    // Winning level 5 reaches level 6, a full silhouette. Starting without a video lets the test
    // see the grey button first and the live one later on the same screen.
    AfterAWin win(5, game::AdBehaviour::Unavailable);
    ASSERT_TRUE(win.ReachUnlock());
    GradualUnlockView* v = win.view();
    ASSERT_TRUE(win.s.RunUntil([v] { return v->claimItActivated; }, 3.0));
    EXPECT_TRUE(v->m_getItButtonDisabled->activeSelf()) << "greyed while no video is to be had";
    EXPECT_FALSE(v->m_getItButtonRv->activeSelf());
    EXPECT_FALSE(v->m_percentLabel->enabled());
    // The two waits sit on either side of the three seconds counted from claimItActivated: 2.9 s
    // is still too early, 3.1 s is late enough.
    win.s.world().Seconds(2.9);
    EXPECT_FALSE(v->m_loseItButton->activeSelf());
    win.s.world().Seconds(0.2);
    EXPECT_TRUE(v->m_loseItButton->activeSelf()) << "lose it comes three seconds after the fill";

    // The video becomes available while the screen is open. One frame must be enough to swap the
    // buttons, so availability has to be polled and not read once on showing.
    win.s.g.services().SetAdBehaviour(game::AdBehaviour::Watch);
    win.s.world().Frame();
    EXPECT_TRUE(v->m_getItButtonRv->activeSelf());
    EXPECT_FALSE(v->m_getItButtonDisabled->activeSelf());
    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_getItButtonRv));
    ASSERT_TRUE(win.ReachMenu());
    EXPECT_TRUE(win.Owned(1));
    // The character is put on as well as owned. The default 0 is another id, so a missing key
    // fails here.
    EXPECT_EQ(engine::SaveStore::Load<int>(game::save_keys::kSelectedCharacterId, 0), 1);
    EXPECT_EQ(game::ShopView::Instance()->m_itemButtons[1]->m_state, game::ShopItemButton::ButtonState::SELECTED);
    const auto events = win.s.g.Events("skin_purchase");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<int>(events[0].params.at("new_skin")), 1);
    // The event carries the level after the win, padded to five digits, and has no price entry
    // because no coins were spent.
    EXPECT_EQ(std::get<std::string>(events[0].params.at("level")), "00006");
    EXPECT_EQ(events[0].params.count("skin_price"), 0u);
    EXPECT_EQ(win.s.gm()->runnerStack.front()->gameObject()->name, "RunnerGirl(Clone)") << "the next level runs with it";
}

TEST(GradualUnlock, ARefusedVideoMovesOnAndTheSameCharacterWaitsForTheNextRound) {
    AfterAWin win(5, game::AdBehaviour::Close);
    ASSERT_TRUE(win.ReachUnlock());
    GradualUnlockView* v = win.view();
    // Waiting for this flag makes sure the button takes the tap. The video is then closed early,
    // so the player moves on to level 6 but gets no character.
    ASSERT_TRUE(win.s.RunUntil([v] { return v->getItButtonActivated; }, 3.0));
    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_getItButtonRv));
    ASSERT_TRUE(win.ReachMenu());
    EXPECT_FALSE(win.Owned(1));
    EXPECT_EQ(game::ShopView::Instance()->GetFirstLockedItemID(), 1);
    EXPECT_EQ(win.s.gm()->currentLevel, 6);
}

TEST(GradualUnlock, WithNothingLeftToUnlockAWinGoesStraightToTheNextLevel) {
    AfterAWin win(5);
    // Every character owned before the screen asks the shop, 1.25 s after the coins.
    for (int id = 1; id < game::CharacterCount(); ++id) engine::SaveStore::Save<bool>(game::save_keys::Item(id), true);
    // The ownership keys were written straight to the store, so the shop's buttons have to read
    // them again before the screen asks for a locked character.
    game::ShopView::Instance()->RefreshButtons();
    ASSERT_TRUE(win.ReachMenu());
    // Searches the whole recorded history: a short visit to the unlock phase would not show in the
    // phase the game ends on.
    for (GamePhase p : win.phases) EXPECT_NE(p, GamePhase::GRADUAL_UNLOCK);
    EXPECT_EQ(win.s.gm()->currentLevel, 6);
}

}  // namespace
