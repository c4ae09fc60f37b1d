// Pictures of the road's hazards and machines as a phone shows them, drawn by the real renderer
// under Xvfb from a small tour layout of our own: a car crossing the road, a jump section, a bridge
// while it builds, the red zone, the cash machine filling its bar and the vending machine's screen,
// written to <build>/screens/. The vending machine's screen must also fit a phone.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/tween.h"
#include "game/core/autoplay.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/track/bridge.h"
#include "game/track/cars_obstacle.h"
#include "game/track/jump_pads.h"
#include "game/track/roadside_machines.h"
#include "tests/game/core/game_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

namespace fs = std::filesystem;

// The shipped data with the tour as its only level.
fs::path TourData() {
    fs::path dir = fs::temp_directory_path() / ("agesprint_hazard_tour_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(AGESPRINT_DATA_DIR, dir, fs::copy_options::recursive);
    fs::copy(fs::path(AGESPRINT_DATA_DIR).parent_path() / "tests/screens/fixtures/HazardTour.json", dir / "levels/LevelsRedZone/HazardTour.json");
    return dir;
}

class HazardShots : public screen_capture::CaptureTest {
protected:
    void Shoot(game_test::GameWorld& g, const std::string& name) { ASSERT_FALSE(Capture(g.world.scene(), name).empty()) << name; }

    static bool RunUntil(game_test::GameWorld& g, const std::function<bool()>& done, double limit) { return g.RunUntil(done, limit); }

    // Puts the front runner at `distance` along the main path, `x` to the side.
    static void Teleport(game::GameManager* gm, float distance, float x) {
        game::Character* c = gm->character;
        c->SetPathPosition(distance, gm->spawnedLevel->path.front());
        c->rotateY->SetLocalPositionX(x);
        c->xPos = x;
    }

    // Stops the front runner where it is (a picture waiting for something to come by).
    static void Hold(game::GameManager* gm, bool hold) {
        engine::TweenManager::Get().KillById(game::Character::kSpeedTweenId);
        gm->character->speedForward = hold ? 0.f : gm->character->speedOg;
    }

    template <class T>
    static T* Find(game_test::GameWorld& g) {
        return g.world.scene().FindObjectOfType<T>();
    }
};

TEST_F(HazardShots, ACarCrossingAJumpABridgeTheRedZoneAndTheMachines) {
    const fs::path data = TourData();
    game_test::GameWorld g({.dataDir = data, .settings = [](game::GameSettings& s) { s.levelNamesRedZone = {"HazardTour"}; }});
    game::GameManager* gm = g.gm();
    gm->ChangeCoins(150 - gm->totalCoins);
    gm->StartGame();
    g.world.Seconds(0.5);
    game::Character* runner = gm->character;

    // A car on the road just ahead of the waiting runner; then the bot plays on.
    auto* cars = Find<game::CarsObstacle>(g);
    ASSERT_TRUE(cars);
    Teleport(gm, 17.f, -1.6f);
    Hold(gm, true);
    ASSERT_TRUE(RunUntil(g, [&] {
        glm::vec3 at;
        return cars->Forecast(0, 0.f, &at) && std::fabs(cars->transform()->InverseTransformPoint(at).x) < 0.8f;
    }, 8.0)) << "no car came by";
    Shoot(g, "hazard_car_crossing");
    Hold(gm, false);
    game::Autoplay::enabled = true;

    ASSERT_TRUE(RunUntil(g, [&] { return runner->State<game::JumpRun>().jumpingMode && runner->rotateY->localPosition().y > 1.f; }, 10.0))
        << "no jump (dead: " << runner->isDead << ")";
    Shoot(g, "hazard_jump_section");

    auto* bridge = Find<game::Bridge>(g);
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(RunUntil(g, [&] { return bridge->activated(); }, 10.0)) << "the button was not pressed (dead: " << runner->isDead << ")";
    g.world.Seconds(0.45);
    Shoot(g, "hazard_bridge_building");

    ASSERT_TRUE(RunUntil(g, [&] { return runner->distanceTravelled > 128.f; }, 10.0)) << "dead: " << runner->isDead;
    Shoot(g, "hazard_red_zone");

    auto* atm = Find<game::ATMScript>(g);
    ASSERT_TRUE(atm);
    ASSERT_TRUE(RunUntil(g, [&] { return atm->Fill() > 0.5f; }, 20.0)) << "the bar did not fill (dead: " << runner->isDead << ")";
    Shoot(g, "hazard_atm");

    auto* dispenser = Find<game::ItemDispenser>(g);
    ASSERT_TRUE(dispenser);
    // The machine leaves nobody under 150 months: only an older runner has an offer worth stepping up for.
    for (game::Character* c : gm->runnerStack)
        if (c) c->ageMonths = std::max(c->ageMonths, 300);
    ASSERT_TRUE(RunUntil(g, [&] { return dispenser->ScreenReady(); }, 20.0)) << "no screen (dead: " << runner->isDead << ")";
    Shoot(g, "hazard_dispenser_screen");
    ExpectLaidOutForAPhone(dispenser->m_screenCamera->gameObject(), "vending machine");
    game::Autoplay::enabled = false;
    fs::remove_all(data);
}

}  // namespace
