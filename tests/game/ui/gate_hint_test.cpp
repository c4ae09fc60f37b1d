// The hint on the first gate row: shown once per save, on the first levels only, briefly, in the
// player's language, and never over a number of the row it explains.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/core/saved_state.h"
#include "game/services/localization.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "game/ui/gate_hint.h"
#include "tests/game/core/game_fixture.h"

namespace {

game::GateHint* Hint(engine::Scene& scene) {
    auto hints = scene.FindObjectsOfType<game::GateHint>();
    return hints.empty() ? nullptr : hints.front();
}

// The gate row of the built level nearest the start of its main path.
game::ObstacleRow* FirstRow(game::GameManager* gm) {
    const game::LevelPath* main = gm->spawnedLevel->path.front();
    game::ObstacleRow* first = nullptr;
    for (game::ObstacleRow* row : gm->spawnedLevel->GetComponentsInChildren<game::ObstacleRow>())
        if (!first || main->ClosestDistance(row->transform()->position()) < main->ClosestDistance(first->transform()->position()))
            first = row;
    return first;
}

struct Seen {
    bool shown = false;
    float shownAtDistance = -1;  // the front runner's, when the hint appeared
    double seconds = 0;          // how long it stayed up
    int coveredNumbers = 0;      // frames on which the plate overlapped a gate's number on screen
};

// Plays the current level without a touch until the runner has passed its first gate row.
Seen RunPastTheFirstRow(game_test::GameWorld& g) {
    Seen seen;
    game::GameManager* gm = g.gm();
    game::GateHint* hint = Hint(g.world.scene());
    game::ObstacleRow* row = FirstRow(gm);
    EXPECT_TRUE(hint && row);
    if (!hint || !row) return seen;
    const float rowAt = gm->spawnedLevel->path.front()->ClosestDistance(row->transform()->position());
    gm->StartGame();
    const double start = g.world.scene().time().unscaledTime;
    while (g.world.scene().time().unscaledTime - start < 60.0) {
        g.world.Frame();
        const game::Character* front = gm->runnerStack.empty() ? nullptr : gm->runnerStack.front();
        if (!front || front->isDead) break;
        if (hint->showing()) {
            if (!seen.shown) seen.shownAtDistance = front->distanceTravelled;
            seen.shown = true;
            seen.seconds += g.world.frameTime();
            // Each number as the camera draws it: its label's centre and a number's width and height.
            const engine::UiRect plate = hint->GetComponent<engine::RectTransform>()->ScreenRect();
            const engine::Camera* camera = engine::Camera::main();
            for (const game::Obstacle* gate : row->obstacles) {
                if (!gate || !gate->textLabel || !gate->textLabel->gameObject()->activeInHierarchy()) continue;
                engine::UiRect number{glm::vec2(1e9f), glm::vec2(-1e9f)};
                const glm::vec3 at = gate->textLabel->transform()->position();
                for (glm::vec3 corner : {glm::vec3(-0.5f, -0.35f, 0.f), glm::vec3(0.5f, -0.35f, 0.f),
                                         glm::vec3(-0.5f, 0.35f, 0.f), glm::vec3(0.5f, 0.35f, 0.f)}) {
                    const glm::vec3 p = camera->WorldToScreenPoint(at + gate->transform()->rotation() * corner);
                    number.min = glm::min(number.min, glm::vec2(p));
                    number.max = glm::max(number.max, glm::vec2(p));
                }
                const bool apart = number.max.x < plate.min.x || number.min.x > plate.max.x || number.max.y < plate.min.y ||
                                   number.min.y > plate.max.y;
                seen.coveredNumbers += !apart;
            }
        }
        if (front->distanceTravelled > rowAt + 10.f && !hint->showing()) break;
    }
    return seen;
}

TEST(GateHint, ExplainsTheFirstRowOnceAndNeverCoversItsNumbers) {
    // Tall and short phones, and a tablet.
    for (const glm::ivec2 size : {glm::ivec2(1080, 2340), glm::ivec2(1080, 1920), glm::ivec2(1536, 2048)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        engine::Screen::SetSize(size.x, size.y);
        game_test::GameWorld g;
        game::GateHint* hint = Hint(g.world.scene());
        ASSERT_TRUE(hint);
        const game::GateHintSettings& s = hint->settings;
        const float rowAt = g.gm()->spawnedLevel->path.front()->ClosestDistance(FirstRow(g.gm())->transform()->position());
        const Seen first = RunPastTheFirstRow(g);
        EXPECT_TRUE(first.shown);
        EXPECT_NEAR(first.shownAtDistance, rowAt - s.metresAhead, 0.5f) << "appears a read ahead of the row";
        EXPECT_NEAR(first.seconds, s.seconds, 0.1) << "stays briefly";
        EXPECT_EQ(first.coveredNumbers, 0) << "the plate was over a gate's number";
        EXPECT_TRUE(engine::SaveStore::Load<bool>(game::save_keys::kGateHintShown, false));
        EXPECT_EQ(hint->m_coinsText->text, game::Localization::instance().GetTranslation(game::GateHint::kKeyCoins));
        EXPECT_EQ(hint->m_ageingText->text, game::Localization::instance().GetTranslation(game::GateHint::kKeyAgeing));
        EXPECT_NE(hint->m_coinsText->text, game::GateHint::kKeyCoins) << "no translation";
    }
    engine::Screen::SetSize(1080, 1920);
    // The same player's next start: the save remembers it was shown.
    game_test::GameWorld again({.freshSave = false});
    EXPECT_FALSE(RunPastTheFirstRow(again).shown) << "shown a second time";
}

// Where closed lanes are climbed, the clock line speaks of climbing.
TEST(GateHint, SaysClimbingWhereGatesAreClimbed) {
    game_test::GameWorld g({.cohort = "ControlV1.6"});
    ASSERT_NE(game::Obstacle::CurrentVariant(), game::GateVariant::ClockWall);
    EXPECT_TRUE(RunPastTheFirstRow(g).shown);
    EXPECT_EQ(Hint(g.world.scene())->m_ageingText->text,
              game::Localization::instance().GetTranslation(game::GateHint::kKeyAgeingClimb));
}

TEST(GateHint, IsOnlyForTheFirstLevels) {
    game_test::GameWorld g({.save = [] { engine::SaveStore::Save<int>(game::save_keys::kLevel, 4); }});
    ASSERT_GT(g.gm()->currentLevel, Hint(g.world.scene())->settings.lastLevel);
    EXPECT_FALSE(RunPastTheFirstRow(g).shown);
    EXPECT_FALSE(engine::SaveStore::Load<bool>(game::save_keys::kGateHintShown, false)) << "spent on a level it was not shown";
}

}  // namespace
