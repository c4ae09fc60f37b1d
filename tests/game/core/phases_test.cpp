// The phase machine's screen order and event, the loading overlay, and the startup scene's load.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui.h"
#include "game/core/fsm_manager.h"
#include "game/core/startup_script.h"
#include "tests/support/test_world.h"

namespace {

using game::GamePhase;

// Drives the phase machine and the startup loader in a TestWorld, with fakes in place of the real
// screens and survey. The fakes append their calls to one shared log, which they reach through
// this global. PhaseMachine points it at its own list before creating the screens and resets it to
// null afterwards, so a fake may be called only in between. Its tests change the phase and compare
// the log, which keeps the order of the calls. The loading tests use no log and look at which
// objects are active or present.
std::vector<std::string>* g_calls = nullptr;

// A screen that writes "Show Menu" / "Hide Success" ... into the shared call log.
class FakeScreen : public engine::ComponentT<FakeScreen>, public game::PhaseScreen {
public:
    // The name the machine matches with its table rows; label only goes into the log, so two
    // screens of one name can be told apart.
    std::string name;
    std::string label;
    std::string_view ScreenName() const override { return name; }
    void Show() override { g_calls->push_back("Show " + label); }
    void Hide() override { g_calls->push_back("Hide " + label); }
    State ScreenState() const override { return State::Hidden; }
};

class FakeSurvey : public engine::ComponentT<FakeSurvey>, public game::SurveyPort {
public:
    void ShowSurveyPopUp() override { g_calls->push_back("Survey"); }
};

class PhaseMachine : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        const std::pair<const char*, const char*> screens[] = {{"MainMenuView", "Menu"},   {"InGameView", "Hud"},
                                                               {"SuccessView", "Success"}, {"FailureView", "Failure"},
                                                               {"ShopView", "Shop"},       {"GradualUnlockView", "Unlock"}};
        for (auto [name, label] : screens) {
            auto* s = world.Create(label)->AddComponent<FakeScreen>();
            s->name = name;
            s->label = label;
        }
        world.Create("Survey")->AddComponent<FakeSurvey>();
        // Made last, so that the screens and the survey are in the scene by the time the manager
        // looks for them.
        fsm = world.Create("FSMManager")->AddComponent<game::FSMManager>();
        // The event is static and outlives each world, so listeners left from elsewhere would be
        // called here as well.
        game::FSMManager::onGamePhaseChanged.RemoveAllListeners();
    }
    void TearDown() override {
        // Test listeners capture locals by reference, and those are already gone when this runs; a
        // later raise would use them.
        game::FSMManager::onGamePhaseChanged.RemoveAllListeners();
        g_calls = nullptr;
    }

    testing_world::TestWorld world;
    std::vector<std::string> calls;
    game::FSMManager* fsm = nullptr;
};

TEST_F(PhaseMachine, EachPhaseShowsAndHidesItsScreensInOrder) {
    struct Case {
        GamePhase phase;
        std::vector<std::string> calls;
    };
    // The rows run one after another on one machine, and the calls depend on the new phase only:
    // GRADUAL_UNLOCK hides Success although the phase before it is SHOP.
    const Case cases[] = {
        {GamePhase::MAIN_MENU, {"Show Menu", "Hide Failure", "Hide Success", "Hide Shop", "Hide Unlock", "Survey"}},
        {GamePhase::GAME, {"Show Hud", "Hide Menu"}},
        {GamePhase::SUCCESS, {"Hide Hud", "Show Success"}},
        {GamePhase::FAILURE, {"Hide Hud", "Show Failure"}},
        {GamePhase::SHOP, {"Hide Menu", "Show Shop"}},
        {GamePhase::GRADUAL_UNLOCK, {"Hide Success", "Show Unlock"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        fsm->ChangePhase(c.phase);
        EXPECT_EQ(calls, c.calls) << game::GamePhaseName(c.phase);
        EXPECT_EQ(fsm->currentPhase, c.phase);
    }
}

// Screens are taken per row by name: the first one made, none for a row the scene lacks (its
// calls are skipped), and a screen no row names is told in the log rather than never shown.
TEST_F(PhaseMachine, TakesTheFirstScreenOfEachRowAndSkipsRowsWithoutOne) {
    // Same name as the menu from SetUp but made later, so it must not get the row.
    auto* later = world.Create("Menu2")->AddComponent<FakeScreen>();
    later->name = "MainMenuView";
    later->label = "Menu2";
    auto* stray = world.Create("Stray")->AddComponent<FakeScreen>();
    stray->name = "NoSuchView";
    stray->label = "Stray";
    // Screen() returns the PhaseScreen side of the fake; the cast crosses to its Component side to
    // reach the game object.
    world.scene().Destroy(dynamic_cast<engine::Component*>(fsm->Screen("ShopView"))->gameObject());
    fsm->TakeScreens();
    EXPECT_EQ(fsm->Screen("ShopView"), nullptr);
    fsm->ChangePhase(GamePhase::MAIN_MENU);
    const std::vector<std::string> expected = {"Show Menu", "Hide Failure", "Hide Success", "Hide Unlock", "Survey"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(world.LogContains("\"NoSuchView\" has no row in the phase-screen table"));
}

// A new manager is already in MAIN_MENU, so even the first change here is to the same phase, and
// both must run in full.
TEST_F(PhaseMachine, SamePhaseChangeRaisesTheEventAndRepeatsTheScreens) {
    std::vector<std::pair<GamePhase, GamePhase>> seen;
    game::FSMManager::onGamePhaseChanged.AddListener([&](GamePhase o, GamePhase n) { seen.push_back({o, n}); });
    fsm->ChangePhase(GamePhase::MAIN_MENU);
    fsm->ChangePhase(GamePhase::MAIN_MENU);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(GamePhase::MAIN_MENU, GamePhase::MAIN_MENU));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Show Menu"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Hide Unlock"), 2);
}

TEST_F(PhaseMachine, ListenersSeeTheOldPhaseBeforeAnyScreenChanges) {
    // Both start at values the test does not expect, so a listener that was never called fails the
    // checks.
    GamePhase during = GamePhase::SHOP;
    size_t callsDuring = 99;
    game::FSMManager::onGamePhaseChanged.AddListener([&](GamePhase, GamePhase) {
        during = fsm->currentPhase;
        callsDuring = calls.size();
    });
    fsm->ChangePhase(GamePhase::GAME);
    EXPECT_EQ(during, GamePhase::MAIN_MENU);
    EXPECT_EQ(callsDuring, 0u);
}

TEST_F(PhaseMachine, ARemovedListenerHearsNothing) {
    int heard = 0;
    auto id = game::FSMManager::onGamePhaseChanged.AddListener([&](GamePhase, GamePhase) { ++heard; });
    fsm->ChangePhase(GamePhase::GAME);
    game::FSMManager::onGamePhaseChanged.RemoveListener(id);
    fsm->ChangePhase(GamePhase::SUCCESS);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(game::FSMManager::onGamePhaseChanged.HasListeners());
}

TEST_F(PhaseMachine, OutOfRangePhaseThrowsAfterTheEventAndChangesNothing) {
    fsm->ChangePhase(GamePhase::GAME);
    // The log is cleared and the listener added only now, so that the checks at the end cover the
    // failed change alone.
    calls.clear();
    int heard = 0;
    game::FSMManager::onGamePhaseChanged.AddListener([&](GamePhase, GamePhase n) {
        ++heard;
        EXPECT_EQ(static_cast<int>(n), 7);
    });
    // Caught by hand and not with EXPECT_THROW, so that the parameter name and the value can be
    // read from the exception.
    try {
        fsm->ChangePhase(static_cast<GamePhase>(7));
        ADD_FAILURE() << "no error raised";
    } catch (const game::OutOfRangeArgument& e) {
        EXPECT_EQ(e.ParamName(), "_GamePhase");
        EXPECT_EQ(e.ActualValue(), 7);
    }
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(fsm->currentPhase, GamePhase::GAME);
}

TEST(LoadingCanvas, ShowsAndHidesItsOverlay) {
    testing_world::TestWorld world;
    engine::GameObject* overlay = world.Create("Overlay");
    overlay->SetActive(false);
    auto* loading = world.Create("Loading")->AddComponent<game::LoadingCanvasManager>();
    loading->m_loadingScreen = overlay;
    EXPECT_EQ(game::LoadingCanvasManager::Instance(), loading);
    loading->SetLoadingScreenVisibility(true);
    EXPECT_TRUE(overlay->activeSelf());
    loading->SetLoadingScreenVisibility(false);
    EXPECT_FALSE(overlay->activeSelf());
}

// The startup scene: one-step loading waits 0.35 s; background loading shows its bar and progress.
class Startup : public ::testing::Test {
protected:
    // Loading this scene creates an object named Loaded, and Loaded() looks for it to tell that
    // the load has happened.
    void SetUp() override {
        engine::Scene::RegisterScene("StartupTestTarget", [](engine::Scene& s) { s.CreateObject("Loaded"); });
    }
    game::StartupScript* Make(bool async) {
        bar = world.Create("ProgressBar");
        bar->SetActive(false);
        fill = world.Create("Fill")->AddComponent<engine::Image>();
        fill->fillAmount = 0;
        engine::GameObject* g = world.Create("Startup");
        // Kept inactive until the fields are set, so that the script does not start before it has
        // its scene name, mode and progress bar.
        g->SetActive(false);
        auto* s = g->AddComponent<game::StartupScript>();
        s->levelName = "StartupTestTarget";
        s->loadAsync = async;
        s->progressBar = bar;
        s->progressFill = fill;
        g->SetActive(true);
        return s;
    }
    bool Loaded() { return world.scene().Find("Loaded") != nullptr; }

    testing_world::TestWorld world{0.05f};
    engine::GameObject* bar = nullptr;
    engine::Image* fill = nullptr;
};

TEST_F(Startup, OneStepLoadStartsAfterAPauseWithoutAProgressBar) {
    Make(false);
    world.Frames(6);  // 0.3 s
    EXPECT_FALSE(Loaded());
    EXPECT_FALSE(bar->activeSelf());
    // Eight frames of 0.05 s make 0.4 s, past the 0.35 s pause.
    world.Frames(2);
    EXPECT_TRUE(Loaded());
}

TEST_F(Startup, BackgroundLoadShowsTheBarAndItsProgress) {
    game::StartupScript* s = Make(true);
    world.Frame();
    EXPECT_TRUE(bar->activeSelf());
    ASSERT_TRUE(s->asyncLoad());
    world.Frames(3);
    EXPECT_GT(fill->fillAmount, 0.f);
    EXPECT_LE(fill->fillAmount, 1.f);
    world.Frames(20);
    EXPECT_TRUE(Loaded());
}

}  // namespace
