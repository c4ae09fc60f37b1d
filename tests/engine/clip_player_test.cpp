#include "engine/clip_player.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Two and a half turns about z in 2 s, slowing onto the last pose, with a tick every half turn.
AnimationClip Spin() {
    AnimationClip c;
    c.name = "Spin";
    c.keys = {{0.f, {0.f, 0.f, 0.f}}, {2.f, {0.f, 0.f, -900.f}, Ease::OutCubic}};
    for (int i = 0; i <= 5; ++i) c.events.push_back({0.4f * float(i), "Tick" + std::to_string(i)});
    // Added after the ticks although it falls between Tick2 (0.8 s) and Tick3 (1.2 s), so the
    // expected order below holds only if events fire by time and not by insertion.
    c.events.push_back({1.f, "Half"});
    return c;
}

class ClipPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        wheel = world.Create("Wheel");
        player = world.Create("Stand")->AddComponent<ClipPlayer>();
        player->target = wheel->transform();
        player->AddClip(Spin());
        player->onClipEvent.AddListener([this](const std::string& name) { heard.push_back(name); });
    }
    float Angle() const { return wheel->transform()->localEulerAngles().z; }

    testing_world::TestWorld world{0.1f};
    GameObject* wheel = nullptr;
    ClipPlayer* player = nullptr;
    std::vector<std::string> heard;
};

TEST_F(ClipPlayerTest, SamplesEachSegmentByTheLaterKeysEasing) {
    const AnimationClip& c = *player->GetClip("Spin");
    EXPECT_FLOAT_EQ(c.length(), 2.f);
    EXPECT_FLOAT_EQ(c.Sample(-1.f).z, 0.f);
    EXPECT_FLOAT_EQ(c.Sample(1.f).z, -900.f * Evaluate(Ease::OutCubic, 0.5f));
    EXPECT_FLOAT_EQ(c.Sample(5.f).z, -900.f);
}

TEST_F(ClipPlayerTest, PlaysOnScaledTimeAndHoldsTheLastPoseWithEveryEventOnceInOrder) {
    ASSERT_TRUE(player->Play("Spin"));
    world.Frames(5);
    EXPECT_NEAR(player->time(), 0.5f, 1e-4f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Tick0", "Tick1"}));
    world.SetTimeScale(0.f);
    world.Frames(5);
    EXPECT_NEAR(player->time(), 0.5f, 1e-4f) << "paused with the game";
    world.SetTimeScale(1.f);
    // From 0.5 s, steps of 0.3 s carry the clip past its 2 s end well within the ten frames.
    world.SetFrameTime(0.3f);  // long frames pass several events at once
    world.Frames(10);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(heard, (std::vector<std::string>{"Tick0", "Tick1", "Tick2", "Half", "Tick3", "Tick4", "Tick5"}));
    // -900 degrees reads back as 180.
    EXPECT_NEAR(Angle(), 180.f, 1e-3f);
    world.Frames(3);
    EXPECT_EQ(heard.size(), 7u) << "a finished clip fires nothing more";
}

TEST_F(ClipPlayerTest, SpeedIsKeptPerClipAndPlayRestartsFromTheFirstPose) {
    AnimationClip other = Spin();
    other.name = "Other";
    player->AddClip(other);
    ASSERT_TRUE(player->SetSpeed("Spin", 2.f));
    EXPECT_FALSE(player->SetSpeed("Missing", 2.f));
    EXPECT_FLOAT_EQ(player->Speed("Other"), 1.f);
    player->Play("Spin");
    world.Frames(5);
    EXPECT_NEAR(player->time(), 1.f, 1e-4f);
    player->Play("Spin");
    EXPECT_EQ(player->time(), 0.f);
    EXPECT_NEAR(Angle(), 0.f, 1e-4f) << "the first pose shows at once";
    EXPECT_FALSE(player->Play("Missing"));
    EXPECT_EQ(player->currentClip(), "Spin");
    player->Stop();
    // Still running, the clip would read 0.3 s after these frames.
    world.Frames(3);
    EXPECT_EQ(player->time(), 0.f);
}

}  // namespace
