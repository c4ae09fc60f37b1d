// Pictures of the main menu as a returning player sees it, drawn by the real renderer (Mesa's
// software GL under Xvfb) from the real game scene and written to <build>/screens/: the upgrade
// cards in their coin and video states with the start-younger offer and the balance, the boy/girl
// switch of games without the shop with a maxed card, and the development panel (also after its
// "Play level" control built level 5). Each shot also
// checks that every label and button lies on the screen and that buttons are big enough for a thumb.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "game/core/character.h"
#include "game/ui/main_menu.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "tests/screens/screen_capture.h"
#include "tests/game/ui/menu_fixture.h"

namespace {

class MenuShots : public screen_capture::CaptureTest {
protected:
    void Shoot(menu_test::Menu& menu, const std::string& name) {
        ASSERT_FALSE(Capture(menu.world().scene(), name).empty());
        ExpectLaidOutForAPhone(menu.view()->gameObject(), name);
    }
};

TEST_F(MenuShots, AReturningPlayersMenuWithUpgradesOffersAndThePanel) {
    {
        menu_test::MenuOptions o;
        o.savedLevel = 3;
        o.coins = 120;
        menu_test::Menu menu(o);
        menu.gm()->upgradesMultiplierLevel = 2;
        menu.gm()->character->ageMonths = 150;
        menu.Enter();
        menu.world().Seconds(0.6);
        Shoot(menu, "main_menu_upgrades");

        menu.view()->OpenDebugMenu();
        menu.world().Frame();
        Shoot(menu, "main_menu_debug");

        // "Play level" on, then the field's plus button up to 5: each step rebuilds, the last wins.
        engine::Transform* row = menu.view()->mainButtons->transform()->Find("LevelOverride");
        ASSERT_TRUE(row);
        row->Find("LevelOverrideToggle")->gameObject()->GetComponent<engine::Toggle>()->OnPointerClick();
        engine::Button* plus = row->Find("GameLevel/GameLevelPlus")->gameObject()->GetComponent<engine::Button>();
        for (int i = 0; i < 5; ++i) plus->OnPointerClick();
        menu.g.RunUntilMenu();
        menu.world().Seconds(0.6);
        EXPECT_EQ(menu.gm()->currentLevel, 5);
        EXPECT_EQ(menu.gm()->builtLevelName(), "Level5");
        Shoot(menu, "main_menu_debug_play_level_5");
        menu.view()->CloseDebugMenu();
        menu.world().Frame();
        Shoot(menu, "main_menu_level_5");
    }
    {
        menu_test::MenuOptions o;
        o.savedLevel = 7;
        o.coins = 40;
        o.flags = [](game::GameConfig& c) {
            c.shopConfig.useCharactersShop = false;
            c.obstaclesConfig.useFixedStairs = true;
        };
        menu_test::Menu menu(o);
        menu.gm()->upgradesDeathAgeLevel = menu.upgrades()->LevelCount(game::UpgradeType::DEATHAGE) - 1;
        menu.Enter();
        menu.world().Seconds(0.6);
        Shoot(menu, "main_menu_no_shop");
    }
    {
        // A player whose closed game still owed coins, then one whose progress is not being kept.
        menu_test::Menu menu(menu_test::RewardOwed(100, 23, 2));
        menu.world().Seconds(0.6);
        Shoot(menu, "main_menu_reward_paid");
        engine::Storage::Get().SetPlatformTrouble(engine::StoreTrouble::ReadOnly);
        menu.world().Seconds(0.2);
        Shoot(menu, "main_menu_save_read_only");
        engine::Storage::Get().SetPlatformTrouble(engine::StoreTrouble::None);
    }
}

}  // namespace
