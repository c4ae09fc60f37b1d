#pragma once
// A tour of every screen a player reads, in the real game scene, for the suites that look at what
// is shown: a returning player's menu, the settings pop-up, the shop, an advert, a run waiting at a
// gate at the road's edge, the wheel of fortune and its respin offer, old age close, the end
// staircase, both designs of the success screen, and the failure screen. `at(stop)` is called at
// each stop with the picture settled.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/level_end/end_platform.h"
#include "game/level_end/wheel_of_fortune.h"
#include "game/level_end/wheel_templates.h"
#include "game/core/character.h"
#include "game/services/brinekit.h"
#include "game/services/localization.h"
#include "game/track/obstacle.h"
#include "game/ui/failure_view.h"
#include "game/ui/gradual_unlock_view.h"
#include "game/ui/main_menu.h"
#include "game/ui/settings_panel.h"
#include "game/ui/shop_view.h"
#include "game/ui/success_view.h"
#include "game/ui/wheel_of_fortune_view.h"
#include "tests/game/core/game_fixture.h"

namespace screen_tour {

inline const std::vector<std::string>& Stops() {
    static const std::vector<std::string> stops = {"menu",      "settings",      "shop",           "advert",
                                                   "gate_wait", "old_age",       "wheel",          "wheel_respin",
                                                   "staircase", "success_gauge", "gradual_unlock", "success_offer",
                                                   "failure"};
    return stops;
}

using Visit = std::function<void(game_test::GameWorld& g, const std::string& stop)>;

namespace detail {

// Puts the front runner `before` metres short of a point of the main road.
inline void RunUpTo(game_test::GameWorld& g, glm::vec3 point, float before) {
    game::GameManager* gm = g.gm();
    game::LevelPath* main = gm->spawnedLevel->path.front();
    gm->character->SetPathPosition(std::max(0.f, main->ClosestDistance(point) - before), main);
}

// The gate row nearest the start that lies ahead of the runner on the main road.
inline game::Obstacle* FirstGateAhead(game_test::GameWorld& g) {
    game::GameManager* gm = g.gm();
    game::LevelPath* main = gm->spawnedLevel->path.front();
    game::Obstacle* best = nullptr;
    float bestAt = 1e30f;
    for (game::Obstacle* gate : g.world.scene().FindObjectsOfType<game::Obstacle>()) {
        const float at = main->ClosestDistance(gate->transform()->position());
        if (at > gm->character->distanceTravelled + 8.f && at < bestAt) best = gate, bestAt = at;
    }
    return best;
}

// From the success screen's pay-out back to the menu; the gradual unlock, when it comes, is seen
// at `at` and let go.
inline void BackToMenu(game_test::GameWorld& g, const Visit* at) {
    game::GradualUnlockView* unlock = game::GradualUnlockView::Instance();
    const bool unlocking = g.RunUntil([&] { return (unlock && unlock->IsInteractive()) || (g.fsm()->currentPhase == game::GamePhase::MAIN_MENU && !g.gm()->IsBuildingLevel()); }, 15.0);
    if (unlocking && unlock && unlock->IsInteractive()) {
        g.world.Seconds(3.2);  // the lose-it button shows after 3 s
        if (at) (*at)(g, "gradual_unlock");
        unlock->OnLoseItButtonClicked();
    } else if (at) {
        ADD_FAILURE() << "no gradual unlock after the win";
    }
    g.RunUntilMenu(15.0);
}

// Runs the level to its end screens with the runner taken to the staircase.
inline void FinishLevel(game_test::GameWorld& g) {
    game::GameManager* gm = g.gm();
    const glm::vec3 end = gm->spawnedLevel->transform()->TransformPoint(gm->spawnedLevel->endPlaformPos);
    if (gm->character && !gm->character->State<game::EndRun>().inEnd) RunUpTo(g, end, 6.f);
    if (!g.RunUntil([&] { return !gm->gameStarted; }, 40.0)) gm->OnLevelComplete(0.5f);
}

}  // namespace detail

// Plays the tour in the current language. The cohort's flags are put back afterwards.
inline void Tour(const Visit& at) {
    const game::GameConfig saved = game::ABTestingManager::currentConfig;
    engine::Random::Seed(5);  // every shape and language plays the same tour
    game_test::GameWorld g({.save = [] {
        engine::SaveStore::Save<int>("Level", 5);
        engine::SaveStore::Save<int>("Coins", 1500);
    }});
    game::GameConfig& flags = game::ABTestingManager::currentConfig;
    flags.rvsConfig.useRvWheelOfFortune = true;
    flags.rvsConfig.useRvGauge = true;
    flags.shopConfig.useCharactersShop = true;
    game::GameManager* gm = g.gm();
    g.fsm()->ChangePhase(game::GamePhase::MAIN_MENU);
    g.world.Seconds(0.8);
    at(g, "menu");

    auto buttons = g.world.scene().FindObjectsOfType<game::quillon::visual::ui::SettingsButton>();
    if (!buttons.empty()) buttons.front()->OnButtonClicked();
    g.world.Seconds(0.6);
    at(g, "settings");
    if (auto* popup = game::quillon::visual::ui::PopUpSettings::Instance()) popup->Hide();
    g.world.Seconds(0.4);

    game::MainMenuView::Instance()->OnShopButtonClicked();
    g.world.Seconds(0.8);
    at(g, "shop");
    game::ShopView::Instance()->OnCloseButtonClicked();
    g.RunUntilMenu();
    g.world.Seconds(0.5);

    game::Brinekit::ShowRewardedVideo([](bool) {}, "tour");
    g.world.Seconds(0.3);
    at(g, "advert");
    g.world.Seconds(1.5);

    // A gate at the road's edge: the label there is what a steering player sees least of.
    gm->StartGame();
    g.world.Seconds(0.5);
    game::Character* runner = gm->character;
    auto waitAtNextGate = [&](float side, int age) {
        game::Obstacle* gate = detail::FirstGateAhead(g);
        if (!gate) return ADD_FAILURE() << "no gate row ahead on level " << gm->currentLevel, void();
        if (game::Obstacle* at = runner->State<game::GateRunner>().currentObstacle) game::GateRunner::ExitObstacle(*runner, at);
        detail::RunUpTo(g, gate->transform()->position(), 7.f);
        runner->rotateY->SetLocalPositionX(side);
        runner->xPos = side;
        runner->ageMonths = age;
        EXPECT_TRUE(g.RunUntil([&] { return runner->timeTicking; }, 6.0)) << "the runner did not stop at a gate";
    };
    waitAtNextGate(runner->edgeValueMax, 100);
    g.world.Seconds(1.0);
    at(g, "gate_wait");
    // Old age close while waiting at the next row: the label's warning.
    waitAtNextGate(0.f, runner->m_maxAge - 45);
    g.world.Seconds(0.8);
    at(g, "old_age");
    if (game::Obstacle* gate = runner->State<game::GateRunner>().currentObstacle) game::GateRunner::ExitObstacle(*runner, gate);
    runner->ageMonths = 300;

    // On to the wheel: its prompt, and the respin offer after a first spin.
    game::WheelOfFortuneView* wheelView = game::WheelOfFortuneView::Instance();
    auto* wheel = gm->spawnedLevel->endPlatform1->GetComponentInChildren<game::WheelOfFortune>();
    if (wheel) {
        wheel->m_pickRateData = game::WheelSettings::Get().PickRates({{"SpinAge", 1}});
        detail::RunUpTo(g, wheel->transform()->parent()->Find("WheelVolume")->position(), 6.f);
        EXPECT_TRUE(g.RunUntil([&] { return wheelView->IsInteractive(); }, 6.0)) << "no wheel";
        g.world.Seconds(0.3);
        at(g, "wheel");
        wheelView->OnWheelOfFortuneClicked();
        EXPECT_TRUE(g.RunUntil([&] { return wheelView->respinOffered(); }, 6.0)) << "no respin offer";
        g.world.Seconds(0.8);
        at(g, "wheel_respin");
        wheelView->OnNoThanksClicked();
        EXPECT_TRUE(g.RunUntil([&] { return !wheelView->visible() && runner->startedRunning; }, 6.0));
        g.world.Seconds(0.5);
    } else {
        ADD_FAILURE() << "level " << gm->currentLevel << " has no wheel";
    }

    runner->ageMonths = 100;
    runner->m_maxAge = 3000;  // old enough to climb past the middle steps
    const glm::vec3 end = gm->spawnedLevel->transform()->TransformPoint(gm->spawnedLevel->endPlaformPos);
    detail::RunUpTo(g, end, 6.f);
    gm->AddScore(170 - gm->currentCoins);
    EXPECT_TRUE(g.RunUntil([&] { return gm->currentMultiplier >= 1.4f || !gm->gameStarted; }, 20.0)) << "no staircase";
    at(g, "staircase");
    detail::FinishLevel(g);
    game::SuccessView* success = game::SuccessView::Instance();
    EXPECT_TRUE(g.RunUntil([&] { return success->IsInteractive(); }, 30.0)) << "no success screen";
    g.world.Seconds(3.2);  // the no-thanks button shows after 3 s
    at(g, "success_gauge");
    success->OnNoThanksClicked();
    detail::BackToMenu(g, &at);

    flags.rvsConfig.useRvGauge = false;
    gm->StartGame();
    g.world.Seconds(0.5);
    gm->AddScore(240 - gm->currentCoins);
    gm->currentMultiplier = 1.5f;
    gm->OnLevelComplete(0.2f);
    EXPECT_TRUE(g.RunUntil([&] { return success->IsInteractive(); }, 10.0)) << "no success screen";
    g.world.Seconds(3.2);
    at(g, "success_offer");
    success->OnNoThanksClicked();
    detail::BackToMenu(g, nullptr);

    gm->StartGame();
    g.world.Seconds(1.0);
    gm->NotifyCheckpoint(gm->character->distanceTravelled, 240, 90);
    gm->LevelFail(0.5f, 300, "car");
    game::FailureView* failure = game::FailureView::Instance();
    EXPECT_TRUE(g.RunUntil([&] { return failure->IsInteractive(); }, 6.0)) << "no failure screen";
    g.world.Seconds(1.8);
    at(g, "failure");
    game::ABTestingManager::currentConfig = saved;
}

}  // namespace screen_tour
