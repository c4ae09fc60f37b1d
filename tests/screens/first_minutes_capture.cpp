// The first minutes as a new player sees them, drawn by the real renderer (Mesa's software GL under
// Xvfb) from the real game scene and written to <build>/screens/: the menu of the first three
// levels with the runner on the road, a gate row with the runner's label in front of it, the menu
// and the HUD in a landscape desktop window, a tall 9:20 phone and a 4:3 tablet, and the first
// win's pay-out. Each shot also checks what a player would notice: everything to read or tap on
// the screen, the runner where its run begins, and no gate number under the label.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/text_layout.h"
#include "engine/ui.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/core/character.h"
#include "game/runner/age_label.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "game/ui/in_game_view.h"
#include "game/ui/main_menu.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/success_view.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "tests/game/core/game_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

using screen_capture::ShotDir;

// A window of one size with the real renderer; skips the test when no X server can be had.
class Window {
public:
    bool Open(int w, int h) {
        if (!m_context.Create(w, h)) return false;
        if (!m_renderer.Init()) return false;
        engine::Screen::SetSize(m_context.width(), m_context.height());
        engine::QualitySettings::SetLevel(2);
        std::filesystem::create_directories(ShotDir());
        return true;
    }
    int width() const { return m_context.width(); }
    int height() const { return m_context.height(); }
    void Shoot(engine::Scene& scene, const std::string& name) { Save(Draw(scene), name); }
    std::vector<uint8_t> Draw(engine::Scene& scene) {
        m_renderer.Render(scene, width(), height());
        return m_renderer.ReadPixels(width(), height());
    }
    void Save(const std::vector<uint8_t>& pixels, const std::string& name) {
        EXPECT_TRUE(render::WritePng((ShotDir() / (name + ".png")).string(), width(), height(), pixels)) << name;
    }

private:
    render::HiddenGlContext m_context;
    render::Renderer m_renderer;
};

class FirstMinutes : public ::testing::Test {
protected:
    void SetUp() override { m_saved = game::ABTestingManager::currentConfig; }
    void TearDown() override {
        game::ABTestingManager::currentConfig = m_saved;
        engine::Screen::ResetForTests();
        engine::QualitySettings::ResetForTests();
    }
    std::unique_ptr<Window> OpenWindow(int w, int h) {
        auto win = std::make_unique<Window>();
        if (!win->Open(w, h)) return nullptr;
        return win;
    }
    game::GameConfig m_saved;
};

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Everything of a screen a player reads or taps lies inside the window, buttons that take taps
// are a thumb wide in the layout's own units.
void ExpectLaidOut(engine::GameObject* screen, int w, int h, const std::string& name) {
    ASSERT_TRUE(screen) << name;
    const engine::UiRect frame{{-1.f, -1.f}, {float(w) + 1.f, float(h) + 1.f}};
    auto inside = [&](const engine::UiRect& r) { return frame.Contains(r.min) && frame.Contains(r.max); };
    for (engine::Text* t : screen->GetComponentsInChildren<engine::Text>()) {
        if (t->DisplayText().empty() || t->EffectiveAlpha() <= 0.01f) continue;
        engine::UiRect r = t->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_TRUE(inside(r)) << name << ": label " << t->gameObject()->name << " \"" << t->text << "\"";
    }
    for (engine::Button* b : screen->GetComponentsInChildren<engine::Button>()) {
        auto* rect = b->GetComponent<engine::RectTransform>();
        EXPECT_TRUE(inside(rect->ScreenRect())) << name << ": button " << b->gameObject()->name;
        if (b->IsInteractable()) {
            engine::UiRect units = rect->CanvasRect();
            EXPECT_GE(std::min(units.width(), units.height()), screen_capture::kMinButtonPixels) << name << ": button " << b->gameObject()->name;
        }
    }
}

// The runner steered into a closed lane of the first row, waiting at its clock: its label would
// stand right in front of the row's numbers, so there it moves off them, whole and opaque, and
// every number stays readable.
TEST_F(FirstMinutes, AGateRowWithTheRunnersLabelInFrontOfIt) {
    auto win = OpenWindow(1080, 1920);
    if (!win) return testing_world::NoWindow(screen_capture::kNoWindow);
    game_test::GameWorld g;
    game::GameManager* gm = g.gm();
    gm->StartGame();
    game::Character* runner = gm->character;
    game::LevelPath* main = gm->spawnedLevel->path.front();
    // The first row of the first level stands 54 m along the road, closed in its outer lanes.
    runner->SetPathPosition(46.f, main);
    runner->rotateY->SetLocalPositionX(-1.8f);
    runner->xPos = -1.8f;
    ASSERT_TRUE(g.RunUntil([&] { return runner->timeTicking; }, 5.0)) << "the runner did not stop at the clock";
    g.world.Seconds(0.8);
    win->Shoot(g.world.scene(), "gate_row_label");

    const engine::Camera* cam = engine::Camera::main();
    auto* view = runner->GetComponent<game::AgeLabel>();
    ASSERT_TRUE(cam && view);
    engine::UiRect label;
    ASSERT_TRUE(view->ScreenBox(&label));
    EXPECT_FLOAT_EQ(runner->labelText->color.w, 1.f) << "the label stays opaque";
    int shown = 0;
    for (game::Obstacle* gate : runner->State<game::GateRunner>().currentObstacle->GetComponentInParent<game::ObstacleRow>()->obstacles) {
        if (!gate->textLabel->isActiveAndEnabled() || gate->textLabel->DisplayText().empty()) continue;
        ++shown;
        engine::UiRect number;
        ASSERT_TRUE(engine::PlaceWorldLabel(*gate->textLabel, *cam).ScreenRect(*cam, &number));
        EXPECT_FALSE(Overlap(label, number)) << "the label hides gate number " << gate->textLabel->text;
    }
    EXPECT_GE(shown, 2);
}

engine::GameObject* ScreenObject(game::PhaseScreen* s) {
    auto* c = dynamic_cast<engine::Component*>(s);
    return c ? c->gameObject() : nullptr;
}

// Start-up as the program runs it, every frame drawn: the bar, then the loading overlay from the
// game scene's first frame (drawn before any of its start steps has run) until the level is built,
// the same picture every frame with nothing of a screen beside it, then the menu over the level.
TEST_F(FirstMinutes, StartUpShowsTheBarThenOnlyTheLoadingOverlayThenTheMenu) {
    auto win = OpenWindow(540, 960);
    if (!win) return testing_world::NoWindow(screen_capture::kNoWindow);
    game_test::GameWorld g({.fromStartup = true});
    std::vector<uint8_t> overlay;
    int gameFrames = 0, differing = 0;
    bool menuShot = false;
    for (int frame = 1; frame <= 300 && !menuShot; ++frame) {
        g.world.Frame();
        const std::vector<uint8_t> pixels = win->Draw(g.world.scene());
        game::LoadingCanvasManager* loading = game::LoadingCanvasManager::Instance();
        if (!loading) {
            if (frame == 5) win->Save(pixels, "startup_bar");
            continue;
        }
        const bool up = loading->m_loadingScreen->activeInHierarchy();
        if (++gameFrames == 1) {
            win->Save(pixels, "startup_first_game_frame");
            EXPECT_TRUE(up) << "the game scene's first frame (" << frame << ") was drawn without the loading overlay";
        }
        if (up) {
            if (overlay.empty()) overlay = pixels;
            else if (pixels != overlay && ++differing == 1) {
                win->Save(pixels, "startup_loading_differs");
                ADD_FAILURE() << "frame " << frame
                              << " under the overlay differs from its first frame (startup_loading_differs.png)";
            }
        } else if (game::MainMenuView::Instance()->IsInteractive()) {
            win->Save(pixels, "startup_menu");
            menuShot = true;
        }
    }
    EXPECT_FALSE(overlay.empty()) << "the overlay was never up";
    EXPECT_TRUE(menuShot) << "the menu never came up";
}

// The menu of each of the first three levels: the runner stands on the road where its run begins.
TEST_F(FirstMinutes, TheMenuOfTheFirstLevelsWithTheRunnerOnTheRoad) {
    for (int level : {1, 2, 3}) {
        auto win = OpenWindow(1080, 1920);
        if (!win) return testing_world::NoWindow(screen_capture::kNoWindow);
        game_test::GameWorld g({.save = [level] { engine::SaveStore::Save<int>("Level", level); }});
        g.world.Seconds(0.6);
        const std::string name = "menu_level" + std::to_string(level);
        win->Shoot(g.world.scene(), name);
        ExpectLaidOut(ScreenObject(g.fsm()->Screen("MainMenuView")), win->width(), win->height(), name);
        // On the road, in the lower half, below the play button: where the camera frames a run.
        const engine::Camera* cam = engine::Camera::main();
        glm::vec3 at = cam->WorldToScreenPoint(g.gm()->character->transform()->position());
        EXPECT_GT(at.z, 0.f) << name;
        EXPECT_GT(at.x, 0.3f * float(win->width())) << name;
        EXPECT_LT(at.x, 0.7f * float(win->width())) << name;
        EXPECT_GT(at.y, 0.f) << name;
        EXPECT_LT(at.y, 0.5f * float(win->height())) << name;
    }
}

// The menu of a returning player (upgrade cards, the balance, the level strip) and the HUD of a
// run, in a landscape desktop window, on a tall 9:20 phone and on a 4:3 tablet.
TEST_F(FirstMinutes, TheMenuAndTheHudInAnyWindowShape) {
    struct Shape {
        int w, h;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{1080, 2400}, Shape{1536, 2048}}) {
        auto win = OpenWindow(shape.w, shape.h);
        if (!win) return testing_world::NoWindow(screen_capture::kNoWindow);
        ASSERT_EQ(win->width(), shape.w);
        ASSERT_EQ(win->height(), shape.h);
        const std::string size = std::to_string(shape.w) + "x" + std::to_string(shape.h);
        game_test::GameWorld g({.save = [] {
            engine::SaveStore::Save<int>("Level", 3);
            engine::SaveStore::Save<int>("Coins", 120);
        }});
        g.world.Seconds(0.6);
        win->Shoot(g.world.scene(), "menu_" + size);
        ExpectLaidOut(ScreenObject(g.fsm()->Screen("MainMenuView")), shape.w, shape.h, "menu " + size);

        g.gm()->StartGame();
        g.world.Seconds(1.0);
        g.gm()->character->m_maxAge = 900;
        g.world.Seconds(1.5);
        win->Shoot(g.world.scene(), "hud_" + size);
        ExpectLaidOut(game::InGameView::Instance()->gameObject(), shape.w, shape.h, "HUD " + size);
        // The runner's label: on the screen whole, in any shape.
        engine::UiRect label;
        ASSERT_TRUE(g.gm()->character->GetComponent<game::AgeLabel>()->ScreenBox(&label)) << size;
        EXPECT_GE(label.min.x, 0.f) << size;
        EXPECT_LE(label.max.x, float(shape.w)) << size;
    }
}

// The first win pays out: the free bonus says what it does, and the balance counts up as the
// coins land on it.
TEST_F(FirstMinutes, TheFirstWinsPayOut) {
    auto win = OpenWindow(1080, 1920);
    if (!win) return testing_world::NoWindow(screen_capture::kNoWindow);
    game_test::GameWorld g;
    game::GameManager* gm = g.gm();
    gm->StartGame();
    g.world.Seconds(1.0);
    gm->AddScore(760 - gm->currentCoins);
    gm->currentMultiplier = 1.5f;
    gm->OnLevelComplete(0.2f);
    game::SuccessView* success = game::SuccessView::Instance();
    ASSERT_TRUE(g.RunUntil([&] { return success->IsInteractive(); }, 5.0)) << "no success screen";
    g.world.Seconds(0.8);
    win->Shoot(g.world.scene(), "first_win_payout");
    ExpectLaidOut(success->gameObject(), win->width(), win->height(), "first win");
    EXPECT_EQ(success->m_rvMultiplierButton->m_multiplierText->text.rfind("Claim ", 0), 0u)
        << success->m_rvMultiplierButton->m_multiplierText->text;

    ASSERT_TRUE(game::ScreenAutoplay::Tap(success->m_rvMultiplierButton->gameObject()));
    const std::string before = success->m_totalCoinsLabel->text;
    ASSERT_TRUE(g.RunUntil([&] { return success->m_totalCoinsLabel->text != before; }, 5.0)) << "the balance never moved";
    g.world.Seconds(0.25);
    win->Shoot(g.world.scene(), "first_win_coins");
}

}  // namespace
