// Deaths: the lead passing on (a glide after a car, at once otherwise), the run ending for the last
// runner with its cause and age, falls, the body after death, the skull and the rag doll.
#include "game/level_end/end_platform.h"
#include "game/level_end/grave_platform.h"
#include "game/runner/runner_figure.h"
#include "game/track/death_skull.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;

// Kills runners in the ways the game offers, moves the test world's clock on, and checks what the
// death leaves behind. Tests start with runners from the fixture, call Die, DieGliding, DieFall or
// StartDieGrave directly, and then read the runner, the game manager's runner stack and the
// recorded analytics events. While a runner remains, a death hands on the lead; once none is left,
// it clears gameStarted. Delayed effects are bracketed by two waits, one ending just before the
// expected moment and one just after, so a changed duration fails on one side. The last two tests
// cover the skull pickup and the rag doll alone.
class DeathTest : public runner_test::RunnerTest {
protected:
    // The "game_finish" events sent so far.
    std::vector<game::AnalyticsEvent> Finishes() const {
        std::vector<game::AnalyticsEvent> out;
        for (const auto& e : brinekit->events())
            if (e.name == "game_finish") out.push_back(e);
        return out;
    }
    // A leader with two followers, all running.
    void Three() {
        a = Running(400);
        b = Spawn(200);
        c = Spawn(100);
        // Spawn leaves the start hooks pending until the next frame, so this frame has to run
        // before the followers may start running.
        world.Frame();
        b->StartRunning();
        c->StartRunning();
        // The leader is put well ahead of the followers, which then get 60 physics steps to close
        // up into line behind it.
        a->distanceTravelled = 30.f;
        world.PhysicsSteps(60);
    }
    Character *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(DeathTest, LastRunnerEndsTheRunWithItsCauseAndAge) {
    struct Case { int kind; const char* cause; float delay; };
    for (const Case& k : {Case{0, "killed_by_obstacle", 2.f}, Case{1, "car", 2.f}, Case{2, "fall", 1.25f}}) {
        // Spawn makes a runner the front one only when the stack is empty, so the stack is cleared
        // before the next case.
        gm->runnerStack.clear();
        Character* r = Running(333);
        // The previous case ended the run, so the flag is raised again; otherwise the check after
        // the death would pass without the death doing anything.
        gm->gameStarted = true;
        if (k.kind == 0) r->Die();
        else if (k.kind == 1) r->DieGliding("Die2", "car");
        else r->DieFall(false);
        EXPECT_TRUE(r->isDead);
        EXPECT_FALSE(r->boxVolume()->enabled());
        EXPECT_FLOAT_EQ(r->speedForward, 0.f);
        EXPECT_TRUE(r->locked);
        world.Frame();
        EXPECT_FALSE(gm->gameStarted) << k.cause;
    }
    const auto finishes = Finishes();
    // One event per case, so no death reported twice. The assert stops the test here because the
    // loop below indexes three entries.
    ASSERT_EQ(finishes.size(), 3u);
    const char* causes[] = {"killed_by_obstacle", "car", "fall"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::get<std::string>(finishes[i].params.at("death_cause")), causes[i]);
        EXPECT_EQ(std::get<int>(finishes[i].params.at("end_of_level_age")), 333);
    }
}

TEST_F(DeathTest, ASkullHandsTheLeadOverAtOnce) {
    Three();
    const float place = a->distanceTravelled;
    a->Die();
    // Nothing advances the world between Die and these checks, so the handover has to be complete
    // when Die returns.
    EXPECT_TRUE(b->frontRunner);
    EXPECT_EQ(b->runnerStackIndex, 0);
    EXPECT_EQ(c->runnerStackIndex, 1);
    EXPECT_EQ(gm->character, b);
    EXPECT_TRUE(b->boxVolume()->enabled());
    EXPECT_TRUE(b->labelObject->activeSelf());
    ASSERT_EQ(gm->runnerStack.size(), 2u);
    EXPECT_EQ(gm->runnerStack[0], b);
    world.PhysicsSteps(30);
    EXPECT_NEAR(b->distanceTravelled - c->distanceTravelled, 0.8f, 1e-3f) << "the third now follows the second";
    // At speed 8, 30 steps cover about 4.8 units, so b, starting 0.8 behind, ends near place + 4
    // and well inside the bound.
    EXPECT_LT(b->distanceTravelled, place + 8.f) << "b runs on from its own place";
    EXPECT_EQ(Finishes().size(), 0u);
}

TEST_F(DeathTest, ACarLetsTheFirstFollowerGlideIntoPlaceFirst) {
    Three();
    const glm::vec3 where = a->transform()->position();
    const float distance = a->distanceTravelled;
    // An offset of 1.5 differs from the centre line, so the later check can tell that b took over
    // the dead leader's sideways place.
    a->rotateY->SetLocalPositionX(1.5f);
    a->DieGliding("Die2", "car");
    EXPECT_FALSE(b->frontRunner) << "still gliding";
    world.Seconds(0.3);
    EXPECT_TRUE(b->frontRunner);
    EXPECT_NEAR(b->transform()->position().x, where.x, 1e-3f);
    // The fixture's path runs straight along z from 0, so the distance travelled and the world z
    // agree once the glide is over.
    EXPECT_NEAR(b->transform()->position().z, b->distanceTravelled, 0.05f) << "on its path again";
    EXPECT_NEAR(b->rotateY->localPosition().x, 1.5f, 1e-3f);
    EXPECT_GE(b->distanceTravelled, distance) << "the new leader carries on from the dead leader's place";
    EXPECT_TRUE(a->activeAnim->GetBool("Die2"));
}

TEST_F(DeathTest, TheAgeAtDeathIsTheHeadOfTheStacksAge) {
    Character* r = Running(420);
    Character* follower = Spawn(10);
    world.Frame();
    follower->StartRunning();
    r->Die();
    follower->Die();  // the last runner now
    world.Frame();
    ASSERT_EQ(Finishes().size(), 1u);
    // The run ends with the follower's death. By then r has left the head of the stack, so the
    // event carries the follower's 10 and not r's 420.
    EXPECT_EQ(std::get<int>(Finishes()[0].params.at("end_of_level_age")), 10);
}

TEST_F(DeathTest, FallsSinkFasterFromAJumpPad) {
    // sunkBy is the time in seconds at which the body reaches -30. With 6 the body is checked at
    // 5.7 s, still above, and at 6.1 s, exactly at the bottom.
    struct Case { bool jumpfall; float sunkBy; };
    for (const Case& k : {Case{true, 6.f}, Case{false, 8.f}}) {
        gm->runnerStack.clear();
        Character* r = Running(200);
        r->DieFall(k.jumpfall);
        world.Seconds(k.sunkBy - 0.3);
        EXPECT_GT(r->activeCharacter->transform()->localPosition().y, -30.f) << k.jumpfall;
        world.Seconds(0.4);
        EXPECT_FLOAT_EQ(r->activeCharacter->transform()->localPosition().y, -30.f) << k.jumpfall;
    }
}

TEST_F(DeathTest, ARaisedBodyDropsBackUnlessOnTheEndPlatform) {
    struct Case { bool inEnd; bool drops; };
    for (const Case& k : {Case{false, true}, Case{true, false}}) {
        gm->runnerStack.clear();
        Character* r = Running(200);
        r->rotateY->SetLocalPositionY(2.f);
        r->State<game::EndRun>().inEnd = k.inEnd;
        r->Die();
        world.Seconds(1.0);
        EXPECT_FLOAT_EQ(r->rotateY->localPosition().y, 2.f);
        world.Seconds(1.3);
        // The second look comes 2.3 s after the death, the first at 1.0 s. For the end platform
        // the comparison passes as long as the height is not exactly 0.
        EXPECT_EQ(r->rotateY->localPosition().y == 0.f, k.drops) << k.inEnd;
    }
}

TEST_F(DeathTest, TheBodyStopsAndHidesItsPhoneAndLabel) {
    Character* r = Running(400);
    r->SetAnimState(game::AnimState::Wait);
    world.Frame();
    // Waiting brings the phone out first; without this precondition the hidden phone after the
    // death would prove nothing.
    ASSERT_TRUE(r->phones[game::kStageTeen]->activeSelf());
    r->Die();
    world.Frame();
    EXPECT_FALSE(r->phones[game::kStageTeen]->activeSelf());
    EXPECT_FALSE(r->labelObject->activeSelf());
    const float at = r->distanceTravelled;
    world.PhysicsSteps(20);
    EXPECT_FLOAT_EQ(r->distanceTravelled, at);
    EXPECT_TRUE(r->activeAnim->GetBool("Die"));
}

TEST_F(DeathTest, TheGraveStopsTheRunnerAsEveryDeathDoesThenCompletesTheLevel) {
    Three();
    game::StartDieGrave(*c);  // a follower's grave: it leaves the line, the run goes on
    EXPECT_TRUE(c->isDead);
    EXPECT_FALSE(c->boxVolume()->enabled());
    EXPECT_FLOAT_EQ(c->speedForward, 0.f);
    EXPECT_TRUE(c->locked);
    EXPECT_FALSE(c->labelObject->activeSelf());
    EXPECT_EQ(gm->runnerStack.size(), 2u);
    // Leaves a as the sole runner in the stack, so its grave is the one that ends the run.
    gm->runnerStack = {a};
    game::StartDieGrave(*a);
    game::StartDieGrave(*a);  // once only
    EXPECT_TRUE(a->isDead && a->locked);
    // One sound for c and one for a: the repeated call on a adds none.
    EXPECT_EQ(engine::Audio::PlayCount("runner_death"), 2);
    EXPECT_TRUE(gm->gameStarted);
    world.Seconds(1.0);
    EXPECT_FALSE(gm->gameStarted) << "the last runner's grave completes the level";
}

TEST_F(DeathTest, SkullIsPickedUpOnceAndRemovedAfterThreeSeconds) {
    engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get("DeathSkull"), {0.f, 0.f, 300.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    auto* skull = g->GetComponent<game::DeathSkull>();
    skull->movingSkull = true;
    world.Frame();
    EXPECT_GE(skull->sweepSeconds(), 1.5f);
    EXPECT_LE(skull->sweepSeconds(), 2.5f);
    world.Seconds(0.5);
    EXPECT_GT(skull->skull->transform()->localPosition().x, -1.f) << "the skull sweeps";
    skull->Pickup();
    skull->Pickup();
    EXPECT_FALSE(skull->skull->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(skull->pickupParticles->activeSelf());
    EXPECT_EQ(skull->pickupParticles->transform()->parent(), g->transform());
    // The reference turns false when the object is destroyed, whereas the raw pointer g could not
    // be tested after that.
    engine::Ref<engine::GameObject> ref(g);
    // Counted from the pickup, the object is still there at 2.9 s and gone at 3.1 s.
    world.Seconds(2.9);
    EXPECT_TRUE(ref);
    world.Seconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(DeathTest, RagDollFreezesItsAnimatorAfterItsTime) {
    engine::GameObject* g = world.Create("Doll");
    auto* anim = g->AddComponent<engine::Animator>();
    auto* doll = g->AddComponent<game::RagDoll>();
    world.Frame();
    EXPECT_GE(doll->time, 1.f);
    EXPECT_LE(doll->time, 4.f);
    // The duration differs from doll to doll between 1 and 4 seconds, so the waits are taken from
    // the doll itself: 0.1 s before its time and 0.1 s after.
    world.Seconds(doll->time - 0.1);
    EXPECT_TRUE(anim->enabled());
    world.Seconds(0.2);
    EXPECT_FALSE(anim->enabled());
}

}  // namespace
