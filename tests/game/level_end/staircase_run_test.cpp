// Every starter layout ends on the multiplier staircase, laid on a straight run of its main path;
// a runner that reaches it climbs, ages, sets the level's multiplier step by step and is framed by
// the camera's finish shot.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/physics.h"
#include "game/assembly/game_elements.h"
#include "game/camera/main_camera.h"
#include "game/core/element_registry.h"
#include "game/core/level_path.h"
#include "game/level_end/end_platform.h"
#include "game/level_end/level_end_templates.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::EndPlatform;

// The order in which a climbing runner meets the volumes, by tag. The layout test requires path
// distances that strictly increase along this list.
const char* kVolumeOrder[] = {"FinishLine", "x1", "x2", "x3", "x4", "x5", "x6", "CashGrab", "Finish"};

// Keeps every trigger box, including ones whose tags are not in kVolumeOrder; callers look up just
// the tags they need. If a tag occurs twice, the box found last wins.
std::map<std::string, engine::BoxCollider*> Volumes(const engine::GameObject* platform) {
    std::map<std::string, engine::BoxCollider*> out;
    for (auto* box : platform->GetComponentsInChildren<engine::BoxCollider>(true))
        if (box->isTrigger) out[box->gameObject()->tag] = box;
    return out;
}

// Tests in the box's own space, so it stays exact when a layout turns the platform. World-aligned
// bounds would grow around a turned box and accept points outside it. A point on a face counts as
// inside.
bool Inside(const engine::BoxCollider* box, glm::vec3 world) {
    glm::vec3 p = box->transform()->InverseTransformPoint(world) - box->center.Get();
    glm::vec3 h = box->size.Get() * 0.5f;
    return std::abs(p.x) <= h.x && std::abs(p.y) <= h.y && std::abs(p.z) <= h.z;
}

// Places the platform on each layout by the level's own position and rotation, then compares it
// with the main path and with the road in the layout's file.
TEST(StarterLayoutsTest, EndOnTheStaircaseAlongTheirMainPath) {
    testing_world::TestWorld world;
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    game::LevelFormat::ClearCache();
    game::RegisterGameElements();
    const game::GameSettings settings = game::GameSettings::Load();
    ASSERT_FALSE(settings.levelNamesRedZone.empty());
    for (const std::string& name : settings.levelNamesRedZone) {
        SCOPED_TRACE(name);
        engine::GameObject* level = game_test::InstantiateLayout(name);
        ASSERT_TRUE(level);
        auto* def = level->GetComponent<game::LevelDefiner>();
        EXPECT_EQ(def->endPlatformTemplate, "EndPlatform");
        engine::GameObject* platform = engine::Instantiate(engine::Templates::Get(def->endPlatformTemplate), level->transform());
        platform->transform()->SetLocalPosition(def->endPlaformPos);
        platform->transform()->SetLocalEulerAngles(def->endPlaformRot);

        // The runner's path crosses every volume in climbing order and runs on past the finish.
        const game::LevelPath* main = def->path.front();
        auto volumes = Volumes(platform);
        float last = -1.f;
        for (const char* tag : kVolumeOrder) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(volumes.count(tag));
            // The path distance nearest the volume's centre. The path point there must lie within
            // the box, which fails if the path passes beside, above or below it.
            float d = main->ClosestDistance(volumes[tag]->transform()->position());
            EXPECT_TRUE(Inside(volumes[tag], main->PointAtDistance(d))) << "at distance " << d;
            EXPECT_GT(d, last);
            last = d;
        }
        EXPECT_LT(last + 1.f, main->length());

        // Straight under the whole platform, and the road stops where the platform starts.
        const float start = main->ClosestDistance(platform->transform()->position());
        const float length = game::EndPlatformSettings::Get().TotalLength();
        // Samples every 2 m and stops at the platform's end or the path's, whichever comes first.
        // A sideways offset within 2 cm at each sample means the path runs straight along the
        // platform's middle.
        for (float along = 0; along <= std::min(length, main->length() - start); along += 2.f) {
            glm::vec3 local = platform->transform()->InverseTransformPoint(main->PointAtDistance(start + along));
            EXPECT_NEAR(local.x, 0.f, 0.02f) << "at " << along << " m onto the platform";
        }
        nlohmann::json doc = engine::Resources::LoadJson("levels/LevelsRedZone/" + name);
        float roadEnd = 0;
        // The road ends at the largest distance plus length among the main path's pieces. A piece
        // without a path counts as path 0 and one without a length as 20 m, so a piece at 40 with
        // no length ends at 60.
        for (const auto& e : doc["elements"])
            if (e["template"] == "TrackPiece" && e.value("path", 0) == 0)
                roadEnd = std::max(roadEnd, e.value("distance", 0.f) + e["fields"].value("length", 20.f));
        EXPECT_NEAR(roadEnd, start, 0.5f);
        engine::Destroy(level);
        world.Frame();
    }
}

// A whole run from the play button to the end of the staircase, on a straight road with nothing
// on it: the runner reaches the stairs without a touch, as young as it started.
class StaircaseRunTest : public ::testing::Test {
protected:
    // Runs until the run is over (success or failure); false if it never ends.
    bool RunToTheEnd(double limit = 60.0) {
        // Measures the scene's time, not the wall clock, so the limit does not depend on how fast
        // the machine runs. StartGame has to come first, or the first frame would already look
        // like a finished run.
        const double start = game.world.scene().time().time;
        while (game.world.scene().time().time - start < limit) {
            game.world.Frame();
            if (!game.gm()->gameStarted) return true;
        }
        return false;
    }
    // Valid once a level with a staircase is spawned; nothing here checks for a missing one.
    EndPlatform* Platform() { return game.gm()->spawnedLevel->endPlatform1->GetComponent<EndPlatform>(); }

    game_test::GameWorld game{game_test::WithLayouts(
        "staircase_run", {{"Level1", game_test::StraightLayout(140.f, 90.f, nlohmann::json::array(), 0)}})};
};

TEST_F(StaircaseRunTest, AYoungRunnerClimbsToTheTopAndIsFramedSitting) {
    game::GameManager* gm = game.gm();
    gm->StartGame();
    game::Character* runner = gm->character;
    ASSERT_TRUE(runner);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_FALSE(runner->isDead);
    EXPECT_FLOAT_EQ(gm->currentMultiplier, EndPlatform::CurrentMultiplierBase() + 1.f);
    EXPECT_EQ(Platform()->m_currentStairStepIndex, 5);
    EXPECT_NEAR(runner->rotateY->localPosition().y, 11.3f, 0.01f);
    EXPECT_GT(runner->ageMonths, 0) << "the runner ages on the stairs";

    auto* cam = engine::Scene::Active()->FindObjectOfType<game::MainCamera>();
    ASSERT_TRUE(cam);
    const float before = cam->transform()->localPosition().y;
    game.world.Seconds(3.1);
    EXPECT_FALSE(cam->IsFollowing());
    EXPECT_NEAR(cam->transform()->localPosition().y, before - 3.25f, 0.05f);
    EXPECT_NEAR(std::remainder(Platform()->m_heavenGates.leftObject->transform()->localEulerAngles().y, 360.f), -85.f, 0.1f);
}

TEST_F(StaircaseRunTest, AnOldRunnerStopsPartWayAndTheHighestStepReachedCounts) {
    game::GameManager* gm = game.gm();
    gm->StartGame();
    gm->character->ageMonths = gm->character->m_maxAge - 260;  // about two and a half seconds of climbing left
    ASSERT_TRUE(RunToTheEnd());
    const int step = Platform()->m_currentStairStepIndex;
    EXPECT_GE(step, 1);
    EXPECT_LE(step, 3);
    EXPECT_NEAR(gm->currentMultiplier, EndPlatform::CurrentMultiplierBase() + 0.1f * float(step), 1e-5f);
    EXPECT_TRUE(game.Events("game_finish").empty()) << "ending on the stairs is a success, not a failure";
    EXPECT_FALSE(Platform()->m_heavenGates.leftConfetti->activeSelf());
}

}  // namespace
