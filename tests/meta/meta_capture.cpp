// Pictures of what brings a player back between levels, drawn by the real renderer (Mesa's software
// GL under Xvfb) from the real game scene and written to <build>/screens/: the nine characters side
// by side at phone size, the shop with owned and locked characters, the gradual unlock at 60 % and
// at 100 %, the fortune cookie with its three boosts, and the settings pop-up. Each screen shot also
// checks that its labels and buttons lie on the screen and that buttons are big enough for a thumb.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/config/remote_config_loader.h"
#include "game/core/fsm_manager.h"
#include "game/meta/chinese_cookie_manager.h"
#include "game/meta/cookie_screen.h"
#include "game/ui/gradual_unlock_view.h"
#include "game/ui/settings_panel.h"
#include "game/ui/shop_view.h"
#include "tests/game/ui/menu_fixture.h"
#include "tests/game/ui/screens_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

using menu_test::Menu;
using menu_test::MenuOptions;

// Each test builds a menu or a set of screens from a saved game, drives it through the game's own
// calls and button taps until the wanted state is up, and then captures the scene under a fixed
// name. Shoot joins the capture with the layout check, RunUntil steps the menu's world until a
// condition holds or the limit runs out, and Returning makes the save that the menu starts from.
// Each test lets the world run for a while before a capture, so that what was just opened or
// placed has come up.
class MetaShots : public screen_capture::CaptureTest {
protected:
    void Shoot(Menu& menu, const std::string& name, engine::GameObject* screen) {
        // An empty result from Capture counts as a failure and leaves Shoot before the layout
        // check.
        ASSERT_FALSE(Capture(menu.world().scene(), name).empty());
        // A null screen stands for a picture without a layout to check, such as the row of
        // characters.
        if (screen) ExpectLaidOutForAPhone(screen, name);
    }
    static bool RunUntil(Menu& menu, const std::function<bool()>& done, double limit) { return menu.world().RunUntil(done, limit); }
    static MenuOptions Returning(int level, int coins) {
        MenuOptions o;
        o.savedLevel = level;
        o.coins = coins;
        return o;
    }
};

TEST_F(MetaShots, TheNineCharactersSideBySide) {
    Menu menu(Returning(3, 0));
    game::ShopView* shop = game::ShopView::Instance();
    auto* camera = dynamic_cast<engine::Component*>(menu.gm()->m_mainCamera.Get());
    ASSERT_TRUE(shop && camera);
    menu.gm()->SetShopCam(engine::Color{0.47f, 0.75f, 1.f, 1.f});
    // Without this the menu would still be up when the picture is taken.
    menu.view()->HideInstant();
    const int count = int(shop->itemDisplayTemplates.size());
    ASSERT_GE(count, 9);
    for (int i = 0; i < count; ++i) {
        // Five characters go in the upper row and the rest in the lower: with a count of 9, i = 7
        // gives row 1, col 2 and inRow 4.
        const int row = i < 5 ? 0 : 1, col = i < 5 ? i : i - 5, inRow = row == 0 ? 5 : count - 5;
        engine::GameObject* g = engine::Instantiate(shop->itemDisplayTemplates[size_t(i)], camera->transform());
        // With a spin of 0 the time that passes below can't turn a character away from the angles
        // set here.
        g->GetComponent<game::ShopDisplaySpin>()->degreesPerSecond = 0;
        // Positions are local to the camera, and each row is centred on its axis: of five, the
        // outer two lie at (0 - 2) * 1.15 = -2.3 and at 2.3; of four, at -1.725 and 1.725.
        g->transform()->SetLocalPosition({(float(col) - float(inRow - 1) * 0.5f) * 1.15f, row == 0 ? 0.4f : -2.2f, 9.5f});
        g->transform()->SetLocalEulerAngles({22.f, 160.f, 0.f});
    }
    menu.world().Seconds(0.3);
    Shoot(menu, "characters_lineup", nullptr);
}

TEST_F(MetaShots, TheShopWithOwnedAndLockedCharacters) {
    Menu menu(Returning(4, 1450));
    // The two characters are unlocked before one of them is selected and before the shop opens, so
    // the shop opens on its final state.
    for (int id : {2, 5}) menu.gm()->UnlockItem(id);
    menu.gm()->SetSelectedCharacter(5);
    menu.view()->OnShopButtonClicked();
    menu.world().Seconds(0.6);
    game::ShopView* shop = game::ShopView::Instance();
    ASSERT_TRUE(shop->IsInteractive());
    Shoot(menu, "shop", shop->gameObject());
}

TEST_F(MetaShots, TheGradualUnlockAtSixtyAndAtOneHundredPercent) {
    // Wins that take the player to levels 4 and 6, as a run ends on the staircase.
    for (int won : {3, 5}) {
        screens_test::ScreenOptions o;
        o.savedLevel = won;
        screens_test::Screens screens(o);
        // The config is static state that outlives a pass, so it is set in each pass, after
        // Screens is built and before the run starts.
        game::ABTestingManager::currentConfig.shopConfig.useCharactersShop = true;
        game::GradualUnlockView* unlock = game::GradualUnlockView::Instance();
        screens.gm()->StartGame();
        screens.Win(400, 1.6f);
        ASSERT_TRUE(screens.success()->IsInteractive());
        // Declining on the success screen leads on to the unlock view, which then has up to 8
        // seconds to take input.
        screens.success()->OnNoThanksClicked();
        ASSERT_TRUE(screens.RunUntil([&] { return unlock->IsInteractive(); }, 8.0));
        const std::string name = won == 3 ? "gradual_unlock_60" : "gradual_unlock_100";
        // At 60 % the bar has to stop filling before its label can be read; at 100 % the lose-it
        // button marks the end, with the get-it button up beside it.
        if (won == 3) {
            ASSERT_TRUE(screens.RunUntil([&] { return !unlock->isFilling; }, 3.0));
            EXPECT_EQ(unlock->m_percentLabel->text, "60%");
        } else {
            ASSERT_TRUE(screens.RunUntil([&] { return unlock->m_loseItButton->activeSelf(); }, 6.0));
            EXPECT_TRUE(unlock->m_getItButtonRv->activeSelf());
        }
        screens.world().Frames(2);
        // Capture and check are called directly, because Shoot takes a Menu and this test runs on
        // Screens.
        ASSERT_FALSE(Capture(screens.world().scene(), name).empty());
        ExpectLaidOutForAPhone(unlock->gameObject(), name);
    }
}

TEST_F(MetaShots, TheFortuneCookieWithItsThreeBoosts) {
    Menu menu(Returning(4, 300));
    game::RemoteConfigLoader::cookieConfig.enabled = true;
    game::ChineseCookieManager* cookies = game::ChineseCookieManager::Instance();
    // Set by the callback given to ShowCookieScreen. It must still be false once all boosts are
    // in, which shows that the screen has not closed itself.
    bool closed = false;
    cookies->ShowCookieScreen([&] { closed = true; });
    menu.world().Seconds(0.5);
    game::CookieScreen* screen = menu.world().scene().FindObjectOfType<game::CookieScreen>();
    ASSERT_TRUE(screen);
    Shoot(menu, "cookie_closed", screen->transform()->parent()->gameObject());
    ASSERT_TRUE(game::ScreenAutoplay::Tap(screen->m_freeCookieButton));
    // The button for more is tapped only once the no-thanks button is up, which the first tap
    // brings about after a while.
    ASSERT_TRUE(RunUntil(menu, [&] { return screen->m_noThanksButton->activeSelf(); }, 5.0));
    ASSERT_TRUE(game::ScreenAutoplay::Tap(screen->m_getMoreButton));
    ASSERT_TRUE(RunUntil(menu, [&] { return screen->boostCount == 3; }, 8.0));
    menu.world().Seconds(0.8);
    EXPECT_FALSE(closed);
    Shoot(menu, "cookie_screen", screen->transform()->parent()->gameObject());
}

TEST_F(MetaShots, TheSettingsPopUp) {
    Menu menu(Returning(3, 300));
    engine::GameObject* button = menu.world().scene().Find("SettingsButton");
    ASSERT_TRUE(button);
    // Tapping the button found in the scene, rather than opening the pop-up directly, also tests
    // that the button leads to it.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(button));
    menu.world().Seconds(0.5);
    auto* popUp = game::quillon::visual::ui::PopUpSettings::Instance();
    // The null test comes first, so a pop-up that was never made fails here instead of being
    // dereferenced.
    ASSERT_TRUE(popUp && popUp->IsInteractive());
    Shoot(menu, "settings_popup", popUp->gameObject());
}

}  // namespace
