/*
 * Checks a parsed layout for portal rows that ask for more months than a runner surely has, and
 * for stopping elements placed where a side track crosses the road. Each check takes its numbers
 * from a small rule struct, which FromSettings fills from the game's settings. CheckAgeFloor sorts
 * the elements into steps by distance and carries one number, the youngest possible age, from step
 * to step; CheckSideTracksClear compares distances with two zones per side track. Both read values
 * without checking their types, so the format check has to come first.
 */
#include "game/assembly/level_rules.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/core/game_settings.h"
#include "game/core/level_format.h"
#include "game/core/character.h"
#include "game/track/obstacle.h"
#include "game/track/roadside_machines.h"
#include "game/track/route_settings.h"
#include "game/track/track_settings.h"
#include "game/ui/upgrades.h"

namespace game {

using nlohmann::json;

GateWaitRule GateWaitRule::FromSettings() {
    GateWaitRule rule;
    rule.ageTick = TrackSettings::Get().gate.tickTime;
    rule.numberDrift = Obstacle::kTimeJitter;
    rule.constantAgeingPerSecond = float(Character::kConstantAgeingMonths) / Character::kConstantAgeingTick;
    try {
        rule.runSpeed = GameSettings::Load().runSpeed;
    } catch (const std::exception&) {
        // The settings' own check reports a bad file; the default speed stands here.
    }
    if (std::optional<UpgradesSettings> up = UpgradesSettings::Load()) {
        // The clock's tick time at every TIME level; the shortest counts a gate down fastest.
        const float first = up->tickTimeStart;
        // Tick times change by equal steps, so the shortest is at one end, whichever sign the
        // increment has. A start of 0.2, an increment of 0.01 and 11 levels give 0.1 at the last.
        // The max keeps a level count of 0 from stepping backwards.
        const float last = up->tickTimeStart - up->tickTimeIncrement * float(std::max(0, up->tickTimeLevelCount - 1));
        rule.fastestClockTick = std::min(first, last);
    }
    return rule;
}

// Rounds down so the wait is not overstated. With the default rule a number of 30 loses 10 to
// drift, and 20 ticks of 0.1 s at 0.06 s a month give 33 months. A number no higher than the drift
// guarantees nothing.
int GateWaitRule::SureMonths(int number) const {
    const int ticks = std::max(0, number - numberDrift);
    // Guards the division; the negated test refuses NaN as well as zero and negative ticks.
    if (!(ageTick > 0)) return 0;
    return int(std::floor(float(ticks) * fastestClockTick / ageTick));
}

namespace {

// An element on the common distance scale. The index is its place in the layout's own array, kept
// because sorting loses it and problems must point there.
struct Step {
    float distance = 0;
    size_t index = 0;
    std::string what;
    json fields;
    bool onMainPath = true;
};

bool EveryLaneClosed(const json& fields) {
    // A row without a list keeps every lane closed (see the gate row's template).
    auto closed = fields.find("activeObstacles");
    if (closed == fields.end()) return true;
    // An empty list also counts as closed, while a single 0 leaves a way through and the row then
    // guarantees no wait.
    return std::all_of(closed->begin(), closed->end(), [](const json& lane) { return lane.get<int>() != 0; });
}

}  // namespace

std::vector<engine::DataProblem> CheckAgeFloor(const engine::JsonReader& layout, const GateWaitRule& rule) {
    const json& doc = layout.Value();
    std::vector<Step> steps;
    const json& elements = doc.value("elements", json::array());
    // A branch runs beside the main path from its fork on: its distances count from the fork.
    std::map<int, float> branchStart;
    // Forks are collected in a pass of their own, since a branch's elements may be listed before
    // the fork that starts it.
    for (const json& e : elements)
        if (e.value("template", "") == "Fork") {
            const json& f = e.value("fields", json::object());
            for (const char* side : {"leftPath", "rightPath"})
                if (f.contains(side)) branchStart[f[side].get<int>()] = e.value("distance", 0.f);
        }
    for (size_t i = 0; i < elements.size(); ++i) {
        const json& e = elements[i];
        const int path = e.value("path", 0);
        // With a fork at 50 m, a branch element at 20 m lands at 70 m. A path that no fork names
        // counts from 0.
        const float from = branchStart.count(path) ? branchStart[path] : 0.f;
        steps.push_back({from + e.value("distance", 0.f), i, e.value("template", ""), e.value("fields", json::object()),
                         path == 0});
    }
    // Stable, so elements at the same distance are handled in the order the layout lists them.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.distance < b.distance; });

    // Constant ageing: the fastest the runner can cover the road sets the least it surely ages.
    const bool constantAgeing = doc.value("definition", json::object()).value("constantAgeing", false);
    float fastest = rule.runSpeed;
    bool redZone = false;
    // The highest speed found anywhere is applied to the whole road, even before the element that
    // grants it. That can only understate the ageing, which is the cautious side.
    for (const Step& s : steps) {
        redZone = redZone || s.what == "RedZone";
        if (s.what == "PathSwitcher" && s.fields.value("m_ChangeSpeed", false))
            fastest = std::max(fastest, s.fields.value("m_NewSpeed", 0.f));
    }
    if (redZone) fastest *= rule.fastLaneFactor;
    // At the default 100 months a second and 8 m/s this is 12.5 months a metre; a red zone doubles
    // the speed and halves it to 6.25.
    const float monthsPerMetre = constantAgeing && fastest > 0 ? rule.constantAgeingPerSecond / fastest : 0.f;

    std::vector<engine::DataProblem> problems;
    int youngest = 0;  // the start can always be made younger, down to 0
    std::string since = "the level's start";
    float last = 0;
    for (const Step& s : steps) {
        // The fraction of each gap is dropped: 0.5 m at 12.5 months a metre adds 6.
        youngest += int(std::floor((s.distance - last) * monthsPerMetre));
        last = s.distance;
        const std::string at = " at " + std::to_string(int(std::lround(s.distance))) + " m";
        if (s.what == "Pill" || s.what == "Heart" || s.what == "HealPool" || s.what == "HealPoolRun") {
            youngest = 0;
            since = "the " + s.what + at;
        } else if (s.what == "ItemDispenser") {
            // Its years off stop at 150 months; a runner that steers round it keeps its age.
            if (ItemDispenser::kAgeFloor < youngest) youngest = ItemDispenser::kAgeFloor, since = "the " + s.what + at;
        } else if (s.what == "BabySpawner" || s.what == "LOLPickup" || s.what == "SideTrackLoveOfLife") {
            const int joins = s.what == "BabySpawner" ? rule.waitingBabyAge : rule.newbornAge;
            // One age stands for all runners, so a joining runner matters only when it is younger
            // than the youngest so far.
            if (joins < youngest) youngest = joins, since = "the runner joining at the " + s.what + at;
        } else if (s.what.rfind("GateRow", 0) == 0 && s.onMainPath && EveryLaneClosed(s.fields)) {
            // The prefix test takes in every template whose name starts with GateRow. Rows on a
            // branch are left out because a runner may take the other path.
            const json& numbers = s.fields.value("timeAmounts", json::array());
            if (numbers.empty()) continue;
            // The runner may wait in any lane, so only the lowest number is guaranteed.
            int lowest = numbers[0].get<int>();
            for (const json& n : numbers) lowest = std::min(lowest, n.get<int>());
            youngest += rule.SureMonths(lowest);
        } else if (s.what == "PortalRow") {
            const int amount = s.fields.value("m_AgeAmount", 0);
            // A youngest age of 33 against an amount of 40 is reported; exactly 33 would pass and
            // leave 0.
            if (amount > youngest)
                problems.push_back(LevelFormat::Element(layout, s.index).AtPath("fields.m_AgeAmount").Problem(
                                   "a runner can reach this portal" + at + " only " + std::to_string(youngest) +
                                   " months old (after " + since + ") and the younger portal takes " +
                                   std::to_string(amount) + " months off; lower the amount or put a closed row " +
                                   "with higher numbers before it"));
            // The walk goes on from 0 after a reported row, so later rows are still judged. A
            // negative amount does not raise the guaranteed age.
            youngest = std::max(0, youngest - std::max(0, amount));
        }
    }
    return problems;
}

// Only the two lengths come from the settings; the margin keeps its default.
SideTrackSpan SideTrackSpan::FromSettings() {
    const SideTrackSettings& t = RouteSettings::Get().sideTrack;
    SideTrackSpan span;
    span.bendLength = t.bendLength;
    span.straightLength = t.straightLength;
    return span;
}

std::vector<engine::DataProblem> CheckSideTracksClear(const engine::JsonReader& layout, const SideTrackSpan& span) {
    const json& elements = layout.Value().value("elements", json::array());
    std::vector<engine::DataProblem> problems;
    for (const json& side : elements) {
        if (side.value("template", "") != "SideTrackLoveOfLife" || side.value("path", 0) != 0) continue;
        const float d0 = side.value("distance", 0.f);
        const float total = span.bendLength * 2.f + span.straightLength;
        // With the default span, a side track at 100 m is 50 m long and its zones are 98 to 116 m
        // and 134 to 153 m. Both ends of a zone are included.
        const float zones[2][2] = {{d0 - span.margin, d0 + span.bendLength + span.margin},
                                   {d0 + total - span.bendLength - span.margin, d0 + total + 1.f + span.margin}};
        for (size_t i = 0; i < elements.size(); ++i) {
            const json& e = elements[i];
            const std::string what = e.value("template", "");
            const bool stops = what.rfind("GateRow", 0) == 0 || what == "ATM" || what == "ItemDispenser";
            if (!stops || e.value("path", 0) != 0) continue;
            const float d = e.value("distance", 0.f);
            for (const auto& z : zones) {
                if (d < z[0] || d > z[1]) continue;
                problems.push_back(LevelFormat::Element(layout, i).AtPath("distance").Problem(
                                   "stands where the side track at " + std::to_string(int(std::lround(d0))) + " m crosses the road (" +
                                   std::to_string(int(std::lround(z[0]))) + "-" + std::to_string(int(std::lround(z[1]))) +
                                   " m); a runner locked to the side track would stop there for good: move it beside the " +
                                   "side track's straight or past its end"));
                // Zones overlap when the straight is shorter than twice the margin; stopping here
                // reports an element once per side track.
                break;
            }
        }
    }
    return problems;
}

}  // namespace game
