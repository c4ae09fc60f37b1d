// Age gates: colour bands, the clock and its two timers, bursts, the compliment message, the
// climbing presentations' geometry and greying out.
#include "engine/color.h"
#include "engine/tween.h"
#include "game/track/linear_stair.h"
#include "game/track/obstacle_row.h"
#include "tests/game/track/track_fixture.h"

namespace {

using game::GateVariant;
using game::Obstacle;

// Stands in for the upgrade that sets the counting speed. It is a component, so adding it to an
// object in the scene is enough for gates to use it through ClockSpeedPort.
class ClockSpeed : public engine::ComponentT<ClockSpeed>, public game::ClockSpeedPort {
public:
    float seconds = 0.5f;
    // Higher levels count faster: with 0.5 s, level 0 ticks every 0.5 s and level 1 every 0.25 s.
    // Adding one keeps level 0 from dividing by zero.
    float TimeLevelTickTime(int level) const override { return seconds / float(level + 1); }
};

// Gate() delivers a gate with an exact number and KnownClock() gives it exact timing, so the tests
// can predict coins, ages and wall sizes at a given second.
class ObstacleTest : public track_test::TrackTest {
protected:
    // The first gate of a fresh four-lane row, set up again with a known number.
    Obstacle* Gate(int amount, GateVariant variant = GateVariant::ClockWall) {
        UseVariant(variant);
        auto* row = Place("GateRow")->GetComponent<game::ObstacleRow>();
        // The row's own set-up has to run first, because it writes a number and the lowest flag
        // into the gate. Only afterwards can both be replaced.
        world.Frame();
        Obstacle* gate = row->obstacles[0];
        gate->isLowest = false;
        gate->timeAmount = amount;
        // Passing true keeps the number as given; false would shift it by up to ten and make the
        // expected values unpredictable.
        gate->Setup(true);
        return gate;
    }
    // Counts at 0.5 s, ages at 0.1 s: ticks can be told apart by time.
    void KnownClock(Obstacle* gate) {
        // Call this before StartClock, so that the timers begin with the known intervals.
        world.Create("Upgrades")->AddComponent<ClockSpeed>();
        gate->tickTime = 0.1f;
    }
    static glm::vec4 WallColor(const Obstacle* gate) {
        return gate->barrier->GetComponent<engine::MeshRenderer>()->material()->color();
    }
};

// Upper limits are inclusive: 50 is still band 1 and 51 is band 2. Negative numbers fall into the
// first band, and anything above 300 into the seventh.
TEST_F(ObstacleTest, NumbersFallIntoSevenBandsOfFifty) {
    struct Case { int amount; int band; };
    const Case cases[] = {{-5, 1}, {0, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}, {250, 5}, {251, 6}, {300, 6}, {301, 7}, {9000, 7}};
    for (const Case& c : cases) EXPECT_EQ(Obstacle::ColorBand(c.amount), c.band) << c.amount;

    const auto& colors = game::TrackSettings::Get().gate.levelColors;
    // Just the values on both sides of the first and last limits, this time through a real gate.
    for (const Case& c : {Case{50, 1}, Case{51, 2}, Case{300, 6}, Case{301, 7}}) {
        Obstacle* gate = Gate(c.amount);
        // Bands count from 1 and the colour list from 0, hence the subtraction.
        EXPECT_EQ(WallColor(gate), game::ToVec4(colors[size_t(c.band - 1)])) << c.amount;
        EXPECT_EQ(gate->textLabel->text, std::to_string(c.amount));
    }
}

TEST_F(ObstacleTest, SetupShiftsTheNumberByAtMostTenUnlessFixed) {
    Obstacle* gate = Gate(100);
    // The shift is random, so one draw would prove little; fifty make a value outside the range
    // likely to show up.
    for (int i = 0; i < 50; ++i) {
        // Reset each time, because Setup writes the shifted number back and the shifts would
        // otherwise add up past ten.
        gate->timeAmount = 100;
        gate->Setup(false);
        EXPECT_GE(gate->timeAmount, 90);
        EXPECT_LE(gate->timeAmount, 110);
        // The starting number must be the shifted one, since a fever smash pays it out and the
        // label shows the same figure.
        EXPECT_EQ(gate->startTime, gate->timeAmount);
        EXPECT_EQ(gate->textLabel->text, std::to_string(gate->timeAmount));
    }
}

// A gate at 0 does not burst on contact. The first tick takes it to -1, pays one coin and bursts
// it, so even an empty gate costs the runner one interval.
TEST_F(ObstacleTest, ClockWallAtZeroStillWaitsForOneTick) {
    Obstacle* gate = Gate(0);
    game::Character* runner = WaitingRunner(gate);
    // No speed component is in the scene here, so the default interval applies.
    const float tick = game::TrackSettings::Get().gate.defaultClockTickTime;
    gate->StartClock();
    // Two waits of 0.6 of an interval put the checks at 0.6 and 1.2, before and after the first
    // tick.
    world.Seconds(tick * 0.6);
    EXPECT_FALSE(gate->isDestroyed);
    EXPECT_TRUE(gate->isActive);
    world.Seconds(tick * 0.6);
    EXPECT_TRUE(gate->isDestroyed);
    EXPECT_FALSE(gate->isActive);
    EXPECT_EQ(gate->timeAmount, -1);
    EXPECT_EQ(gm->currentCoins, 1);
    EXPECT_TRUE(Released(runner)) << "the gate lets its runner go";
    EXPECT_FALSE(gate->trigger()->enabled());
    EXPECT_FALSE(gate->textLabel->enabled());
    EXPECT_FALSE(gate->barrier->activeSelf());
    EXPECT_TRUE(gate->clockExplodeParticles->activeSelf());
    // Both timers have to be cancelled, or a burst gate would go on paying coins and ageing
    // runners.
    EXPECT_FALSE(gate->IsInvoking("TickTime"));
    EXPECT_FALSE(gate->IsInvoking("TickAge"));
}

// Two timers run side by side: one lowers the number and pays a coin per count, the other ages the
// runners. ageQuicker affects only the second, so the counts are the same in both passes.
TEST_F(ObstacleTest, ClockCountsAtTheUpgradeSpeedAndAgesEveryRunner) {
    for (bool quick : {false, true}) {
        Obstacle* gate = Gate(3);
        KnownClock(gate);
        gm->ageQuicker = quick;
        // Coins and runners live in the shared game manager and would carry over from the first
        // pass.
        gm->currentCoins = 0;
        gm->runnerStack.clear();
        auto* leader = AddRunner(200);
        auto* follower = AddRunner(30);
        gm->upgradesTimeLevel = 1;  // 0.5 / 2 = 0.25 s per count
        gate->StartClock();
        world.Seconds(0.55);  // counts at 0.25 and 0.5; ageing at 0.1 … 0.5
        EXPECT_EQ(gate->timeAmount, 1) << quick;
        EXPECT_EQ(gm->currentCoins, 2);
        EXPECT_EQ(gate->textLabel->text, "1");
        // Five ageing ticks at one or two months each: the leader goes from 200 to 205, or to 210
        // when ageing is quicker.
        const int months = quick ? 2 : 1;
        EXPECT_EQ(leader->ageMonths, 200 + 5 * months) << quick;
        EXPECT_EQ(follower->ageMonths, 30 + 5 * months) << quick;
        // Now 0.85 s in, past the third count at 0.75. That count brings 3 down to 0, bursts the
        // gate and makes three coins in total.
        world.Seconds(0.3);
        EXPECT_TRUE(gate->isDestroyed);
        EXPECT_EQ(gm->currentCoins, 3);
    }
}

// The wall's depth scale is 0.35 times the share of the starting number still left, so it is full
// at 4 of 4 and half at 2 of 4.
TEST_F(ObstacleTest, WallShrinksWithTheCountAndTheDustFollowsIt) {
    Obstacle* gate = Gate(4);
    KnownClock(gate);
    gate->StartClock();
    world.Frame();
    EXPECT_FLOAT_EQ(gate->barrier->transform()->localScale().z, 0.35f);
    world.Seconds(1.05);  // two counts at 0.5 s
    ASSERT_EQ(gate->timeAmount, 2);
    EXPECT_FLOAT_EQ(gate->barrier->transform()->localScale().z, 0.175f);
    // The dust sinks as the wall shrinks: 1.92 − 5.2 × 0.175 = 1.01.
    EXPECT_NEAR(gate->crumbleParticles->transform()->localPosition().y, 1.92f - 5.2f * 0.175f, 1e-5f);
    EXPECT_TRUE(gate->crumbleParticles->isPlaying());
    EXPECT_FALSE(gate->barrier->GetComponent<engine::BoxCollider>()->enabled());
}

// Entering and leaving a gate can be reported more than once, so StartClock and StopClock must
// both tolerate repeated calls.
TEST_F(ObstacleTest, RestartingAndStoppingTwiceChangeNothing) {
    Obstacle* gate = Gate(10);
    KnownClock(gate);
    gate->StartClock();
    world.Seconds(0.3);
    gate->StartClock();  // a second entry must not add a second pair of timers
    world.Seconds(0.3);
    // By 0.6 s one count has fallen, at 0.5 s from the first start. Had the second call restarted
    // the timer, the first count would come at 0.8 s and the number would still be 10.
    EXPECT_EQ(gate->timeAmount, 9);

    gate->StopClock();
    gate->StopClock();
    EXPECT_FALSE(gate->isActive);
    world.Seconds(1.0);
    EXPECT_EQ(gate->timeAmount, 9);  // the count waits where it stopped
    gate->StartClock();
    // The restarted clock goes on from 9, not from the starting number, and 0.55 s holds one more
    // count.
    world.Seconds(0.55);
    EXPECT_EQ(gate->timeAmount, 8);
}

// A greyed-out gate must refuse to start its clock, or a runner passing through it would still
// earn coins and age.
TEST_F(ObstacleTest, DestroyedGateIgnoresTheRunner) {
    Obstacle* gate = Gate(10);
    gate->BecomeInactive();
    gate->StartClock();
    EXPECT_FALSE(gate->isActive);
    EXPECT_FALSE(gate->IsInvoking("TickTime"));
}

// A smash in fever pays the number the gate began with, regardless of how far it has counted down.
TEST_F(ObstacleTest, FeverSmashPaysTheStartingNumberAndShowsNoMessage) {
    Obstacle* gate = Gate(40);
    KnownClock(gate);
    // Flagged as lowest on purpose: a normal burst would now show the compliment, so the empty
    // message list is due to the fever.
    gate->isLowest = true;
    game::Character* runner = WaitingRunner(gate);
    gate->StartClock();
    world.Seconds(1.05);
    ASSERT_EQ(gm->currentCoins, 2);
    gate->StopClock();
    gate->DestroyBarrier(true);
    // The two counts left 38 on the gate, yet the smash adds the full 40, giving 42.
    EXPECT_EQ(gm->currentCoins, 2 + 40);
    EXPECT_TRUE(hud->messages.empty());
    EXPECT_FALSE(Released(runner)) << "the fever lets the runner go itself";
    // Fever uses its own explosion, while a gate that is counted down uses the clock one.
    EXPECT_TRUE(gate->explodeParticles->activeSelf());
    EXPECT_FALSE(gate->clockExplodeParticles->activeSelf());
}

// Both flags matter: the gate must be the lowest and must not be silenced by its row.
TEST_F(ObstacleTest, ComplimentOnlyForTheLowestGateOfAFullRow) {
    struct Case { bool lowest; bool dontShow; size_t messages; };
    for (const Case& c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        hud->messages.clear();
        Obstacle* gate = Gate(20);
        // Set after Gate(), which clears the lowest flag.
        gate->isLowest = c.lowest;
        gate->dontShowMessage = c.dontShow;
        gate->DestroyBarrier(false);
        EXPECT_EQ(hud->messages.size(), c.messages) << c.lowest << c.dontShow;
    }
    ASSERT_FALSE(gm->messages.empty());
    Obstacle* gate = Gate(20);
    gate->isLowest = true;
    hud->messages.clear();
    gate->DestroyBarrier(false);
    ASSERT_EQ(hud->messages.size(), 1u);
    EXPECT_EQ(hud->messages[0].text, "Great!");
    EXPECT_FLOAT_EQ(hud->messages[0].time, 1.f);
    EXPECT_FLOAT_EQ(hud->messages[0].fontSize, 40.f);
    // The colour arrives packed in one integer; all four bytes full is opaque white.
    EXPECT_EQ(hud->messages[0].color, 0xFFFFFFFFu);
}

// Codes are compared exactly, case included: "JA" is green but "ja" stays white.
TEST_F(ObstacleTest, ComplimentIsGreenInChineseJapaneseAndKorean) {
    const engine::Color32 white{255, 255, 255, 255}, green{0, 255, 0, 255};
    struct Case { const char* code; engine::Color32 color; };
    for (const Case& c : {Case{"EN", white}, Case{"ES", white}, Case{"ZH-CN", green}, Case{"ZH-TW", green},
                          Case{"JA", green}, Case{"KO", green}, Case{"ja", white}})
        EXPECT_EQ(Obstacle::MessageColor(c.code), c.color) << c.code;

    // The language is set before the burst, since the message takes its colour when it is shown.
    // The burst goes through the vertical wall's method to cover that route as well.
    game::Localization::instance().SetLanguage("JA");
    Obstacle* gate = Gate(20);
    gate->isLowest = true;
    gate->DestroyBarrierVertical(false);
    ASSERT_EQ(hud->messages.size(), 1u);
    EXPECT_EQ(hud->messages[0].color, engine::Pack(green));
}

// The scale is 0.004 per unit of the number, capped at 1.25. So 312 gives 1.248, while 313 would
// give 1.252 and is cut.
TEST_F(ObstacleTest, VerticalWallHeightFollowsTheNumberUpToACap) {
    struct Case { int amount; float scaleZ; };
    for (const Case& c : {Case{0, 0.f}, Case{100, 0.4f}, Case{312, 1.248f}, Case{313, 1.25f}, Case{2000, 1.25f}}) {
        Obstacle* gate = Gate(c.amount, GateVariant::VerticalWall);
        EXPECT_NEAR(gate->barrier->transform()->localScale().z, c.scaleZ, 1e-6f) << c.amount;
        // The scale test relies on local z pointing up: with another rotation the same scale would
        // make the wall deeper, not taller.
        const glm::vec3 up = gate->barrier->transform()->localRotation() * glm::vec3(0.f, 0.f, 1.f);
        EXPECT_NEAR(up.y, 1.f, 1e-5f) << "the wall stands up along its local z";
        EXPECT_FALSE(gate->clockObject->activeSelf());
        EXPECT_FALSE(gate->crumbleParticles->gameObject()->activeSelf());
        // The cap limits the wall alone; a gate of 2000 still holds 2000.
        EXPECT_EQ(gate->timeAmount, c.amount);
    }
    Obstacle* gate = Gate(250, GateVariant::VerticalWall);
    gate->DestroyBarrierVertical(false);
    auto* fx = gate->explodeVerticalParticles->GetComponent<engine::ParticleEffect>();
    EXPECT_TRUE(gate->explodeVerticalParticles->activeSelf());
    EXPECT_NEAR(fx->boxSize.y, 6.f, 1e-5f);  // 250 × 0.004 × 6
    EXPECT_NEAR(fx->transform()->localPosition().y, 2.f, 1e-5f);
}

// The runner's wall ray starts 0.25 under its body on the road: the climbing wall's solid box must
// reach it at every height, fixed or moving, and still end at the wall's top edge.
TEST_F(ObstacleTest, ClimbingWallIsSolidFromUnderTheRoadToItsTop) {
    // Starts two units in front of the gate and reaches just as far as its origin. Comparing the
    // object rules out a hit on something else in the climbing layer.
    auto rayHits = [](Obstacle* gate, float y) {
        const glm::vec3 at = gate->transform()->position();
        engine::RaycastHit hit;
        return engine::Physics::Raycast({at.x, y, at.z - 2.f}, {0, 0, 1}, &hit, 2.f, 1u << Obstacle::kClimbLayer) &&
               hit.gameObject() == gate->barrier;
    };
    // The set runs from a wall just 5 × 0.004 × 6 = 0.12 high to two that share the capped height
    // of 7.5.
    for (int amount : {5, 100, 313, 2000}) {
        Obstacle* gate = Gate(amount, GateVariant::VerticalWall);
        world.Frame();
        const float top = 6.f * gate->barrier->transform()->localScale().z;
        EXPECT_TRUE(rayHits(gate, -0.25f)) << amount;
        EXPECT_TRUE(rayHits(gate, top - 0.01f)) << amount;
        EXPECT_FALSE(rayHits(gate, top + 0.05f)) << amount << ": the top edge stays where the number puts it";
        // The box does go below the road, but no deeper than the footing; beyond it the ray must
        // miss.
        EXPECT_FALSE(rayHits(gate, -game::Obstacle::kClimbFootingDepth - 0.05f)) << amount;
        // Removes the whole row through the gate's parent, so its walls cannot answer the rays
        // meant for the next number.
        engine::Destroy(gate->transform()->parent()->gameObject());
        world.Frame();
    }
    Obstacle* moving = Gate(40, GateVariant::VerticalWall);
    moving->TweenTimeAmount(300, 1.f);
    for (int i = 0; i < 40; ++i) {
        world.Frame();
        // At 0 the wall has no height, so there is nothing solid to ask for.
        if (moving->timeAmount > 0) {
            ASSERT_TRUE(rayHits(moving, -0.25f)) << moving->timeAmount;
        }
    }
}

// Stairs need a number from 86 to 500, so timeAmount is clamped while startTime and the label keep
// the original. A gate of 40 therefore reads "40" but works with 86.
TEST_F(ObstacleTest, FixedStairsStepsAreBoundedAndTheLabelKeepsTheNumber) {
    struct Case { int amount; int steps; int clamped; };
    // One step stands for roughly 14.3: 500 makes 35 steps, 200 makes 14, and the lower limit of
    // 86 makes 6.
    for (const Case& c : {Case{40, 6, 86}, Case{600, 35, 500}, Case{200, 14, 200}}) {
        Obstacle* gate = Gate(c.amount, GateVariant::FixedStairs);
        ASSERT_NE(gate->linearStairScript, nullptr);
        EXPECT_EQ(gate->linearStairScript->stepCount, c.steps) << c.amount;
        // The depth is shared out among the steps, so stairs of any height take up the same length
        // of road.
        EXPECT_FLOAT_EQ(gate->linearStairScript->stepLength, gate->stairsDepth / float(c.steps));
        EXPECT_EQ(gate->timeAmount, c.clamped);
        EXPECT_EQ(gate->startTime, c.amount);
        EXPECT_EQ(gate->textLabel->text, std::to_string(c.amount));
        EXPECT_TRUE(gate->stairs->activeSelf());
        EXPECT_FALSE(gate->barrier->activeSelf());
        EXPECT_FALSE(gate->clockObject->activeSelf());
        // Eight triangles per step and four more for the whole: six steps make 52.
        EXPECT_EQ(gate->linearStairScript->mf->mesh->triangleCount(), size_t(8 * c.steps + 4));
    }
    Obstacle* gate = Gate(40, GateVariant::FixedStairs);
    EXPECT_EQ(gate->LowestStairsNumber(), 86);
    EXPECT_EQ(gate->HighestStairsNumber(), 500);
    gate->DestroyBarrierStairs(false);
    EXPECT_FALSE(gate->stairs->activeSelf());
    EXPECT_TRUE(gate->clockExplodeParticles->activeSelf());
    EXPECT_TRUE(gate->explodeVerticalParticles->activeSelf());
}

// Greying out removes every obstacle to running through at once, while the fade takes about half a
// second.
TEST_F(ObstacleTest, GreyedGateFadesAndCanBeRunThrough) {
    Obstacle* gate = Gate(60);
    // Switched on first, so that finding it off afterwards means something.
    gate->arrow->SetActive(true);
    gate->BecomeInactive();
    EXPECT_TRUE(gate->isDestroyed);
    EXPECT_FALSE(gate->trigger()->enabled());
    EXPECT_FALSE(gate->barrier->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(gate->textLabel->enabled());
    EXPECT_FALSE(gate->arrow->activeSelf());
    world.Seconds(0.6);
    EXPECT_NEAR(WallColor(gate).w, 0.1f, 1e-4f);
    auto* body = gate->clockBody->GetComponent<engine::MeshRenderer>();
    // The clock body has three material slots, and one left out would stay opaque on a faded gate.
    for (size_t slot = 0; slot < 3; ++slot) EXPECT_NEAR(body->material(slot)->color().w, 0.1f, 1e-4f);
    EXPECT_NEAR(gate->clockFace->material()->color().w, 0.1f, 1e-4f);
}

// The number swings between its two ends without stopping; greying out cuts the link from the
// number to the wall, not the swing.
TEST_F(ObstacleTest, MovingNumberSwingsForeverButStopsShapingAGreyedWall) {
    Obstacle* gate = Gate(100, GateVariant::VerticalWall);
    gate->TweenTimeAmount(200, 2.f);
    EXPECT_TRUE(gate->isDynamic);
    EXPECT_TRUE(engine::TweenManager::Get().IsTweening(Obstacle::kMovingNumberTweenId));
    // Halfway through the two seconds from 100 to 200.
    world.Seconds(1.0);
    EXPECT_NEAR(gate->timeAmount, 150, 2);
    // The gate reads the number before the frame's tweens move it: one frame behind at most.
    EXPECT_NEAR(gate->barrier->transform()->localScale().z, float(gate->timeAmount) * 0.004f, 0.01f);
    EXPECT_EQ(gate->textLabel->text, "100");  // the label keeps the number written at set-up
    // Three seconds in all: up to 200 at two seconds, then half the way back.
    world.Seconds(2.0);
    EXPECT_NEAR(gate->timeAmount, 150, 2);  // on its way back down
    gate->BecomeInactive();
    const float frozen = gate->barrier->transform()->localScale().z;
    world.Seconds(0.5);
    // The number has moved on to roughly 125 while the greyed wall keeps its last height.
    EXPECT_NE(gate->timeAmount, 150);
    EXPECT_FLOAT_EQ(gate->barrier->transform()->localScale().z, frozen);
}

// The target of 900 lies far outside what stairs can show, so the moving number has to be clamped
// on every change and not just at set-up.
TEST_F(ObstacleTest, StairsMovingNumberIsBoundedToTheStepRange) {
    Obstacle* gate = Gate(40, GateVariant::FixedStairs);
    gate->TweenTimeAmount(900, 1.f);
    world.Seconds(1.1);
    EXPECT_LE(gate->timeAmount, 500);
    EXPECT_GE(gate->timeAmount, 86);
    // One step of difference is allowed, as the stairs may have been built from the previous
    // frame's number.
    EXPECT_NEAR(gate->linearStairScript->stepCount, gate->StepCountFor(gate->timeAmount), 1);
}

}  // namespace
