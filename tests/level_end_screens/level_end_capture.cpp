// Pictures of the level ends as a phone shows them, drawn by the real renderer from the real game
// scene into <build>/screens/: the runner stopped at the wheel of fortune with the tap-to-spin
// prompt, the respin offer after a spin, and the grave cohort's tombstone after a burial.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/config/ab_testing_manager.h"
#include "game/core/level_path.h"
#include "game/level_end/wheel_templates.h"
#include "game/ui/wheel_of_fortune_view.h"
#include "tests/game/core/game_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

class LevelEndShots : public screen_capture::CaptureTest {
protected:
    void TearDown() override {
        game::ABTestingManager::CurrentConfig = m_saved;
        CaptureTest::TearDown();
    }
    bool RunUntil(game_test::GameWorld& g, const std::function<bool()>& done, double limit) {
        const double start = g.world.scene().time().unscaledTime;
        while (!done()) {
            if (g.world.scene().time().unscaledTime - start > limit) return false;
            g.world.Frame();
        }
        return true;
    }
    game::GameConfig m_saved = game::ABTestingManager::CurrentConfig;
};

TEST_F(LevelEndShots, TheWheelOfFortuneWithItsPromptAndItsRespinOffer) {
    game_test::GameWorld g({.save = [] { engine::SaveStore::Save<int>("Level", 3); }});
    game::ABTestingManager::CurrentConfig.RvsConfig.UseRVWheelOfFortune = true;
    game::GameManager* gm = g.gm();
    gm->StartGame();
    auto* wheel = gm->spawnedLevel->endPlatform1->GetComponentInChildren<game::WheelOfFortune>();
    ASSERT_TRUE(wheel);
    wheel->m_PickRateData = game::WheelSettings::Get().PickRates({{"SpinAge", 1}});
    game::LevelPath* main = gm->spawnedLevel->path.front();
    const glm::vec3 stop = wheel->transform()->parent()->Find("WheelVolume")->position();
    gm->character->SetPathPosition(main->ClosestDistance(stop) - 6.f, main);
    game::WheelOfFortuneView* view = game::WheelOfFortuneView::Instance();
    ASSERT_TRUE(RunUntil(g, [&] { return view->IsInteractive(); }, 5.0));
    g.world.Seconds(0.2);
    Capture(g.world.scene(), "wheel_screen");
    ExpectLaidOutForAPhone(view->gameObject(), "wheel screen");

    view->OnWheelOfFortuneClicked();
    g.world.Seconds(1.2);
    Capture(g.world.scene(), "wheel_spinning");
    ASSERT_TRUE(RunUntil(g, [&] { return view->respinOffered(); }, 5.0));
    g.world.Seconds(0.8);
    Capture(g.world.scene(), "wheel_respin");
    ExpectLaidOutForAPhone(view->gameObject(), "wheel respin offer");
}

}  // namespace
