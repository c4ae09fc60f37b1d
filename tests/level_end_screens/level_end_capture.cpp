// Pictures of the level ends as a phone shows them, drawn by the real renderer from the real game
// scene into <build>/screens/: the runner stopped at the wheel of fortune with the tap-to-spin
// prompt, the respin offer after a spin, and the grave cohort's tombstone after a burial.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/level_path.h"
#include "game/level_end/grave_platform.h"
#include "game/level_end/wheel_templates.h"
#include "game/ui/wheel_of_fortune_view.h"
#include "tests/game/core/game_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

class LevelEndShots : public screen_capture::CaptureTest {
protected:
    void TearDown() override {
        game::ABTestingManager::currentConfig = m_saved;
        CaptureTest::TearDown();
    }
    game::GameConfig m_saved = game::ABTestingManager::currentConfig;
};

TEST_F(LevelEndShots, TheWheelOfFortuneWithItsPromptAndItsRespinOffer) {
    game_test::GameWorld g({.save = [] { engine::SaveStore::Save<int>("Level", 3); }});
    game::ABTestingManager::currentConfig.rvsConfig.useRvWheelOfFortune = true;
    game::GameManager* gm = g.gm();
    gm->StartGame();
    auto* wheel = gm->spawnedLevel->endPlatform1->GetComponentInChildren<game::WheelOfFortune>();
    ASSERT_TRUE(wheel);
    wheel->m_pickRateData = game::WheelSettings::Get().PickRates({{"SpinAge", 1}});
    game::LevelPath* main = gm->spawnedLevel->path.front();
    const glm::vec3 stop = wheel->transform()->parent()->Find("WheelVolume")->position();
    gm->character->SetPathPosition(main->ClosestDistance(stop) - 6.f, main);
    game::WheelOfFortuneView* view = game::WheelOfFortuneView::Instance();
    ASSERT_TRUE(g.RunUntil([&] { return view->IsInteractive(); }, 5.0));
    g.world.Seconds(0.2);
    Capture(g.world.scene(), "wheel_screen");
    ExpectLaidOutForAPhone(view->gameObject(), "wheel screen");

    view->OnWheelOfFortuneClicked();
    g.world.Seconds(1.2);
    Capture(g.world.scene(), "wheel_spinning");
    ASSERT_TRUE(g.RunUntil([&] { return view->respinOffered(); }, 5.0));
    g.world.Seconds(0.8);
    Capture(g.world.scene(), "wheel_respin");
    ExpectLaidOutForAPhone(view->gameObject(), "wheel respin offer");
}

// The grave cohort: an old runner dies on the row of sections and is buried; the tombstone shows
// the year of birth and of death.
TEST_F(LevelEndShots, TheTombstoneWithBothYearsAfterABurial) {
    engine::DeviceClock::SetYear(2024);
    game_test::GameWorld g({.save = [] { engine::SaveStore::Save<int>("Level", 2); }, .services = [](game::ServicesSettings& s) { s.cohort = "ControlV1.6"; }});
    game::GameManager* gm = g.gm();
    ASSERT_TRUE(gm->spawnedLevel->endPlatformAlt) << "the grave cohort ends on the grave platform";
    gm->StartGame();
    game::LevelPath* main = gm->spawnedLevel->path.front();
    const glm::vec3 start = gm->spawnedLevel->endPlatformAlt->transform()->position();
    gm->character->SetPathPosition(main->ClosestDistance(start) + 9.f, main);
    gm->character->ageMonths = gm->character->m_maxAge - 200;
    g.world.Seconds(0.5);
    Capture(g.world.scene(), "grave_runout");
    ASSERT_TRUE(g.RunUntil([&] { return gm->character->isDead; }, 10.0)) << "the runner did not die of old age";
    // The body lies in the open coffin, the lid drops, the camera turns to the tombstone.
    g.world.Seconds(2.1);
    Capture(g.world.scene(), "grave_body");
    g.world.Seconds(1.4);
    Capture(g.world.scene(), "grave_lid");
    g.world.Seconds(2.9);
    Capture(g.world.scene(), "grave_tombstone");
    auto* grave = gm->spawnedLevel->endPlatformAlt->GetComponentInChildren<game::Grave>();
    ASSERT_TRUE(grave);
    EXPECT_EQ(grave->m_tombstoneYearFrom->text, "2024");
    EXPECT_EQ(grave->m_tombstoneYearTo->text, std::to_string(2024 + 80 + gm->upgradesDeathAgeLevel));
    engine::DeviceClock::ResetForTests();
}

}  // namespace
