// Gate rows: numbers and lanes, the cheapest gate, the help arrow, greying out once, and the
// moving-number patterns of the climbing presentations.
#include <algorithm>

#include "engine/tween.h"
#include "game/core/element_registry.h"
#include "game/track/obstacle_row.h"
#include "game/track/track_fx.h"
#include "tests/game/track/track_fixture.h"

namespace {

using game::GateVariant;
using game::MovingNumbersPlan;
using game::Obstacle;
using game::ObstacleRow;

// Tests fill in a row's public fields between Row() and the first world.Frame(), because that
// frame is when the gates take their numbers, lanes and flags. Anything written later would miss
// that set-up.
class ObstacleRowTest : public track_test::TrackTest {
protected:
    // Both lists are indexed by lane and must match the four gates of "GateRow"; the default
    // leaves no lane open. The row comes back not yet set up, so the caller can still change other
    // fields before stepping a frame.
    ObstacleRow* Row(std::vector<int32_t> amounts, std::vector<bool> closed = {true, true, true, true}) {
        auto* row = Place("GateRow")->GetComponent<ObstacleRow>();
        row->timeAmounts = std::move(amounts);
        row->activeObstacles = std::move(closed);
        return row;
    }
    // Returns the flags in lane order, so one comparison shows both which gate is flagged and that
    // no second one is.
    static std::vector<bool> Lowest(const ObstacleRow* row) {
        std::vector<bool> out;
        for (const Obstacle* g : row->obstacles) out.push_back(g->isLowest);
        return out;
    }
};

// LowestIndex is first checked on plain lists, then through a real row, where set-up also moves
// the numbers at random.
TEST_F(ObstacleRowTest, LowestGateIsJudgedBeforeTheRandomShift) {
    struct Case { std::vector<int32_t> amounts; int lowest; };
    // On a tie the first lane wins, so 80, 60, 60, 100 gives index 1. Numbers of 10000 and more
    // must still compare correctly, and an empty list yields 0 rather than failing.
    const Case cases[] = {{{80, 60, 60, 100}, 1}, {{30, 20, 10}, 2}, {{15000, 20000}, 0}, {{10000, 9999}, 1}, {{}, 0}};
    for (const Case& c : cases) EXPECT_EQ(ObstacleRow::LowestIndex(c.amounts), c.lowest);

    ObstacleRow* row = Row({80, 60, 60, 100});
    world.Frame();
    EXPECT_EQ(Lowest(row), (std::vector<bool>{false, true, false, false}));
    for (size_t i = 0; i < 4; ++i) {
        // The shift may turn the two 60s into, say, 66 and 53, which would make the third gate the
        // smaller one. The flag must stay on the second all the same, since it follows the numbers
        // as laid out.
        EXPECT_NEAR(row->obstacles[i]->timeAmount, row->timeAmounts[i], 10) << i;
        EXPECT_FALSE(row->obstacles[i]->dontShowMessage);
    }
    // Only the second gate may pay the compliment.
    row->obstacles[0]->DestroyBarrier(false);
    EXPECT_TRUE(hud->messages.empty());
    // A second row is needed because the burst above has already greyed out the rest of the first
    // one.
    ObstacleRow* again = Row({80, 60, 60, 100});
    world.Frame();
    again->obstacles[1]->DestroyBarrier(false);
    EXPECT_EQ(hud->messages.size(), 1u);
}

// An open lane loses its wall and clock either way; invisibleOff decides whether the gate's whole
// object is switched off too. One open lane also silences the compliment for the entire row, since
// the runner had a free way through.
TEST_F(ObstacleRowTest, OpenLanesHideTheirGateAndSilenceTheRow) {
    for (bool invisibleOff : {false, true}) {
        hud->messages.clear();
        ObstacleRow* row = Row({50, 60, 70, 80}, {true, false, true, true});
        row->invisibleOff = invisibleOff;
        world.Frame();
        Obstacle* open = row->obstacles[1];
        EXPECT_EQ(open->gameObject()->activeSelf(), !invisibleOff);
        // Tested through the hierarchy because the wall may be hidden by its own flag or by its
        // gate being inactive; either is enough to keep it off the track.
        EXPECT_FALSE(open->barrier->activeInHierarchy());
        EXPECT_FALSE(open->clockObject->activeInHierarchy());
        EXPECT_TRUE(row->obstacles[0]->barrier->activeSelf());
        for (const Obstacle* g : row->obstacles) EXPECT_TRUE(g->dontShowMessage);
        row->obstacles[0]->DestroyBarrier(false);  // the lowest gate, but the row has an open lane
        EXPECT_TRUE(hud->messages.empty());
    }
}

// The arrow needs both the row's own switch and a level of at most 3: level 4 fails the second
// condition, and level 2 without the switch fails the first.
TEST_F(ObstacleRowTest, HelpArrowOnlyOnTheFirstThreeLevels) {
    struct Case { int level; bool showHelpArrow; bool shown; };
    for (const Case& c : {Case{1, true, true}, Case{3, true, true}, Case{4, true, false}, Case{2, false, false}}) {
        // The level has to be in place before the frame that sets the row up, as the arrow is
        // decided there.
        gm->currentLevel = c.level;
        ObstacleRow* row = Row({90, 40, 70, 80});
        row->showHelpArrow = c.showHelpArrow;
        world.Frame();
        // Lane 1 holds 40, the lowest of the four numbers, so it is the one to carry the arrow.
        EXPECT_EQ(row->obstacles[1]->arrow->activeSelf(), c.shown) << c.level;
        EXPECT_FALSE(row->obstacles[0]->arrow->activeSelf());
        // The arrow's tween must run just when the arrow is shown, so a hidden arrow leaves no
        // animation behind.
        EXPECT_EQ(game::track_fx::IsTweening(row->obstacles[1]->arrow->transform()), c.shown);
    }
}

// Bursting one gate marks the whole row destroyed, but the fade belongs to its neighbours. The
// second half checks that the row's flag stops a repeat.
TEST_F(ObstacleRowTest, GreysOutOnceAndSkipsTheBurstGate) {
    ObstacleRow* row = Row({50, 60, 70, 80});
    world.Frame();
    row->obstacles[2]->DestroyBarrier(false);  // bursts and greys out the rest of its row
    EXPECT_TRUE(row->alreadyDeactivated);
    for (const Obstacle* g : row->obstacles) EXPECT_TRUE(g->isDestroyed);
    // Long enough for the fade to reach its final alpha of 0.1.
    world.Seconds(0.6);
    auto alpha = [](const Obstacle* g) { return g->barrier->GetComponent<engine::MeshRenderer>()->material()->color().w; };
    EXPECT_NEAR(alpha(row->obstacles[0]), 0.1f, 1e-4f);
    // The burst gate keeps full alpha, which shows the greying pass left it out although its
    // isDestroyed is set as well.
    EXPECT_FLOAT_EQ(alpha(row->obstacles[2]), 1.f);

    ObstacleRow* done = Row({50, 60, 70, 80});
    world.Frame();
    // Setting the flag by hand on an untouched row isolates the early exit: if DeactivateBarriers
    // ignored it, these four gates would become destroyed.
    done->alreadyDeactivated = true;
    done->DeactivateBarriers();
    for (const Obstacle* g : done->obstacles) EXPECT_FALSE(g->isDestroyed);
}

// PlanMovingNumbers takes the lowest number, the step between lanes, the pattern and the lane
// count, and gives a start and a target number for each lane.
TEST_F(ObstacleRowTest, MovingNumbersStartAboveFortyAndAtMostAThousand) {
    struct Case { int lowest; int base; };
    // The base lies 20 below the lowest number, held between 40 and 1000. So 100 gives 80, 50
    // would give 30 and is raised to 40, and 1500 would give 1480 and is cut to 1000.
    for (const Case& c : {Case{50, 40}, Case{60, 40}, Case{100, 80}, Case{1020, 1000}, Case{1500, 1000}}) {
        const MovingNumbersPlan plan = ObstacleRow::PlanMovingNumbers(c.lowest, 45, 0, 4);
        EXPECT_EQ(plan.base, c.base) << c.lowest;
        // Four lanes are three steps apart from first to last: 3 × 45 = 135.
        EXPECT_EQ(plan.high, c.base + 135);
    }
    struct Pattern { int p; std::vector<int> start, target; };
    // L = 100, s = 50: b = 80, h = 230.
    const Pattern patterns[] = {{0, {80, 130, 180, 230}, {250, 200, 150, 100}},
                                {1, {230, 80, 80, 230}, {80, 230, 230, 80}},
                                {2, {230, 80, 230, 80}, {80, 230, 80, 230}}};
    for (const Pattern& p : patterns) {
        const MovingNumbersPlan plan = ObstacleRow::PlanMovingNumbers(100, 50, p.p, 4);
        EXPECT_EQ(plan.start, p.start) << p.p;
        EXPECT_EQ(plan.target, p.target) << p.p;
    }
}

// Three conditions must hold together: a climbing variant, dynamicHeight, and no open lane. The
// last three cases each break one of them.
TEST_F(ObstacleRowTest, MovingNumbersOnlyInAFullClimbingRow) {
    struct Case { GateVariant variant; bool dynamicHeight; std::vector<bool> closed; bool moving; };
    const Case cases[] = {{GateVariant::VerticalWall, true, {true, true, true, true}, true},
                          {GateVariant::FixedStairs, true, {true, true, true, true}, true},
                          {GateVariant::ClockWall, true, {true, true, true, true}, false},
                          {GateVariant::VerticalWall, false, {true, true, true, true}, false},
                          {GateVariant::VerticalWall, true, {true, true, false, true}, false}};
    for (const Case& c : cases) {
        // Chosen before the row is placed, so that its gates are set up for this presentation.
        UseVariant(c.variant);
        ObstacleRow* row = Row({50, 70, 90, 110}, c.closed);
        row->dynamicHeight = c.dynamicHeight;
        world.Frame();
        for (const Obstacle* g : row->obstacles) EXPECT_EQ(g->isDynamic, c.moving) << int(c.variant);
        if (!c.moving) continue;
        // Which lane starts lowest depends on the pattern, so the smallest start is compared and
        // not a fixed lane.
        std::vector<int> starts;
        for (const Obstacle* g : row->obstacles) starts.push_back(g->startTime);
        EXPECT_EQ(*std::min_element(starts.begin(), starts.end()), 40);  // L = 50 starts from b = 40
        EXPECT_TRUE(engine::TweenManager::Get().IsTweening(Obstacle::kMovingNumberTweenId));
    }
}

// With stairs the pass volume must sit one unit further along z than the row. The open lane has no
// stairs to climb, so its own are hidden while its neighbour's stay.
TEST_F(ObstacleRowTest, StairsRowMovesItsPassVolumeBehindTheStairs) {
    UseVariant(GateVariant::FixedStairs);
    ObstacleRow* row = Row({50, 70, 90, 110}, {true, false, true, true});
    world.Frame();
    EXPECT_EQ(row->transparencyCollider->transform()->localPosition(), glm::vec3(0.f, 0.f, 1.f));
    EXPECT_FALSE(row->obstacles[1]->stairs->activeSelf());
    EXPECT_TRUE(row->obstacles[0]->stairs->activeSelf());
}

// The runner's probes run straight ahead from anywhere between its steering edges; across every
// lane boundary of every row they must meet a gate (its volume, its climbing wall, its stairs).
TEST_F(ObstacleRowTest, ProbesFindAGateAcrossEveryLaneBoundary) {
    // A radius of 0 selects a plain ray; a larger one selects a sphere cast of that size.
    struct Probe { GateVariant variant; float height; float radius; int layer; };
    const Probe probes[] = {{GateVariant::ClockWall, 0.5f, 0.05f, Obstacle::kGateLayer},   // gate highlight
                            {GateVariant::VerticalWall, 0.5f, 0.f, Obstacle::kClimbLayer},
                            {GateVariant::VerticalWall, -0.25f, 0.f, Obstacle::kClimbLayer},  // the wall ray
                            {GateVariant::FixedStairs, 0.3f, 0.f, Obstacle::kClimbLayer}};   // the stairs ray
    float z = 0.f;
    for (const char* name : {"GateRow", "GateRow3", "GateRow2"}) {
        for (const Probe& p : probes) {
            UseVariant(p.variant);
            // A fresh stretch of road for every row, and the finished row is destroyed below, so a
            // 30-unit probe can only meet the row under test.
            z += 20.f;
            engine::GameObject* g = Place(name);
            g->transform()->SetPosition({0.f, 0.f, z});
            auto* row = g->GetComponent<ObstacleRow>();
            // Sized from the row's own gate count, since the three templates need not have the
            // same number of lanes. A climbing wall of 150 is 150 × 0.004 × 6 = 3.6 high, well
            // above the probe heights.
            row->timeAmounts.assign(row->obstacles.size(), 150);
            world.Frame();
            const float lane = game::TrackSettings::Get().gate.trackWidth / float(row->obstacles.size());
            std::vector<float> xs;
            for (float x = -2.1f; x <= 2.1f; x += 0.01f) xs.push_back(x);
            // The sweep in steps of 0.01 could pass just beside a seam, so the exact lane
            // boundaries, counted from the left edge at -2.5, are added. On a track 5 wide with
            // four lanes these are -1.25, 0 and 1.25.
            for (size_t i = 1; i < row->obstacles.size(); ++i) xs.push_back(-2.5f + lane * float(i));
            for (float x : xs) {
                const glm::vec3 origin(x, p.height, z - 3.f);
                engine::RaycastHit hit;
                // The gate's own volume is a trigger, so the sphere cast has to ask for triggers
                // explicitly; the rays look for the climbing layer's colliders.
                const bool met = p.radius > 0.f
                    ? engine::Physics::SphereCast(origin, p.radius, {0, 0, 1}, &hit, 30.f, 1u << p.layer, engine::QueryTriggers::Collide)
                    : engine::Physics::Raycast(origin, {0, 0, 1}, &hit, 30.f, 1u << p.layer);
                // The hit is read only after a successful cast. The search goes up through the
                // parents because a wall or its stairs are objects of their own below the gate.
                ASSERT_TRUE(met && hit.gameObject()->GetComponentInParent<Obstacle>())
                    << name << " variant " << int(p.variant) << " height " << p.height << " x " << x;
            }
            engine::Destroy(g);
            world.Frame();
        }
    }
}

// Reads the layout fields through the registered element, the way a level file supplies them, and
// checks that lists of the wrong length are fitted to the three lanes.
TEST_F(ObstacleRowTest, LayoutFieldsReachTheRow) {
    const game::ElementSpec* element = game::ElementRegistry::Find("GateRow3");
    ASSERT_NE(element, nullptr);
    const nlohmann::json fields = {{"timeAmounts", {15, 25, 35, 45}},  // one more than lanes: ignored
                                   {"activeObstacles", {1, 0}},        // the last lane keeps its gate
                                   {"invisibleOff", true},
                                   {"showHelpArrow", true},
                                   {"dynamicHeight", true}};
    engine::GameObject* g = Place("GateRow3");
    element->Fields().ReadInto(engine::JsonReader(fields, "L.json"), *g);  // throws for a field it does not take
    auto* row = g->GetComponent<ObstacleRow>();
    EXPECT_EQ(row->obstacles.size(), 3u);
    // The fourth number, 45, has no gate and is dropped; keeping it would leave the list longer
    // than the lanes it is indexed by.
    EXPECT_EQ(row->timeAmounts, (std::vector<int32_t>{15, 25, 35}));
    // The two numbers given are read as true and false, and the third lane keeps its default of
    // true.
    EXPECT_EQ(row->activeObstacles, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(row->invisibleOff && row->showHelpArrow && row->dynamicHeight);
}

}  // namespace
