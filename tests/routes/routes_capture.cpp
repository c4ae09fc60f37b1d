// Pictures of the track's branches and climbs, drawn by the real renderer (Mesa's software GL
// under Xvfb) from the real game scene while the autoplay bot runs the shipped layouts, written to
// <build>/screens/: a fork ahead, the partner waiting on the side track, a line of babies, a ride
// up an escalator and a wall climb on its blocks in the climbing cohort.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/random.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/autoplay.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/track/escalator.h"
#include "game/track/gate_climb.h"
#include "tests/game/core/game_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

class RouteShots : public screen_capture::CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        m_savedConfig = game::ABTestingManager::currentConfig;
    }
    void TearDown() override {
        game::Autoplay::enabled = false;
        game::ABTestingManager::currentConfig = m_savedConfig;
        CaptureTest::TearDown();
    }

    // The shipped layout as the first level, the bot playing from the start.
    static std::unique_ptr<game_test::GameWorld> Play(const std::string& layout, std::optional<std::string> cohort = {}) {
        engine::Random::Seed(1);
        game_test::GameOptions o;
        o.settings = [layout](game::GameSettings& s) { s.levelNamesRedZone = {layout}; };
        o.cohort = cohort;
        auto g = std::make_unique<game_test::GameWorld>(o);
        game::Autoplay::enabled = true;
        g->gm()->StartGame();
        return g;
    }

    static bool RunUntil(game_test::GameWorld& g, const std::function<bool()>& done, double limit) { return g.RunUntil(done, limit); }

    void Shoot(game_test::GameWorld& g, const std::string& name) { EXPECT_FALSE(Capture(g.world.scene(), name).empty()) << name; }

    game::GameConfig m_savedConfig;
};

game::Character* Front(game_test::GameWorld& g) {
    game::GameManager* gm = g.gm();
    return gm->runnerStack.empty() ? nullptr : static_cast<game::Character*>(gm->runnerStack.front());
}

bool OnLevelPath(game_test::GameWorld& g, int index) {
    game::Character* c = Front(g);
    const auto& paths = g.gm()->spawnedLevel->path;
    return c && size_t(index) < paths.size() && c->myPath == paths[size_t(index)];
}

TEST_F(RouteShots, AForkThePartnersSideTrackBabiesAnEscalatorAndAWallClimb) {
    {
        auto g = Play("Level11");
        ASSERT_TRUE(RunUntil(*g, [&] { return Front(*g)->distanceTravelled > 49.f; }, 30.0));
        Shoot(*g, "route_fork");
        ASSERT_TRUE(RunUntil(*g, [&] { return !OnLevelPath(*g, 0); }, 10.0)) << "the bot took a branch";
        g->world.Seconds(1.2);
        Shoot(*g, "route_fork_branch");
    }
    {
        auto g = Play("Level12");
        // The offer: the button, its arrow and the blinking sign, while a video is available.
        ASSERT_TRUE(RunUntil(*g, [&] { return Front(*g)->distanceTravelled > 47.f; }, 30.0));
        Shoot(*g, "route_partner_offer");
        // On the side track's own path, nearing the partner.
        ASSERT_TRUE(RunUntil(*g, [&] { return !OnLevelPath(*g, 0) && Front(*g)->distanceTravelled > 18.f; }, 40.0));
        Shoot(*g, "route_partner_side_track");
        ASSERT_TRUE(RunUntil(*g, [&] { return g->gm()->runnerStack.size() == 2; }, 10.0)) << "the newborn joined";
        g->world.Seconds(0.5);
        Shoot(*g, "route_partner_newborn");
    }
    {
        auto g = Play("Level13");
        ASSERT_TRUE(RunUntil(*g, [&] { return g->gm()->runnerStack.size() >= 4; }, 40.0)) << "three babies joined";
        g->world.Seconds(1.0);
        Shoot(*g, "route_baby_stack");
    }
    {
        auto g = Play("Level14");
        ASSERT_TRUE(RunUntil(*g, [&] { return Front(*g)->State<game::EscalatorRide>().moveUpEscalator && Front(*g)->rotateY->localPosition().y > 2.f; }, 30.0));
        Shoot(*g, "route_escalator");
    }
    {
        auto g = Play("Level14", "ControlV1.6");  // the climbing-wall cohort
        ASSERT_TRUE(RunUntil(*g, [&] { return Front(*g)->State<game::ClimbGear>().stepsList.size() >= 4; }, 30.0)) << "a wall climb laid blocks";
        Shoot(*g, "route_wall_climb");
    }
}

}  // namespace
