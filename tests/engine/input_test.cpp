/*
 * Checks how raw touch events become per-frame touch and mouse state. The tests queue events
 * through TestWorld, advance frames, and read the static Input functions in between. Queued events
 * become visible with the next frame, so the order of feeding and Frame calls is what each test is
 * about.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Input is static and outlives the fixture, so a finger left down by one test would otherwise
    // appear in the next.
    void SetUp() override { Input::ResetForTests(); }
    void TearDown() override { Input::ResetForTests(); }
    // EXPECT does not stop the test, so with no touches this returns Canceled and avoids the
    // exception GetTouch would throw.
    TouchPhase Phase0() {
        EXPECT_EQ(Input::touchCount(), 1);
        return Input::touchCount() ? Input::GetTouch(0).phase : TouchPhase::Canceled;
    }
    testing_world::TestWorld world;
};

TEST_F(InputTest, PressMoveHoldReleaseGivesThePhaseSequence) {
    world.TouchDown(100, 200);
    world.Frame();
    EXPECT_EQ(Phase0(), TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    world.TouchMove(130, 190);
    world.Frame();
    EXPECT_EQ(Phase0(), TouchPhase::Moved);
    // (130 - 100, 190 - 200) = (30, -10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, -10));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    world.Frame();  // nothing fed: held still
    EXPECT_EQ(Phase0(), TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));

    world.TouchUp();
    world.Frame();
    EXPECT_EQ(Phase0(), TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(130, 190));

    // An ended touch is listed for one frame and then removed, while the mouse keeps its last
    // position.
    world.Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(130, 190));
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameIsNotLost) {
    world.TouchDown(50, 50);
    // Both events arrive before one frame. The release is held back a frame, so code that polls
    // sees Began first and Ended after it.
    world.TouchUp();
    world.Frame();
    EXPECT_EQ(Phase0(), TouchPhase::Began);
    world.Frame();
    EXPECT_EQ(Phase0(), TouchPhase::Ended);
    world.Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchesAreListedInTheOrderTheyBegan) {
    world.TouchDown(10, 10, 3);
    world.Frame();
    world.TouchDown(20, 20, 1);
    world.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The index into the list is not the finger id: finger 3 began first and sits at index 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // The mouse is finger 0 only.
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, FocusLossCancelsEveryTouchForOneFrame) {
    world.TouchDown(10, 10, 0);
    world.TouchDown(90, 90, 1);
    world.Frame();
    Input::CancelAll();
    world.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    world.Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ASecondBeginFrameInTheSameFrameChangesNothing) {
    world.TouchDown(10, 10);
    world.Frame();
    Input::BeginFrame();  // e.g. an explicit call on top of the scene's own
    // Had the second call advanced the state, the touch would already be Stationary.
    EXPECT_EQ(Phase0(), TouchPhase::Began);
}

TEST_F(InputTest, QuickTapsAtOneSpotCountUp) {
    // Reads tapCount while the finger is down. The two frames after the release show Ended and
    // then clear the list, so the next tap is again at index 0.
    auto tap = [&](float x) {
        world.TouchDown(x, 100);
        world.Frame();
        int count = Input::GetTouch(0).tapCount;
        world.TouchUp();
        world.Frames(2);
        return count;
    };
    EXPECT_EQ(tap(100), 1);
    EXPECT_EQ(tap(105), 2);
    EXPECT_EQ(tap(400), 1);  // far away: a new first tap
    world.Seconds(1.0);
    EXPECT_EQ(tap(400), 1);  // too late
}

}  // namespace
