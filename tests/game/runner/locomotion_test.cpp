// Locomotion: path movement, finger steering with its lean and edges, the animator table, the gate
// highlight, the phone prop, stations' speed tweens, and followers keeping their distance.
#include "engine/input.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "game/track/red_zone.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::AnimState;
using game::Character;

// Checks how a runner moves and looks while it runs, steers, waits at a gate and follows another.
// Movement along the path is driven with physics steps, 50 of them making one second, while
// touches, animation and props are driven with frames. Steering turns pixels into units through a
// factor set by the screen width, so the drag test fixes that width before it spawns its runner.
// The gate tests call the enter and exit operations directly, then let the speed tweens run out
// before reading the speed.
class LocomotionTest : public runner_test::RunnerTest {
protected:
    static float Yaw(const Character* r) { return r->rotateY->localEulerAngles().y; }
};

TEST_F(LocomotionTest, SlideFactorFollowsTheScreenWidth) {
    struct Case { int width; float factor; };
    // The factor is 8 divided by the width, held between 0.0065 and 1: 800 gives 0.01, 2000 would
    // give 0.004 and is raised to 0.0065, 4 would give 2 and is cut to 1.
    for (const Case& c : {Case{800, 0.01f}, Case{2000, 0.0065f}, Case{4, 1.f}, Case{1080, 8.f / 1080.f}})
        EXPECT_FLOAT_EQ(game::SlideFactorForWidth(c.width), c.factor) << c.width;
    engine::Screen::SetSize(800, 1600);
    Character* r = Spawn(100);
    world.Frame();
    EXPECT_FLOAT_EQ(r->slideFactor, 0.01f);
}

TEST_F(LocomotionTest, RunsAlongThePathAtItsSpeedAndBackwardsWhenNegative) {
    Character* r = Running(100);
    const float start = r->distanceTravelled;
    world.PhysicsSteps(50);
    // 50 steps are one second, so speed 8 covers 8 units. One second at -2 then takes 2 back,
    // which leaves 6 from the start.
    EXPECT_NEAR(r->distanceTravelled - start, 8.f, 1e-3f);
    EXPECT_NEAR(r->transform()->position().z, r->distanceTravelled, 1e-3f);
    r->speedForward = -2.f;
    world.PhysicsSteps(50);
    EXPECT_NEAR(r->distanceTravelled - start, 6.f, 1e-3f);

    // In a red-zone lane the advance takes the lane's factor, while the remote switch is on.
    game::RemoteConfigLoader::redZoneConfig.isEnabled = true;
    r->speedForward = 10.f;
    game::RedZoneLane::EnterSlowLane(*r);
    const float before = r->distanceTravelled;
    world.PhysicsSteps(50);
    // Speed 10 would cover 10 units in this second; 2 means that the lane scales the advance by
    // 0.2.
    EXPECT_NEAR(r->distanceTravelled - before, 2.f, 1e-3f);
}

TEST_F(LocomotionTest, DragSteersLeansAndStopsAtTheEdge) {
    // A width of 800 makes one pixel worth 0.01 units, which the distances below rely on.
    engine::Screen::SetSize(800, 1600);
    Character* r = Running(100);
    world.Frame();
    world.TouchDown(400, 300);
    // The touch is picked up in a frame, so the anchor is recorded here, before the finger moves.
    world.Frame();
    EXPECT_FLOAT_EQ(r->startTouchX, 400.f);
    world.TouchMove(410, 300);  // 10 px = 0.1 units; lean 40°
    world.Frame();
    EXPECT_NEAR(r->xPos, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(r->yRot, 40.f);
    EXPECT_NEAR(r->rotateY->localPosition().x, 0.1f, 1e-5f);
    world.Frames(3);  // finger held still: the lean stays
    EXPECT_FLOAT_EQ(r->yRot, 40.f);
    world.TouchMove(440, 300);  // 0.3 units gives 120°, clamped
    world.Frame();
    EXPECT_FLOAT_EQ(r->yRot, 60.f);
    world.TouchMove(790, 300);  // far past the right edge
    world.Frame();
    // From 440 to 790 is 350 pixels, or 3.5 units on top of the 0.4 already travelled; xPos stops
    // at the edge limit instead.
    EXPECT_FLOAT_EQ(r->xPos, r->edgeValueMax);
    EXPECT_FLOAT_EQ(r->yRot, 0.f) << "no lean at the edge";
    world.TouchUp();
    world.Frame();
    EXPECT_FLOAT_EQ(r->startTouchX, 0.f);

    // Waiting at a station: the finger still moves the runner but it cannot lean.
    r->timeTicking = true;
    // A new touch sets a new anchor at 400, so the move to 380 is 20 pixels, 0.2 units left of the
    // edge the runner was standing at.
    world.TouchDown(400, 300);
    world.Frame();
    world.TouchMove(380, 300);
    world.Frame();
    EXPECT_NEAR(r->xPos, r->edgeValueMax - 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(r->yRot, 0.f);

    // Locked: input is ignored, a tween of xPos drives the body.
    r->LockAndCenter();
    // Read as input, this drag would be 280 pixels to the left, or 2.8 units; the body ends at the
    // centre instead.
    world.TouchMove(100, 300);
    world.Seconds(0.6);
    EXPECT_NEAR(r->rotateY->localPosition().x, 0.f, 1e-4f);
}

TEST_F(LocomotionTest, AnimationStatesSetTheControllersBools) {
    struct Case { AnimState state; bool run, wait, crawl, walk, fall; };
    // Run stays set beside Wait, Crawl, Walk and Fall; Idle and Jump clear all five. Climb is the
    // state that sets Crawl.
    const Case cases[] = {{AnimState::Idle, false, false, false, false, false}, {AnimState::Run, true, false, false, false, false},
                          {AnimState::Wait, true, true, false, false, false},   {AnimState::Climb, true, false, true, false, false},
                          {AnimState::Walk, true, false, false, true, false},   {AnimState::Jump, false, false, false, false, false},
                          {AnimState::Fall, true, false, false, false, true}};
    Character* r = Running(100);
    // The same runner goes through the rows in turn, so a bool left over from the row before makes
    // the next one fail, as Walk would in the Jump row.
    for (const Case& c : cases) {
        r->SetAnimState(c.state);
        engine::Animator* a = r->activeAnim;
        EXPECT_EQ(a->GetBool("Run"), c.run) << int(c.state);
        EXPECT_EQ(a->GetBool("Wait"), c.wait) << int(c.state);
        EXPECT_EQ(a->GetBool("Crawl"), c.crawl) << int(c.state);
        EXPECT_EQ(a->GetBool("Walk"), c.walk) << int(c.state);
        EXPECT_EQ(a->GetBool("Fall"), c.fall) << int(c.state);
        EXPECT_EQ(r->currentAnimation, c.state);
    }
    r->SetAnimState(AnimState::Run);
    r->SetAnimState(AnimState::RunJump);
    EXPECT_FALSE(r->activeAnim->GetBool("Run")) << "RunJump flips the bool read before the clear";
    // The second call starts from a cleared Run and sets it again, so two calls in a row cancel
    // out.
    r->SetAnimState(AnimState::RunJump);
    EXPECT_TRUE(r->activeAnim->GetBool("Run"));
    r->SetAnimState(AnimState::Fly);
    world.Frame();
    // Fly is not looked up among the bools: it shows as the state the animator is heading for,
    // after a frame has run.
    EXPECT_EQ(r->activeAnim->GetNextState().name, "Fly");
}

TEST_F(LocomotionTest, GateAheadIsHighlightedAndForgottenOncePassed) {
    Character* r = Running(100);
    auto* row = world.scene().Instantiate(engine::Templates::Get("GateRow"), {0.f, 0.f, 10.f}, glm::quat(1.f, 0.f, 0.f, 0.f))
                    ->GetComponent<game::ObstacleRow>();
    world.Frame();
    // The body is put in front of the second gate and xPos is set to match, because xPos drives
    // the body's sideways place.
    r->rotateY->SetLocalPositionX(row->obstacles[1]->transform()->position().x);
    r->xPos = r->rotateY->localPosition().x;
    world.Frame();
    EXPECT_EQ(r->State<game::GateRunner>().barrierCollider, row->obstacles[1]);
    // The row stands at z 10, so at 40 the runner is well past it and a single physics step has to
    // clear the reference.
    r->distanceTravelled = 40.f;
    world.PhysicsSteps(1);
    EXPECT_EQ(r->State<game::GateRunner>().barrierCollider, nullptr);
}

TEST_F(LocomotionTest, PhoneShowsWhileWaitingOnly) {
    Character* r = Running(400);
    world.Frame();
    engine::GameObject* phone = r->phones[game::kStageTeen];
    r->SetAnimState(AnimState::Wait);
    world.Frame();
    EXPECT_TRUE(phone->activeSelf());
    r->SetAnimState(AnimState::Run);
    world.Frame();
    EXPECT_FALSE(phone->activeSelf());
}

TEST_F(LocomotionTest, GateStationBrakesWaitsAndRecovers) {
    Character* r = Running(100);
    Character* follower = Spawn(50);
    world.Frame();
    follower->StartRunning();
    // The row stands far ahead at 200, out of reach in the test's short run, so the direct calls
    // below are the gate contacts that count.
    auto* row = world.scene().Instantiate(engine::Templates::Get("GateRow"), {0.f, 0.f, 200.f}, glm::quat(1.f, 0.f, 0.f, 0.f))
                    ->GetComponent<game::ObstacleRow>();
    world.Frame();
    game::Obstacle* gate = row->obstacles[0];
    game::Obstacle* other = row->obstacles[1];
    game::GateRunner::EnterObstacle(*r, gate);
    EXPECT_TRUE(r->timeTicking);
    EXPECT_EQ(gate->character, r);
    EXPECT_TRUE(gate->isActive);
    EXPECT_EQ(follower->currentAnimation, AnimState::Wait);
    EXPECT_TRUE(engine::TweenManager::Get().IsTweening(Character::kBrakeTweenId));
    // The brake tween has finished within 0.2 s; after release, the speed tween is back at speedOg
    // within 0.6 s.
    world.Seconds(0.2);
    EXPECT_FLOAT_EQ(r->speedForward, 0.f);

    game::GateRunner::EnterObstacle(*r, other);  // a second gate while the first holds the runner
    EXPECT_EQ(r->State<game::GateRunner>().currentObstacle, gate);
    EXPECT_FALSE(other->isActive);

    r->locked = true;  // a locked runner is not let go
    game::GateRunner::ExitObstacle(*r, gate);
    EXPECT_TRUE(gate->isActive);
    r->locked = false;
    game::GateRunner::ExitObstacle(*r, gate);
    EXPECT_FALSE(gate->isActive);
    EXPECT_FALSE(r->timeTicking);
    EXPECT_TRUE(engine::TweenManager::Get().IsTweening(Character::kSpeedTweenId));
    world.Seconds(0.6);
    EXPECT_FLOAT_EQ(r->speedForward, r->speedOg);
    EXPECT_EQ(follower->currentAnimation, AnimState::Run);
}

TEST_F(LocomotionTest, FollowersKeepEightTenthsBehindTheRunnerAhead) {
    Character* a = Running(300);
    Character* b = Spawn(100);
    Character* c = Spawn(50);
    world.Frame();
    b->StartRunning();
    c->StartRunning();
    a->distanceTravelled = 20.f;
    a->speedForward = 0.f;  // a standing leader, so the followers' easing settles
    world.PhysicsSteps(100);
    EXPECT_NEAR(a->distanceTravelled - b->distanceTravelled, 0.8f, 1e-4f);
    // The gap is kept to the runner directly ahead, so the second follower ends up at 2 x 0.8 =
    // 1.6 behind the leader.
    EXPECT_NEAR(a->distanceTravelled - c->distanceTravelled, 1.6f, 1e-4f);
    EXPECT_NEAR(c->transform()->position().z, c->distanceTravelled, 0.05f);
    EXPECT_FALSE(b->boxVolume()->enabled()) << "followers never meet the track";
    a->rotateY->SetLocalPositionY(2.f);
    // One step only: the follower must have left the ground without having reached the leader's
    // height of 2.
    world.PhysicsSteps(1);
    EXPECT_GT(b->rotateY->localPosition().y, 0.f);
    EXPECT_LT(b->rotateY->localPosition().y, 2.f) << "a follower rises with a lag";
}

}  // namespace
