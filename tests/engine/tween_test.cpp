/*
 * Drives the tween engine with hand-picked frame times and compares the animated values, callback
 * order and live counts with figures worked out by hand. A test builds tweens through the DoTo or
 * transform shortcuts, which register with one global manager, then steps that manager directly or
 * through a small test world and reads the locals the setters wrote. The manager is shared by the
 * tests, so its state is reset around each fixture test and between table rows. Easing curves are
 * checked apart from it, as pure functions of progress.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

// Getters and setters in these tests capture locals of the test body by reference. Once the body
// returns those locals are gone, so no update may run before TearDown has reset the manager.
class Tweens : public ::testing::Test {
protected:
    void SetUp() override { M().Reset(); }
    void TearDown() override { M().Reset(); }
    static TweenManager& M() { return TweenManager::Get(); }
    // Frame updates of `dt` seconds (scaled and unscaled alike).
    static void Run(float dt, int frames = 1) {
        // Advances the Normal clock alone; tweens set to UpdateType::Fixed stand still under Run.
        for (int i = 0; i < frames; ++i) M().Update(UpdateType::Normal, dt, dt);
    }
    // Holds v by reference, so v must outlive the tween or the next Reset. With linear easing,
    // expected values can be read straight off as start + (to − start) × elapsed / duration.
    static Tween Linear(float& v, float to, float duration) {
        return DoTo([&v] { return v; }, [&v](float x) { v = x; }, to, duration).SetEase(Ease::Linear);
    }
    std::vector<std::string> log;
    // Copies the text but reaches the log through the fixture, so the callback may outlive the
    // caller's string but not the fixture.
    auto Note(std::string s) {
        return [this, s] { log.push_back(s); };
    }
};

TEST_F(Tweens, EveryValueKindLandsExactlyOnItsEnd) {
    float f = 0.1f;
    int i = 3;
    glm::vec3 v{0.1f, 0.2f, 0.3f};
    glm::vec4 colour{1, 0, 0, 1};
    glm::quat q{1, 0, 0, 0};
    const glm::quat qEnd = glm::angleAxis(1.3f, glm::normalize(glm::vec3(1, 2, 3)));
    int completes = 0;
    DoTo([&] { return f; }, [&](float x) { f = x; }, 0.7f, 1.f).SetEase(Ease::InBack).OnComplete([&] { ++completes; });
    DoTo([&] { return i; }, [&](int x) { i = x; }, -7, 1.f);
    DoTo([&] { return v; }, [&](glm::vec3 x) { v = x; }, glm::vec3(0.7f, -0.3f, 9.1f), 1.f).SetEase(Ease::OutElastic);
    DoTo([&] { return colour; }, [&](glm::vec4 x) { colour = x; }, glm::vec4(0.2f, 0.4f, 0.6f, 0.f), 1.f);
    DoTo([&] { return q; }, [&](glm::quat x) { q = x; }, qEnd, 1.f);
    Run(0.3f, 3);
    // At 0.9 s the InBack curve is still short of its end, which shows that the value checked
    // below comes from the final step and not from an earlier one.
    EXPECT_NE(f, 0.7f);
    Run(0.3f);  // crosses the end by 0.2 s
    // Compared with EXPECT_EQ on purpose: start + (end − start) × 1 can be off by a rounding error
    // in floats, so the final step has to deliver the requested end itself.
    EXPECT_EQ(f, 0.7f);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(v, glm::vec3(0.7f, -0.3f, 9.1f));
    EXPECT_EQ(colour, glm::vec4(0.2f, 0.4f, 0.6f, 0.f));
    EXPECT_EQ(q, qEnd);
    EXPECT_EQ(completes, 1);
    // Finished tweens leave the manager by themselves unless SetAutoKill(false) was asked for.
    EXPECT_EQ(M().ActiveCount(), 0);
}

TEST_F(Tweens, WholeFramesOfAOneSecondTweenFinishItOnTheLastOne) {
    // 50 float steps of 0.02 add up to a hair under 1.
    for (float dt : {1.f / 60.f, 0.02f, 0.1f}) {
        SCOPED_TRACE(dt);
        M().Reset();
        float f = 0;
        bool done = false;
        Linear(f, 1, 1).OnComplete([&] { done = true; });
        // Rounds because the float quotient may fall just below the whole number, and truncation
        // would then lose a frame. The counts are 60, 50 and 10.
        const int frames = int(std::lround(1 / dt));
        // One frame short of the end must not complete the tween, while the last frame must, even
        // where the summed steps stay slightly below the duration. The end test therefore needs a
        // small tolerance, but one well under a frame.
        Run(dt, frames - 1);
        EXPECT_FALSE(done);
        Run(dt);
        EXPECT_TRUE(done);
        EXPECT_EQ(f, 1.f);
    }
}

TEST_F(Tweens, IntTweensTruncateTowardZero) {
    int up = 0, down = 0;
    DoTo([&] { return up; }, [&](int x) { up = x; }, 10, 1.f).SetEase(Ease::Linear);
    DoTo([&] { return down; }, [&](int x) { down = x; }, -10, 1.f).SetEase(Ease::Linear);
    // Progress 0.29 tells the roundings apart: 2.9 would become 3 if rounded to nearest, and −2.9
    // would become −3 if floored.
    Run(0.29f);
    EXPECT_EQ(up, 2);     // 2.9
    EXPECT_EQ(down, -2);  // -2.9, not -3
}

TEST_F(Tweens, TweensWithoutAnEaseUseTheDefaultOutQuad) {
    float a = 0, b = 0;
    DoTo([&] { return a; }, [&](float x) { a = x; }, 1.f, 1.f);
    // The default is picked up when a tween is created, so the tween on a keeps OutQuad, 1 − 0.5²
    // = 0.75, while the one on b, made after the change, is linear and gives 0.5.
    M().defaultEase = Ease::Linear;
    DoTo([&] { return b; }, [&](float x) { b = x; }, 1.f, 1.f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

// Needs no fixture, since Evaluate is called without the manager.
TEST(Easing, MatchesClosedForms) {
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
    struct Case { Ease ease; float t; double expected; };
    // Many in-out rows follow from the plain curves: at t = 0.25 the value is half the In curve at
    // 0.5, and at 0.75 it is 0.5 plus half the Out curve at 0.5. InOutBounce at 0.75 is 0.5 +
    // 0.765625 / 2 = 0.8828125. Back and elastic do not follow this, as their in-out forms use
    // other constants.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::InSine, 0.5f, 1 - r2 / 2}, {Ease::OutSine, 0.5f, r2 / 2}, {Ease::InOutSine, 0.25f, (1 - r2 / 2) / 2},
        {Ease::InQuad, 0.5f, 0.25}, {Ease::OutQuad, 0.5f, 0.75}, {Ease::InOutQuad, 0.25f, 0.125}, {Ease::InOutQuad, 0.75f, 0.875},
        {Ease::InCubic, 0.5f, 0.125}, {Ease::OutCubic, 0.5f, 0.875}, {Ease::InOutCubic, 0.25f, 0.0625}, {Ease::InOutCubic, 0.75f, 0.9375},
        {Ease::InQuart, 0.5f, 0.0625}, {Ease::OutQuart, 0.5f, 0.9375}, {Ease::InOutQuart, 0.25f, 0.03125},
        {Ease::InQuint, 0.5f, 0.03125}, {Ease::OutQuint, 0.5f, 0.96875}, {Ease::InOutQuint, 0.75f, 1 - 0.015625},
        {Ease::InExpo, 0.5f, 1.0 / 32}, {Ease::OutExpo, 0.5f, 31.0 / 32}, {Ease::InOutExpo, 0.25f, 1.0 / 64},
        {Ease::InCirc, 0.5f, 1 - r3 / 2}, {Ease::OutCirc, 0.5f, r3 / 2}, {Ease::InOutCirc, 0.25f, (1 - r3 / 2) / 2},
        // s = 1.70158: t²((s+1)t − s), its mirror, and the in-out form with s × 1.525.
        {Ease::InBack, 0.5f, 0.25 * (2.70158 * 0.5 - 1.70158)},
        {Ease::OutBack, 0.5f, 1 + 0.25 * (1.70158 - 2.70158 * 0.5)},
        {Ease::InOutBack, 0.25f, 0.125 * ((1.70158 * 1.525 + 1) * 0.5 - 1.70158 * 1.525)},
        // Amplitude 1.70158, period 0.3 (0.45 in-out).
        {Ease::OutElastic, 0.5f, 0.9783662595156456}, {Ease::OutElastic, 0.1f, 1.8461398477496704},
        {Ease::InElastic, 0.5f, -0.05288374048435439}, {Ease::InOutElastic, 0.25f, 0.02579666971713344},
        {Ease::InOutElastic, 0.75f, 1.0018577808696654},
        // The bounce parabolas 7.5625 (t − c)² + k.
        {Ease::OutBounce, 0.5f, 0.765625}, {Ease::OutBounce, 0.9f, 0.988125}, {Ease::OutBounce, 0.2f, 7.5625 * 0.04},
        {Ease::InBounce, 0.5f, 0.234375}, {Ease::InOutBounce, 0.25f, 0.1171875}, {Ease::InOutBounce, 0.75f, 0.8828125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 2e-6);
        // Both ends must be exact for each curve in the table, including those whose formula only
        // comes close to 0 or 1 in floating point.
        EXPECT_EQ(Evaluate(c.ease, 0.f), 0.f);
        EXPECT_EQ(Evaluate(c.ease, 1.f), 1.f);
    }
    // The overshoot parameter reaches the Back family: with none, OutBack is OutCubic.
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.3f, 0.f), Evaluate(Ease::OutCubic, 0.3f), 1e-6);
}

TEST_F(Tweens, LoopsCarryLeftoverTimeAndEndByType) {
    struct Case { LoopType type; int loops; float time; float value; int steps; bool active; };
    // Columns are total time, expected value, loop ends passed and whether the tween still lives.
    // At 1.25 s a restart is 0.25 into its second loop, while a yoyo is on its way back at 1 −
    // 0.25 = 0.75. Incremental loops start where the last one ended, so 2.5 s gives 2.5. A yoyo of
    // two loops finishes at its start value, 0.
    const Case cases[] = {
        {LoopType::Restart, 3, 1.25f, 0.25f, 1, true},
        {LoopType::Yoyo, 3, 1.25f, 0.75f, 1, true},
        {LoopType::Incremental, 3, 2.5f, 2.5f, 2, true},
        {LoopType::Restart, 3, 5.f, 1.f, 3, false},
        {LoopType::Yoyo, 2, 5.f, 0.f, 2, false},
        {LoopType::Incremental, 3, 5.f, 3.f, 3, false},
        {LoopType::Restart, -1, 10.5f, 0.5f, 10, true},
        {LoopType::Yoyo, -1, 11.25f, 0.75f, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " x" << c.loops << " @" << c.time);
        M().Reset();
        float v = 0;
        int steps = 0;
        Tween t = Linear(v, 1, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        // Splitting the time in two makes a single frame cross several loop ends. For 5 s the
        // first frame of 2.5 s passes two and the second passes the third, and OnStepComplete must
        // fire once for each.
        Run(c.time / 2, 2);
        EXPECT_FLOAT_EQ(v, c.value);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(t.IsActive(), c.active);
    }
}

TEST_F(Tweens, EndlessLoopsCannotCompleteOnlyDie) {
    float v = 0;
    bool completed = false;
    Linear(v, 1, 1).SetLoops(-1, LoopType::Yoyo).SetId(7).OnComplete([&] { completed = true; });
    Run(0.5f);
    // An endless tween has no last loop to jump to, so it is not counted as completed and keeps
    // running.
    EXPECT_EQ(M().CompleteById(7), 0);
    EXPECT_TRUE(M().IsTweening(7));
    // Asking for completion still kills the tween and counts it, but the value stays at 0.5 and
    // OnComplete stays silent.
    EXPECT_EQ(M().KillById(7, true), 1);
    EXPECT_FALSE(M().IsTweening(7));
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(Tweens, DelayDefersTheStartValueAndCarriesItsLeftover) {
    float v = 0;
    int starts = 0;
    Linear(v, 10, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
    Run(0.25f);
    v = 4;  // moved by something else while the tween waits
    Run(0.5f);  // 0.25 s past the delay
    // The start is read when the delay runs out, so the range is 4 to 10 and not 0 to 10. The 0.25
    // s left over from that frame already counts: 4 + 6 × 0.25 = 5.5.
    EXPECT_FLOAT_EQ(v, 4 + 6 * 0.25f);
    Run(0.25f);
    EXPECT_EQ(starts, 1);
}

TEST_F(Tweens, FromJumpsToTheGivenValueAndComesBack) {
    float v = 5;
    Linear(v, 10, 1).From();
    // The jump happens inside From, before any update. The value held until then, 5, becomes the
    // end.
    EXPECT_EQ(v, 10.f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(v, 7.5f);
    Run(0.5f);
    EXPECT_EQ(v, 5.f);
}

TEST_F(Tweens, RelativeEndsAreOffsetsFromTheStart) {
    float v = 2;
    Linear(v, 3, 1).SetRelative();
    Run(1);
    EXPECT_EQ(v, 5.f);
}

TEST_F(Tweens, SequenceTimesJoinsInsertsIntervalsAndCallbacks) {
    glm::vec3 p{0};
    // The index is captured by copy because it is a parameter that dies when the lambda returns; p
    // is captured by reference and lives as long as the test.
    auto axis = [&p](int i, float to, float d) {
        return DoTo([&p, i] { return p[i]; }, [&p, i](float x) { p[i] = x; }, to, d).SetEase(Ease::Linear);
    };
    Sequence s = NewSequence();
    s.Append(axis(0, 1, 1))                 // x 0..1 s
        .Join(axis(1, 1, 0.5f))             // y 0..0.5 s
        .AppendInterval(0.5f)               // 1..1.5 s
        .Append(axis(0, 2, 1))              // x from where it is, 1.5..2.5 s
        .Insert(0.25f, axis(2, 1, 0.5f))    // z 0.25..0.75 s
        .InsertCallback(1.f, Note("one"))
        .AppendCallback(Note("end"))
        .PrependInterval(0.5f)              // everything 0.5 s later
        .OnComplete(Note("complete"));
    // The appended parts make 1 + 0.5 + 1 = 2.5 s, and the prepended interval adds 0.5. Joined and
    // inserted tweens end inside that span and add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 3.f);
    Run(0.5f);
    EXPECT_EQ(p, glm::vec3(0));
    Run(0.5f);  // 1.0
    // All times are shifted by 0.5 s: x is halfway through 0.5..1.5, y has just ended, and z began
    // at 0.75 and is halfway through its 0.5 s.
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 1.f);
    EXPECT_FLOAT_EQ(p.z, 0.5f);
    EXPECT_TRUE(log.empty());
    Run(0.75f);  // 1.75: in the interval
    EXPECT_EQ(p, glm::vec3(1, 1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"one"}));
    Run(0.75f);  // 2.5
    // The second x tween runs from 2 to 3 s and starts from the 1 left by the first, so its
    // midpoint is 1.5.
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    Run(0.5f);  // lands exactly on the end
    EXPECT_EQ(p.x, 2.f);
    // A callback placed at the very end still runs, and does so before the sequence's own
    // OnComplete.
    EXPECT_EQ(log, (std::vector<std::string>{"one", "end", "complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Tweens, SequenceLoopsReplayFromTheStartOrBackwards) {
    struct Case { LoopType type; float at; float x; std::vector<std::string> calls; };
    // One loop lasts 2 s, with "mid" at 1 s. On the way back a yoyo passes "mid" at 3 s and
    // "start" at 4 s, so at 2.5 s neither has been called again.
    const Case cases[] = {
        // Two tweens in a row on one value; a restart puts it back to where the first began.
        {LoopType::Restart, 2.5f, 0.5f, {"start", "mid", "start"}},
        {LoopType::Yoyo, 2.5f, 1.5f, {"start", "mid"}},
        {LoopType::Yoyo, 4.f, 0.f, {"start", "mid", "mid", "start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        M().Reset();
        log.clear();
        float x = 0;
        Sequence s = NewSequence();
        s.AppendCallback(Note("start"))
            .Append(Linear(x, 1, 1))
            .AppendCallback(Note("mid"))
            .Append(Linear(x, 2, 1))
            .SetLoops(2, c.type);
        // Frames of 0.5 s land right on the callback times and the loop end, while frames of 0.8 s
        // step across them. In both cases a callback must fire once per pass.
        Run(c.at / 5, 5);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(Tweens, NestedSequencesReplayWithTheirParent) {
    float x = 0;
    Sequence inner = NewSequence();
    inner.AppendCallback(Note("inner")).Append(Linear(x, 1, 1));
    Sequence outer = NewSequence();
    // One outer loop lasts 0.5 + 1 = 1.5 s, so the whole runs 3 s. The inner sequence is driven by
    // the outer one from here on and ends with it.
    outer.AppendInterval(0.5f).Append(inner).AppendCallback(Note("outer")).SetLoops(2);
    Run(0.9f);
    EXPECT_FLOAT_EQ(x, 0.4f);
    Run(0.9f);  // 1.8: second loop, inner not reached yet, x back at its start
    EXPECT_EQ(x, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    Run(0.9f);
    // 2.7 s is 1.2 s into the second loop, and 0.5 s of that is the leading interval.
    EXPECT_FLOAT_EQ(x, 0.7f);
    Run(0.3f);
    EXPECT_EQ(x, 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer", "inner", "outer"}));
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(Tweens, PausedTweensHoldTheirPlace) {
    float v = 0;
    Tween t = Linear(v, 1, 1);
    Run(0.25f);
    t.Pause();
    Run(0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    // A paused tween is not counted as playing, yet it stays alive and can resume; the 0.5 s spent
    // paused is not made up later.
    EXPECT_EQ(M().PlayingCount(), 0);
    t.Play();
    Run(0.5f);
    EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(Tweens, CallbacksAtTheEndFireWhenAnUpdateOvershootsIt) {
    Sequence s = NewSequence();
    s.AppendInterval(1).AppendCallback(Note("end"));
    // 1.4 s in total, so the second frame jumps past the callback at 1 s.
    Run(0.7f, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
    DelayedCall(0, Note("now"));
    // An update of zero length is enough to fire a call with no delay.
    Run(0);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "now"}));
}

TEST_F(Tweens, KillByIdAndTargetWithAndWithoutCompleting) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        // The tween on other is still running when a pass ends, and its setter refers to a float
        // of that pass, so it has to be dropped before the next update.
        M().Reset();
        log.clear();
        float a = 0, b = 0, other = 0;
        // Used for its address alone, as the key for KillByTarget.
        int owner = 0;
        Linear(a, 1, 1).SetId(3).OnComplete(Note("a done")).OnKill(Note("a killed"));
        Linear(b, 1, 1).SetTarget(&owner).OnComplete(Note("b done"));
        Linear(other, 1, 1).SetId(4).SetTarget(&log);
        Run(0.5f);
        EXPECT_EQ(M().KillById(3, complete), 1);
        EXPECT_EQ(M().KillByTarget(&owner, complete), 1);
        EXPECT_EQ(a, complete ? 1.f : 0.5f);
        EXPECT_EQ(b, complete ? 1.f : 0.5f);
        // When completing, OnComplete comes before OnKill. A plain kill still reports OnKill, and
        // b has no such callback, so it leaves no entry.
        const std::vector<std::string> completed{"a done", "a killed", "b done"}, stopped{"a killed"};
        EXPECT_EQ(log, complete ? completed : stopped);
        EXPECT_EQ(M().PlayingCount(), 1);
        Run(0.25f);
        EXPECT_FLOAT_EQ(other, 0.75f);
        EXPECT_EQ(M().KillById(3), 0);
    }
}

TEST_F(Tweens, CompleteSetsTheEndOfTheLastLoop) {
    float a = 0, b = 0, c = 0;
    Linear(a, 1, 1).SetLoops(2, LoopType::Yoyo).SetId(1);
    Linear(b, 1, 1).SetLoops(3, LoopType::Incremental).SetId(1).SetDelay(5);
    Tween t = Linear(c, 1, 1).SetLoops(3, LoopType::Restart).SetAutoKill(false);
    Run(0.25f);
    // Completion lands on the end of the last loop, not the end value passed in: the two-loop yoyo
    // is back at 0 and three increments reach 3. The second tween is still waiting out its 5 s
    // delay and is completed all the same.
    EXPECT_EQ(M().CompleteById(1), 2);
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(b, 3.f);
    t.Complete();
    EXPECT_EQ(c, 1.f);
    EXPECT_TRUE(t.IsActive());  // kept: no auto-kill
    EXPECT_FALSE(t.IsPlaying());
    // Possible because auto-kill is off: the finished tween returns to its start value and plays
    // again.
    t.Restart();
    EXPECT_EQ(c, 0.f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(c, 0.5f);
}

TEST_F(Tweens, KillingFromInsideCallbacksIsSafe) {
    float a = 0, b = 0, c = 0;
    // Declared ahead of the tween because the callback captures the handle by reference and uses
    // it after the assignment below.
    Tween self;
    self = Linear(c, 1, 0.1f).SetLoops(-1).OnStepComplete([&] { self.Kill(); });
    // KillAll runs in the middle of the manager's own update, with b still waiting for its turn,
    // so the update must cope with tweens dying while it walks them.
    Linear(a, 1, 1).OnUpdate([] { TweenManager::Get().KillAll(); }).OnComplete(Note("a done"));
    Linear(b, 1, 1);
    Run(0.5f);
    EXPECT_EQ(c, 1.f);  // stopped at its first loop end
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.f);  // killed before its turn in the same update
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(M().ActiveCount(), 0);

    // A sequence killed by its own callback renders nothing after it.
    float x = 0;
    Sequence s = NewSequence();
    s.Append(Linear(x, 1, 1)).InsertCallback(0.5f, [&s] { s.Kill(); });
    // The frame would reach 0.75, but the callback at 0.5 kills the sequence on the way; x is
    // brought up to the callback's time and goes no further.
    Run(0.75f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FALSE(s.IsActive());
    s.Restart().Complete().Play();  // no-ops on a dead handle
    Run(1);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(Tweens, TweensCreatedDuringAnUpdateStartOnTheNextOne) {
    float a = 0, late = 0;
    Linear(a, 1, 0.5f).OnComplete([&] { Linear(late, 1, 1); });
    // The new tween is created during this update and gets none of its time. Its clock starts with
    // the following 0.25 s.
    Run(0.5f);
    EXPECT_EQ(late, 0.f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(late, 0.25f);
}

TEST_F(Tweens, UpdateTypesTakeTheirOwnClock) {
    float normal = 0, unscaled = 0, fixed = 0;
    Linear(normal, 1, 1);
    Linear(unscaled, 1, 1).SetUpdate(UpdateType::Normal, true);
    Linear(fixed, 1, 1).SetUpdate(UpdateType::Fixed);
    // The scaled delta comes first and the unscaled one second. The plain tween takes the zero,
    // the one with the unscaled flag takes 0.1, and the fixed one ignores this update type.
    M().Update(UpdateType::Normal, 0.f, 0.1f);  // time scale 0
    EXPECT_EQ(normal, 0.f);
    EXPECT_FLOAT_EQ(unscaled, 0.1f);
    EXPECT_EQ(fixed, 0.f);
    M().Update(UpdateType::Fixed, 0.02f, 0.02f);
    EXPECT_FLOAT_EQ(fixed, 0.02f);
    EXPECT_EQ(normal, 0.f);
    EXPECT_FLOAT_EQ(unscaled, 0.1f);
}

TEST_F(Tweens, TheSceneDrivesPhysicsStepAndFrameTweens) {
    TestWorld w(0.05f);
    float frame = 0, fixed = 0;
    Linear(frame, 1, 1);
    Linear(fixed, 1, 1).SetUpdate(UpdateType::Fixed);
    // Steps of 0.02 s fit twice into the frame, so the fixed tween sees 0.04 s and the last 0.01 s
    // waits for a later frame.
    w.Frame();  // 0.05 s: two physics steps and a remainder
    EXPECT_FLOAT_EQ(frame, 0.05f);
    EXPECT_FLOAT_EQ(fixed, 0.04f);
}

TEST_F(Tweens, DelayedCallsOnScaledAndUnscaledTimeWithTheGamePaused) {
    TestWorld w(0.1f);
    DelayedCall(0.5f, Note("scaled")).SetId(700);
    DelayedCall(0.5f, Note("unscaled"), true);
    w.SetTimeScale(0);
    // One second of real time passes with the scaled clock stopped, so the unscaled call comes due
    // and the other has not moved at all.
    w.Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"unscaled"}));
    EXPECT_TRUE(M().IsTweening(700));
    w.SetTimeScale(1);
    // Scaled time is now 0.4 s, still short of the delay; the next frame brings it to 0.5.
    w.Frames(4);
    EXPECT_EQ(log.size(), 1u);
    w.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"unscaled", "scaled"}));
}

TEST_F(Tweens, ADeadLinkKillsSilentlyWithoutTheSetter) {
    // The link is a shared flag that the tween watches. Clearing it stands for the death of
    // whatever the getter and setter refer to.
    auto alive = std::make_shared<bool>(true);
    int sets = 0;
    float v = 0;
    Tween t = DoTo([&] { return v; }, [&](float x) { v = x; ++sets; }, 1.f, 1.f)
                  .SetLink(alive)
                  .OnComplete(Note("done"))
                  .OnKill(Note("killed"));
    Run(0.5f);
    EXPECT_EQ(sets, 1);
    *alive = false;
    Run(0.1f);
    // With the flag cleared, neither the update above nor an explicit Complete may call the setter
    // again, and OnComplete and OnKill are skipped as well.
    t.Complete();
    EXPECT_EQ(sets, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.empty());
}

class TransformTweens : public Tweens {
protected:
    // Must stay above t, whose initialiser uses it: members are initialised in declaration order.
    TestWorld w{0.1f};
    Transform* t = w.Create("mover")->transform();
};

TEST_F(TransformTweens, SingleAxisMovesLeaveTheOtherAxes) {
    t->SetLocalPosition({1, 2, 3});
    DoLocalMoveX(t, 5, 1).SetEase(Ease::Linear);
    DoLocalMoveY(t, 0, 1).SetEase(Ease::Linear);
    w.Seconds(0.5);
    // Halfway, x has gone from 1 to 3 and y from 2 to 1. Two tweens run on one position, so each
    // must write its own axis and keep what the other wrote.
    EXPECT_FLOAT_EQ(t->localPosition().x, 3);
    EXPECT_FLOAT_EQ(t->localPosition().y, 1);
    EXPECT_FLOAT_EQ(t->localPosition().z, 3);
    DoScale(t, 2, 0.5f);
    w.Seconds(1);
    EXPECT_EQ(t->localPosition(), glm::vec3(5, 0, 3));
    EXPECT_EQ(t->localScale(), glm::vec3(2));
}

TEST_F(TransformTweens, EulerTurnsTheShortWayUnlessAskedForFullSpins) {
    Transform* spinner = w.Create("spinner")->transform();
    DoLocalRotate(t, {0, 350, 0}, 1).SetEase(Ease::Linear);
    DoLocalRotate(spinner, {0, 360, 0}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    w.Seconds(0.5);
    // The short way to 350° is −10°, half of which is −5°; glm::angle gives the size of the turn
    // without its sign.
    EXPECT_NEAR(glm::degrees(glm::angle(t->localRotation())), 5, 1e-3);  // -5° about y
    // 360° is the same orientation as 0°, so a shortest-path turn would not move. FastBeyond360
    // keeps the full spin and is at 180° halfway.
    EXPECT_NEAR(glm::degrees(glm::angle(spinner->localRotation())), 180, 1e-3);
}

TEST_F(TransformTweens, TweensEndWithTheirObjectAndStopByTarget) {
    GameObject* doomed = w.Create("doomed");
    DoMove(doomed->transform(), {0, 0, 10}, 1);
    DoRotateQuaternion(t, glm::angleAxis(1.f, glm::vec3(0, 1, 0)), 1).SetId(5);
    w.Frame();
    // The move tween is cut off by the death of its object, without an explicit kill; the rotation
    // on t is the one left to count.
    w.scene().Destroy(doomed);
    w.Frames(2);
    EXPECT_EQ(M().ActiveCount(), 1);
    // No SetTarget was called here: the shortcut registers the transform as target by itself,
    // which lets the tween be found by object as well as by id.
    EXPECT_TRUE(M().IsTweening(t));
    EXPECT_EQ(M().KillByTarget(t), 1);
    EXPECT_FALSE(M().IsTweening(5));
}

// A decorative endless motion rests while its anchor is out of the viewer's reach and, once the
// viewer comes near, shows the pose an ordinary tween of the same motion has at that moment.
TEST_F(Tweens, DecorationsRestFarAwayAndShowTheirExactPoseWhenNear) {
    TestWorld w;
    GameObject* anchor = w.Create("coin");
    anchor->transform()->SetPosition({0, 0, 1000});
    float deco = 0, plain = 0;
    auto spin = [](float& v) {
        return DoTo([&v] { return v; }, [&v](float x) { v = x; }, 360.f, 1.7f).SetEase(Ease::Linear).SetLoops(-1);
    };
    // The same motion runs twice, once as a decoration anchored 1000 units away and once as an
    // ordinary tween that serves as the reference.
    spin(deco).SetTarget(anchor->transform()).SetDecorative(anchor->transform());
    spin(plain);
    M().SetViewer(glm::vec3(0.f), 200.f);
    Run(0.05f, 30);
    EXPECT_EQ(deco, 0.f);  // asleep: untouched
    EXPECT_EQ(M().SleepingCount(), 1);
    EXPECT_NE(plain, 0.f);
    // The anchor is now 100 units from the viewer, inside the reach of 200.
    M().SetViewer(glm::vec3(0, 0, 900), 200.f);
    Run(0.05f, 7);
    EXPECT_EQ(M().SleepingCount(), 0);
    // By now 37 frames, or 1.85 s, have passed, more than one 1.7 s loop. The decoration must
    // therefore account for the time it slept through, including the loop end, and not resume from
    // 0.
    EXPECT_NEAR(deco, plain, 1e-3f);
    // Killing by target reaches sleeping decorations too.
    M().SetViewer(glm::vec3(0.f), 200.f);
    Run(0.05f);
    const void* target = anchor->transform();
    EXPECT_TRUE(M().IsTweening(target));
    EXPECT_EQ(M().KillByTarget(target), 1);
    EXPECT_FALSE(M().IsTweening(target));
    // The manager outlives this test, so the viewer is taken away again.
    M().SetViewer(std::nullopt, 0.f);
}

}  // namespace
