// Escalators: the ride up at the belt's speed, the upper track and the drop back to the ground,
// passing beside one, the double escalator's one reversed belt, and the belt's steps.
#include "engine/random.h"
#include "game/track/escalator.h"
#include "game/track/gate_climb.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;
using game::Escalator;
using game::EscalatorPro;
using game::Stair;

// Places escalators from their templates in the runner test's scene. Some tests let runners reach
// the belt by themselves; others call the escalator's handlers directly, so the runner need not be
// near it.
class EscalatorTest : public runner_test::RunnerTest {
protected:
    engine::GameObject* Place(const std::string& name, float z) {
        // glm takes w first, so this quaternion is the identity and the template is placed
        // unrotated.
        return world.scene().Instantiate(engine::Templates::Get(name), {0.f, 0.f, z}, glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    Escalator* Single(float z, bool reversed = false) {
        engine::GameObject* g = Place("Escalator", z);
        // The belt's direction is set before the first frame, so that it is already there when the
        // escalator takes it over into m_reversed.
        g->GetComponentInChildren<EscalatorPro>()->reversed = reversed;
        world.Frame();
        return g->GetComponentInChildren<Escalator>();
    }
    // A step of the belt on its way up the slope.
    static Stair* ClimbingStair(EscalatorPro& belt) {
        // A step low on the slope still has room to climb while its speed is measured. One near
        // the top could turn on to the next way point and spoil the reading.
        for (Stair* s : belt.allStair)
            if (s->nextDestination == EscalatorPro::ToSlopeEndPoint && s->transform()->localPosition().y < 1.f) return s;
        return nullptr;
    }
};

TEST_F(EscalatorTest, TheRunnersRideUpAtTheBeltsSpeedWithoutSteeringThenRunOnAboveAndDropBack) {
    Character* a = Running(200);
    Character* b = Spawn(200);
    world.Frame();
    // The second runner starts a frame after the first, which puts it behind.
    b->StartRunning();
    Escalator* e = Single(15.f);
    EscalatorPro& belt = *e->GetComponentInChildren<EscalatorPro>();
    ASSERT_FALSE(e->m_reversed);
    // The limit of 300 steps, 6 s at 0.02 s a step, turns a runner that never gets on into a
    // failure instead of an endless loop.
    for (int i = 0; i < 300 && !a->State<game::EscalatorRide>().moveUpEscalator; ++i) world.PhysicsSteps(1);
    ASSERT_TRUE(a->State<game::EscalatorRide>().moveUpEscalator) << "a runner in its lane gets on at the foot";
    EXPECT_TRUE(b->State<game::EscalatorRide>().moveUpEscalator) << "and so does every runner behind it";
    EXPECT_EQ(a->currentAnimation, game::AnimState::Wait) << "it stands and is carried";
    world.PhysicsSteps(20);  // past the speed change
    Stair* stair = ClimbingStair(belt);
    ASSERT_TRUE(stair);
    const float y0 = a->rotateY->localPosition().y, s0 = stair->transform()->localPosition().y;
    const int age0 = a->ageMonths;
    world.PhysicsSteps(25);
    // 25 physics steps of 0.02 s are 0.5 s, so dividing by 0.5 gives height per second.
    const float rise = (a->rotateY->localPosition().y - y0) / 0.5f;
    // kRun divided by the belt speed is the duration of the ride, and kRise over that duration is
    // the vertical speed.
    EXPECT_NEAR(rise, Escalator::kRise / (Escalator::kRun / e->m_speed), 0.01f);
    EXPECT_NEAR(rise, (stair->transform()->localPosition().y - s0) / 0.5f, 0.05f) << "at the belt's speed";
    EXPECT_NEAR(a->speedForward, e->m_speed, 1e-3f);
    EXPECT_EQ(a->ageMonths - age0, 25) << "a month a physics step while riding";
    EXPECT_EQ(b->ageMonths - age0, 25);

    // At the top: normal speed on the upper track, then the drop at its end.
    for (int i = 0; i < 300 && a->State<game::EscalatorRide>().moveUpEscalator; ++i) world.PhysicsSteps(1);
    EXPECT_FLOAT_EQ(a->rotateY->localPosition().y, Escalator::kRise);
    EXPECT_TRUE(a->State<game::EscalatorRide>().heightChanged);
    // Leaves time for the change back to normal speed, which is not immediate.
    world.Seconds(0.3);
    EXPECT_FLOAT_EQ(a->speedForward, a->speedOg);
    for (int i = 0; i < 300 && a->State<game::EscalatorRide>().heightChanged; ++i) world.PhysicsSteps(1);
    // Reaching the end of the upper track only starts the drop, so the height is checked after a
    // wait.
    world.Seconds(0.7);
    EXPECT_FLOAT_EQ(a->rotateY->localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(a->edgeValueMin, a->edgeValueMinOg);
    EXPECT_FALSE(e->transform()->parent()->gameObject()->activeSelf()) << "the escalator slid away";
}

TEST_F(EscalatorTest, APassedEscalatorStopsCarryingKeepsThePassLaneAndSlidesAway) {
    Character* a = Running(200);
    Escalator* e = Single(40.f);
    // A value set by the test makes the narrowed lane easy to tell from the runner's original
    // edge.
    e->m_edgeMinPass = 0.5f;
    e->DeactivateEscalator();
    EXPECT_FLOAT_EQ(a->edgeValueMin, 0.5f);
    // Once deactivated, the escalator must ignore a runner reaching its foot, so this call may not
    // start a ride.
    e->UpEscalator();
    EXPECT_FALSE(a->State<game::EscalatorRide>().moveUpEscalator);
    e->ExitDeactivateEscalator();
    EXPECT_FLOAT_EQ(a->edgeValueMin, a->edgeValueMinOg);
    world.Seconds(0.7);
    EXPECT_FALSE(e->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(EscalatorTest, AReversedBeltIsWalkedUpMoreSlowlyWithStepSounds) {
    Character* a = Running(200);
    Escalator* e = Single(40.f, true);
    ASSERT_TRUE(e->m_reversed);
    e->UpEscalator();
    EXPECT_EQ(a->currentAnimation, game::AnimState::Climb);
    world.Seconds(0.5);
    EXPECT_NEAR(a->speedForward, e->m_speedReversed, 1e-3f);
    // Half a second holds five intervals of 0.1 s, and with both ends counted that is six sounds.
    // Each adds 0.01 to the starting 0.4, giving 0.46.
    EXPECT_NEAR(a->State<game::ClimbGear>().pitchIncrement, 0.4f + 0.01f * 6, 1e-4f) << "a step sound every 0.1 s";
    e->FinishEscalator();
    const float pitch = a->State<game::ClimbGear>().pitchIncrement;
    // Three more sounds would fit in this wait and raise the pitch by 0.03.
    world.Seconds(0.3);
    EXPECT_FLOAT_EQ(a->State<game::ClimbGear>().pitchIncrement, pitch) << "the sounds stop at the top";
}

TEST_F(EscalatorTest, OnADoubleEscalatorExactlyOneBeltRunsReversed) {
    int leftReversed = 0;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        // Seeding comes before the pair is placed, because the side is drawn at random while it is
        // set up. Fixed seeds make the outcome repeatable.
        engine::Random::Seed(seed);
        auto* pair = Place("EscalatorDouble", 40.f)->GetComponent<game::EscalatorDouble>();
        world.Frame();
        const bool left = pair->stairsLeft->GetComponent<Escalator>()->m_reversed;
        EXPECT_NE(left, pair->stairsRight->GetComponent<Escalator>()->m_reversed);
        leftReversed += left;
        // Removed so that the next pair does not stand on the same spot.
        engine::Destroy(pair->gameObject());
    }
    // The two bounds together show that each side was reversed for at least one seed.
    EXPECT_GT(leftReversed, 0);
    EXPECT_LT(leftReversed, 16);
}

TEST_F(EscalatorTest, BeltStepsAdvanceOnTheirWayPointAndAReversedBeltLinksBackwards) {
    Escalator* e = Single(40.f);
    EscalatorPro& belt = *e->GetComponentInChildren<EscalatorPro>();
    // Guards the fixed indices used below.
    ASSERT_GE(belt.allStair.size(), 8u);
    Stair* s = belt.allStair[0];
    EXPECT_EQ(s->connectedStair, belt.allStair[1]);
    // Puts the step exactly on its way point, so that the next physics step has to handle the
    // arrival.
    s->transform()->SetLocalPosition(s->targetPos);
    const int32_t heading = s->nextDestination;
    world.PhysicsSteps(1);
    EXPECT_EQ(s->nextDestination, EscalatorPro::Next(heading)) << "on its way point, it turns to the next in the same step";
    // Leaving the old way point within that same step shows that arriving costs the step no
    // movement.
    EXPECT_NE(s->transform()->localPosition(), belt.GetTargetPointFromDestination(heading)) << "and moves on";
    belt.SetReversed(true);
    // The step had turned to the way point after heading, so reversing sends it back to heading.
    EXPECT_EQ(s->nextDestination, heading) << "one back";
    // Links now go to the previous index, and the first step wraps round to the last one.
    EXPECT_EQ(s->connectedStair, belt.allStair.back());
}

}  // namespace
