#pragma once
// Design rules for layouts, beyond their format: what levelcheck holds every shipped layout to.
//
// Ages: data alone must never take a runner below 0 months. A younger portal stops at 0, so a
// runner younger than its months would lose less than the row says: each portal row needs a
// guaranteed age in front of it. The rule walks a layout's elements in order of distance and
// keeps the youngest age any play can bring a runner to:
//   - the level start, a pill, a heart or a heal pool can bring it to 0 (the start-younger offer
//     and the fortune cookie lower the start age too), the dispenser to 150 months; a waiting
//     baby or the partner adds a runner of their own young age;
//   - a row whose every lane is closed makes it wait at least its smallest number, less the
//     number's random drift, at the fastest clock the TIME upgrade buys;
//   - in a constant-ageing level every metre run ages it, at the fastest the runner can go;
//   - a portal row takes its months off (the right portal), and must not go below 0.
// Branch paths count conservatively, from their fork on: their age losses apply, their waits do not.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources.h"

namespace game {

struct GateWaitRule {
    float fastestClockTick = 0.1f;  // seconds per number at the best TIME upgrade
    float ageTick = 0.06f;          // seconds per month of ageing while waiting
    int numberDrift = 10;           // a gate's number may be this much lower than the layout's
    int newbornAge = 0;             // the youngest runner that can join (the partner's newborn)
    int waitingBabyAge = 76;
    float runSpeed = 8.f;                 // metres per second on the road
    float fastLaneFactor = 2.f;           // a red zone's fast lane runs this much faster
    float constantAgeingPerSecond = 100;  // months a second in a constant-ageing level

    // The rule with the game's own settings (gate tick, TIME upgrade levels, run speed).
    static GateWaitRule FromSettings();
    // Months a runner surely ages waiting at a closed gate showing `number` in the layout.
    int SureMonths(int number) const;
};

// The portal rows that data can make take a runner below 0, each at "elements[i] (PortalRow)
// .fields.m_AgeAmount" with what to change. `layout` has already passed the format check.
std::vector<engine::DataProblem> CheckAgeFloor(const engine::JsonReader& layout, const GateWaitRule& rule);

// Side tracks: the runner is locked to a side track from its entry to its exit, and a locked
// runner that a gate has stopped is never let go again, so nothing that stops the runner (gate
// rows, the ATM, the dispenser) may stand where the side track's bends cross the main road: its
// first `bendLength` metres and its last, up to the exit a metre past its end. Beside its
// straight part the side track runs clear of the road.
struct SideTrackSpan {
    float bendLength = 14.f;
    float straightLength = 22.f;
    float margin = 2.f;  // a runner's and a gate's depth, either side

    static SideTrackSpan FromSettings();
};
std::vector<engine::DataProblem> CheckSideTracksClear(const engine::JsonReader& layout, const SideTrackSpan& span);

}  // namespace game
