// The fading screen base and the small animators designers attach to screen elements.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/ui.h"
#include "game/ui/ui_animators.h"
#include "game/ui/view.h"
#include "tests/support/test_world.h"

namespace {

using engine::Anchors;

// Runs a fading screen and three small animators through simulated frames and compares what they
// show with what the elapsed time should give. View takes its own subclass as a template argument,
// so this empty class is enough to make a screen to test. A fade blocks input when it starts,
// moves the group's alpha frame by frame, then sets input for the end state and reports once; an
// instant change drops the running fade, which then never reports. The animator tests each build
// their own world and set the component's fields before the frame that starts it.
class TestView : public game::View<TestView> {};

class ViewFade : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
        engine::GameObject* g = engine::Ui::MakeRect(canvas->transform(), "Screen", Anchors::Stretch(), {0, 0}, {0, 0})->gameObject();
        group = g->AddComponent<engine::CanvasGroup>();  // left visible and tappable, as a designer might
        view = g->AddComponent<TestView>();
        view->m_group = group;
        view->m_fadeInDuration = 0.3f;
        view->m_fadeOutDuration = 0.3f;
        view->onShow.AddListener([this] { ++shows; });
        view->onHide.AddListener([this] { ++hides; });
        view->onTransitionFinished.AddListener([this] { ++finished; });
        world.Frame();
    }

    // Needs both flags, so a false result may mean that just one is off; the first-frame test
    // therefore checks each by itself.
    bool TakesInput() const { return group->interactable && group->blocksRaycasts; }

    testing_world::TestWorld world;
    engine::CanvasGroup* group = nullptr;
    TestView* view = nullptr;
    int shows = 0, hides = 0, finished = 0;
};

TEST_F(ViewFade, IsHiddenFromItsFirstFrameWithoutRaisingAnything) {
    EXPECT_FALSE(view->m_visible);
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(shows + hides + finished, 0);
}

TEST_F(ViewFade, ShowAndHideRunAFullFadeFromAnyState) {
    enum class From { Hidden, FadingIn, Shown, FadingOut };
    struct Case {
        From from;
        bool show;
        float firstAlpha;  // after one 1/60 s frame of the new fade
        float endAlpha;
    };
    // One frame's share of the fade, about 0.056. A new fade starts from its own end and not from
    // the current alpha: Hide called a third of the way through a fade-in reads about 0.944 after
    // one frame, not something below 0.33.
    const float step = (1.f / 60.f) / 0.3f;
    const Case cases[] = {
        {From::Hidden, true, step, 1}, {From::FadingIn, true, step, 1},      {From::Shown, true, step, 1},
        {From::FadingOut, true, step, 1}, {From::FadingIn, false, 1 - step, 0}, {From::Shown, false, 1 - step, 0},
    };
    for (const Case& c : cases) {
        // Gives every case the same hidden start, and stops whatever the case before left behind.
        view->HideInstant();
        // With 0.3 s fades, 0.1 s stops partway and 0.5 s runs past the end.
        switch (c.from) {
            case From::Hidden: break;
            case From::FadingIn: view->Show(); world.Seconds(0.1); break;
            case From::Shown: view->Show(); world.Seconds(0.5); break;
            case From::FadingOut: view->Show(); world.Seconds(0.5); view->Hide(); world.Seconds(0.1); break;
        }
        SCOPED_TRACE(::testing::Message() << "from state " << int(c.from) << (c.show ? ", Show" : ", Hide"));
        // Taken after the preparation, because reaching Shown or FadingOut already completes one
        // fade.
        int finishedBefore = finished;
        c.show ? view->Show() : view->Hide();
        EXPECT_FALSE(TakesInput()) << "no taps during a fade";
        world.Frame();
        EXPECT_NEAR(group->alpha, c.firstAlpha, 1e-3f);
        EXPECT_FALSE(TakesInput());
        world.Seconds(0.35);
        EXPECT_EQ(group->alpha, c.endAlpha);
        EXPECT_EQ(TakesInput(), c.show);
        // Exactly one more, so a fade cut short by the new one adds nothing.
        EXPECT_EQ(finished, finishedBefore + 1);
    }
}

TEST_F(ViewFade, HidingAHiddenScreenStillRaisesOnHideButStartsNoFade) {
    view->Hide();
    view->HideInstant();
    EXPECT_EQ(hides, 2);
    // Longer than a whole fade, so one started by mistake would have reported by now.
    world.Seconds(0.5);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(group->alpha, 0.f);
}

TEST_F(ViewFade, InstantChangesJumpToTheEndAndRaiseTheirEvents) {
    view->Show();
    world.Seconds(0.1);
    view->ShowInstant();
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(TakesInput());
    view->HideInstant();
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(TakesInput());
    world.Seconds(0.5);
    // Show and ShowInstant each count, although the second only completes what the first began.
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(finished, 0) << "the interrupted fade never reports";
}

// Elapsed time over duration would divide by zero here, yet alpha must land on exactly 1 and the
// end be reported once.
TEST_F(ViewFade, AZeroDurationEndsOnTheNextFrame) {
    view->m_fadeInDuration = 0;
    view->Show();
    world.Frame();
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(TakesInput());
    EXPECT_EQ(finished, 1);
}

TEST_F(ViewFade, RunsOnScaledTimeAndWaitsWhileTheGameIsPaused) {
    world.SetTimeScale(0);
    view->Show();
    // Over three times the fade's length, so a fade on unscaled time would have finished.
    world.Seconds(1.0);
    EXPECT_EQ(finished, 0);
    world.SetTimeScale(1);
    world.Seconds(0.35);
    EXPECT_EQ(finished, 1);
}

// ---- animators ----

TEST(MultiEnabler, StopsWhenDisabledMidListAndRestartsFromTheFirstEntry) {
    testing_world::TestWorld world;
    std::vector<engine::GameObject*> items;
    for (int i = 0; i < 3; ++i) items.push_back(world.Create("Item" + std::to_string(i)));
    engine::GameObject* host = world.Create("Host");
    // Kept inactive until the list is filled, so the enabler does not start on an empty one.
    host->SetActive(false);
    auto* enabler = host->AddComponent<game::MultiEnabler>();
    for (engine::GameObject* g : items) enabler->gameObjectsToEnableList.push_back({g, 0.5f});
    host->SetActive(true);
    world.Frame();
    EXPECT_FALSE(items[0]->activeSelf()) << "deactivated at start";

    // The entries fall due at 0.5, 1.0 and 1.5 s after the start; 0.55 s passes only the first.
    world.Seconds(0.55);
    EXPECT_TRUE(items[0]->activeSelf());
    EXPECT_FALSE(items[1]->activeSelf()) << "delays add up from the previous entry";
    enabler->SetEnabled(false);
    for (engine::GameObject* g : items) EXPECT_FALSE(g->activeSelf());
    // Long enough for the remaining entries to fall due, so a run that survived the disabling
    // would show.
    world.Seconds(1.5);
    EXPECT_FALSE(items[1]->activeSelf());

    // A run that resumed where it stopped would turn on the second item within 0.55 s; a fresh one
    // reaches only the first.
    enabler->SetEnabled(true);
    world.Seconds(0.55);
    EXPECT_TRUE(items[0]->activeSelf());
    EXPECT_FALSE(items[1]->activeSelf());
    world.Seconds(1.0);
    EXPECT_TRUE(items[2]->activeSelf());
}

TEST(AspectRatioScaler, BlendsBetweenItsScalesByTheScreenShape) {
    struct Case {
        int width, height;
        float min, max;
        float scale;
    };
    // The ratio is width over height, and the scale goes from 1 at the lower bound to 0.75 at the
    // upper. So 1000 x 1000 gives 1, held to 0.75, and 500 x 2000 gives 0.25, raised to 0.5. Equal
    // bounds leave no width to divide by, and the object keeps its scale.
    const Case cases[] = {
        {1080, 2160, 0.5f, 0.75f, 1.f},   // 1:2 keeps the layout's own size
        {1536, 2048, 0.5f, 0.75f, 0.75f},  // 3:4
        {1000, 1000, 0.5f, 0.75f, 0.75f},  // squarer than the range clamps
        {500, 2000, 0.5f, 0.75f, 1.f},
        {1536, 2048, 0.6f, 0.6f, 2.f},     // an empty range leaves the scale alone
    };
    for (const Case& c : cases) {
        testing_world::TestWorld world;
        engine::Screen::SetSize(c.width, c.height);
        engine::GameObject* g = world.Create("Panel");
        // Starts at 2, a scale no blend yields, so an untouched object can be told from a scaled
        // one.
        g->transform()->SetLocalScale(glm::vec3(2.f));
        auto* s = g->AddComponent<game::AspectRatioScaler>();
        s->minRatio = c.min;
        s->maxRatio = c.max;
        world.Frame();
        EXPECT_NEAR(g->transform()->localScale().x, c.scale, 1e-5f) << c.width << "x" << c.height;
    }
    // The screen size is shared by the whole process and would affect later tests.
    engine::Screen::ResetForTests();
}

TEST(UISlideToMove, SwingsTheFingerAndStopsWhereItIs) {
    testing_world::TestWorld world;
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
    engine::RectTransform* finger = engine::Ui::MakeRect(canvas->transform(), "Finger", Anchors::Center(), {0, 300}, {80, 80});
    auto* slide = world.Create("Hint")->AddComponent<game::UISlideToMove>();
    slide->slideFinger = finger->gameObject();
    slide->StartSlide();
    // StartSlide puts the finger at the right end at once, before a frame passes, whatever
    // position the layout gave it.
    EXPECT_EQ(finger->anchoredPosition, glm::vec2(60.f, -0.5f));
    world.Seconds(1.0);
    // The swing from 60 to -60 takes about a second, so half a second later the finger is back
    // near the middle. The tolerances allow for frame steps.
    EXPECT_NEAR(finger->anchoredPosition.x, -60.f, 0.5f);
    world.Seconds(0.5);
    EXPECT_NEAR(finger->anchoredPosition.x, 0.f, 2.f) << "on its way back";
    slide->StopSlide();
    float stopped = finger->anchoredPosition.x;
    world.Seconds(0.5);
    // Compared exactly, since even a small drift would mean that the swing is still running.
    EXPECT_EQ(finger->anchoredPosition.x, stopped);
}

}  // namespace
