// Ageing and life stages: the stage table's edges, the years label, blends that cannot be
// interrupted, old age, constant and red-zone ageing, and pools.
#include <cmath>

#include "engine/numbers.h"
#include "game/level_end/end_platform.h"
#include "game/track/obstacle_portal.h"
#include "game/track/pools.h"
#include "game/track/red_zone.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;

// Adds nothing to the shared runner fixture; it only gives these tests a suite name of their own.
class AgeingTest : public runner_test::RunnerTest {};

TEST_F(AgeingTest, StageTableEdges) {
    struct Case { int age; int maxAge; bool sperm; int stage; };
    // The rows sit in pairs on both sides of each edge. An upper edge belongs to the younger
    // stage: 150 is still a baby and 151 a kid, and so on in steps of 150 up to 750. The sperm
    // stage exists only in its cohort and takes the ages up to 75 from the baby. A senior lasts up
    // to and including the death age, and a negative age has no stage.
    const Case cases[] = {
        {0, 900, true, game::kStageSperm},   {75, 900, true, game::kStageSperm},  {76, 900, true, game::kStageBaby},
        {0, 900, false, game::kStageBaby},   {75, 900, false, game::kStageBaby},  {150, 900, false, game::kStageBaby},
        {151, 900, false, game::kStageKid},  {300, 900, false, game::kStageKid},  {301, 900, false, game::kStageTeen},
        {450, 900, false, game::kStageTeen}, {451, 900, false, game::kStageYoungAdult}, {600, 900, false, game::kStageYoungAdult},
        {601, 900, false, game::kStageAdult}, {750, 900, false, game::kStageAdult}, {751, 900, false, game::kStageSenior},
        {900, 900, false, game::kStageSenior}, {901, 900, false, game::kPastDeathAge},
        // A death age below 751 only matters from 751 on: the runner stays an adult up to 750.
        {750, 600, false, game::kStageAdult}, {751, 600, false, game::kPastDeathAge},
        {-1, 900, false, game::kNoStage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::LifeStageIndex(c.age, c.maxAge, c.sperm), c.stage) << c.age << " months, death age " << c.maxAge
                                                                            << (c.sperm ? ", sperm cohort" : "");
}

TEST_F(AgeingTest, YearsLabelValues) {
    struct Case { int age; bool sperm; int shown; };
    // The number falls from 24 at age 150 to 2 at age 151 because a baby is labelled in months and
    // the later stages in years: 24 months and 2 years meet there. In the sperm cohort the count
    // starts below zero and reaches 0 at 75.
    const Case cases[] = {{0, true, -9},     {75, true, 0},     {150, true, 24},   {150, false, 24},  {100, false, 16},
                          {151, false, 2},   {300, false, 12},  {301, false, 13},  {450, false, 19},  {451, false, 20},
                          {600, false, 39},  {601, false, 41},  {750, false, 60},  {751, false, 61},  {900, false, 80},
                          {1000, false, 93}};
    for (const Case& c : cases) EXPECT_EQ(game::YearsLabelNumber(c.age, c.sperm), c.shown) << c.age << (c.sperm ? " sperm" : "");
    // The label rounds its computed value with halves to the even neighbour.
    struct Half { float raw; int shown; };
    // Rounding halves away from zero would give 13, 14, -1 and 3, so all but the 13.5 row tell the
    // two ways apart.
    for (const Half& h : {Half{12.5f, 12}, Half{13.5f, 14}, Half{-0.5f, 0}, Half{2.5f, 2}}) EXPECT_EQ(game::RoundLabelValue(h.raw), h.shown) << h.raw;
}

TEST_F(AgeingTest, YearsCohortLabelShowsNumberAndUnit) {
    game::ABTestingManager::currentConfig.labelConfig.useYearsLabel = true;
    struct Case { int age; const char* text; };
    for (const Case& c : {Case{900, "80 years old"}, Case{100, "16 months old"}}) {
        Character* r = Running(c.age);
        // Raised so that the runner of 900 months stays well short of its death age while the
        // label is read.
        r->m_maxAge = 1000;
        world.Frame();
        EXPECT_EQ(r->labelText->text, c.text);
        EXPECT_EQ(r->yearsLabelValue, game::YearsLabelNumber(c.age, false));
        EXPECT_TRUE(r->labelText->lowerCase);
        // Empties the stack so that the runner of the next row is not added behind this one.
        gm->runnerStack.clear();
    }
}

TEST_F(AgeingTest, InitialStageShowsTheModelOfTheAgeAndItsLabel) {
    struct Case { int age; bool sperm; int stage; const char* label; float labelY; };
    const Case cases[] = {{40, true, game::kStageSperm, "Sperm", 1.75f}, {100, false, game::kStageBaby, "Baby", 1.75f},
                          {200, false, game::kStageKid, "Kid", 2.3f},     {640, false, game::kStageAdult, "Adult", 3.2f}};
    for (const Case& c : cases) {
        // This flag decides whether the sperm cohort applies. It is set before the spawn because
        // the first model is chosen from the age at creation.
        game::ABTestingManager::currentConfig.rvsConfig.useRvIncrementalUpgrades = c.sperm;
        Character* r = Spawn(c.age, false);
        world.Frame();
        EXPECT_EQ(r->characterStackIndex, c.stage) << c.age;
        // Exactly one model may be visible, so each of the others is checked to be off as well.
        for (int s = 0; s < game::kStageCount; ++s) EXPECT_EQ(r->characterStack[size_t(s)]->activeSelf(), s == c.stage) << c.age << " model " << s;
        EXPECT_EQ(r->activeCharacter, r->characterStack[size_t(c.stage)]);
        EXPECT_EQ(r->labelText->text, c.label);
        EXPECT_FLOAT_EQ(r->labelYPos, c.labelY);
        EXPECT_FALSE(r->m_inProgress) << "no blend at creation";
    }
}

TEST_F(AgeingTest, PortalTakesABabyStraightToTeenInOneBlendWithTheOlderSound) {
    Character* r = Running(100);
    auto* row = world.scene()
                    .Instantiate(engine::Templates::Get("PortalRow"), {0.f, 0.f, 100.f}, glm::quat(1.f, 0.f, 0.f, 0.f))
                    ->GetComponent<game::ObstaclePortalRow>();
    world.Frame();
    game::ObstaclePortal* portal = row->m_obstaclePortalLeft;
    // Replaces the portal's own amount: 100 + 300 = 400 lands among the teens (301 to 450) and
    // jumps the whole kid range (151 to 300).
    portal->m_ageAmount = 300;
    // The pass is called directly, so the runner doesn't have to travel to the row at z = 100. The
    // age changes at once; only the body follows over time.
    game::PortalPass::EnterPortal(*r, portal);
    EXPECT_EQ(r->ageMonths, 400);
    bool kidShown = false;
    // The kid model could show for a few frames only, so each frame is looked at and one sighting
    // is remembered. Looking just at the end would miss it.
    for (int i = 0; i < 240; ++i) {
        world.Frame();
        kidShown = kidShown || r->characterStack[game::kStageKid]->activeSelf();
    }
    EXPECT_FALSE(kidShown) << "the kid model is skipped";
    EXPECT_EQ(r->characterStackIndex, game::kStageTeen);
    EXPECT_FALSE(r->characterStack[game::kStageBaby]->activeSelf());
    EXPECT_TRUE(r->characterStack[game::kStageTeen]->activeSelf());
    // The sound is played once per blend, so a count of one confirms a single blend from baby to
    // teen.
    EXPECT_EQ(engine::Audio::PlayCount("morph_older"), 1);
    EXPECT_EQ(engine::Audio::PlayCount("morph_younger"), 0);
    EXPECT_EQ(r->labelText->text, "Teen");
}

// A blend cannot be interrupted: an age that crosses into another stage while it runs is honoured
// once it has ended, by a blend of its own with its own sound.
TEST_F(AgeingTest, AStageCrossedDuringABlendGetsItsOwnBlendAndSoundAfterIt) {
    struct Case {
        int second;  // the age half-way through the baby-to-kid blend
        int stage;
        const char* sound;
    };
    for (Case c : {Case{400, game::kStageTeen, "morph_older"}, Case{100, game::kStageBaby, "morph_younger"}}) {
        SCOPED_TRACE(c.second);
        // Play counts add up over the whole process, and this loop expects exact numbers in each
        // row.
        engine::Audio::ClearRecentPlays();
        Character* r = Running(140);
        r->ageMonths = 200;  // to kid
        world.Frame();
        ASSERT_TRUE(r->m_inProgress);
        // Stops half-way, so that the second age arrives while the first blend is certainly still
        // running.
        world.Seconds(r->m_blendTime * 0.5);
        r->ageMonths = c.second;
        world.Frame();
        EXPECT_EQ(r->stackToIndex, game::kStageKid) << "the running blend keeps its way";
        EXPECT_EQ(r->activeCharacter, r->characterStack[game::kStageKid]);
        // The rest of the first blend plus a small margin: enough to see it end at the kid, too
        // little for the second one to end as well.
        world.Seconds(r->m_blendTime * 0.5 + 0.1);
        EXPECT_EQ(r->characterStackIndex, game::kStageKid) << "the first blend ended at the kid";
        EXPECT_TRUE(r->m_inProgress) << "the next one started at once";
        EXPECT_EQ(r->stackToIndex, c.stage);
        world.Seconds(r->m_blendTime + 0.1);
        EXPECT_EQ(r->characterStackIndex, c.stage);
        // A slot in the stack may be empty, so it is tested before its model is read.
        for (size_t k = 0; k < r->characterStack.size(); ++k)
            if (r->characterStack[k]) { EXPECT_EQ(r->characterStack[k]->activeSelf(), int(k) == c.stage) << "model " << k; }
        // Going on to the teen makes two older blends, baby to kid and kid to teen, hence 2. Going
        // back makes one older and one younger, and only the younger is counted.
        EXPECT_EQ(engine::Audio::PlayCount(c.sound), c.stage == game::kStageTeen ? 2 : 1) << "one sound per blend";
        EXPECT_EQ(r->labelText->text, c.stage == game::kStageTeen ? "Teen" : "Baby");
        gm->runnerStack.clear();
    }
}

TEST_F(AgeingTest, AdultPushedPastTheDeathAgeBlendsToSeniorBeforeDying) {
    Character* r = Running(700);
    // From 700, an adult, straight past the death age: the senior range is skipped by the age but
    // not by the body.
    r->ageMonths = 1000;
    world.Frame();
    EXPECT_EQ(r->stackToIndex, game::kStageSenior);
    EXPECT_TRUE(r->m_inProgress);
    // The two waits stop just before and just after the end of the blend, which pins the death to
    // that moment and not merely to some time later.
    world.Seconds(r->m_blendTime - 0.1);
    EXPECT_FALSE(r->isDead) << "death waits for the senior body";
    world.Seconds(0.2);
    EXPECT_TRUE(r->isDead);
    // The finish event comes some time after the death, so it is waited for before counting.
    world.Seconds(2.5);
    ASSERT_EQ(brinekit->CountEvents("game_finish"), 1);
    for (const auto& e : brinekit->events())
        if (e.name == "game_finish") {
            EXPECT_EQ(std::get<std::string>(e.params.at("death_cause")), "killed_by_obstacle");
            EXPECT_EQ(std::get<int>(e.params.at("end_of_level_age")), 1000);
        }
}

TEST_F(AgeingTest, OldAgeOnTheEndPlatform) {
    // Alone: the level completes instead of a death.
    Character* lone = Running(800);
    // Lowered to 850, so an age of 851 is past it by a single month. The runner is 800 and
    // therefore already a senior, and no blend stands between the age and its outcome.
    lone->m_maxAge = 850;
    lone->State<game::EndRun>().inEnd = true;
    world.Frame();
    lone->ageMonths = 851;
    world.Frame();
    EXPECT_FALSE(lone->isDead);
    EXPECT_FALSE(gm->gameStarted) << "OnLevelComplete";
    EXPECT_TRUE(lone->m_stopFollowing);
}

TEST_F(AgeingTest, OldAgeOnTheEndPlatformWithFollowersPassesTheClimb) {
    Character* front = Running(800);
    // The follower makes the difference from the lone runner above: someone is left to carry on,
    // so the leader dies and the game keeps running.
    Character* baby = Spawn(10);
    world.Frame();
    baby->StartRunning();
    front->m_maxAge = 850;
    front->State<game::EndRun>().inEnd = true;
    front->State<game::EndRun>().endStairs = true;
    front->ageMonths = 851;
    world.Frame();
    // The dead leader must give up the climb as its follower takes it over, or two runners would
    // hold it at once. The follower also becomes the front runner and the only one in the stack.
    EXPECT_TRUE(front->isDead);
    EXPECT_FALSE(front->State<game::EndRun>().endStairs);
    EXPECT_TRUE(baby->State<game::EndRun>().endStairs) << "the runner behind inherits the climb";
    EXPECT_TRUE(baby->frontRunner);
    EXPECT_EQ(gm->runnerStack.size(), 1u);
    EXPECT_TRUE(gm->gameStarted);
}

// A death cancels the runner's ageing: the constant ticks and the end section's clock alike.
// A lone runner that grows too old on the end platform is not dead: the level completes, the
// runner stands idle with its label hidden, and the end clock, which has no guard, runs on until
// the cash grab, a death or the next level build.
TEST_F(AgeingTest, DeathStopsTheAgeingButAnOldAgeCompletionDoesNot) {
    for (bool dies : {true, false}) {
        gm->runnerStack.clear();
        // The round before may have ended the game, so it is marked as running again; ageing ticks
        // do nothing otherwise.
        gm->gameStarted = true;
        Character* r = Spawn(400);
        r->constantAgeing = true;
        world.Frame();
        r->StartRunning();
        r->State<game::EndRun>().inEnd = true;
        // Starts the end section's clock by hand, so both sources of ageing run side by side.
        game::EndRun::StartInEndTick(*r);
        world.Seconds(0.2);
        // Makes sure the ageing is under way; without this, the unchanged age after a death could
        // pass for the wrong reason.
        ASSERT_GT(r->ageMonths, 400) << dies;
        if (dies) {
            r->Die();
        } else {
            r->ageMonths = r->m_maxAge + 1;
            world.Frame();
            EXPECT_FALSE(gm->gameStarted) << "the level completed";
            EXPECT_FALSE(r->isDead);
            EXPECT_STREQ(game::LifeStageName(r->StageIndex()), "PastDeathAge") << "alive, past its death age";
        }
        const int age = r->ageMonths;
        world.Seconds(1.0);
        if (dies) EXPECT_EQ(r->ageMonths, age) << "no tick after the death";
        else EXPECT_GT(r->ageMonths, age);
        gm->runnerStack.clear();
    }
}

TEST_F(AgeingTest, AgeingTickOnlyWhileTheGameRunsAndUpToTheDeathAge) {
    struct Case { int age; bool started; int after; };
    // The limit is tested before the two months are added, so a runner at 900 still goes to 902,
    // past its death age, while one at 901 gets nothing. A game not yet started leaves the age as
    // it is.
    for (const Case& c : {Case{900, true, 902}, Case{901, true, 901}, Case{100, false, 100}}) {
        Character* r = Spawn(c.age, false);
        gm->gameStarted = c.started;
        r->AgeingTick();
        EXPECT_EQ(r->ageMonths, c.after) << c.age;
    }
}

TEST_F(AgeingTest, ConstantAgeingAddsTwoEveryHundredthOfASecondStep) {
    Character* r = Spawn(100);
    r->constantAgeing = true;
    world.Frame();
    r->StartRunning();
    // Fifty frames of 0.02 s make one second, and the age rises by about 100: two months per
    // frame, since the frame is longer than the step. The tolerance of 2 is one tick more or less.
    world.SetFrameTime(0.02f);
    world.Frames(50);
    EXPECT_NEAR(r->ageMonths, 200, 2);
}

TEST_F(AgeingTest, RedZoneAgesEighteenMonthsASecondWithNothingLost) {
    game::RemoteConfigLoader::redZoneConfig.isEnabled = true;
    Character* r = Running(100);
    game::RedZoneLane::EnterSlowLane(*r);
    const int start = r->ageMonths;
    // At 18 months a second and 60 frames a second, a frame adds 0.3. After three frames that is
    // 0.9 and the age hasn't moved; the fourth makes 1.2 and the first whole month is paid out.
    for (int frame = 1; frame <= 4; ++frame) {
        world.Frame();
        EXPECT_EQ(r->ageMonths - start, frame < 4 ? 0 : 1) << "frame " << frame;
    }
    world.Frames(56);
    // 60 frames have passed by now, one second in all. The part not yet paid stays in
    // m_redZoneAgeBoost, so months and remainder together must give 18. The whole months alone may
    // still be 17 when rounding leaves the sum just under 18.
    EXPECT_NEAR(float(r->ageMonths - start) + r->State<game::RedZoneLane>().m_redZoneAgeBoost, 18.f, 1e-3f);
    EXPECT_GE(r->ageMonths - start, 17);
    EXPECT_EQ(brinekit->CountEvents("red_zone"), 1);

    // With the remote switch off the lane values are set but nothing ages.
    game::RemoteConfigLoader::redZoneConfig.isEnabled = false;
    const int now = r->ageMonths;
    world.Frames(60);
    EXPECT_EQ(r->ageMonths, now);
}

TEST_F(AgeingTest, PoolsChangeTheLeaderAndFollowersPerPhysicsStep) {
    struct Case { bool death; bool running; int leader, follower, leaderAfter, followerAfter; };
    // While running, the leader changes by 5 and the follower by 3 for each physics step; walking
    // through a death pool adds 3 to both. The first row starts at 2 to show the lower limit:
    // healing stops at 0, as a negative age would have no stage.
    const Case cases[] = {{false, false, 2, 2, 0, 0},       {false, true, 300, 300, 295, 297},
                          {true, true, 300, 300, 305, 303}, {true, false, 300, 300, 303, 303}};
    for (const Case& c : cases) {
        gm->runnerStack.clear();
        Character* front = Running(c.leader);
        Character* follower = Spawn(c.follower);
        world.Frame();
        follower->StartRunning();
        // Only the leader enters the pool, yet the follower's age has to change too.
        game::PoolWade::EnterPool(*front, c.death, c.running);
        world.PhysicsSteps(1);
        EXPECT_EQ(front->ageMonths, c.leaderAfter) << (c.death ? "death" : "heal") << (c.running ? " running" : " walking");
        EXPECT_EQ(follower->ageMonths, c.followerAfter) << (c.death ? "death" : "heal") << (c.running ? " running" : " walking");
        // A walking pool slows the leader to 2.5, while a running pool leaves it at its own speed.
        EXPECT_EQ(front->speedForward, c.running ? front->speedOg : 2.5f);
        // Leaving is again called on the leader alone and has to clear the follower's flags as
        // well, or the follower would go on changing age outside the pool.
        game::PoolWade::ExitPool(*front);
        EXPECT_FALSE(front->State<game::PoolWade>().inHealPool || front->State<game::PoolWade>().inDeathPool || front->State<game::PoolWade>().inRunPool);
        EXPECT_FALSE(follower->State<game::PoolWade>().inHealPool || follower->State<game::PoolWade>().inDeathPool);
    }
}

TEST_F(AgeingTest, ASecondPoolWhileInOneIsIgnored) {
    Character* r = Running(300);
    game::PoolWade::EnterPool(*r, false, false);
    // Differs from the first pool in both kind and pace, so anything taken over from it would show
    // in the flags. It would also add a splash of its own to the count at the end.
    game::PoolWade::EnterPool(*r, true, true);
    EXPECT_TRUE(r->State<game::PoolWade>().inHealPool);
    EXPECT_FALSE(r->State<game::PoolWade>().inDeathPool);
    EXPECT_FALSE(r->State<game::PoolWade>().inRunPool);
    world.Seconds(1.0);
    EXPECT_EQ(engine::Audio::PlayCount("pool_splash"), 2) << "the splash and the first ripple at 0.75 s";
}

}  // namespace
