// The layout design rules: data alone never takes a runner below 0 months at a younger portal,
// and nothing that stops the runner stands where a side track crosses the road.
#include <gtest/gtest.h>

#include "game/assembly/level_rules.h"

namespace {

using nlohmann::json;

// Runs two design checks on small hand-made layouts: CheckAgeFloor, which walks the elements by
// distance and keeps the age a runner is sure to have, and CheckSideTracksClear, which looks at
// what stands near a side track. Row, Portal and Placed build single elements as JSON, and the
// tests list a few of them under "elements", with no paths and no source text. Rule gives the age
// check its timing. The tables of cases compare just whether the list of problems is empty.
json Row(float d, std::vector<int> numbers, std::vector<int> closed = {}, int path = 0) {
    json f = {{"timeAmounts", numbers}};
    // Left out when empty, and the row then counts as closed in every lane; given as {0, 1}, the
    // first lane is open.
    if (!closed.empty()) f["activeObstacles"] = closed;
    return {{"template", "GateRow2"}, {"path", path}, {"distance", d}, {"fields", f}};
}
json Portal(float d, int months) { return {{"template", "PortalRow"}, {"distance", d}, {"fields", {{"m_AgeAmount", months}}}}; }
json Placed(const char* what, float d) { return {{"template", what}, {"distance", d}}; }

// Waiting at a gate ages as fast as it counts, and its number may be 10 lower than the layout's.
game::GateWaitRule Rule() {
    game::GateWaitRule rule;
    // With both ticks equal, each counted step is one month, so a gate showing 60 guarantees 60 -
    // 10 = 50 months.
    rule.fastestClockTick = 0.05f;
    rule.ageTick = 0.05f;
    return rule;
}

TEST(LevelAgeRule, APortalNeedsTheMonthsItTakesGuaranteedSinceTheLastWayDownToZero) {
    struct Case {
        const char* name;
        json elements;
        bool good;
    };
    // A row is worth its lowest number less 10, as the runner may pick that lane: 60 and 80 give
    // 50, enough for a portal of 50, while 55 gives 45. Two portals of 30 after a 60 fail because
    // the first leaves 20. The pill on the branch lies 20 + 5 = 25 m along, between row and
    // portal; read as 5 m it would come before the row, and the 50 months would stand.
    const Case cases[] = {
        {"a closed row pays for the portal", json::array({Row(10, {60, 80}), Portal(30, 50)}), true},
        {"the number's drift is not counted", json::array({Row(10, {55, 80}), Portal(30, 50)}), false},
        {"the start alone guarantees nothing", json::array({Portal(30, 10)}), false},
        {"an open lane guarantees nothing", json::array({Row(10, {60, 80}, {0, 1}), Portal(30, 20)}), false},
        {"a pill in between brings it back to 0", json::array({Row(10, {90, 90}), Placed("Pill", 20), Portal(30, 20)}), false},
        {"listed out of order, walked by distance", json::array({Portal(30, 50), Row(10, {60, 80})}), true},
        {"a row on a branch may be run around", json::array({Row(10, {90, 90}, {}, 1), Portal(30, 20)}), false},
        {"a branch's distances count from its fork",
         json::array({Row(10, {60, 80}), {{"template", "Fork"}, {"distance", 20}, {"fields", {{"leftPath", 1}, {"rightPath", 2}}}},
                      {{"template", "Pill"}, {"path", 1}, {"distance", 5}}, Portal(30, 20)}),
         false},
        {"a waiting baby joins at 76 months", json::array({Row(10, {200, 200}), Placed("BabySpawner", 20), Portal(30, 70)}), true},
        {"the partner's newborn joins at 0", json::array({Row(10, {200, 200}), Placed("LOLPickup", 20), Portal(30, 10)}), false},
        {"the dispenser leaves every runner 150 months old",
         json::array({Row(10, {200, 200}), Placed("ItemDispenser", 20), Portal(30, 150)}), true},
        {"and no older", json::array({Row(10, {200, 200}), Placed("ItemDispenser", 20), Portal(30, 151)}), false},
        {"a portal's months are gone for the next", json::array({Row(10, {60, 60}), Portal(20, 30), Portal(30, 30)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json doc = {{"elements", c.elements}};
        const auto problems = game::CheckAgeFloor(engine::JsonReader(doc, "L.json"), Rule());
        EXPECT_EQ(problems.empty(), c.good);
    }
}

TEST(LevelAgeRule, InAConstantAgeingLevelTheRoadItselfAgesTheRunnerAtItsFastest) {
    game::GateWaitRule rule = Rule();
    rule.runSpeed = 10.f;  // 100 months a second: 10 months a metre, 5 across a red zone's fast lane
    const json ageing = {{"constantAgeing", true}};
    auto check = [&](json elements, bool constant) {
        json doc = {{"elements", elements}};
        if (constant) doc["definition"] = ageing;
        return game::CheckAgeFloor(engine::JsonReader(doc, "L.json"), rule).empty();
    };
    // The 10 m from the pill to the portal give exactly 100 months, so one month more is refused;
    // with a red zone on the way not even 60 is sure.
    EXPECT_TRUE(check(json::array({Placed("Pill", 10), Portal(20, 100)}), true));
    EXPECT_FALSE(check(json::array({Placed("Pill", 10), Portal(20, 101)}), true));
    EXPECT_FALSE(check(json::array({Placed("Pill", 10), Portal(20, 100)}), false));
    EXPECT_FALSE(check(json::array({Placed("Pill", 10), Placed("RedZone", 12), Portal(20, 60)}), true));
}

TEST(LevelAgeRule, TheMessageNamesTheElementWhatBroughtTheAgeDownAndWhatToDo) {
    // The row's 80 months are gone once the heart is reached, so the message has to blame the
    // heart, the last thing before the portal to bring the age down.
    const json doc = {{"elements", json::array({Row(10, {90, 90}), Placed("Heart", 20), Portal(30, 20)})}};
    const auto problems = game::CheckAgeFloor(engine::JsonReader(doc, "LevelsRedZone/L.json"), Rule());
    ASSERT_EQ(problems.size(), 1u);
    const std::string text = problems[0].Text();
    EXPECT_NE(text.find("LevelsRedZone/L.json: elements[2] (PortalRow).fields.m_AgeAmount"), std::string::npos);
    EXPECT_NE(text.find("Heart at 20 m"), std::string::npos);
    EXPECT_NE(text.find("lower the amount"), std::string::npos);
}

TEST(LevelAgeRule, TheFastestTimeUpgradeSetsWhatAWaitGuarantees) {
    game::GateWaitRule rule = Rule();
    rule.fastestClockTick = 0.044f;
    rule.ageTick = 0.06f;
    EXPECT_EQ(rule.SureMonths(40), 22);  // 30 ticks of 0.044 s age a runner 22 months
    // Below 10 the possible drift uses up the whole number, and the result stops at 0 instead of
    // going negative.
    EXPECT_EQ(rule.SureMonths(5), 0);
}

TEST(LevelSideTrackRule, NothingThatStopsTheRunnerWhereTheSideTrackCrossesTheRoad) {
    game::SideTrackSpan span;  // bends of 14 m, a straight of 22 m: the exit a metre past 50 m
    auto problems = [&](const char* what, float d) {
        const json doc = {{"elements", json::array({Placed("SideTrackLoveOfLife", 100), Placed(what, d)})}};
        return game::CheckSideTracksClear(engine::JsonReader(doc, "L.json"), span);
    };
    // With the side track at 100 m the way out runs to 114, the straight to 136 and the way back
    // to the exit at 151. 152 is still refused and 154 accepted, so a short stretch past the exit
    // is kept clear too.
    struct Case {
        const char* what;
        float distance;
        bool good;
    } const cases[] = {
        {"GateRow2", 97, true},   // before the way out
        {"GateRow2", 110, false},  // on the way out
        {"GateRow3", 130, true},  // beside the straight
        {"GateRow", 146, false},  // on the way back
        {"ATM", 150, false},
        {"ItemDispenser", 152, false},
        {"GateRow", 154, true},  // past the exit
        {"Cash", 146, true},     // does not stop the runner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.distance));
        EXPECT_EQ(problems(c.what, c.distance).empty(), c.good);
    }
    const auto p = problems("GateRow2", 148);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].Text().find("L.json: elements[1] (GateRow2).distance: stands where the side track at 100 m"), std::string::npos);
}

}  // namespace
