// The bot's skills: a reaction delay, a drift off the line and misjudged rows each change what the
// bot does, draw nothing from the game's generator, and a bad skill file is refused by field.
#include <cmath>

#include "game/core/autoplay.h"
#include "game/runner/autoplay.h"
#include "game/runner/autoplay_skill.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::AutoplaySkill;
using game::AutoplaySkillSettings;
using game::Character;

// Some tests call PlanAutoplayAim with a skill of their own and read the aim. Others select a
// skill, switch the bot on and watch the runner move.
class AutoplaySkillTest : public runner_test::RunnerTest {
protected:
    // The switch and the selected skill are static, so they outlive the test's world. Resetting
    // them here covers a test that stops early too, and the next test starts with the bot off and
    // no skill.
    ~AutoplaySkillTest() override {
        game::Autoplay::enabled = false;
        AutoplaySkill::Select(std::nullopt);
    }

    engine::GameObject* Place(const std::string& name, float z, float x = 0.f) {
        return world.scene().Instantiate(engine::Templates::Get(name), {x, 0.f, z}, glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    // A closed gate row whose numbers stay as given.
    game::ObstacleRow* Row(float z, std::vector<int> numbers) {
        auto* row = Place("GateRow", z)->GetComponent<game::ObstacleRow>();
        row->timeAmounts = numbers;
        row->activeObstacles = {true, true, true, true};
        world.Frame();
        // Written after the frame, because the row's own set-up can shift the numbers by a random
        // amount. The index is unchecked: `numbers` needs an entry for each gate.
        for (size_t i = 0; i < row->obstacles.size(); ++i) row->obstacles[i]->timeAmount = numbers[i];
        return row;
    }
    static AutoplaySkillSettings Skill(float delay, float noise, float misjudge) {
        AutoplaySkillSettings s;
        s.name = "test";
        s.reactionDelay = delay;
        s.steeringNoise = noise;
        s.noisePeriod = 0.5f;
        s.misjudgeChance = misjudge;
        return s;
    }
    static float X(const engine::Component* c) { return c->transform()->position().x; }
    // Local to the parent of rotateY, where X above reads a world position.
    float RunnerX(const Character* r) const { return r->rotateY->localPosition().x; }

    game::AutoplaySettings settings;
};

// Chances of 0 and 1 leave nothing to luck: `sure` has to match the plan made without a skill, and
// `wrong` has to miss it.
TEST_F(AutoplaySkillTest, AMisjudgingPlayerTakesAnotherGateAndTheOlderPortalEveryTimeItLooks) {
    Character* r = Running(100);
    game::ObstacleRow* row = Row(10.f, {80, 60, 90, 100});
    AutoplaySkill sure(Skill(0, 0, 0), 3), wrong(Skill(0, 0, 1), 3);
    // Taken after the row is set up, so that the comparison below covers the planning alone.
    engine::RngState before = engine::Random::State();

    // Of 80, 60, 90 and 100 the lowest is 60, in lane 1.
    const float best = game::PlanAutoplayAim(*r, settings).x;
    EXPECT_NEAR(best, X(row->obstacles[1]), 1e-4f);
    EXPECT_FLOAT_EQ(game::PlanAutoplayAim(*r, settings, &sure).x, best);
    const float misjudged = game::PlanAutoplayAim(*r, settings, &wrong).x;
    // Half a unit rules out a small drift around the best gate; the next check then asks for the
    // exact centre of some gate in the row.
    EXPECT_GT(std::fabs(misjudged - best), 0.5f) << "another gate of the row";
    EXPECT_TRUE(std::any_of(row->obstacles.begin(), row->obstacles.end(), [&](const auto& g) { return std::fabs(X(g) - misjudged) < 1e-4f; }));
    // A fresh choice at each look could send the runner swerving between the three wrong gates.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(game::PlanAutoplayAim(*r, settings, &wrong).x, misjudged) << "decided once";
    EXPECT_EQ(engine::Random::State(), before) << "a skill draws from its own generator, never the game's";

    // The gates at 10 are nearer than the portals at 15, so they have to go before the portals can
    // become the aim.
    row->DeactivateBarriers();
    auto* portals = Place("PortalRow", 15.f)->GetComponent<game::ObstaclePortalRow>();
    world.Frame();
    const bool leftYounger = portals->m_obstaclePortalLeft->m_ageAmount < 0;
    const game::ObstaclePortal* younger = leftYounger ? portals->m_obstaclePortalLeft : portals->m_obstaclePortalRight;
    const game::ObstaclePortal* older = leftYounger ? portals->m_obstaclePortalRight : portals->m_obstaclePortalLeft;
    // Read again, since placing and setting up the portals may have moved the generator on.
    before = engine::Random::State();
    EXPECT_NEAR(game::PlanAutoplayAim(*r, settings, &sure).x, X(younger), 1e-4f);
    EXPECT_NEAR(game::PlanAutoplayAim(*r, settings, &wrong).x, X(older), 1e-4f);
    EXPECT_EQ(engine::Random::State(), before);
}

// Lane 3, with 10 against 100 elsewhere, is the clear aim and lies to the right, so the first
// movement shows as a positive offset.
TEST_F(AutoplaySkillTest, AReactionDelayHoldsTheFingerBackThatLongAndTheRunnerStillReachesTheGate) {
    Character* r = Running(100);
    game::ObstacleRow* row = Row(20.f, {100, 100, 100, 10});
    AutoplaySkill::Select(AutoplaySkill(Skill(0.4f, 0, 0), 1));
    game::Autoplay::enabled = true;
    int moved = -1;
    for (int frame = 1; frame <= 60 && moved < 0; ++frame) {
        world.Frame();
        // If the runner never gets this far, `moved` stays -1 and fails the lower bound below.
        if (RunnerX(r) > 0.02f) moved = frame;
    }
    // The plain bot has the runner moving by its third frame.
    EXPECT_GE(moved, 24) << "0.4 s at 60 frames a second";
    // 0.4 s is 24 frames; the plain bot's three frames on top make 27, just inside this bound.
    EXPECT_LE(moved, 28);
    // Up to 4 s to arrive; timeTicking ends the loop once the runner waits at a gate.
    for (int i = 0; i < 240 && !r->timeTicking; ++i) world.Frame();
    EXPECT_EQ(r->State<game::GateRunner>().currentObstacle, row->obstacles[3]);
}

TEST_F(AutoplaySkillTest, SteeringNoiseDriftsTheRunnerOffItsLineWithinTheNoise) {
    Character* r = Running(100);  // nothing in sight: the plain bot holds the middle
    const float noise = 0.6f;
    AutoplaySkill::Select(AutoplaySkill(Skill(0, noise, 0), 5));
    game::Autoplay::enabled = true;
    float lowest = 0, highest = 0;
    for (int i = 0; i < 240; ++i) {
        world.Frame();
        lowest = std::min(lowest, RunnerX(r));
        highest = std::max(highest, RunnerX(r));
    }
    // Over 240 frames, or 4 s, the two extremes must lie more than 0.3 apart.
    EXPECT_GT(highest - lowest, noise * 0.5f) << "it wanders";
    // Takes the larger excursion to either side. The dead zone is added because the bot accepts
    // being that far from its aim.
    EXPECT_LE(std::max(-lowest, highest), noise + settings.deadZone + 0.05f) << "no further than the noise";
}

TEST(BalanceSettings, TheShippedSkillsReadAndABadSkillIsRefusedByField) {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    const game::BalanceSettings shipped = game::BalanceSettings::Load();
    // Asserted, not expected, because the next line dereferences both results.
    ASSERT_TRUE(shipped.Find("casual") && shipped.Find("skilled"));
    EXPECT_GT(shipped.Find("casual")->reactionDelay, shipped.Find("skilled")->reactionDelay);
    // The table refers to skills by name, so a renamed skill would leave an entry that finds
    // nothing.
    for (const std::string& s : shipped.tableSkills) EXPECT_TRUE(shipped.Find(s)) << s;

    struct Case {
        const char* doc;
        const char* error;
    };
    const Case cases[] = {
        {R"({"table": {"seeds": 3}})", "b.json: skills: missing field"},
        {R"({"skills": [{"name": "two words"}]})", "b.json: skills[0].name: expected a name of letters"},
        {R"({"skills": [{"name": "a", "misjudgeChance": 1.5}]})", "b.json: skills[0].misjudgeChance: expected a chance from 0 to 1"},
        {R"({"skills": [{"name": "a", "reactionDelay": -0.1}]})", "b.json: skills[0].reactionDelay: must not be negative"},
        {R"({"skills": [{"name": "a"}, {"name": "a"}]})", "b.json: skills[1].name: a second skill named \"a\""},
        {R"({"skills": [{"name": "a"}], "table": {"skills": ["b"]}})", "b.json: table.skills[0]: no skill named \"b\""},
    };
    for (const Case& c : cases) {
        const nlohmann::json doc = nlohmann::json::parse(c.doc);
        // This text survives when nothing is thrown, so a bad document that gets through fails the
        // search below and the message says it was accepted.
        std::string error = "(accepted)";
        try {
            game::BalanceSettings::FromJson(engine::JsonReader(doc, "b.json"));
        } catch (const engine::DataError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.doc << " -> " << error;
    }
}

}  // namespace
