// The autoplay bot: what it aims at, and that it gets there through the touch input alone.
#include "engine/input.h"
#include "game/core/autoplay.h"
#include "game/runner/autoplay.h"
#include "game/core/level_definer.h"
#include "game/track/death_skull.h"
#include "game/runner/track_ahead.h"
#include "game/track/escalator.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "game/track/path_switcher.h"
#include "game/track/pickups.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;

// Most tests place things on the track, run a frame so they are set up, and read the planned aim.
// The last two switch the bot on and check what the runner does.
class AutoplayTest : public runner_test::RunnerTest {
protected:
    // The switch is static and would otherwise stay on for the next test.
    ~AutoplayTest() override { game::Autoplay::enabled = false; }

    engine::GameObject* Place(const std::string& name, float z, float x = 0.f) {
        return world.scene().Instantiate(engine::Templates::Get(name), {x, 0.f, z}, glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    // Runs no frame: the caller does that, then writes the exact numbers into the gates, as set-up
    // can shift them at random.
    game::ObstacleRow* Row(float z, std::vector<int> numbers, std::vector<bool> closed = {true, true, true, true}) {
        auto* row = Place("GateRow", z)->GetComponent<game::ObstacleRow>();
        row->timeAmounts = std::move(numbers);
        row->activeObstacles = std::move(closed);
        return row;
    }
    static float X(const engine::Component* c) { return c->transform()->position().x; }
    // Plans afresh at each call and passes no skill, so the bot need not be switched on.
    game::AutoplayAim Aim(const Character* r) { return game::PlanAutoplayAim(*r, settings); }

    game::AutoplaySettings settings;
};

TEST_F(AutoplayTest, AimsAtTheLowestGateOrAnOpenLane) {
    Character* r = Running(100);
    struct Case { std::vector<int> numbers; std::vector<bool> closed; int lane; };
    // The tie at 60 between lanes 1 and 2 goes to lane 1. In the third case lane 1 is open and
    // beats even the 10 in lane 3.
    const Case cases[] = {{{80, 60, 60, 100}, {true, true, true, true}, 1},
                          {{30, 90, 20, 10}, {true, true, true, true}, 3},
                          {{30, 90, 20, 10}, {true, false, true, true}, 1}};
    float z = 10.f;
    for (const Case& c : cases) {
        game::ObstacleRow* row = Row(z, c.numbers, c.closed);
        world.Frame();
        for (size_t i = 0; i < row->obstacles.size(); ++i) row->obstacles[i]->timeAmount = c.numbers[i];  // no random shift
        EXPECT_NEAR(Aim(r).x, X(row->obstacles[size_t(c.lane)]), 1e-4f) << "lane " << c.lane;
        // The runner keeps running during the frames, so its present z is subtracted; a row at 10
        // is already less than 10 ahead.
        EXPECT_NEAR(Aim(r).ahead, z - r->transform()->position().z, 1e-3f);
        // The next row stands one unit further on, so this one would still be the nearer aim if it
        // stayed closed.
        row->DeactivateBarriers();
        z += 1.f;
    }
}

// The track is filled from far to near, portals at 15, a pill at 8 and a skull at 5, so that each
// addition has to change the aim.
TEST_F(AutoplayTest, AimsAtTheYoungerPortalAndPickupsAndDodgesSkulls) {
    Character* r = Running(100);
    auto* portals = Place("PortalRow", 15.f)->GetComponent<game::ObstaclePortalRow>();
    world.Frame();
    const game::ObstaclePortal* younger =
        portals->m_obstaclePortalLeft->m_ageAmount < 0 ? portals->m_obstaclePortalLeft : portals->m_obstaclePortalRight;
    EXPECT_NEAR(Aim(r).x, X(younger), 1e-4f);

    Place("Pill", 8.f, -1.5f);  // nearer than the portals
    world.Frame();
    EXPECT_NEAR(Aim(r).x, -1.5f, 1e-4f);

    Place("DeathSkull", 5.f, -1.3f);  // between the runner and the pill
    world.Frame();
    const float x = Aim(r).x;
    // The pill at -1.5 is 0.2 from the skull's line at -1.3, so heading straight for it may pass
    // too close. Either side of the skull will do, as long as the aim stays within the runner's
    // limits checked below.
    EXPECT_GE(std::fabs(x + 1.3f), settings.hazardMargin) << x;
    EXPECT_GE(x, r->edgeValueMin);
    EXPECT_LE(x, r->edgeValueMax);
}

TEST_F(AutoplayTest, AtAForkAimsAtTheBranchWhoseRoadAheadIsWorthMoreAndSeesOnlyItsOwnRoad) {
    Character* r = Running(100);
    auto* level = world.Create("Level")->AddComponent<game::LevelDefiner>();
    auto branch = [&](float x) {
        auto* p = world.Create("Branch")->AddComponent<game::LevelPath>();
        // Both branches start at z 10 in the middle, slant out to x by z 20 and then run straight
        // on to 80.
        p->path = engine::Path::FromPolyline({{0.f, 0.f, 10.f}, {x, 0.f, 20.f}, {x, 0.f, 80.f}});
        return p;
    };
    game::LevelPath *left = branch(-6.f), *right = branch(6.f);
    // The order matters: the fork's m_pathIndex values below, 1 and 2, are positions in this list.
    level->path = {path, left, right};
    gm->spawnedLevel = level;
    // Mirroring the pickups means a bot that simply preferred one side would fail one of the two
    // passes.
    for (bool pillsRight : {true, false}) {
        SCOPED_TRACE(pillsRight ? "pills on the right" : "pills on the left");
        auto* fork = Place("Fork", 10.f)->GetComponent<game::PathSplitter>();
        fork->Left()->m_pathIndex = 1;
        fork->Right()->m_pathIndex = 2;
        const float good = pillsRight ? 6.f : -6.f;
        // Everything lies past z 20, where the branches are already 6 units out: two pills on the
        // good side, a skull and cash on the other.
        std::vector<engine::GameObject*> placed = {Place("Pill", 30.f, good), Place("Pill", 40.f, good), Place("DeathSkull", 30.f, -good),
                                                   Place("Cash", 45.f, -good)};
        world.Frame();
        // The aim is the near end of the branch, not the pills 6 units to the side.
        EXPECT_NEAR(Aim(r).x, X(pillsRight ? fork->Right() : fork->Left()), 1e-4f);
        // Cleared away, with a frame to follow, before the mirrored set is placed; otherwise both
        // branches would hold pills.
        for (engine::GameObject* g : placed) engine::Destroy(g);
        engine::Destroy(fork->gameObject());
        world.Frame();
    }
    // On a branch, the other branch's pickups beside it are out of reach.
    Place("Pill", 30.f, 6.f);
    Place("Cash", 30.f, -6.f);
    world.Frame();
    // The slanting leg is about 11.66 long (6 across, 10 along), so 12 along the branch is just
    // past the bend, with both pickups still ahead.
    r->SetPathPosition(12.f, left);
    // The aim is a sideways offset from the runner's own path, so cash at world x -6 on the left
    // branch reads as 0.
    EXPECT_NEAR(Aim(r).x, 0.f, 0.3f) << "the cash on its own branch, not the pill on the other";
}

TEST_F(AutoplayTest, AimsAtWaitingBabiesAndAtTheEscalatorThatCarries) {
    Character* r = Running(100);
    gm->characterTemplates = {engine::Templates::Get("RunnerBoy")};
    Place("BabySpawner", 12.f, 1.2f);
    world.Frame();
    EXPECT_NEAR(Aim(r).x, 1.2f, 1e-3f);
    // Moves the runner beyond the babies at z 12, which would otherwise still be in front of the
    // escalator.
    r->SetPathPosition(14.f, path);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "against the runner" : "with the runner");
        auto* escalator = Place("Escalator", 24.f)->GetComponentInChildren<game::Escalator>();
        world.Frame();
        // Set after the frame, so that the escalator's own set-up cannot overwrite these values.
        escalator->m_reversed = reversed;
        escalator->m_edgeMin = -1.85f;
        escalator->m_edgeMax = -0.65f;
        escalator->m_edgeMinPass = 0.45f;
        escalator->m_edgeMaxPass = 2.1f;
        // Each aim is the middle of a pair of edges: (-1.85 - 0.65) / 2 = -1.25 for the
        // escalator's lane and (0.45 + 2.1) / 2 = 1.275 for the lane beside it.
        EXPECT_NEAR(Aim(r).x, reversed ? 1.275f : -1.25f, 1e-3f) << "its lane, or the lane beside one that runs against it";
        // The component was found below the placed object, so the parent is destroyed rather than
        // the component's own object alone.
        engine::Destroy(escalator->transform()->parent()->gameObject());
        world.Frame();
        Aim(r);  // the index notices it gone before the next one comes
    }
}

TEST_F(AutoplayTest, NothingInSightKeepsToTheMiddle) {
    Character* r = Running(100);
    // Placed off the middle, at x 1, so that an aim at it could not pass for the resting aim of 0.
    Place("Cash", 40.f, 1.f);  // beyond the look-ahead
    world.Frame();
    EXPECT_FLOAT_EQ(Aim(r).x, 0.f);
}

// The bot reads the track from an index; the index must hand it every element a search of the
// whole scene would find in its look-ahead (sideways without limit: the other legs of a level that
// turns back count), in the same order, and what appears later.
TEST_F(AutoplayTest, TheTrackIndexHandsTheBotWhatASceneSearchWouldFind) {
    Character* r = Spawn(100);  // standing still at the start of the path
    // Each pair is x sideways, then z ahead. 100 is out of sight and -5 is further behind than the
    // 0.2 allowed, which leaves five.
    for (glm::vec2 at : {glm::vec2{0.f, 10.f}, {18.f, 12.f}, {-40.f, 3.f}, {1.f, 100.f}, {0.f, -5.f}, {-1.f, 23.f}, {2.f, 0.f}})
        Place("Cash", at.y, at.x);
    // Inactive and well within sight, it must not raise the count of five.
    Place("Cash", 6.f)->SetActive(false);
    world.Frame();
    auto inSight = [&] {
        std::vector<const game::Cash*> expected, found;
        const glm::mat4 toRunner = r->transform()->worldToLocalMatrix();
        for (const game::Cash* c : world.scene().FindObjectsOfType<game::Cash>()) {
            const float z = glm::vec3(toRunner * glm::vec4(c->transform()->position(), 1.f)).z;
            if (z > -0.2f && z <= settings.lookAhead) expected.push_back(c);
        }
        // The band may hold a few more just outside; the bot's own test drops those.
        for (const game::Cash* c : game::TrackAhead::For(world.scene()).Band(toRunner, -0.2f, settings.lookAhead).All<game::Cash>())
            if (std::find(expected.begin(), expected.end(), c) != expected.end()) found.push_back(c);
        // `found` holds nothing that is not in `expected`, so a mismatch means an element was left
        // out, repeated or out of order.
        EXPECT_EQ(found, expected);
        return expected.size();
    };
    EXPECT_EQ(inSight(), 5u) << "three ahead (two far to the sides), one at the edge of sight, one at the runner's feet";
    Place("Cash", 15.f, -30.f);
    world.Frame();
    EXPECT_EQ(inSight(), 6u) << "placed after the index was built";
}

TEST_F(AutoplayTest, SteersThroughTheFingerIntoTheLowestGateAndWaitsThere) {
    Character* r = Running(100);
    game::ObstacleRow* row = Row(20.f, {80, 60, 60, 100});
    world.Frame();
    // timeAmounts still holds the numbers as given, so copying them back undoes any random shift.
    for (size_t i = 0; i < 4; ++i) row->obstacles[i]->timeAmount = row->timeAmounts[i];
    game::Autoplay::enabled = true;
    // Allows 4 s, and stops as soon as the runner waits at a gate.
    for (int i = 0; i < 240 && !r->timeTicking; ++i) world.Frame();
    EXPECT_TRUE(r->timeTicking);
    EXPECT_EQ(r->State<game::GateRunner>().currentObstacle, row->obstacles[1]);
    // Within the dead zone of its aim the bot is content, so the runner need not stand exactly in
    // the middle of the gate.
    EXPECT_NEAR(r->rotateY->localPosition().x, X(row->obstacles[1]), settings.deadZone + 1e-3f);
    EXPECT_EQ(engine::Input::touchCount(), 0) << "the finger is off the screen while waiting";
}

TEST_F(AutoplayTest, OnlyTheFrontRunnersBotPlaysAndOnlyWhenSwitchedOn) {
    Character* r = Running(100);
    game::ObstacleRow* row = Row(20.f, {100, 100, 100, 10});
    world.Frame();
    for (size_t i = 0; i < 4; ++i) row->obstacles[i]->timeAmount = row->timeAmounts[i];
    // Half a second with a far lower gate in lane 3 in view: any steering by a bot that is
    // switched off would show as an offset.
    world.Frames(30);
    EXPECT_FLOAT_EQ(r->rotateY->localPosition().x, 0.f) << "switched off";
    Character* follower = Spawn(50);
    world.Frame();
    follower->StartRunning();
    game::Autoplay::enabled = true;
    world.Frames(30);
    EXPECT_GT(r->rotateY->localPosition().x, 1.f);
    // The follower has a bot of its own, but the bots steer through the shared touch input, so a
    // second one holding the finger would disturb the first.
    EXPECT_FALSE(follower->GetComponent<game::AutoplayBot>()->holding());
}

}  // namespace
