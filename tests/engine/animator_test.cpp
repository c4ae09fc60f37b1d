/*
 * Drives a small state machine through parameters, direct plays and cross-fades, and checks which
 * state is current after a known number of 0.1 s frames. A changed parameter has no effect until
 * the animator advances, while Play and CrossFade act within the call. Normalised time is elapsed
 * time over the state's length, so the expected values follow from the lengths given in SetUp.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace engine;
using Mode = AnimatorConditionMode;

namespace {

// A runner-like controller: Idle <-> Run on a bool, any state -> Jump on a trigger, Jump back to
// Run when it ends, and Die on an int.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        anim = world.Create("Runner")->AddComponent<Animator>();
        anim->AddState("Idle", 1.0f, true);
        anim->AddState("Run", 0.5f, true);
        anim->AddState("Jump", 0.8f, false);
        anim->AddState("Die", 2.0f, false);
        anim->AddTransition("Idle", "Run", {{"Run", Mode::If}}, 0.1f, false);
        anim->AddTransition("Run", "Idle", {{"Run", Mode::IfNot}}, 0.1f, false);
        anim->AddTransition("*", "Jump", {{"Jump", Mode::If}}, 0.f, false);
        // No condition, but an exit time of 1: it fires when Jump has run its whole 0.8 s.
        anim->AddTransition("Jump", "Run", {}, 0.f, true, 1.f);
        anim->AddTransition("*", "Die", {{"Lives", Mode::Less, 1.f}}, 0.f, false);
        // Must not be below 1, or the any-state transition to Die would apply in the other tests.
        anim->SetInteger("Lives", 3);
    }
    std::string Current() { return anim->GetCurrentState().name; }

    testing_world::TestWorld world{0.1f};
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, BoolDrivesTransitionsWithABlend) {
    EXPECT_EQ(Current(), "Idle");
    anim->SetBool("Run", true);
    // This frame only starts the blend; the next one supplies its 0.1 s. Until then the old state
    // stays current and the target is seen through GetNextState.
    world.Frame();
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(Current(), "Idle");
    EXPECT_EQ(anim->GetNextState().name, "Run");
    world.Frame();
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(Current(), "Run");
    anim->SetBool("Run", false);
    world.Frames(2);
    EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumed) {
    anim->SetBool("Run", true);
    anim->SetTrigger("Jump");
    // Run is set too, yet Jump wins, and with a blend of 0 it is current within the same frame.
    world.Frame();
    EXPECT_EQ(Current(), "Jump");
    EXPECT_FALSE(anim->IsTriggerSet("Jump"));
    // The exit-time transition brings it back to Run; the consumed trigger does not jump again.
    world.Frames(9);
    EXPECT_EQ(Current(), "Run");
    world.Frames(5);
    EXPECT_EQ(Current(), "Run");
    anim->SetTrigger("Jump");
    anim->ResetTrigger("Jump");
    world.Frame();
    EXPECT_EQ(Current(), "Run");
}

TEST_F(AnimatorTest, ConditionsCompareParameters) {
    // Greater and Less are strict, so a value equal to the threshold does not fire. IfNot reads
    // the value as a flag: 0 fires, 1 does not.
    struct Case {
        Mode mode;
        float threshold;
        float value;
        bool fires;
    } cases[] = {
        {Mode::Greater, 2, 3, true}, {Mode::Greater, 2, 2, false}, {Mode::Less, 2, 1, true},
        {Mode::Less, 2, 2, false},   {Mode::Equals, 2, 2, true},   {Mode::Equals, 2, 2.5f, false},
        {Mode::NotEqual, 2, 1, true}, {Mode::NotEqual, 2, 2, false}, {Mode::IfNot, 0, 0, true},
        {Mode::IfNot, 0, 1, false},
    };
    for (const Case& c : cases) {
        Animator* a = world.Create("A")->AddComponent<Animator>();
        a->AddState("From", 1, true);
        a->AddState("To", 1, true);
        a->AddTransition("From", "To", {{"p", c.mode, c.threshold}}, 0, false);
        a->SetFloat("p", c.value);
        a->Advance(0.01f);
        EXPECT_EQ(a->GetCurrentState().name == "To", c.fires) << int(c.mode) << " " << c.threshold << " " << c.value;
    }
}

TEST_F(AnimatorTest, NormalisedTimeGrowsPastOneForLoopingAndHeldStates) {
    // Without it the transition from Run back to Idle would fire.
    anim->SetBool("Run", true);
    anim->Play("Run");
    world.Frames(8);  // 0.8 s of a 0.5 s loop
    // 0.8 / 0.5 = 1.6, where the whole part counts finished loops.
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 1.6f, 1e-4f);
    anim->Play("Die", 0, 0.5f);
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 0.5f, 1e-6f);
    world.Frames(30);  // 3 s more of a 2 s clip that does not loop
    // 0.5 + 3 / 2 = 2: the time goes on past 1 even without a loop.
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, PlayKeepsARunningStateUnlessGivenATime) {
    anim->SetBool("Run", true);
    anim->Play("Run");
    world.Frames(2);
    anim->Play("Run");
    // 0.2 s of 0.5 s is 0.4, so the second Play did not restart the state.
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 0.4f, 1e-4f);
    anim->Play("Run", 0, 0.f);
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 0.f, 1e-6f);
}

TEST_F(AnimatorTest, CrossFadeDurationsAndOffsets) {
    anim->Play("Idle");  // 1 s long: a normalised 0.25 blend lasts 0.25 s
    anim->CrossFade("Die", 0.25f, 0, 0.5f);
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_NEAR(anim->GetNextState().normalizedTime, 0.5f, 1e-6f);
    // 0.2 s is short of the 0.25 s blend; the third frame passes it.
    world.Frames(2);
    EXPECT_TRUE(anim->IsInTransition());
    world.Frame();
    EXPECT_EQ(Current(), "Die");
    // The target runs during the blend: 0.3 s of its 2 s on top of the 0.5 offset gives 0.65.
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 0.5f + 0.3f / 2.f, 1e-4f);

    anim->CrossFadeInFixedTime("Run", 0.1f, 0, 0.25f);
    // In fixed time the offset is in seconds: 0.25 s of Run's 0.5 s is 0.5.
    EXPECT_NEAR(anim->GetNextState().normalizedTime, 0.5f, 1e-6f);
    world.Frame();
    EXPECT_EQ(Current(), "Run");
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozen) {
    anim->Play("Run");
    anim->SetEnabled(false);
    world.Frames(5);
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 0.f, 1e-6f);
    anim->SetBool("Run", false);
    anim->SetInteger("Lives", 0);
    world.Frame();
    EXPECT_EQ(Current(), "Run");
    anim->SetEnabled(true);
    world.Frame();
    // The parameters set while disabled were kept, so Die is taken in the first enabled frame.
    EXPECT_EQ(Current(), "Die");
}

TEST_F(AnimatorTest, SpeedScalesTime) {
    anim->speed = 2;
    anim->Play("Idle", 0, 0.f);
    world.Frames(2);
    EXPECT_NEAR(anim->GetCurrentState().normalizedTime, 0.4f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownStateWarnsOnceAndChangesNothing) {
    anim->Play("Run");
    anim->CrossFade("Flyy", 0.1f);
    anim->Play("Flyy");
    EXPECT_EQ(Current(), "Run");
    int warnings = 0;
    for (const auto& l : Log::Lines()) warnings += l.text.find("'Flyy'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AnimatorTest, HistoryRecordsChangesAndStaysBounded) {
    anim->Play("Run");
    anim->CrossFade("Jump", 0.1f);
    ASSERT_EQ(anim->history().size(), 2u);
    EXPECT_EQ(anim->history()[0].from, "Idle");
    EXPECT_EQ(anim->history()[0].to, "Run");
    EXPECT_EQ(anim->history()[1].kind, AnimatorChange::CrossFade);
    for (int i = 0; i < 200; ++i) anim->Play(i % 2 ? "Run" : "Idle");
    EXPECT_EQ(anim->history().size(), Animator::kHistoryLength);
    // The last round is i = 199, an odd number, so the newest entry is Run and it is old ones that
    // fall out.
    EXPECT_EQ(anim->history().back().to, "Run");
}

TEST_F(AnimatorTest, LayersRunIndependently) {
    // Naming layer 1 here is what creates it; SetUp fills layer 0 alone.
    anim->AddState("Wave", 1.f, true, 1);
    anim->AddState("Still", 1.f, true, 1);
    anim->Play("Still", 1);
    anim->SetBool("Run", true);
    anim->Play("Run");
    world.Frame();
    EXPECT_EQ(anim->GetCurrentState(1).name, "Still");
    EXPECT_EQ(anim->GetCurrentState(0).name, "Run");
    anim->Play("Wave", 1);
    EXPECT_EQ(anim->GetCurrentState(0).name, "Run");
    EXPECT_EQ(anim->layerCount(), 2);
}

}  // namespace
