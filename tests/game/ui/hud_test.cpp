// The run's HUD: the easing progress bar and its marker, the message line, the five-level strip of
// the menu and the coin label that follows the balance.
#include <string>

#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/ui.h"
#include "game/core/game_manager.h"
#include "game/ui/in_game_view.h"
#include "game/ui/ui_manager.h"
#include "tests/game/core/game_fixture.h"
#include "tests/support/test_world.h"

namespace {

using engine::Anchors;

// Builds the HUD alone on a canvas, without a game manager, so each test drives the bar through
// the view's own methods. The one frame at the end of SetUp lets the new objects run once before a
// test looks at them.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
        view = game::InGameView::Build(canvas->transform(), settings);
        bar = view->m_progressBar;
        world.Frame();
    }

    // The tests read the marker's place and the message's size from the scene objects, so they
    // check what is drawn and not a value stored beside it.
    float MarkerX() const { return bar->progressIndicator->GetComponent<engine::RectTransform>()->anchoredPosition.x; }
    float MessageScale() const { return bar->messagesLabel->transform()->localScale().x; }

    // Declared first, so it is built before the other members and exists when SetUp makes the
    // canvas.
    testing_world::TestWorld world;
    game::UiSettings settings;
    game::InGameView* view = nullptr;
    game::UIProgressBar* bar = nullptr;
};

TEST_F(Hud, AJumpToFullIsReachedGraduallyAndOnlyWhileActive) {
    // This sets only the target. The bar's own fillAmount is where it is heading, while
    // progressBarFill holds the drawn amount that eases towards it.
    view->UpdateProgressBarFill(1.f);
    world.Frame();
    EXPECT_EQ(bar->progressBarFill->fillAmount, 0.f) << "inactive bars do not move";
    view->SetProgressBarActiveState(true);
    world.Frame();
    // The first active frame covers a twelfth of the way from 0 to 1. After three seconds the rest
    // is below a thousandth, so the end is compared with a tolerance.
    EXPECT_NEAR(bar->progressBarFill->fillAmount, 1.f / 12.f, 1e-6f);
    world.Seconds(3.0);
    EXPECT_NEAR(bar->progressBarFill->fillAmount, 1.f, 1e-3f);
    // Show has to clear the drawn fill, the target and the marker together; with an old target
    // left behind, the empty bar would start filling again.
    view->Show();
    EXPECT_EQ(bar->progressBarFill->fillAmount, 0.f) << "every run starts with an empty bar";
    EXPECT_EQ(bar->fillAmount, 0.f);
    EXPECT_EQ(MarkerX(), game::UIProgressBar::kIndicatorMin);
}

TEST_F(Hud, TheMarkerStaysInsideTheBar) {
    // The positions fit fill times 160, held between 4 and 156: 0.5 gives 80, 0.01 would give 1.6
    // and is raised to 4, and 0.99 would give 158.4 and is lowered to 156.
    const std::pair<float, float> cases[] = {{0.f, 4.f}, {0.01f, 4.f}, {0.5f, 80.f}, {0.99f, 156.f}, {1.f, 156.f}};
    view->SetProgressBarActiveState(true);
    for (auto [fill, x] : cases) {
        // The drawn fill is set along with the target, so there is nothing left to ease and one
        // frame puts the marker at its final place.
        bar->progressBarFill->fillAmount = fill;
        view->UpdateProgressBarFill(fill);
        world.Frame();
        EXPECT_FLOAT_EQ(MarkerX(), x) << "fill " << fill;
        EXPECT_EQ(bar->progressIndicator->GetComponent<engine::RectTransform>()->anchoredPosition.y, 0.f);
    }
}

TEST_F(Hud, ASecondMessageReplacesTheFirstAndKeepsItsOwnTiming) {
    // Messages play on unscaled time: a paused game still shows them.
    world.SetTimeScale(0);
    const uint32_t red = engine::Pack({255, 0, 0, 255});
    const uint32_t blue = engine::Pack({0, 0, 255, 255});
    view->ShowMessage("First", 2.f, red, 40.f);
    world.Seconds(0.7);
    EXPECT_EQ(MessageScale(), 1.f);
    // The second message starts at 0.7 s, with the first at full size. Text, colour, font size and
    // scale must all change at once, without waiting for the first to finish.
    view->ShowMessage("Second", 2.f, blue, 56.f);
    EXPECT_EQ(bar->messagesLabel->text, "Second");
    EXPECT_EQ(bar->messagesLabel->color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(bar->messagesLabel->fontSize, 56);
    EXPECT_EQ(MessageScale(), 0.f) << "pops up from nothing";
    // The first message would have shrunk from 2.5 s; the second holds until 3.2 s and is gone at 3.45 s.
    world.Seconds(2.2);
    EXPECT_EQ(MessageScale(), 1.f);
    world.Seconds(0.6);
    EXPECT_EQ(MessageScale(), 0.f);
}

TEST_F(Hud, ScoreAndLevelAreShownAsWholeNumbers) {
    view->UpdateProgressBarScore(1234);
    view->UpdateProgressBarLevel(7);
    EXPECT_EQ(bar->scoreLabel->text, "1234");
    EXPECT_EQ(bar->currentLevelLabel->text, "7");
    // Visibility switches the whole bar object off, unlike the active state, which only decides
    // whether the fill moves.
    view->SetProgressBarVisibilty(false);
    EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST(LevelsStrip, LabelsItsGroupOfFiveAndMarksTheCurrentLevel) {
    testing_world::TestWorld world;
    game::UiSettings settings;
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
    game::UILevelsProgress* strip = game::UILevelsProgress::Build(canvas->transform(), {0, 0}, settings);
    // The settings hold byte colours and the images hold floats. Converting through
    // engine::ToColor gives values that can be compared exactly.
    auto rgba = [](engine::Color32 c) {
        engine::Color f = engine::ToColor(c);
        return glm::vec4(f.r, f.g, f.b, f.a);
    };
    const glm::vec4 passed = rgba(settings.levelPassedColor), current = rgba(settings.levelCurrentColor),
                    next = rgba(settings.levelNextColor);
    struct Case {
        int level;
        int first;
        int currentSquare;  // 1..5
    };
    // Level 13 belongs to the group 11 to 15 and is its third square: two squares passed, one
    // current, two still to come. Level 0 counts as the fifth of a group that starts at -4.
    const Case cases[] = {{0, -4, 5}, {1, 1, 1}, {5, 1, 5}, {6, 6, 1}, {13, 11, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        strip->ShowLevelsProgressBar(c.level);
        engine::Text* labels[] = {strip->level1Text, strip->level2Text, strip->level3Text, strip->level4Text, strip->level5Text};
        engine::Image* squares[] = {strip->level1Square, strip->level2Square, strip->level3Square, strip->level4Square,
                                    strip->level5Square};
        engine::Image* connectors[] = {strip->connector1, strip->connector2, strip->connector3, strip->connector4};
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(labels[k - 1]->text, std::to_string(c.first + k - 1));
            EXPECT_EQ(squares[k - 1]->color, k < c.currentSquare ? passed : k == c.currentSquare ? current : next) << k;
        }
        // A connector turns passed together with the square of its own number, so the one leading
        // out of the current square still has the next colour.
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(connectors[j - 1]->color, j < c.currentSquare ? passed : next) << j;
    }
    strip->SetSpecialLevel5Visibility(true);
    EXPECT_TRUE(strip->m_level5IconSpecial->activeSelf());
    EXPECT_FALSE(strip->m_level5IconNormal->activeSelf());
}

TEST(CoinLabel, FollowsBalanceChangesWhileEnabledOnly) {
    game_test::GameWorld g;
    game::GameManager* gm = g.gm();
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Extra");
    engine::Text* text = engine::Ui::MakeText(canvas->transform(), "Coins", Anchors::Center(), {0, 0}, {300, 100}, "old", 60);
    auto* updater = text->gameObject()->AddComponent<game::DollarAmountUpdater>();
    updater->m_text = text;
    // Switching off and on again makes the updater go through enabling with its label already
    // assigned. The text must still be the old one until the balance changes.
    updater->SetEnabled(false);
    updater->SetEnabled(true);
    EXPECT_EQ(text->text, "old") << "enabling does not refresh the label";
    gm->ChangeCoins(25);
    EXPECT_EQ(text->text, std::to_string(gm->totalCoins));
    updater->SetEnabled(false);
    // The label now keeps the earlier total, five coins behind, because a disabled updater must
    // not react to the change.
    gm->ChangeCoins(5);
    EXPECT_NE(text->text, std::to_string(gm->totalCoins));
}

TEST(HudInGame, ShowsTheRunScoreInWholeCoins) {
    game_test::GameWorld g;
    game::GameManager* gm = g.gm();
    // Set before the start to show that starting the run keeps it. The label's 1 fits a division
    // by ten that drops the remainder, as rounding 1.9 would show 2.
    gm->currentCoins = 19;
    gm->StartGame();
    auto* hud = game::InGameView::Instance();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->m_progressBar->scoreLabel->text, "1");
    EXPECT_EQ(hud->m_progressBar->currentLevelLabel->text, std::to_string(gm->currentLevel));
    EXPECT_TRUE(hud->m_progressBar->isActive);
}

}  // namespace
