// Building a level in the live game scene: start age and the cookie's boosts, the wheel from level 3,
// colours on the shared materials, refused layouts and settings, the loading overlay.
#include <cmath>
#include <fstream>

#include "engine/graphics.h"
#include "engine/log.h"
#include "game/core/level_path.h"
#include "game/level_end/end_platform.h"
#include "game/core/saved_state.h"
#include "game/meta/chinese_cookie_manager.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game_test::GameOptions;
using game_test::GameWorld;

// The game scene's fortune cookie, switched on, with one boost won on its last screen.
void WinBoost(game::CookieType type, int strength) {
    game::RemoteConfigLoader::cookieConfig.enabled = true;
    // The list is replaced as a whole, so the given boost is the only active one. The manager is
    // reached through Instance(), which is why the tests create their GameWorld first.
    game::ChineseCookieManager::Instance()->m_activatedBoosts = {{"test", type, "", "", strength}};
}

TEST(LevelBuild, TheCookieStartAgeFactorTruncatesTheStartAge) {
    GameWorld g;
    WinBoost(game::CookieType::StartYounger, 20);
    // The boost is worth 20 percent: 215 * 0.8 = 172. The rebuild started by ContinueGame picks up
    // both the changed start age and the boost.
    g.gm()->modifiedStartAge = 215;
    g.gm()->ContinueGame();
    g.RunUntilMenu();
    EXPECT_EQ(g.gm()->character->ageMonths, 172);
}

TEST(LevelBuild, TheCookieCoinFactorScalesTheRunScoreAtASuccess) {
    GameWorld g;
    WinBoost(game::CookieType::MoneyBoost, 25);
    g.gm()->StartGame();
    // A strength of 25 adds a quarter when the run is won: 1000 * 1.25 = 1250.
    g.gm()->AddScore(1000);
    g.gm()->OnLevelComplete(1.f);
    g.world.Frames(2);
    EXPECT_EQ(g.gm()->currentCoins, 1250);
}

TEST(LevelBuild, TheCookieBabyBoostAddsATwelveMonthBabyAtTheStart) {
    GameWorld g;
    // The strength is 0 and the baby is still added, always at twelve months and behind the
    // character in the stack.
    WinBoost(game::CookieType::Baby, 0);
    g.gm()->StartGame();
    ASSERT_EQ(g.gm()->runnerStack.size(), 2u);
    EXPECT_EQ(g.gm()->runnerStack[1]->ageMonths, 12);
}

TEST(LevelBuild, TheWheelOfFortuneComesFromLevelThree) {
    std::filesystem::path dir = game_test::MakeNumberedLayouts(3);
    // Level 7 over three layouts plays layout 1 again, yet it must have the wheel: the rule goes
    // by the level number shown to the player, not by the layout.
    for (int level : {1, 2, 3, 7}) {
        GameWorld g({.dataDir = dir,
                     .settings = [](game::GameSettings& s) { s.levelNamesRedZone = {"Level1", "Level2", "Level3"}; },
                     .save = [level] { engine::SaveStore::Save<int>("Level", level); }});
        ASSERT_TRUE(g.gm()->spawnedLevel);
        auto* end = game::FindPortIn<game::EndPlatform>(g.gm()->spawnedLevel->endPlatform1);
        ASSERT_TRUE(end) << level;
        EXPECT_EQ(end->wof->activeSelf(), level > 2) << level;
        EXPECT_EQ(end->m_stepsMiscellaneous[1].labels[0]->text, game::EndPlatform::StepLabel(1, 7, game::EndPlatform::CurrentMultiplierBase()))
            << "step labels refreshed at build";
        EXPECT_FALSE(g.gm()->spawnedLevel->sideTrackFs);
    }
}

TEST(LevelBuild, TheEndPlatformSitsWhereTheLayoutSays) {
    GameWorld g;
    game::LevelDefiner* def = g.gm()->spawnedLevel;
    ASSERT_TRUE(def && def->endPlatform1);
    // Both positions are relative to the level, so no conversion to world space is needed here.
    EXPECT_EQ(def->endPlatform1->transform()->localPosition(), def->endPlaformPos);
}

// Every shipped level: the runner waits on the road where its run begins (not at the world's
// origin), and the progress bar's distance is the road's length from there to the finish.
TEST(LevelBuild, EveryShippedLevelStartsItsRunnerAtThePathStart) {
    const std::vector<std::string> names = game::GameSettings::Load().levelNamesRedZone;
    ASSERT_FALSE(names.empty());
    for (size_t k = 0; k < names.size(); ++k) {
        // k counts from 0 and saved levels from 1. No level goes past the number of names, so none
        // wraps and level k + 1 must build names[k].
        GameWorld g({.save = [k] { engine::SaveStore::Save<int>("Level", int(k) + 1); }});
        game::GameManager* gm = g.gm();
        ASSERT_EQ(gm->builtLevelName(), names[k]);
        game::LevelDefiner* def = gm->spawnedLevel;
        ASSERT_TRUE(def && !def->path.empty() && gm->character) << names[k];
        game::LevelPath* main = def->path.front();
        const glm::vec3 start = main->PointAtDistance(0.f);
        EXPECT_LT(glm::length(gm->character->transform()->position() - start), 1e-3f) << names[k];
        EXPECT_EQ(gm->character->myPath, main) << names[k];
        EXPECT_EQ(gm->character->distanceTravelled, 0.f) << names[k];

        // The end position is stored relative to the level and has to be turned into a world point
        // before it can be compared with points on the road.
        const glm::vec3 finish = def->transform()->TransformPoint(def->endPlaformPos);
        EXPECT_LT(glm::length(main->PointAtDistance(main->ClosestDistance(finish)) - finish), 0.5f)
            << names[k] << ": the end platform is not on the road";
        const float toFinish = main->ClosestDistance(finish);
        EXPECT_GT(toFinish, 50.f) << names[k];
        // totalDistance is a squared length, so its root is compared with the distance measured
        // along the road.
        EXPECT_NEAR(std::sqrt(gm->totalDistance), toFinish, 1e-2f) << names[k];
    }
}

// The level's own scheme, or its alternative in cohorts with new levels.
TEST(LevelBuild, TheSchemeColoursTheTrackAndTheSky) {
    GameWorld g;
    // Colours are compared in 8 bits per channel, because the materials and the camera hold floats
    // that need not equal the scheme's bytes exactly.
    auto to8 = [](glm::vec4 v) { return engine::ToColor32({v.x, v.y, v.z, v.w}); };
    for (bool newLevels : {false, true}) {
        // The setting is read while a level is being built, so it has to change before
        // ContinueGame starts the rebuild.
        game::ABTestingManager::currentConfig.levelsConfig.useNewLevels = newLevels;
        g.gm()->ContinueGame();
        g.RunUntilMenu();
        game::LevelDefiner* def = g.gm()->spawnedLevel;
        ASSERT_TRUE(def->colorSchemeAlt) << "the first layout has an alternative scheme";
        const game::ColorScheme& scheme = newLevels ? *def->colorSchemeAlt : def->colorScheme;
        game::LevelColors c = game::DeriveLevelColors(scheme);
        auto* track = def->track->GetComponent<engine::MeshRenderer>();
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(to8(track->materials[size_t(slot)]->color()), c.trackSlot[slot]) << slot;
        engine::Camera* cam = engine::Camera::main();
        ASSERT_TRUE(cam);
        EXPECT_EQ(to8(cam->backgroundColor), scheme.skyColor) << newLevels;
    }
}

// The loading overlay covers every build, the game's start and each later one (the next level, a
// retry, a revive), until a second after the level is ready; the menu comes up under it.
TEST(LevelBuild, TheLoadingOverlayCoversEveryBuildUntilASecondAfterTheLevelIsReady) {
    GameWorld g;  // runs until the first build has finished
    engine::GameObject* overlay = game::LoadingCanvasManager::Instance()->m_loadingScreen;
    EXPECT_GE(g.world.scene().time().unscaledTime, 1.1) << "the overlay stayed a second after the first level was ready";
    EXPECT_FALSE(overlay->activeSelf());

    g.gm()->StartGame();
    g.gm()->AddScore(50);
    const double asked = g.world.scene().time().unscaledTime;
    g.gm()->ContinueGame();
    // The run's score is dropped as soon as the rebuild is asked for, not when the new level is
    // ready.
    EXPECT_EQ(g.gm()->currentCoins, 0);
    EXPECT_TRUE(overlay->activeSelf()) << "shown as the old level goes";
    // The menu has to arrive within a second, while the overlay is still up; a longer wait could
    // let the overlay close before it is checked.
    ASSERT_TRUE(g.RunUntil([&] { return g.fsm()->currentPhase == game::GamePhase::MAIN_MENU && g.gm()->character; }, 1.0));
    EXPECT_GE(g.world.scene().time().unscaledTime - asked, 0.1) << "the old level's removal is waited for";
    EXPECT_TRUE(overlay->activeSelf()) << "still up while the new level settles";
    ASSERT_TRUE(g.RunUntil([&] { return !overlay->activeSelf(); }, 1.5));
    // At least 0.1 seconds for the removal of the old level plus the overlay's further second make
    // 1.1.
    EXPECT_GE(g.world.scene().time().unscaledTime - asked, 1.1);
    EXPECT_FALSE(g.gm()->IsBuildingLevel());
}

// A broken layout is refused with its file and field named; the next good layout is built and
// nothing saved is touched.
TEST(LevelBuild, ABrokenLayoutIsSkippedAndTheSaveKept) {
    std::filesystem::path dir = game_test::MakeNumberedLayouts(2);
    // The wrong value "old" begins at column 29 of the only line, which is the 1:29 expected in
    // the log.
    std::ofstream(dir / "levels/LevelsRedZone/Level1.json") << R"({"definition": {"startAge": "old"}})";
    GameWorld g({.dataDir = dir, .settings = [](game::GameSettings& s) { s.levelNamesRedZone = {"Level1", "Level2"}; },
                 .save = [] { engine::SaveStore::Save<int>("Coins", 77); }});
    EXPECT_TRUE(g.world.LogContains("levels/LevelsRedZone/Level1.json:1:29: definition.startAge: expected an integer"));
    EXPECT_EQ(g.gm()->builtLevelName(), "Level2");
    // Layout 2 starts its runner at 20 months, which confirms that the second file was really
    // built.
    EXPECT_EQ(g.gm()->character->ageMonths, 20);
    EXPECT_EQ(engine::SaveStore::Load<int>("Coins", 0), 77);
    // Skipping a layout is not progress, so the saved level must not move; the default of 1 also
    // covers a save without that key.
    EXPECT_EQ(engine::SaveStore::Load<int>("Level", 1), 1);
}

TEST(LevelBuild, WithNoGoodLayoutAnEmptyTrackIsBuilt) {
    GameWorld g({.settings = [](game::GameSettings& s) { s.levelNamesRedZone = {"NoSuchLevel"}; }});
    EXPECT_TRUE(g.world.LogContains("levels/LevelsRedZone/NoSuchLevel.json"));
    // An empty name marks the bare track. The game still has a level to stand on and reaches the
    // menu instead of stopping at the missing file.
    EXPECT_EQ(g.gm()->builtLevelName(), "");
    ASSERT_TRUE(g.gm()->spawnedLevel);
    EXPECT_EQ(g.fsm()->currentPhase, game::GamePhase::MAIN_MENU);
}

TEST(GameSettingsFile, ABrokenSettingsFileNamesItsFieldAndFallsBack) {
    // This document is already parsed, so the error names only the file and the field. Reading
    // from disk, as below, adds the line and column as well.
    nlohmann::json doc = nlohmann::json::parse(R"({"gameManager": {"levelNamesRedZone": ["Level1"], "runSpeed": "fast"}})");
    try {
        game::GameSettings::FromJson(engine::JsonReader(doc, "settings/game.json"));
        ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("settings/game.json: gameManager.runSpeed"), std::string::npos) << e.what();
    }
    engine::Log::Clear();
    engine::Resources::SetDataDir(game_test::MakeNumberedLayouts(1));
    std::ofstream(engine::Resources::DataDir() / "settings/game.json") << R"({"gameManager": {"levelNamesRedZone": 3}})";
    // The cache is cleared after the file is written, so that Load reads the broken text and not a
    // copy from before.
    engine::Resources::ClearCache();
    game::GameSettings s = game::GameSettings::Load();
    EXPECT_TRUE(engine::Log::Contains("settings/game.json:1:39: gameManager.levelNamesRedZone"));
    // One bad field gives up the file's value for the built-in default, the same one a newly made
    // GameSettings has.
    EXPECT_EQ(s.levelNamesRedZone, game::GameSettings{}.levelNamesRedZone);
}

TEST(GameSettingsFile, TheShippedSettingsFileReadsCleanly) {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    // FromJson is called directly because Load would log an error and fall back to defaults, which
    // could hide a mistake in the shipped file.
    game::GameSettings s = game::GameSettings::FromJson(engine::Resources::Open("settings/game"));
    EXPECT_FALSE(s.levelNamesRedZone.empty());
    // The settings need one sound for each clip name, so adding a name without its sound fails
    // here.
    EXPECT_EQ(s.sounds.size(), game::GameManagerClipNames().size());
}

}  // namespace
