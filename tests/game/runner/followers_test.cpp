// Followers in play: waiting babies join the front runner on the road and follow it in a line, the
// lead passes down the line when the front runner dies so the run goes on to the finish, and the
// same death without a follower fails the level once. The stack never hands out a runner whose
// object is gone.
#include "engine/random.h"
#include "game/camera/main_camera.h"
#include "game/core/fsm_manager.h"
#include "game/track/followers.h"
#include "tests/game/core/game_fixture.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;
using game::GamePhase;
using nlohmann::json;

json Element(const std::string& name, float distance, float offset = 0.f) {
    return {{"template", name}, {"distance", distance}, {"offset", offset}};
}

// Two babies waiting on the runner's line, then a skull across it, and the finish.
json SkullRun(bool babies) {
    json elements = json::array();
    if (babies) {
        elements.push_back(Element("BabySpawner", 8.f));
        elements.push_back(Element("BabySpawner", 14.f));
    }
    elements.push_back(Element("DeathSkull", 34.f));
    return game_test::StraightLayout(140.f, 90.f, elements);
}

// A runner of the line as it was at one moment.
struct InLine {
    Character* runner;
    int index;
    float distance;
    bool volume, front, dead;
};

std::vector<InLine> Line(game::GameManager* gm) {
    std::vector<InLine> out;
    for (Character* c : gm->LiveRunners())
        out.push_back({c, c->runnerStackIndex, c->distanceTravelled, c->boxVolume()->enabled(), c->frontRunner, c->isDead});
    return out;
}

struct SkullRunResult {
    std::vector<InLine> before;  // the line just before the skull
    std::vector<InLine> after;   // and just after it
    float deadAt = 0;                // the dead leader's distance along the path
    bool cameraOnLeader = false;     // the camera rides on the new front runner
    bool completed = false;
    int failures = 0;                // game_finish events of lost levels
};

SkullRunResult RunIntoTheSkull(bool babies) {
    engine::Random::Seed(1);
    game_test::GameWorld g(game_test::WithLayouts(babies ? "followers_babies" : "followers_alone", {{"Level1", SkullRun(babies)}}));
    game::GameManager* gm = g.gm();
    gm->StartGame();
    SkullRunResult r;
    Character* leader = gm->runnerStack.front();
    for (int i = 0; i < 60 * 20 && !leader->isDead; ++i) {
        r.before = Line(gm);
        g.world.Frame();
    }
    EXPECT_TRUE(leader->isDead) << "the runner ran into the skull";
    r.deadAt = leader->distanceTravelled;
    r.after = Line(gm);
    if (auto* camera = g.world.scene().FindObjectOfType<game::MainCamera>(); camera && !gm->runnerStack.empty())
        r.cameraOnLeader = camera->transform()->parent() == gm->runnerStack.front()->transform();
    for (int i = 0; i < 60 * 30 && gm->gameStarted; ++i) g.world.Frame();
    g.world.Seconds(6.0);  // the finish shows the success screen 3.5 s later
    r.completed = g.fsm()->currentPhase == GamePhase::SUCCESS;
    for (const auto& e : g.Events("game_finish"))
        if (e.params.count("death_cause") && std::get<std::string>(e.params.at("death_cause")) != "success") ++r.failures;
    return r;
}

TEST(FollowersInPlay, TheLeadPassesDownTheLineAtASkullAndTheRunGoesOnToTheFinish) {
    const SkullRunResult r = RunIntoTheSkull(true);
    ASSERT_EQ(r.before.size(), 3u) << "both babies joined";
    // In line, each 0.8 behind the one ahead.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(r.before[i].index, int(i));
        EXPECT_NEAR(r.before[i].distance, r.before[0].distance - 0.8f * float(i), 0.3f);
        EXPECT_FALSE(r.before[i].volume) << "followers meet nothing";
    }
    ASSERT_EQ(r.after.size(), 2u);
    EXPECT_EQ(r.after[0].runner, r.before[1].runner) << "the next runner leads";
    EXPECT_EQ(r.after[1].runner, r.before[2].runner);
    EXPECT_EQ(r.after[0].index, 0);
    EXPECT_EQ(r.after[1].index, 1);
    EXPECT_TRUE(r.after[0].front);
    EXPECT_TRUE(r.after[0].volume) << "the new leader meets the track";
    EXPECT_NEAR(r.after[0].distance, r.deadAt - 0.8f, 0.3f) << "it leads from its place in the line";
    EXPECT_TRUE(r.cameraOnLeader);
    EXPECT_TRUE(r.completed) << "the level completes";
    EXPECT_EQ(r.failures, 0);
}

TEST(FollowersInPlay, TheSameDeathWithoutAFollowerFailsTheLevelOnce) {
    const SkullRunResult r = RunIntoTheSkull(false);
    ASSERT_EQ(r.after.size(), 1u);
    EXPECT_TRUE(r.after.front().dead);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.failures, 1);
}

// ---- the stack and runners that are gone ----

class StackTest : public runner_test::RunnerTest {};

TEST_F(StackTest, ARunnerWhoseObjectIsGoneReadsAsNullAndTheLineClosesOnTheRunnerAhead) {
    const std::vector<Character*> line = Line();
    Character *a = line[0], *b = line[1], *c = line[2];
    world.Seconds(1.0);
    engine::Destroy(b->gameObject());
    world.Frame();
    EXPECT_EQ(gm->runnerStack[1], nullptr);
    EXPECT_EQ(gm->LiveRunners(), (std::vector<Character*>{a, c}));
    world.Seconds(1.0);
    EXPECT_NEAR(c->distanceTravelled, a->distanceTravelled - 0.8f, 1e-3f) << "follows the runner ahead of the gap";
    a->Die();
    EXPECT_EQ(gm->runnerStack.front(), c) << "the lead passes over the gap";
    EXPECT_TRUE(c->frontRunner);
}

}  // namespace
