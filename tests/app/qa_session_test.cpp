/*
 * Feeds recordings and scripts to the QA session as text and checks what it takes from them or how
 * it reports what is wrong. A malformed recording is refused whole with one error, whereas a
 * malformed script step is logged and counted and the script still loads. The last test plays
 * scripts against live buttons, calling BeforeTick, the world's frame and AfterTick in that order.
 * The log and the input are shared by the whole process, so tests that depend on them clear them
 * first.
 */
#include "app/qa_session.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "tests/support/test_world.h"

namespace {

const std::string kHeader = R"({"agesprint_recording":1,"frameTime":0.0166666675,"seed":3})";

}  // namespace

TEST(QaReplay, AMalformedRecordingIsRefusedWithItsLineAndField) {
    engine::Log::SetEcho(false);
    struct Case {
        std::string text;
        const char* message;
    };
    // A recording is a header, then lines for single frames, then a last line with the frame
    // count. Where a frame line is the broken one, a valid last line follows it, so the error
    // cannot come from a missing end.
    const Case cases[] = {
        // Each of these used to crash, throw out of the reader or convert out of range.
        {kHeader + "\n{\"frame\":0,\"touches\":[[0]]}\n{\"frames\":1}", "line 2: touches[0]: expected [finger, down, x, y]"},
        {kHeader + "\n{\"frame\":3,\"touches\":[[]]}\n{\"frames\":4}", "line 2: touches[0]: expected [finger, down, x, y]"},
        {kHeader + "\n{\"frames\":\"x\"}", "line 2: frames: expected a frame count"},
        {kHeader + "\n{\"frame\":1e300}\n{\"frames\":4}", "line 2: frame: expected a frame number"},
        {kHeader + "\n{\"frame\":1,\"touches\":[[0,true,1e300,5]]}\n{\"frames\":4}", "line 2: touches[0]: expected a pixel position"},
        {kHeader + "\n{\"frame\":1,\"touches\":[[99999999999,true,1,5]]}\n{\"frames\":4}", "line 2: touches[0][0]: expected a finger"},
        {kHeader + "\n{\"frame\":1,\"dt\":-1}\n{\"frames\":4}", "line 2: dt: expected a number of seconds"},
        {kHeader + "\n{\"frame\":1,\"ads\":\"maybe\"}\n{\"frames\":4}", "line 2: ads: expected"},
        {kHeader + "\n{\"frame\":2}\n{\"frame\":2}\n{\"frames\":4}", "line 3: frame: expected a frame number after 2"},
        {kHeader + "\nnot json\n{\"frames\":4}", "line 2: not a JSON object"},
        {R"({"frame":0})", "line 1: expected the recording's header"},
        {R"({"agesprint_recording":1,"frameTime":0.016,"seed":-4})", "line 1: seed: expected a whole number"},
        {R"({"agesprint_recording":1,"frameTime":0.016,"seed":1,"options":{"level":2147483647}})" "\n{\"frames\":1}",
         "line 1: options.level: expected a level from 1 to 1000000"},
        // Cut short: no last line, so it no longer silently plays the default length.
        {kHeader + "\n{\"frame\":1,\"touches\":[[0,true,1,5]]}", "line 2: the recording ends without its last line"},
        {kHeader + "\n{\"frames\":4}\n{\"frame\":5}", "line 3: a line after the last one"},
        {"", "empty; expected a recording"},
    };
    for (const Case& c : cases) {
        app::QaSession qa;
        std::string error;
        EXPECT_FALSE(qa.LoadReplayText(c.text, "run.jsonl", &error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the file's name.
        EXPECT_EQ(error.rfind("run.jsonl: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(qa.replayFrames()) << "nothing of a refused recording is used";
    }
}

TEST(QaReplay, AGoodRecordingGivesItsSeedLengthTimeStepsAndFlags) {
    app::QaSession qa;
    std::string error;
    // The blank line in the middle and the line break at the end must not count as malformed
    // lines.
    const std::string text =
        R"({"agesprint_recording":1,"frameTime":0.0166666675,"seed":3,"options":{"ads":"close","cohort":"","level":4}})"
        "\n{\"frame\":2,\"dt\":0.5,\"touches\":[[0,true,10,20]]}\n\n{\"frames\":9}\n";
    ASSERT_TRUE(qa.LoadReplayText(text, "run.jsonl", &error)) << error;
    EXPECT_EQ(qa.recordedSeed(), 3u);
    EXPECT_EQ(qa.replayFrames(), 9);
    // No frame has been played, and only frame 2 has its own step of 0.5, so the header's step
    // comes back and not the 1 passed in.
    EXPECT_FLOAT_EQ(qa.FrameTime(1.f), 0.0166666675f);
    app::Options o;
    o.level = 6;  // a flag given with the replay wins
    qa.ApplyRecordedOptions(o);
    EXPECT_EQ(o.ads, "close");
    EXPECT_EQ(o.cohort, "");
    EXPECT_EQ(o.level, 6);
}

TEST(QaScript, EveryMalformedStepIsReportedWithItsIndexAndCounted) {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    app::QaSession qa;
    std::string error;
    // Seven steps, of which the first six are each wrong in one way and the last is good.
    const std::string script = R"([
        {"at": 1, "drag": [0, 0, 10, 10], "seconds": "slow"},
        {"at": 2, "tap": 5},
        {"at": 3, "drag": [0, 0, 1e300, 10]},
        {"at": "soon", "die": true},
        {"at": 4, "tap": "PlayButton", "dump": "x.json"},
        {"at": 5, "hop": true},
        {"at": 6, "tap": "PlayButton"}
    ])";
    // Loading succeeds in spite of the bad steps; they show only in the log and in the failure
    // count.
    ASSERT_TRUE(qa.LoadScriptText(script, "s.json", &error)) << error;
    EXPECT_EQ(qa.failures(), 6) << "the program ends with status 3";
    // Steps and list entries count from 0, so drag[2] is the third number of the drag, the 1e300.
    const char* expected[] = {"step [0].seconds: expected a number of seconds", "step [1].tap: expected a button name",
                              "step [2].drag[2]: expected a pixel position", "step [3].at: expected a time",
                              "step [4].dump: a step does one thing", "step [5]: unknown step"};
    for (const char* e : expected) EXPECT_TRUE(engine::Log::Contains(std::string("s.json: ") + e)) << e;

    // Text that is not an array has no steps to report one by one, so here the load itself fails.
    app::QaSession notAnArray;
    EXPECT_FALSE(notAnArray.LoadScriptText("{\"at\": 1}", "s.json", &error));
    EXPECT_EQ(error, "s.json: expected a JSON array of steps");
}

// A script tap presses only what a tap would act on now, and fails its step, named, when the
// control is covered or when it does not take the tap (here: greyed out before the finger lifts).
TEST(QaScript, ATapOnACoveredControlOrOneThatDoesNotTakeItFailsItsStep) {
    engine::Log::SetEcho(false);
    // Screen, input and UI events outlive a single test, so they are reset before the world and
    // its buttons are made.
    engine::Screen::ResetForTests();
    engine::Input::ResetForTests();
    engine::UiEvents::ResetForTests();
    testing_world::TestWorld world;
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Main", 0);
    int clicks = 0;
    // All buttons share one click counter. They are 200 high and 400 apart, so they do not overlap
    // and a tap can reach only the one it names.
    auto button = [&](const char* name, glm::vec2 at) {
        engine::Button* b = engine::Ui::MakeButton(canvas->transform(), name, engine::Anchors::Center(), at, {300, 200}, glm::vec4(1.f), name);
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    };
    engine::Button* play = button("Play", {0, 0});
    engine::Button* greyed = button("Greyed", {0, 400});
    button("Covered", {0, -400});
    // The sheet is at the covered button's place, larger than it (400 by 300 over 300 by 200) and
    // on a canvas of order 10 above order 0. It blocks the tap even though it is half transparent.
    engine::Ui::MakeImage(engine::Ui::MakeCanvas("Overlay", 10)->transform(), "Sheet", engine::Anchors::Center(), {0, -400},
                          {400, 300}, glm::vec4(0.f, 0.f, 0.f, 0.5f));

    struct Case {
        const char* name;
        int failures;
        const char* message;
    };
    const Case cases[] = {
        {"Play", 0, nullptr},
        {"Covered", 1, "step [0] at 0.000000 s: nothing named \"Covered\" can be tapped now"},
        {"Greyed", 1, "step [0] at 0.000000 s: the tap on \"Greyed\" had no effect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::Clear();
        clicks = 0;
        // A new session for each case starts its failure count and its script time at zero, while
        // the world and the buttons carry over.
        app::QaSession qa;
        std::string error;
        ASSERT_TRUE(qa.LoadScriptText(std::string(R"([{"at": 0, "tap": ")") + c.name + "\"}]", "s.json", &error));
        // The press and the lift fall in different frames, so one frame is not enough for the step
        // to be judged.
        for (int frame = 0; frame < 3; ++frame) {
            qa.BeforeTick(world.scene(), world.frameTime());
            world.Frame();
            if (frame == 0 && greyed->interactable) greyed->interactable = false;  // between press and lift
            qa.AfterTick(world.scene(), world.frameTime());
        }
        // The loop greys this button in every case, so it has to be usable again before the next
        // one, or the press itself would already find it disabled.
        greyed->interactable = true;
        EXPECT_EQ(qa.failures(), c.failures);
        // A step that failed must not have clicked anything, and one that passed must have clicked
        // exactly once.
        EXPECT_EQ(clicks, c.failures == 0 ? 1 : 0);
        if (c.message) { EXPECT_TRUE(engine::Log::Contains(std::string("s.json: ") + c.message)) << c.message; }
    }
    // This count is not reset between cases, so 1 means that neither of the other two taps reached
    // this button.
    EXPECT_EQ(play->clicksTaken(), 1u);
}
