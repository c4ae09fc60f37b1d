// What the state dump shows QA beyond the counters, in the live game: the controls a tap would act
// on now with their state, every toggle by name, the shop and the gradual unlock, each runner's
// body in the world, the cars and pads where they are, the grave ending, and the last sounds.
#include "app/qa_views.h"

#include <set>

#include <gtest/gtest.h>

#include "app/state_dump.h"
#include "engine/audio.h"
#include "engine/numbers.h"
#include "engine/platform.h"
#include "game/core/autoplay.h"
#include "game/level_end/grave_platform.h"
#include "game/services/sound_manager.h"
#include "game/track/cars_obstacle.h"
#include "game/track/jump_pads.h"
#include "game/ui/gradual_unlock_view.h"
#include "tests/game/core/game_fixture.h"

namespace {

using nlohmann::json;
using game_test::GameWorld;

glm::vec3 At(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

std::set<std::string> Names(const json& list) {
    std::set<std::string> out;
    for (const json& c : list) out.insert(c.is_string() ? c.get<std::string>() : c["name"].get<std::string>());
    return out;
}

// A road with a crossing of two cars, then a section of sweeping pads over a gap, then road again.
json HazardRoad() {
    return {{"definition",
             {{"startAge", 200},
              {"colorScheme", {{"skyColor", "#8ED6FF"}, {"groundColor", "#6E7482"}, {"waterColor", "#2F8FD8"}}},
              {"endPlatformTemplate", "EndPlatform"},
              {"endPlatformAltTemplate", "EndPlatformAlt"},
              {"endPlaformPos", {0, 0, 95}}}},
            {"environment", {{"template", "CityEnvironment"}}},
            {"paths", {{{"name", "Main"}, {"points", {{0, 0, 0}, {0, 0, 95}, {0, 0, 140}}}, {"mode", "polyline"}}}},
            {"elements",
             {{{"template", "TrackPiece"}, {"distance", 0}, {"fields", {{"length", 45}}}},
              {{"template", "CarsObstacle"}, {"distance", 15}},
              {{"template", "JumpObstacle"}, {"distance", 45}, {"fields", {{"padCount", 3}, {"m_MovingPads", true}}}},
              {{"template", "TrackPiece"}, {"distance", 68.1}, {"fields", {{"length", 26.9}}}}}}};
}

// A control is listed, with its words, only while a tap on it would act: not under the loading
// overlay of a build, and again once the overlay has gone.
TEST(QaViews, OnlyControlsATapWouldActOnNowAreListedWithTheirWords) {
    GameWorld g;
    auto listed = [] { return Names(app::DumpState()["controls"]); };
    ASSERT_TRUE(listed().count("PlayButton"));
    g.gm()->ContinueGame();  // a rebuild: the overlay covers the menu
    g.world.Seconds(0.5);
    EXPECT_EQ(g.fsm()->currentPhase, game::GamePhase::MAIN_MENU);
    EXPECT_TRUE(listed().empty()) << "nothing can be tapped through the loading overlay";
    ASSERT_TRUE(g.RunUntil([&] { return listed().count("PlayButton") > 0; }, 1.0));
    const json dump = app::DumpState();  // the range-for below must not loop over a temporary's member
    for (const json& c : dump["controls"])
        if (c["name"] == "PlayButton") {
            EXPECT_EQ(c["type"], "button");
            EXPECT_EQ(c["texts"], json::array({"Tap to play"}));
        }
    EXPECT_EQ(Names(app::DumpState()["buttons"]).count("PlayButton"), 1u);
}

// Every toggle is dumped under its own name with its state, the development switches included,
// whether or not their panel is open.
TEST(QaViews, EveryToggleShowsUnderItsOwnNameWithItsState) {
    GameWorld g;
    json toggles = app::DumpState()["toggles"];
    for (const char* name : {"SoundToggle", "HapticToggle", "LevelOverrideToggle", "OverrideStartAgeToggle", "AgeQuickerToggle",
                             "HidePlayerLabelToggle", "HideUIToggle", "NoEnvironmentToggle", "SassyRunnerToggle", "AdCameraToggle",
                             "OverrideColorsToggle", "ColorWaterToggle"}) {
        ASSERT_TRUE(toggles.contains(name)) << name;
        EXPECT_FALSE(toggles[name]["tappable"].get<bool>()) << name << ": its panel is closed";
    }
    EXPECT_FALSE(toggles["AgeQuickerToggle"]["on"].get<bool>());
    for (engine::Toggle* t : g.world.scene().FindObjectsOfType<engine::Toggle>(true))
        if (t->gameObject()->name == "AgeQuickerToggle") t->SetIsOn(true);
    EXPECT_TRUE(app::DumpState()["toggles"]["AgeQuickerToggle"]["on"].get<bool>());
    EXPECT_TRUE(g.gm()->ageQuicker);
}

// The shop's characters as owned and chosen, with the random buy's price, and the gradual unlock's
// percentage while its screen shows.
TEST(QaViews, ShopCharactersAndTheGradualUnlockShowTheirState) {
    GameWorld g({.save = [] { engine::SaveStore::Save<int>("Level", 3); }});
    g.gm()->UnlockItem(2);
    g.gm()->SetSelectedCharacter(2);
    g.RunUntilMenu();
    json shop = app::DumpState()["shop"];
    ASSERT_TRUE(shop.is_object());
    EXPECT_GT(shop["price"].get<int>(), 0);
    std::map<int, std::string> states;
    for (const json& item : shop["items"]) states[item["id"].get<int>()] = item["state"].get<std::string>();
    EXPECT_EQ(states[0], "unlocked");
    EXPECT_EQ(states[2], "selected");
    EXPECT_EQ(states[1], "locked");
    EXPECT_EQ(shop["items"][1]["name"], "ShopItemButton1") << "named by the button a tap presses";

    EXPECT_FALSE(app::DumpState().contains("gradualUnlock")) << "only while its screen shows";
    g.fsm()->ChangePhase(game::GamePhase::GRADUAL_UNLOCK);
    g.world.Seconds(2.0);
    json unlock = app::DumpState()["gradualUnlock"];
    ASSERT_TRUE(unlock.is_object());
    EXPECT_EQ(unlock["percent"], engine::RoundToInt(game::GradualUnlockView::PercentageFor(3) * 100.f));
    EXPECT_EQ(unlock["label"], std::to_string(unlock["percent"].get<int>()) + "%");
}

// The cars and pads where they are now, and a runner's body in the world, its height through a
// hop off a pad included (its path point stays on the ground).
TEST(QaViews, CarsPadsAndTheRunnersBodyAreWhereTheyAre) {
    GameWorld g(game_test::WithLayouts("qa_track", {{"HazardRoad", HazardRoad()}}));
    game::GameManager* gm = g.gm();
    gm->StartGame();
    g.world.Frame();
    auto crossings = [] { return app::DumpState()["track"]["crossings"]; };
    ASSERT_EQ(crossings().size(), 1u);
    auto* road = g.world.scene().FindObjectsOfType<game::CarsObstacle>().front();
    const glm::vec3 before = At(crossings()[0]["cars"][0]["position"]);
    EXPECT_LT(glm::length(before - road->car1->transform()->position()), 1e-4f);
    g.world.Seconds(0.5);
    EXPECT_GT(glm::length(At(crossings()[0]["cars"][0]["position"]) - before), 0.5f) << "the car drives on";

    json jumps = app::DumpState()["track"]["jumps"];
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_TRUE(jumps[0]["moving"].get<bool>());
    ASSERT_EQ(jumps[0]["pads"].size(), 3u);
    const glm::vec3 sweeping = At(jumps[0]["pads"][1]["position"]);
    g.world.Seconds(0.3);
    EXPECT_GT(std::abs(At(app::DumpState()["track"]["jumps"][0]["pads"][1]["position"]).x - sweeping.x), 0.05f);

    game::Autoplay::enabled = true;
    const bool hopped = g.RunUntil([&] { return gm->character && gm->character->rotateY->localPosition().y > 1.f; }, 12.0);
    game::Autoplay::enabled = false;
    ASSERT_TRUE(hopped) << "the bot never hopped off a pad";
    const json runner = app::DumpState()["runners"][0];
    EXPECT_GT(runner["body"][1].get<float>(), 1.f);
    EXPECT_NEAR(runner["position"][1].get<float>(), 0.f, 1e-4f);
    EXPECT_EQ(runner["animation"], "RunJump");
}

// The grave ending: the flying gate and whether a runner went through it, and each grave with the
// years on its tombstone.
TEST(QaViews, TheGraveEndingShowsItsGateAndTombstoneYears) {
    engine::DeviceClock::SetYear(2024);
    GameWorld g({.save = [] { engine::SaveStore::Save<int>("Level", 2); },
                 .services = [](game::ServicesSettings& s) { s.cohort = "ControlV1.6"; }});
    json grave = app::DumpState()["grave"];
    ASSERT_TRUE(grave.is_object()) << "this cohort ends at the grave";
    ASSERT_TRUE(grave["flyingGate"].is_object());
    EXPECT_FALSE(grave["flyingGate"]["entered"].get<bool>());
    EXPECT_TRUE(grave["graves"].empty());

    auto* platform = g.gm()->spawnedLevel->endPlatformAlt->GetComponent<game::EndPlatformAlt>();
    EXPECT_LT(glm::length(At(grave["flyingGate"]["position"]) - platform->transform()->Find("FlyingGate")->position()), 1e-4f);
    game::Grave* dug = platform->PlaceGrave(platform->transform()->position() + glm::vec3(0.f, 0.f, 5.f));
    dug->SetTombstoneYears(1990, 2070);
    platform->SwitchToFlyCam();
    grave = app::DumpState()["grave"];
    EXPECT_TRUE(grave["flyingGate"]["entered"].get<bool>());
    ASSERT_EQ(grave["graves"].size(), 1u);
    EXPECT_EQ(grave["graves"][0]["yearFrom"], "1990");
    EXPECT_EQ(grave["graves"][0]["yearTo"], "2070");
    const json runner = app::DumpState()["runners"][0];
    EXPECT_EQ(runner["yearFrom"].get<int>(), g.gm()->character->State<game::Tombstone>().yearFrom) << "the years the fly-off wrote for the runner";
    EXPECT_GT(runner["yearFrom"].get<int>(), 1900);
    engine::DeviceClock::ResetForTests();
}

// The sounds played last, oldest first, with the clip, volume and pitch they were asked with.
TEST(QaViews, TheLastSoundsAreListedInOrderWithVolumeAndPitch) {
    GameWorld g;
    engine::Audio::ClearRecentPlays();
    game::GameManager* gm = g.gm();
    game::SoundManager::Instance()->PlaySoundOneShot(gm->soundCashPickup, false, 0.25f, 1.f);
    game::SoundManager::Instance()->PlaySoundOneShot(gm->soundJumpPad, false, 0.5f, 1.3f);
    const json sounds = app::DumpState()["sounds"];
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["clip"], gm->soundCashPickup->name);
    EXPECT_EQ(sounds[1]["clip"], gm->soundJumpPad->name);
    EXPECT_FLOAT_EQ(sounds[1]["pitch"].get<float>(), 1.3f);
    EXPECT_GT(sounds[1]["volume"].get<float>(), sounds[0]["volume"].get<float>()) << "0.5 against 0.25, by the same mixer";
}

}  // namespace
