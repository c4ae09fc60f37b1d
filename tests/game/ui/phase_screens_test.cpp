// The phase machine's table with the real screens: every row has its screen in the game scene; no
// frame, from the start-up bar through played levels, shows a screen that is not its phase's; and a
// screen added the way the README's "Add a screen" checklist says is shown and hidden with the rest.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store.h"
#include "engine/ui.h"
#include "game/core/phase_screens.h"
#include "game/core/saved_state.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/main_menu.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/view.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::GamePhase;
using game::PhaseScreen;

engine::GameObject* ObjectOf(PhaseScreen* s) {
    auto* c = dynamic_cast<engine::Component*>(s);
    return c ? c->gameObject() : nullptr;
}

// Looks at every frame as the renderer draws it: a phase screen the player can see (anything of
// it drawn with some alpha) must be one its phase shows, fading in or shown, or one on its way out.
class ScreenWatch {
public:
    void Look(testing_world::TestWorld& world) {
        ++m_frame;
        game::FSMManager* fsm = game::FSMManager::Instance();
        if (!fsm) return;
        const GamePhase phase = fsm->currentPhase;
        m_phases.insert(phase);
        std::map<const engine::GameObject*, const game::PhaseScreenRow*> rows;
        for (const game::PhaseScreenRow& row : m_table)
            if (engine::GameObject* o = ObjectOf(fsm->Screen(row.screen))) rows[o] = &row;
        std::set<const game::PhaseScreenRow*> drawn;
        for (engine::Graphic* g : engine::Ui::DrawOrder(world.scene())) {
            if (g->EffectiveAlpha() <= 0.002f) continue;
            for (engine::Transform* t = g->transform(); t; t = t->parent())
                if (auto it = rows.find(t->gameObject()); it != rows.end()) {
                    drawn.insert(it->second);
                    break;
                }
        }
        for (const game::PhaseScreenRow* row : drawn) {
            m_seen.insert(std::string(row->screen));
            const PhaseScreen::State state = fsm->Screen(row->screen)->ScreenState();
            if (state == PhaseScreen::State::FadingOut) continue;
            const bool showing = state == PhaseScreen::State::Shown || state == PhaseScreen::State::FadingIn;
            if (showing && row->shownIn == phase) continue;
            if (m_faults.size() < 20)
                m_faults.push_back("frame " + std::to_string(m_frame) + " in " + game::GamePhaseName(phase) + ": " +
                                   std::string(row->screen) + (showing ? " shown" : " drawn while hidden"));
        }
    }

    void UseTable(std::vector<game::PhaseScreenRow> table) { m_table = std::move(table); }
    const std::vector<std::string>& faults() const { return m_faults; }
    const std::set<GamePhase>& phases() const { return m_phases; }
    // The screens drawn at least once.
    const std::set<std::string>& seen() const { return m_seen; }

private:
    std::vector<game::PhaseScreenRow> m_table{std::begin(game::kPhaseScreens), std::end(game::kPhaseScreens)};
    int m_frame = 0;
    std::vector<std::string> m_faults;
    std::set<GamePhase> m_phases;
    std::set<std::string> m_seen;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

TEST(PhaseScreens, EveryRowHasItsScreenInTheGameScene) {
    game_test::GameWorld g;
    for (const game::PhaseScreenRow& row : game::kPhaseScreens) {
        PhaseScreen* s = g.fsm()->Screen(row.screen);
        ASSERT_NE(s, nullptr) << row.screen;
        EXPECT_EQ(s->ScreenName(), row.screen);
    }
    EXPECT_FALSE(g.world.LogContains("phase-screen table"));
}

// The game scene is drawn once before any of its start steps has run: a screen that waited for
// its start step to hide showed then, every screen at once.
TEST(PhaseScreens, NoFrameFromStartUpToTheMenuShowsAScreenOfAnotherPhase) {
    game_test::GameOptions o;
    o.fromStartup = true;
    game_test::GameWorld g(o);
    ScreenWatch watch;
    int menuFrames = 0;
    for (int frame = 0; frame < 600 && menuFrames < 30; ++frame) {
        g.world.Frame();
        watch.Look(g.world);
        game::MainMenuView* menu = game::MainMenuView::Instance();
        if (menu && menu->IsInteractive()) ++menuFrames;
    }
    EXPECT_EQ(menuFrames, 30) << "the menu did not come up";
    EXPECT_TRUE(watch.faults().empty()) << Lines(watch.faults());
    EXPECT_EQ(watch.seen(), std::set<std::string>{"MainMenuView"});
}

// Plays with the bot, coins to spend, so the shop and the gradual unlock open too; the second run
// is lost on purpose for the failure screen. Stops once every phase has been entered.
void PlayEveryPhase(game_test::GameWorld& g, ScreenWatch& watch) {
    game::Autoplay::enabled = true;
    game::Autoplay::buys = true;
    int runs = 0;
    bool lost = false;
    GamePhase last = g.fsm()->currentPhase;
    double runStart = 0;
    for (int frame = 0; frame < 60 * 60 * 8 && watch.phases().size() < 6; ++frame) {
        g.world.Frame();
        watch.Look(g.world);
        const GamePhase now = g.fsm()->currentPhase;
        if (now == GamePhase::GAME && last != GamePhase::GAME) {
            ++runs;
            runStart = g.world.scene().time().time;
        }
        if (runs == 2 && !lost && now == GamePhase::GAME && g.world.scene().time().time - runStart > 3.0) {
            lost = true;
            g.gm()->LevelFail(0.5f, 300, "car");
        }
        last = now;
    }
    game::Autoplay::enabled = false;
    game::Autoplay::buys = false;
    EXPECT_EQ(watch.phases().size(), 6u) << "not every phase was entered";
}

game_test::GameOptions WithCoins() {
    game_test::GameOptions o;
    o.save = [] { engine::SaveStore::Save<int>(game::save_keys::kCoins, 5000); };
    return o;
}

TEST(PhaseScreens, NoFrameOfPlayedLevelsShowsAScreenOfAnotherPhase) {
    game_test::GameWorld g(WithCoins());
    ScreenWatch watch;
    PlayEveryPhase(g, watch);
    EXPECT_TRUE(watch.faults().empty()) << Lines(watch.faults());
}

// The README's "Add a screen", walked for a small screen of this test's own: its class and builder
// (its own files in the game), one row, and its build next to the other screens' (here after the
// game scene is up, so the phase machine takes its screens again with the row added).
class TipView : public game::PhaseView<TipView, "TipView"> {
public:
    static TipView* Build(engine::Transform* column) {
        const game::ScreenRoot screen = game::MakeScreenRoot(column, "TipView");
        game::ui_style::Label(screen.transform, "Tip", engine::Anchors::Bottom(), {0, 160}, {900, 100},
                              "Steer into the low gates", 48);
        auto* view = screen.object->AddComponent<TipView>();
        view->m_group = screen.group;
        screen.object->SetActive(true);
        return view;
    }
};
constexpr game::PhaseScreenRow kTipRow{"TipView", GamePhase::MAIN_MENU, {GamePhase::GAME, GamePhase::SHOP}};

TEST(PhaseScreens, AScreenAddedWithItsClassAndOneRowIsShownAndHiddenWithTheOthers) {
    game_test::GameWorld g(WithCoins());
    engine::GameObject* column = g.world.scene().Find("Screens");
    ASSERT_TRUE(column);
    TipView* tip = TipView::Build(column->transform());
    std::vector<game::PhaseScreenRow> table(std::begin(game::kPhaseScreens), std::end(game::kPhaseScreens));
    table.push_back(kTipRow);
    g.fsm()->TakeScreens(table);
    ASSERT_EQ(g.fsm()->Screen("TipView"), tip);
    g.world.Frame();
    EXPECT_EQ(tip->ScreenState(), PhaseScreen::State::Hidden) << "hidden until its phase comes";

    g.fsm()->ChangePhase(GamePhase::MAIN_MENU);
    EXPECT_EQ(tip->ScreenState(), PhaseScreen::State::FadingIn);
    ScreenWatch watch;
    watch.UseTable(table);
    PlayEveryPhase(g, watch);
    EXPECT_TRUE(watch.faults().empty()) << Lines(watch.faults());
    EXPECT_TRUE(watch.seen().count("TipView"));
}

}  // namespace
