// Climbing the cohorts' walls and stairs, the end staircase's climb, and jump sections.
#include "game/level_end/end_platform.h"
#include "game/track/bridge.h"
#include "game/track/escalator.h"
#include "game/track/gate_climb.h"
#include "game/track/jump_pads.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "tests/game/core/game_fixture.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::AnimState;
using game::Character;

// The fixture's tests build just the piece of track they need, set the runner's state directly and
// step the world until the climb, jump or fall has happened.
class ClimbTest : public runner_test::RunnerTest {
protected:
    // The same number in all four lanes makes the climb alike in whichever closed lane it happens.
    // No frame is run, so the caller can still open lanes first.
    game::ObstacleRow* WallRow(float z, int number) {
        auto* row = world.scene().Instantiate(engine::Templates::Get("GateRow"), {0.f, 0.f, z}, glm::quat(1.f, 0.f, 0.f, 0.f))
                        ->GetComponent<game::ObstacleRow>();
        row->timeAmounts = {number, number, number, number};
        return row;
    }
    // A flat slab of ground on a layer, centred at z over `length`.
    engine::GameObject* Ground(int layer, float z, float length, bool trigger = false) {
        engine::GameObject* g = world.Create("Ground" + std::to_string(layer));
        g->layer = layer;
        // The box is 0.5 high and centred at -0.25, which puts its top at height 0.
        g->transform()->SetPosition({0.f, -0.25f, z});
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->size = {5.f, 0.5f, length};
        box->isTrigger = trigger;
        return g;
    }
};

TEST_F(ClimbTest, AWallIsClimbedAgeingTheRunnersAndToppedOnlyWhenClimbedToTheTop) {
    struct Case { bool leaveEarly; bool destroyed; };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        game::ABTestingManager::currentConfig.obstaclesConfig = {true, false};
        // The second pass spawns a new runner, and the first one would otherwise still be in the
        // stack.
        gm->runnerStack.clear();
        Character* r = Running(200);
        game::ObstacleRow* row = WallRow(r->transform()->position().z + 6.f, 150);
        row->activeObstacles = {true, true, true, false};  // lane 3 is open
        world.Frame();
        for (size_t i = 0; i < 3; ++i) row->obstacles[i]->Setup(true);  // the exact number, no random shift
        r->rotateY->SetLocalPositionX(row->obstacles[1]->transform()->position().x);
        bool climbed = false;
        // goingUp is false both before and after a climb, so `climbed` remembers that it began.
        // The loop ends when the climb is over, or after 900 frames.
        for (int i = 0; i < 900 && !(climbed && !r->State<game::ClimbGear>().goingUp); ++i) {
            world.Frame();
            climbed = climbed || r->State<game::ClimbGear>().goingUp;
            // Waits until the runner is more than 1 unit up, then moves it over to the open lane
            // 3, so that the climb ends without reaching the top.
            if (c.leaveEarly && r->rotateY->localPosition().y > 1.f) {
                r->rotateY->SetLocalPositionX(row->obstacles[3]->transform()->position().x);
                // Keeps the runner's stored sideways position in step with the move just made.
                r->xPos = r->rotateY->localPosition().x;
            }
        }
        ASSERT_TRUE(climbed) << c.leaveEarly;
        EXPECT_FALSE(r->State<game::ClimbGear>().goingUp) << "over the wall";
        EXPECT_GT(r->ageMonths, 200) << "climbing ages";
        EXPECT_GT(gm->currentCoins, 0) << "and earns";
        // The barrier goes when the wall is climbed to the top and stays when the runner leaves
        // early; the row counts as dealt with in both cases.
        EXPECT_EQ(!row->obstacles[1]->barrier->activeSelf(), c.destroyed) << c.leaveEarly;
        EXPECT_TRUE(row->alreadyDeactivated);
        world.Seconds(0.6);
        EXPECT_FLOAT_EQ(r->rotateY->localPosition().y, 0.f);
        EXPECT_EQ(r->currentAnimation, AnimState::Run);
        // Back to zero, so that the second pass has to earn coins of its own to satisfy the check
        // above.
        gm->currentCoins = 0;
    }
}

// In the climbing-wall cohort's game: the blocks a climb lays are drawn under the runner.
TEST(WallClimbInPlay, LaysBlocksUnderTheRunnerAndPopsThemOnceOverTheTop) {
    nlohmann::json elements = {{{"template", "GateRow"}, {"distance", 20}, {"fields", {{"timeAmounts", {200, 200, 200, 200}}}}}};
    game_test::GameOptions o = game_test::WithLayouts("wall_blocks", {{"Level1", game_test::StraightLayout(120.f, 80.f, elements)}});
    o.cohort = "ControlV1.6";
    game_test::GameWorld g(o);
    // Without vertical obstacles there would be no wall to climb, and the checks below would fail
    // for a misleading reason.
    ASSERT_TRUE(game::ABTestingManager::currentConfig.obstaclesConfig.useVertical);
    g.gm()->StartGame();
    Character* r = g.gm()->character;
    auto* row = g.world.scene().FindObjectOfType<game::ObstacleRow>();
    r->rotateY->SetLocalPositionX(row->obstacles[1]->transform()->position().x);
    // Held as Refs rather than plain pointers, because the end of the test asks whether the
    // destroyed blocks are gone.
    std::vector<engine::Ref<engine::GameObject>> blocks;
    float lastTop = -1.f;
    bool grownAndDrawn = false;
    // Stops while the runner is over the wall but still counted as going up, before the blocks are
    // popped.
    for (int i = 0; i < 900 && !(r->State<game::ClimbGear>().goingUp && r->State<game::ClimbGear>().clearedWall); ++i) {
        g.world.Frame();
        if (blocks.size() == 4) {
            // 0.3 s after it was laid, the first block is drawn at its full size.
            auto* first = blocks.front()->GetComponent<game::Steps>();
            // Looked at while exactly four blocks are recorded; one frame with the first block
            // visible and at full height is enough.
            grownAndDrawn = grownAndDrawn || (first->mr->enabled() && first->mr->gameObject()->activeInHierarchy() &&
                                              std::fabs(first->transform()->localScale().y - game::Steps::kScale.y) < 1e-3f);
        }
        // Reads just the newest block, which counts on no more than one being laid in a frame.
        if (r->State<game::ClimbGear>().stepsList.size() > blocks.size()) {
            engine::GameObject* block = r->State<game::ClimbGear>().stepsList.back();
            const float feet = r->rotateY->position().y;
            EXPECT_NEAR(block->transform()->position().y, feet, 0.07f) << "laid at the runner's feet";
            EXPECT_GT(feet, lastTop) << "each one higher";
            lastTop = feet;
            blocks.emplace_back(block);
        }
    }
    // Asserted because blocks.front() is used straight after.
    ASSERT_GE(blocks.size(), 8u);
    EXPECT_TRUE(grownAndDrawn);
    auto* first = blocks.front()->GetComponent<game::Steps>();
    for (int i = 0; i < 300 && r->State<game::ClimbGear>().goingUp; ++i) g.world.Frame();
    EXPECT_FALSE(row->obstacles[1]->barrier->activeSelf()) << "the runner reached the top";
    EXPECT_TRUE(r->State<game::ClimbGear>().stepsList.empty());
    // The popped block is hidden at once, but its object lives on for its particles, so `first`
    // may still be read here.
    EXPECT_FALSE(first->mr->enabled()) << "popped";
    EXPECT_TRUE(first->popParticles->activeSelf());
    g.world.Seconds(2.1);
    for (const auto& block : blocks) EXPECT_FALSE(block) << "gone 2 s after the pop";
}

TEST_F(ClimbTest, StepSoundsRiseInPitch) {
    Character* r = Running(200);
    r->State<game::ClimbGear>().pitchIncrement = 0.5f;
    game::ClimbGear::SpawnStep(*r);
    game::ClimbGear::SpawnStep(*r);
    // The two steps together raise the pitch from 0.5 to 0.53.
    EXPECT_NEAR(r->State<game::ClimbGear>().pitchIncrement, 0.53f, 1e-5f);
    game::StartEscalatorRev(*r);
    // Sounds fall at 0, 0.1 and 0.2 s, giving 0.4 + 3 × 0.01 = 0.43. Stopping at 0.25 s, midway to
    // the next, keeps frame rounding from changing the count.
    world.Seconds(0.25);
    EXPECT_NEAR(r->State<game::ClimbGear>().pitchIncrement, 0.43f, 1e-5f) << "0.4 and 0.01 per sound, one now and one every 0.1 s";
    game::EndEscalatorRev(*r);
}

TEST_F(ClimbTest, EndStaircaseClimbStopsAtItsTop) {
    Character* r = Running(200);
    r->State<game::EndRun>().endStairs = true;
    world.PhysicsSteps(100);
    EXPECT_NEAR(r->rotateY->localPosition().y, 3.5f, 1e-3f);
    // 100 steps gained 3.5, so 300 more at that rate would reach 14; the climb has to stop at
    // 11.3.
    world.PhysicsSteps(300);
    EXPECT_FLOAT_EQ(r->rotateY->localPosition().y, 11.3f);
}

TEST_F(ClimbTest, JumpSectionsJumpOverPadsRunOnSafeGroundAndFallInGaps) {
    Character* r = Running(200);
    const float z = r->transform()->position().z;
    // Centred at 3.5 and 9 long, it ends 8 units ahead, exactly where the pad begins. The pad ends
    // at 10, with nothing after it.
    Ground(10, z + 3.5f, 9.f);  // up to the pad
    engine::GameObject* pad = Ground(16, z + 9.f, 2.f, true);
    auto* jumpPad = pad->AddComponent<game::JumpPad>();
    game::JumpRun::SetJumpingMode(*r, true);
    world.Frame();
    ASSERT_TRUE(jumpPad->live());
    for (int i = 0; i < 120 && jumpPad->live(); ++i) world.Frame();
    EXPECT_FALSE(r->isDead) << "safe ground, then a pad";
    EXPECT_FALSE(jumpPad->live()) << "the pad was jumped off";
    EXPECT_EQ(r->currentAnimation, AnimState::RunJump);
    // The ground check is off in the air; left on, it would find the gap below and kill the runner
    // in mid-jump.
    EXPECT_FALSE(r->State<game::JumpRun>().jumpingModeCheckGround);
    world.Seconds(0.5);
    EXPECT_GT(r->rotateY->localPosition().y, 1.f);
    world.Seconds(0.6);
    // About 1.1 s after take-off. Either result will do, because the check may already have found
    // the gap once it was back on.
    EXPECT_TRUE(r->State<game::JumpRun>().jumpingModeCheckGround || r->isDead) << "re-armed after the jump";
    for (int i = 0; i < 60 && !r->isDead; ++i) world.Frame();
    EXPECT_TRUE(r->isDead) << "no ground past the pad";
}

TEST_F(ClimbTest, ABridgeWithoutADeckDropsTheRunner) {
    Character* r = Running(200);
    engine::GameObject* deck = Ground(15, r->transform()->position().z + 2.f, 4.f);
    r->State<game::BridgeWalk>().isOnBridge = true;
    world.Frame();
    EXPECT_FALSE(r->isDead);
    // The deck is the one thing changed between the two frames, so the death can be put down to
    // its absence.
    deck->SetActive(false);
    world.Frame();
    EXPECT_TRUE(r->isDead);
}

}  // namespace
