// The game manager's development and ad-capture controls, each checked against the development
// part of the state dump after the rebuild it asks for.
#include <functional>
#include <string>
#include <vector>

#include "game/core/development_state.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::GameManager;
using nlohmann::json;

// One step of a scenario: a use of the controls, then the dump values it must lead to. The rows of
// a list share one world, so each starts from what the earlier ones left, and moving or dropping a
// row can change what later rows should expect.
struct Row {
    const char* name;
    std::function<void(GameManager&)> act;
    std::vector<std::pair<const char*, json>> expect;  // JSON pointer into the dump → value
};

class DevelopmentControls : public ::testing::Test {
protected:
    // The world's constructor runs frames until the menu is up, so a test starts with Level1
    // already built, at start age 10.
    DevelopmentControls() : g(Options()) {}

    // The development dump plus what a player would see of the level.
    json Dump() {
        json d = game::DevelopmentState(*g.gm());
        d["currentLevel"] = g.gm()->currentLevel;
        // -1 is an age no layout here uses, so a missing runner fails the comparison instead of
        // dereferencing null.
        d["runnerAge"] = g.gm()->character ? g.gm()->character->ageMonths : -1;
        d["phase"] = game::GamePhaseName(g.fsm()->currentPhase);
        return d;
    }
    void Run(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            r.act(*g.gm());
            // At least one frame runs before readiness is tested, which gives a request made by
            // the control a chance to start. If the level is not ready in time, this records a
            // failure but does not stop the row, so the dump is still compared.
            g.RunUntilMenu();
            const json d = Dump();
            // at() throws when the path is not in the dump, so a misspelt or renamed key ends the
            // test instead of passing as null.
            for (const auto& [path, value] : r.expect) EXPECT_EQ(d.at(json::json_pointer(path)), value) << path;
        }
    }

    // Static because it is called in the constructor's initialiser list, before g exists.
    static game_test::GameOptions Options() {
        game_test::GameOptions o;
        // Six layouts, layout k starting at 10·k months, so the build shows which one was made.
        o.dataDir = game_test::MakeNumberedLayouts(6);
        return o;
    }
    game_test::GameWorld g;
};

// The runner's age tells which layout was built: level 4 gives 40, and level 9 wraps past the six
// layouts to Level3, giving 30. That 30 returns whenever the age override is off, while
// currentLevel stays at 9 throughout.
TEST_F(DevelopmentControls, LevelAgeRunnerAndViewSwitchesRebuildAsAsked) {
    Run({
        {"the level override with no level builds nothing",
         [](GameManager& gm) {
             gm.ToggleLevelOverride(true);
             // Checked inside the action, because the frames Run plays next would let an unwanted
             // build finish unseen.
             EXPECT_FALSE(gm.IsBuildingLevel());
         },
         {{"/overrideLevel", true}, {"/builtLevel", "Level1"}, {"/currentLevel", 1}}},
        {"then level 4 is built", [](GameManager& gm) { gm.SetGameLevel("4"); },
         {{"/gameLevel", 4}, {"/currentLevel", 4}, {"/builtLevel", "Level4"}, {"/runnerAge", 40}}},
        {"text that is no number changes nothing", [](GameManager& gm) { gm.SetGameLevel("five"); },
         {{"/gameLevel", 4}, {"/builtLevel", "Level4"}}},
        {"level 9 wraps to layout 3", [](GameManager& gm) { gm.SetGameLevel(" 9 "); },
         {{"/currentLevel", 9}, {"/builtLevel", "Level3"}, {"/runnerAge", 30}}},
        {"the override off rebuilds the level in force", [](GameManager& gm) { gm.ToggleLevelOverride(false); },
         {{"/overrideLevel", false}, {"/currentLevel", 9}, {"/builtLevel", "Level3"}}},
        {"a start age in force", [](GameManager& gm) {
             // The age is set before the override is switched on, so the build it asks for already
             // uses it. The fraction is dropped, not rounded: 123.9 gives 123.
             gm.SetAdStartAge(123.9f);
             gm.ToggleOverrideAge(true);
         },
         {{"/overrideStartAge", true}, {"/runnerAge", 123}}},
        {"an edited age counts once finished", [](GameManager& gm) {
             // The override is still on here, so setting the age is only the edit; FinishEditAge
             // is what brings 250 to the runner.
             gm.SetAdStartAge(250.f);
             gm.FinishEditAge();
         },
         {{"/startAge", 250.0}, {"/runnerAge", 250}}},
        {"the age override off", [](GameManager& gm) { gm.ToggleOverrideAge(false); }, {{"/runnerAge", 30}}},
        {"the alternative runner", [](GameManager& gm) { gm.ToggleSassyFemale(true); },
         {{"/useSassyFemale", true}, {"/runnerTemplate", "RunnerGirl(Clone)"}}},
        {"the usual runner again", [](GameManager& gm) { gm.ToggleSassyFemale(false); }, {{"/runnerTemplate", "RunnerBoy(Clone)"}}},
        {"the alternative runner at once, at the level's age", [](GameManager& gm) { gm.SwitchToSassyFemale(); },
         {{"/runnerTemplate", "RunnerGirl(Clone)"}, {"/runnerAge", 30}, {"/useSassyFemale", false}}},
        {"no environment", [](GameManager& gm) { gm.ToggleNoEnvironment(true); },
         {{"/noEnvironment", true}, {"/environmentShown", false}}},
        {"the environment back", [](GameManager& gm) { gm.ToggleNoEnvironment(false); }, {{"/environmentShown", true}}},
        {"quicker ageing and no label", [](GameManager& gm) {
             // Both switches are thrown in one row and only their flags are compared, not the
             // ageing speed or the label.
             gm.ToggleAgeQuicker(true);
             gm.ToggleHidePlayerLabel(true);
         },
         {{"/ageQuicker", true}, {"/hidePlayerLabel", true}}},
        {"the UI hidden re-enters the menu", [](GameManager& gm) { gm.ToggleHideUI(true); },
         {{"/hideUI", true}, {"/phase", "MAIN_MENU"}}},
    });
}

TEST_F(DevelopmentControls, ColourSchemesAndTheirCopies) {
    // Taken before any row runs, so it holds the level's own scheme to compare with once the
    // override is off.
    const json own = Dump()["builtColorScheme"];
    const auto& schemes = g.gm()->colorSchemes;
    // Indices count from 0, so scheme 2 is index 1, and the last of the four, index 3, is the
    // editable scheme. The assertion stops the test before a shorter list could be indexed out of
    // range.
    ASSERT_EQ(schemes.size(), 4u);
    auto sky = [&](int i) { return engine::ToHtmlColor(schemes[size_t(i)].skyColor); };
    // Kept as text before the rows run, so the expected colours cannot follow later changes to the
    // list. A copy also carries the water switch, true from scheme 2 and false from scheme 3, but
    // the name stays Editable.
    const std::string sunset = sky(1), mint = sky(2);
    Run({
        {"the override on with scheme 2", [](GameManager& gm) { gm.ToggleColorOverride(true, 1); },
         {{"/overrideColors", true}, {"/builtColorScheme/skyColor", sunset}}},
        {"another scheme while on", [](GameManager& gm) { gm.SetColorScheme(2); }, {{"/builtColorScheme/skyColor", mint}}},
        {"the override off: the level's own colours", [](GameManager& gm) { gm.ToggleColorOverride(false, 0); },
         {{"/overrideColors", false}, {"/builtColorScheme", own}}},
        {"a scheme while off is kept, not built", [](GameManager& gm) { gm.SetColorScheme(1); },
         {{"/currentColorScheme/skyColor", sunset}, {"/builtColorScheme", own}}},
        {"the editable scheme's water switch", [](GameManager& gm) { gm.ToggleColorWater(false); },
         {{"/editableColorScheme/colorWater", false}}},
        {"copy scheme 2 into the editable one", [](GameManager& gm) { gm.CopyColors2(); },
         {{"/editableColorScheme/skyColor", sunset}, {"/editableColorScheme/colorWater", true},
          {"/editableColorScheme/name", "Editable"}, {"/builtColorScheme", own}}},
        {"copy scheme 3", [](GameManager& gm) { gm.CopyColors3(); },
         {{"/editableColorScheme/skyColor", mint}, {"/editableColorScheme/colorWater", false}}},
        {"the editable scheme, edited, then applied", [](GameManager& gm) {
             gm.ToggleColorOverride(true, 3);
             // This writes the colour straight into the list without going through a control, so
             // ApplyColors has to follow to bring it into the built level. In hex, 12, 34, 56 and
             // 255 are 0C, 22, 38 and FF.
             gm.colorSchemes.back().skyColor = {12, 34, 56, 255};
             gm.ApplyColors();
         },
         {{"/builtColorScheme/skyColor", "#0C2238FF"}}},
        {"copy scheme 1 while on: applied at once", [](GameManager& gm) { gm.CopyColors1(); },
         {{"/builtColorScheme/skyColor", sky(0)}}},
    });
}

TEST_F(DevelopmentControls, TheAdvertCameraPose) {
    // The pose before any change, which the rows use both for components that must stay put and
    // for what reset restores. Reset returns the pose but leaves the camera on.
    const json start = Dump()["adCamera"];
    // The rows index into this pose while the list is being built, so a dump without a camera
    // object must stop the test first.
    ASSERT_TRUE(start.is_object());
    Run({
        {"the advert camera on", [](GameManager& gm) { gm.ToggleAdCam(true); }, {{"/adCamera/on", true}}},
        {"one component of the position", [](GameManager& gm) { gm.SetCamPosY("4.5"); },
         {{"/adCamera/position/1", 4.5}, {"/adCamera/position/0", start["position"][0]}}},
        {"one of the angles", [](GameManager& gm) { gm.SetCamRotZ("-30"); }, {{"/adCamera/rotation/2", -30.0}}},
        {"an unreadable value leaves the camera", [](GameManager& gm) { gm.SetCamRotX("north"); },
         {{"/adCamera/rotation/0", start["rotation"][0]}}},
        {"reset", [](GameManager& gm) { gm.ResetAdCam(); },
         {{"/adCamera/position", start["position"]}, {"/adCamera/rotation", start["rotation"]}, {"/adCamera/on", true}}},
    });
}

}  // namespace
