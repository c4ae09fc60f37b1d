// Pictures of the game's screens as a phone shows them, drawn by the real renderer (Mesa's software
// GL under Xvfb) from the real game scene: the main menu, the HUD in a run, the end staircase, the
// success screen and the failure screen, written to <build>/screens/. Each shot also checks that
// what the player must read or tap lies on the screen, and that buttons are big enough for a thumb.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/ui/failure_view.h"
#include "game/ui/in_game_view.h"
#include "game/ui/success_view.h"
#include "tests/screens/screen_capture.h"
#include "tests/game/core/game_fixture.h"

namespace {

using screen_capture::CaptureTest;

class ScreenShots : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        m_savedConfig = game::ABTestingManager::currentConfig;
    }
    void TearDown() override {
        game::ABTestingManager::currentConfig = m_savedConfig;
        CaptureTest::TearDown();
    }

    void Shoot(game_test::GameWorld& g, const std::string& name) {
        std::vector<uint8_t> pixels = Capture(g.world.scene(), name);
        ASSERT_FALSE(pixels.empty());
        // A picture, not an empty frame: many distinct colours.
        std::vector<uint32_t> seen;
        for (size_t i = 0; i + 3 < pixels.size() && seen.size() < 64; i += 4 * 97) {
            uint32_t c = pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16;
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
        EXPECT_GE(seen.size(), 16u) << name << " looks blank";
    }

    game::GameConfig m_savedConfig;
};

engine::GameObject* PhaseScreenObject(game::PhaseScreen* s) {
    auto* c = dynamic_cast<engine::Component*>(s);
    return c ? c->gameObject() : nullptr;
}

TEST_F(ScreenShots, AWonLevelAndALostOneFromTheMenuToTheEndScreens) {
    game_test::GameWorld g;
    game::GameManager* gm = g.gm();
    game::ABTestingManager::currentConfig.rvsConfig.useRvGauge = true;

    g.world.Seconds(0.6);
    Shoot(g, "main_menu");
    ExpectLaidOutForAPhone(PhaseScreenObject(g.fsm()->Screen("MainMenuView")), "main menu");

    gm->StartGame();
    g.world.Seconds(2.5);
    Shoot(g, "hud");
    ExpectLaidOutForAPhone(game::InGameView::Instance()->gameObject(), "HUD");

    // Skip ahead to just before the staircase and climb a few steps.
    ASSERT_TRUE(gm->spawnedLevel && gm->character);
    game::LevelPath* main = gm->spawnedLevel->path.front();
    glm::vec3 end = gm->spawnedLevel->transform()->TransformPoint(gm->spawnedLevel->endPlaformPos);
    gm->character->SetPathPosition(std::max(0.f, main->ClosestDistance(end) - 6.f), main);
    gm->AddScore(170 - gm->currentCoins);  // a typical run's 17 coins
    bool climbing = g.RunUntil([&] { return gm->currentMultiplier >= 1.4f || !gm->gameStarted; }, 20.0);
    if (!climbing) ADD_FAILURE() << "the runner did not reach the staircase's third step";
    Shoot(g, "end_staircase");

    // The run ends on the staircase by itself; a stuck runner is sent there.
    if (!g.RunUntil([&] { return !gm->gameStarted; }, 30.0)) {
        ADD_FAILURE() << "the runner did not finish the staircase";
        gm->OnLevelComplete(0.5f);
    }
    game::SuccessView* success = game::SuccessView::Instance();
    ASSERT_TRUE(g.RunUntil([&] { return success->IsInteractive(); }, 30.0)) << "no success screen";
    g.world.Seconds(0.6);
    Shoot(g, "success");
    ExpectLaidOutForAPhone(success->gameObject(), "success");

    success->OnNoThanksClicked();
    g.world.Seconds(1.75);
    Shoot(g, "success_coins");

    g.RunUntilMenu(10.0);
    gm->StartGame();
    g.world.Seconds(1.0);
    gm->NotifyCheckpoint(gm->character->distanceTravelled, 240, 90);
    gm->LevelFail(0.5f, 300, "car");
    game::FailureView* failure = game::FailureView::Instance();
    ASSERT_TRUE(g.RunUntil([&] { return failure->IsInteractive(); }, 5.0)) << "no failure screen";
    g.world.Seconds(1.8);
    Shoot(g, "failure");
    ExpectLaidOutForAPhone(failure->gameObject(), "failure");

    // A later win with the fixed offer: a video to watch, and no thanks once it shows.
    failure->OnNoThanksButtonClicked();
    g.RunUntilMenu(10.0);
    game::ABTestingManager::currentConfig.rvsConfig.useRvGauge = false;
    gm->StartGame();
    gm->AddScore(240 - gm->currentCoins);
    gm->currentMultiplier = 1.5f;
    gm->OnLevelComplete(0.2f);
    ASSERT_TRUE(g.RunUntil([&] { return success->IsInteractive(); }, 5.0)) << "no success screen";
    g.world.Seconds(3.0);
    Shoot(g, "success_offer");
    ExpectLaidOutForAPhone(success->gameObject(), "success offer");
}

}  // namespace
