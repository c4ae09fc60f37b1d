// Pictures of the main menu as a returning player sees it, drawn by the real renderer (Mesa's
// software GL under Xvfb) from the real game scene and written to <build>/screens/: the upgrade
// cards in their coin and video states with the start-younger offer and the balance, the boy/girl
// switch of games without the shop with a maxed card, and the development panel. Each shot also
// checks that every label and button lies on the screen and that buttons are big enough for a thumb.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/runner/character.h"
#include "game/ui/main_menu.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "tests/game/ui/menu_fixture.h"

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr float kMinButtonPixels = 100.f;  // about 8 mm on a 6-inch phone

std::filesystem::path ShotDir() { return std::filesystem::path(AGESPRINT_BUILD_DIR) / "screens"; }

class MenuShots : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_context.Create(kW, kH)) GTEST_SKIP() << "No X server could be started (no DISPLAY, or Xvfb missing)";
        ASSERT_TRUE(m_renderer.Init());
        engine::Screen::SetSize(m_context.width(), m_context.height());
        engine::QualitySettings::SetLevel(2);
        std::filesystem::create_directories(ShotDir());
    }
    void TearDown() override {
        engine::Screen::ResetForTests();
        engine::QualitySettings::ResetForTests();
    }

    void Shoot(menu_test::Menu& menu, const std::string& name) {
        int w = m_context.width(), h = m_context.height();
        m_renderer.Render(menu.world().scene(), w, h);
        std::filesystem::path file = ShotDir() / (name + ".png");
        ASSERT_TRUE(render::WritePng(file.string(), w, h, m_renderer.ReadPixels(w, h))) << file;
        ExpectLaidOutForAPhone(menu.view()->gameObject(), name);
    }

    // Everything the player can read or tap lies on the screen; what takes taps is big enough.
    static void ExpectLaidOutForAPhone(engine::GameObject* screen, const std::string& name) {
        const engine::UIRect frame{{-1.f, -1.f}, {float(kW) + 1.f, float(kH) + 1.f}};
        auto inside = [&](const engine::UIRect& r) { return frame.Contains(r.min) && frame.Contains(r.max); };
        for (engine::Text* t : screen->GetComponentsInChildren<engine::Text>()) {
            if (t->DisplayText().empty() || t->EffectiveAlpha() <= 0.01f) continue;
            EXPECT_TRUE(inside(t->GetComponent<engine::RectTransform>()->ScreenRect())) << name << ": label " << t->text;
        }
        for (engine::Button* b : screen->GetComponentsInChildren<engine::Button>()) {
            engine::UIRect r = b->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_TRUE(inside(r)) << name << ": button " << b->gameObject()->name;
            if (b->IsInteractable()) {
                EXPECT_GE(std::min(r.width(), r.height()), kMinButtonPixels) << name << ": " << b->gameObject()->name;
            }
        }
    }

    render::HiddenGlContext m_context;
    render::Renderer m_renderer;
};

TEST_F(MenuShots, AReturningPlayersMenuWithUpgradesOffersAndThePanel) {
    {
        menu_test::MenuOptions o;
        o.savedLevel = 3;
        o.coins = 120;
        menu_test::Menu menu(o);
        menu.gm()->Upgrades_MultiplierLevel = 2;
        menu.gm()->character->ageMonths = 150;
        menu.Enter();
        menu.world().Seconds(0.6);
        Shoot(menu, "main_menu_upgrades");

        menu.view()->OpenDebugMenu();
        menu.world().Frame();
        Shoot(menu, "main_menu_debug");
    }
    {
        menu_test::MenuOptions o;
        o.savedLevel = 7;
        o.coins = 40;
        o.flags = [](game::GameConfig& c) {
            c.ShopConfig.UseCharactersShop = false;
            c.ObstaclesConfig.UseFixedStairs = true;
        };
        menu_test::Menu menu(o);
        menu.gm()->Upgrades_DeathAgeLevel = menu.upgrades()->LevelCount(game::UpgradeType::DEATHAGE) - 1;
        menu.Enter();
        menu.world().Seconds(0.6);
        Shoot(menu, "main_menu_no_shop");
    }
}

}  // namespace
