// The UI root: the fever gauge, the delayed level-end steps and the clean-up of flying coins.
#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "game/core/fsm_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/support/test_world.h"

namespace {

using engine::Anchors;
using game::GamePhase;

// Drives the UI manager through simulated time and reads the widgets it moves. SetUp builds a
// canvas with an inactive panel and a bar with its fill, then hands these to a UIManager that
// lives beside an FSMManager. Gauge tests set a fill and watch colour, amount and pulse; level-end
// tests wait out a delay and read the resulting phase. The phase event is static and outlives each
// world, so its listeners are cleared both before and after a test.
class UiRoot : public ::testing::Test {
protected:
    void SetUp() override {
        game::FSMManager::onGamePhaseChanged.RemoveAllListeners();
        engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
        panel = engine::Ui::MakeRect(canvas->transform(), "Panel", Anchors::Stretch(), {0, 0}, {0, 0})->gameObject();
        panel->SetActive(false);
        feverBar = engine::Ui::MakeRect(canvas->transform(), "FeverBar", Anchors::Top(), {0, -400}, {400, 40})->gameObject();
        fill = engine::Ui::MakeImage(feverBar->transform(), "Fill", Anchors::Stretch(), {0, 0}, {0, 0});
        fill->fillAmount = 0;
        fsm = world.Create("FSMManager")->AddComponent<game::FSMManager>();
        ui = world.Create("UIManager")->AddComponent<game::UIManager>();
        ui->panel = panel;
        ui->feverBar = feverBar;
        ui->feverBarFill = fill;
        ui->feverBarFillingColor = engine::Pack({255, 170, 40, 255});
        ui->feverBarFullColor = engine::Pack({255, 0, 0, 255});
        // The references are assigned before this first frame, so start-up work run by the frame
        // finds them set.
        world.Frame();
    }
    // One test registers a lambda that holds a local counter by reference; left on the static
    // event, it would point at a dead variable.
    void TearDown() override { game::FSMManager::onGamePhaseChanged.RemoveAllListeners(); }

    // Counts by killing, so reading the number also ends the pulse. Call it last: a second call
    // would find nothing left.
    int PulsesOnTheBar() { return engine::TweenManager::Get().KillByTarget(feverBar->transform()); }

    testing_world::TestWorld world;
    engine::GameObject* panel = nullptr;
    engine::GameObject* feverBar = nullptr;
    engine::Image* fill = nullptr;
    game::FSMManager* fsm = nullptr;
    game::UIManager* ui = nullptr;
};

TEST_F(UiRoot, AFullFeverBarPulsesOnceHoweverOftenItIsFilled) {
    ui->SetFeverBarFill(1.f);
    ui->SetFeverBarFill(1.f);
    EXPECT_TRUE(feverBar->activeSelf());
    EXPECT_EQ(fill->color, glm::vec4(1, 0, 0, 1));
    // Half a second outlasts the fill's easing but not the pulse, which is why a tween is still
    // there to count.
    world.Seconds(0.5);
    EXPECT_NEAR(fill->fillAmount, 1.f, 1e-6f);
    EXPECT_EQ(PulsesOnTheBar(), 1);
}

TEST_F(UiRoot, APartFillEasesInTheFillingColourAndEmptyHidesTheBar) {
    ui->SetFeverBarFill(0.5f);
    EXPECT_TRUE(feverBar->activeSelf());
    engine::Color filling = engine::ToColor(engine::Color32{255, 170, 40, 255});
    EXPECT_EQ(fill->color, glm::vec4(filling.r, filling.g, filling.b, filling.a));
    world.Seconds(0.2);
    EXPECT_GT(fill->fillAmount, 0.f);
    EXPECT_LT(fill->fillAmount, 0.5f);
    world.Seconds(0.3);
    EXPECT_NEAR(fill->fillAmount, 0.5f, 1e-6f);

    // Starts a pulse first, since a count of zero would prove nothing if none had been running.
    ui->SetFeverBarFill(1.f);
    ui->SetFeverBarFill(0.f);
    EXPECT_FALSE(feverBar->activeSelf());
    EXPECT_EQ(feverBar->transform()->localScale(), glm::vec3(0.8f));
    EXPECT_EQ(PulsesOnTheBar(), 0) << "emptying stops the pulse";
}

TEST_F(UiRoot, TheFailureStepWaitsItsDelayInGameTime) {
    ui->ShowLevelFail(1.f);
    world.SetTimeScale(0);
    world.Seconds(2.0);
    EXPECT_EQ(fsm->currentPhase, GamePhase::MAIN_MENU) << "a paused game holds the step";
    world.SetTimeScale(1);
    // The paused two seconds do not count: 0.9 s falls short of the 1 s delay, and 0.2 s more
    // crosses it.
    world.Seconds(0.9);
    EXPECT_EQ(fsm->currentPhase, GamePhase::MAIN_MENU);
    EXPECT_FALSE(panel->activeSelf());
    world.Seconds(0.2);
    EXPECT_EQ(fsm->currentPhase, GamePhase::FAILURE);
    EXPECT_TRUE(panel->activeSelf());
    ui->DeactivatePanel();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(UiRoot, EachDelayedStepRunsOnItsOwn) {
    int changes = 0;
    game::FSMManager::onGamePhaseChanged.AddListener([&](GamePhase, GamePhase) { ++changes; });
    // Delays of 0.5 and 0.8 s both end within the second that follows, so a later call that
    // replaced the earlier one would give one change instead of two.
    ui->ShowLevelComplete(0.5f, 1.4f, 100, 17);
    ui->ShowLevelComplete(0.8f, 1.4f, 100, 17);
    world.Seconds(1.0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fsm->currentPhase, GamePhase::SUCCESS);
}

TEST_F(UiRoot, AbortCountRemovesOnlyTheFlyingCoins) {
    engine::GameObject* icons[] = {world.Create("Coin"), world.Create("Coin")};
    for (engine::GameObject* g : icons) g->tag = "Icon";
    engine::GameObject* other = world.Create("Other");
    // Refs turn false once their object is destroyed, whereas the raw pointers could not be tested
    // after that.
    engine::Ref<engine::GameObject> a(icons[0]), b(icons[1]), c(other);
    ui->AbortCount();
    world.Frame();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
}

}  // namespace
