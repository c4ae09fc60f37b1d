// The character shop: choosing owned characters, the random purchase with its spin, the refusal
// one coin short, the shop with nothing left to buy, the 1000-coin video and a purchase that ends
// after the shop was closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/store.h"
#include "game/core/fsm_manager.h"
#include "game/core/saved_state.h"
#include "game/ui/shop_view.h"
#include "tests/game/ui/menu_fixture.h"
#include "tests/support/save_states.h"

namespace {

using game::ShopItemButton;
using game::ShopView;
using menu_test::Menu;
using State = ShopItemButton::ButtonState;

// Builds a save at level 3 with the given balance, owned characters and selection. The lambda
// captures its arguments by value because it runs after this function has returned. Character 0 is
// never listed in owned, yet counts as owned: Player(999, {2}) is expected to read back as {0, 2}.
menu_test::MenuOptions Player(int coins, std::set<int> owned = {}, int selected = 0) {
    menu_test::MenuOptions o;
    o.savedLevel = 3;
    o.coins = coins;
    o.flags = [owned, selected](game::GameConfig&) {
        for (int id : owned) engine::SaveStore::Save<bool>(game::save_keys::Item(id), true);
        engine::SaveStore::Save<int>(game::save_keys::kSelectedCharacterId, selected);
    };
    return o;
}

class ShopTest : public ::testing::Test {
protected:
    // Copies the saved selection into the game manager, opens the shop through the menu's own
    // handler, then gives it half a second to become interactive. The check is an EXPECT because a
    // fatal gtest assertion can't be used in a function that returns a value, so a failed opening
    // still returns the pointer.
    ShopView* Open(Menu& menu) {
        // The selection was saved after the game manager read it at its start.
        menu.gm()->m_selectedCharacterId = engine::SaveStore::Load<int>(game::save_keys::kSelectedCharacterId, 0);
        menu.view()->OnShopButtonClicked();
        menu.world().Seconds(0.5);
        ShopView* shop = ShopView::Instance();
        EXPECT_TRUE(shop && shop->IsInteractive());
        return shop;
    }
    // The character id doubles as the index into m_itemButtons, so it must lie in 0 to 8.
    static engine::GameObject* ButtonOf(ShopView* shop, int id) { return shop->m_itemButtons[size_t(id)]->m_button->gameObject(); }
    // Gives an empty name when nothing is on display, so a comparison fails with a readable
    // message instead of dereferencing null.
    static std::string Displayed(ShopView* shop) {
        engine::GameObject* d = shop->displayedItem.Get();
        return d ? d->name : "";
    }
    // Reads the save rather than the shop's buttons, so it shows what would survive a restart. The
    // loop covers ids 0 to 8, matching the nine buttons.
    static std::set<int> Owned() {
        std::set<int> out;
        for (int id = 0; id < 9; ++id)
            if (engine::SaveStore::Load<bool>(game::save_keys::Item(id), false)) out.insert(id);
        return out;
    }
    // The default of -1 keeps a balance that was never saved apart from a saved balance of 0.
    static int SavedCoins() { return engine::SaveStore::Load<int>(game::save_keys::kCoins, -1); }
};

// The player has no coins, so choosing an owned character must be free. Ids 0, 4 and 3 stand for
// the three button states: selected, unlocked and locked.
TEST_F(ShopTest, OwnedCharactersAreChosenByATapAndTheDisplayFollowsLockedOnesDoNothing) {
    Menu menu(Player(0, {4}));
    ShopView* shop = Open(menu);
    ASSERT_EQ(shop->m_itemButtons.size(), 9u);
    EXPECT_EQ(shop->m_itemButtons[0]->m_state, State::SELECTED);
    EXPECT_EQ(shop->m_itemButtons[4]->m_state, State::UNLOCKED);
    EXPECT_EQ(shop->m_itemButtons[3]->m_state, State::LOCKED);
    EXPECT_FALSE(shop->m_itemButtons[3]->m_unlockedIcon->activeSelf());
    EXPECT_TRUE(shop->m_itemButtons[3]->m_questionMark->activeSelf());
    EXPECT_EQ(Displayed(shop), "ShopDisplayRunnerBoy(Clone)");
    auto* camera = dynamic_cast<engine::Component*>(menu.gm()->m_mainCamera.Get());
    EXPECT_EQ(shop->displayedItem->transform()->parent(), camera->transform()) << "the display stands in front of the camera";

    // The tap itself must land on the locked button; what is tested is that neither the selection
    // nor the model changes after it.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(ButtonOf(shop, 3)));
    EXPECT_EQ(menu.gm()->m_selectedCharacterId, 0);
    EXPECT_EQ(Displayed(shop), "ShopDisplayRunnerBoy(Clone)");

    ASSERT_TRUE(game::ScreenAutoplay::Tap(ButtonOf(shop, 4)));
    menu.world().Frame();
    EXPECT_EQ(menu.SavedInt(game::save_keys::kSelectedCharacterId), 4);
    EXPECT_EQ(shop->m_itemButtons[4]->m_state, State::SELECTED);
    EXPECT_EQ(shop->m_itemButtons[0]->m_state, State::UNLOCKED);
    EXPECT_EQ(Displayed(shop), "ShopDisplayRunnerPrincess(Clone)");
    // A swap that left the previous model behind would count 2 here.
    EXPECT_EQ(menu.world().scene().FindObjectsOfType<game::ShopDisplaySpin>().size(), 1u) << "one model on display";
}

TEST_F(ShopTest, TheRandomPurchaseTakesExactlyThePriceSpinsOverLockedButtonsAndSelectsTheOneBought) {
    Menu menu(Player(1500, {2, 7}));
    ShopView* shop = Open(menu);
    // The amounts below rest on this price: 1500 - 1000 leaves 500. If the price changes, the test
    // stops here rather than failing on each sum.
    ASSERT_EQ(shop->m_buyPrice, 1000);
    // Ownership before the tap is {0, 2, 7}; comparing it with the state after the spin finds the
    // new character without knowing which one chance picked.
    const std::set<int> before = Owned();
    // Taken before the tap, so the measured spin includes the frame that starts it.
    const double start = menu.world().scene().time().time;
    ASSERT_TRUE(game::ScreenAutoplay::Tap(shop->m_buyButton));
    menu.world().Frame();
    EXPECT_EQ(menu.gm()->totalCoins, 500);
    EXPECT_EQ(SavedCoins(), 500);
    // Both buttons are hidden for the length of the spin, which keeps a second purchase or a video
    // from being started from them. They must be back at the end.
    EXPECT_FALSE(shop->m_buyButton->activeSelf());
    EXPECT_FALSE(shop->m_rvButton->activeSelf());

    // While it spins exactly one button wears the highlight, and it is a locked one.
    const glm::vec4 highlight{shop->m_itemButtons[0]->m_highlightedColor.r, shop->m_itemButtons[0]->m_highlightedColor.g,
                              shop->m_itemButtons[0]->m_highlightedColor.b, shop->m_itemButtons[0]->m_highlightedColor.a};
    std::set<int> visited;
    while (shop->IsBuying()) {
        int lit = -1, count = 0;
        for (int id = 0; id < 9; ++id)
            if (shop->m_itemButtons[size_t(id)]->m_button->color == highlight) lit = id, ++count;
        // Fatal on purpose: with no button lit, lit is still -1 and would index out of range on
        // the next line.
        ASSERT_EQ(count, 1);
        ASSERT_EQ(shop->m_itemButtons[size_t(lit)]->m_state, State::LOCKED) << lit;
        visited.insert(lit);
        // Turns a spin that never ends into a failure after 5 seconds of game time instead of an
        // endless loop.
        ASSERT_LT(menu.world().scene().time().time - start, 5.0);
        menu.world().Frame();
    }
    // Twelve steps of 0.1 + 0.04 i seconds and a last 0.1 s, each wait ending on a frame.
    const double spin = menu.world().scene().time().time - start;
    // The steps run from i = 0 to 11, so they take 12 x 0.1 + 0.04 x 66 = 3.84 s, and the last
    // wait makes 3.94 s. Each of the thirteen waits can overrun by up to a frame, and one more
    // frame is allowed, hence 14 / 60.
    EXPECT_GE(spin, 3.94);
    EXPECT_LE(spin, 3.94 + 14.0 / 60.0);
    EXPECT_GE(visited.size(), 2u);

    std::set<int> bought;
    for (int id : Owned())
        if (!before.count(id)) bought.insert(id);
    ASSERT_EQ(bought.size(), 1u);
    const int id = *bought.begin();
    EXPECT_EQ(menu.SavedInt(game::save_keys::kSelectedCharacterId), id);
    EXPECT_EQ(shop->m_itemButtons[size_t(id)]->m_state, State::SELECTED);
    EXPECT_EQ(SavedCoins(), 500) << "the price and nothing more";
    const auto events = menu.g.Events("skin_purchase");
    ASSERT_EQ(events.size(), 1u);
    // std::get throws if the parameter holds another type, so these lines fix the type of each
    // value as well as the value.
    EXPECT_EQ(std::get<int>(events[0].params.at("new_skin")), id);
    EXPECT_EQ(std::get<int>(events[0].params.at("skin_price")), 1000);
    EXPECT_EQ(std::get<int>(events[0].params.at("coins_after_purchase")), 500);
    // The level is sent as text padded to five digits: the saved level 3 becomes "00003".
    EXPECT_EQ(std::get<std::string>(events[0].params.at("level")), "00003");
    EXPECT_TRUE(shop->m_buyButton->activeSelf()) << "characters are left to buy";
    EXPECT_TRUE(shop->m_rvButton->activeSelf());
}

// The random purchase is paid and granted at the tap in one commit; the spin that follows only
// shows the saved choice, so a game closed mid-spin keeps both.
TEST_F(ShopTest, TheRandomPurchaseSavesItsChoiceAtTheTapAndTheSpinEndsOnIt) {
    Menu menu(Player(1500, {2, 7}));
    ShopView* shop = Open(menu);
    // Recording starts once the shop is open, so state 0 is the save just before the purchase and
    // one commit brings the count to 2.
    test_support::SaveStates save;
    ASSERT_TRUE(game::ScreenAutoplay::Tap(shop->m_buyButton));
    ASSERT_TRUE(shop->IsBuying());
    ASSERT_EQ(save.states().size(), 2u) << "one commit at the tap";
    const int chosen = menu.SavedInt(game::save_keys::kSelectedCharacterId);
    // The whole difference is compared, so a purchase that also wrote some other key would fail
    // here.
    EXPECT_EQ(test_support::Changes(save.states()[0], save.last()),
              (std::vector<std::string>{"Coins=500", game::save_keys::Item(chosen) + "=1", "SelectedCharacterID=" + std::to_string(chosen)}));
    EXPECT_FALSE(std::set<int>({0, 2, 7}).count(chosen)) << "a character that was locked";

    const glm::vec4 highlight{shop->m_itemButtons[0]->m_highlightedColor.r, shop->m_itemButtons[0]->m_highlightedColor.g,
                              shop->m_itemButtons[0]->m_highlightedColor.b, shop->m_itemButtons[0]->m_highlightedColor.a};
    // Overwritten on each frame that shows a highlight, so after the loop it holds the last button
    // lit before the spin ended.
    int lastLit = -1;
    while (shop->IsBuying()) {
        for (int id = 0; id < 9; ++id)
            if (shop->m_itemButtons[size_t(id)]->m_button->color == highlight) lastLit = id;
        menu.world().Frame();
    }
    EXPECT_EQ(lastLit, chosen) << "the spin stops on what was bought";
    EXPECT_EQ(save.states().size(), 2u) << "the spin's end writes nothing more";
    EXPECT_EQ(shop->m_itemButtons[size_t(chosen)]->m_state, State::SELECTED);
}

// Checks the stop list by itself, without a menu or a clock. With {3, 8} and a choice of 8 the
// twelve stops can only alternate 3, 8, ..., 3, 8, since no stop may repeat the one before it. A
// single locked character can't alternate, so its list has one stop.
TEST(ShopSpin, EveryStopIsLockedDiffersFromTheLastAndTheSpinEndsOnTheChoice) {
    for (const std::vector<int>& locked : {std::vector<int>{4}, {3, 8}, {1, 2, 5, 6}}) {
        for (int choice : locked) {
            const std::vector<int> stops = ShopView::SpinStops(locked, choice);
            ASSERT_EQ(stops.size(), locked.size() >= 2 ? 12u : 1u);
            EXPECT_EQ(stops.back(), choice);
            for (size_t i = 0; i < stops.size(); ++i) {
                EXPECT_TRUE(std::count(locked.begin(), locked.end(), stops[i])) << stops[i];
                if (i > 0) { EXPECT_NE(stops[i], stops[i - 1]); }
            }
        }
    }
}

// Characters 1 to 5, 7 and 8 are given and 0 is owned already, which leaves 6 as the one possible
// result. The balance equals the price, so the purchase must also work when it ends at exactly 0.
TEST_F(ShopTest, OneLockedCharacterIsBoughtInASingleSpinStep) {
    Menu menu(Player(1000, {1, 2, 3, 4, 5, 7, 8}));
    ShopView* shop = Open(menu);
    const double start = menu.world().scene().time().time;
    shop->OnBuyRandomClicked();
    while (shop->IsBuying()) menu.world().Frame();
    const double spin = menu.world().scene().time().time - start;
    // One step of 0.1 s (i = 0) and the last 0.1 s; the margin is a frame for each of the two
    // waits and one more.
    EXPECT_GE(spin, 0.2);
    EXPECT_LE(spin, 0.2 + 3.0 / 60.0);
    EXPECT_TRUE(engine::SaveStore::Load<bool>(game::save_keys::Item(6), false));
    EXPECT_EQ(menu.gm()->m_selectedCharacterId, 6);
    EXPECT_EQ(SavedCoins(), 0);
    EXPECT_FALSE(shop->m_buyButton->activeSelf()) << "nothing left to buy";
}

TEST_F(ShopTest, OneCoinShortTheBuyButtonIsGreyAndAPressTakesNothingButPointsAtTheVideo) {
    Menu menu(Player(999, {2}));
    ShopView* shop = Open(menu);
    const glm::vec4 grey{shop->m_buttonDisabledColor.r, shop->m_buttonDisabledColor.g, shop->m_buttonDisabledColor.b,
                         shop->m_buttonDisabledColor.a};
    EXPECT_EQ(shop->m_buyButton->GetComponent<engine::Image>()->color, grey);
    // The grey button must still take the tap, because that press is what starts the pulse on the
    // video button.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(shop->m_buyButton));
    menu.world().Seconds(0.1);
    EXPECT_FALSE(shop->IsBuying());
    EXPECT_EQ(menu.gm()->totalCoins, 999);
    EXPECT_EQ(SavedCoins(), 999);
    EXPECT_EQ(Owned(), (std::set<int>{0, 2}));
    EXPECT_TRUE(menu.g.Events("skin_purchase").empty());
    // Measured 0.1 s after the press, while the pulse has the button below its full size.
    EXPECT_LT(shop->m_rvButton->transform()->localScale().x, 0.99f) << "the video button pulses";
}

TEST_F(ShopTest, WithEveryCharacterOwnedNoRandomPurchaseIsOfferedNorTaken) {
    Menu menu(Player(5000, {1, 2, 3, 4, 5, 6, 7, 8}));
    ShopView* shop = Open(menu);
    EXPECT_FALSE(shop->m_buyButton->activeSelf());
    // -1 means that no character is locked.
    EXPECT_EQ(shop->GetFirstLockedItemID(), -1);
    // The button is hidden and can't be tapped, so the handler is called directly to show that it
    // refuses by itself. A purchase would leave 4000.
    shop->OnBuyRandomClicked();
    menu.world().Seconds(0.5);
    EXPECT_EQ(SavedCoins(), 5000);
    // Nor does the menu's badge promise one.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(shop->gameObject()->transform()->Find("CloseButton")->gameObject()));
    menu.g.RunUntilMenu();
    menu.world().Seconds(0.5);
    EXPECT_FALSE(menu.view()->m_shopNewIcon->activeSelf());
}

TEST_F(ShopTest, AWatchedVideoPaysAThousandCoinsAndRedrawsTheShop) {
    Menu menu(Player(500, {2}));
    ShopView* shop = Open(menu);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(shop->m_rvButton));
    menu.world().Seconds(1.5);
    EXPECT_EQ(menu.gm()->totalCoins, 1500);
    EXPECT_EQ(SavedCoins(), 1500);
    EXPECT_EQ(menu.g.fsm()->currentPhase, game::GamePhase::SHOP);
    const glm::vec4 normal{shop->m_ogBuyButtonColor.r, shop->m_ogBuyButtonColor.g, shop->m_ogBuyButtonColor.b,
                           shop->m_ogBuyButtonColor.a};
    // 500 coins were below the price and 1500 are above it, so the button must lose its grey
    // without the shop being reopened.
    EXPECT_EQ(shop->m_buyButton->GetComponent<engine::Image>()->color, normal) << "the new balance reaches the price";

    // The second video is closed early; had it paid, the balance would be 2500.
    menu.services().SetAdBehaviour(game::AdBehaviour::Close);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(shop->m_rvButton));
    menu.world().Seconds(2.0);
    EXPECT_EQ(SavedCoins(), 1500) << "a video closed early pays nothing";
}

TEST_F(ShopTest, APurchaseStillEndsAfterTheShopIsClosedAndLeavesNoModelInFrontOfTheMenu) {
    Menu menu(Player(1000));
    ShopView* shop = Open(menu);
    shop->OnBuyRandomClicked();
    // Half a second is well inside the spin of about 3.94 s, so the shop closes while the purchase
    // is still being shown.
    menu.world().Seconds(0.5);
    shop->OnCloseButtonClicked();
    EXPECT_EQ(menu.g.fsm()->currentPhase, game::GamePhase::MAIN_MENU);
    // Brings the total to 4.5 s, past the latest end of a full spin (about 4.17 s). The spin must
    // go on running after the close for IsBuying to become false.
    menu.world().Seconds(4.0);
    EXPECT_FALSE(shop->IsBuying());
    // Character 0 and the one bought: closing neither cancels the purchase nor repeats it.
    EXPECT_EQ(Owned().size(), 2u);
    EXPECT_NE(menu.gm()->m_selectedCharacterId, 0);
    // The end of the spin selects a character, which normally puts its model on display; with the
    // shop closed it must not do so.
    EXPECT_EQ(shop->displayedItem.Get(), nullptr);
    EXPECT_TRUE(menu.world().scene().FindObjectsOfType<game::ShopDisplaySpin>().empty());
}

}  // namespace
