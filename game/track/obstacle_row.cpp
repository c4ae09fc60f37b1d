/*
 * Sets up a row of gates from three lists matched by index: the gates, their closed flags and
 * their numbers. On start each gate receives its number before its own set-up runs, then the
 * lowest one is marked, and a fully closed row may be set up a second time with moving numbers.
 * Touching the transparent trigger greys out the gates still standing, once per row. The bot skips
 * a row after that, and until then steers for an open lane or the lowest number.
 */
#include "game/track/obstacle_row.h"

#include <algorithm>

#include "engine/random.h"
#include "game/core/game_manager.h"
#include "game/runner/autoplay_skill.h"
#include "game/runner/behaviours.h"
#include "game/track/obstacle.h"
#include "game/track/track_fx.h"
#include "game/track/track_templates.h"

namespace game {

// An empty list also gives 0, so Start then treats gate 0 as the cheapest.
int ObstacleRow::LowestIndex(const std::vector<int32_t>& amounts) {
    int lowest = 10000, index = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        if (amounts[i] < lowest) {
            lowest = amounts[i];
            index = int(i);
        }
    }
    return index;
}

MovingNumbersPlan ObstacleRow::PlanMovingNumbers(int lowest, int step, int pattern, int gateCount) {
    MovingNumbersPlan plan;
    // Keeps the low number between 40 and 1000: a lowest of 100 gives 80, 30 gives 40, and the
    // 10000 that Start passes for a row without numbers gives 1000.
    plan.base = std::max(std::min(lowest - 20, 1000), 40);
    plan.high = plan.base + 3 * step;
    for (int k = 0; k < gateCount; ++k) {
        int start = plan.base, target = plan.high;
        if (pattern == 0) {
            // With lowest 100 and step 50 the starts are 80, 130, 180, 230 and the targets 250,
            // 200, 150, 100, so the staircase turns over. The 3 assumes four gates; a fifth would
            // start above plan.high.
            start = plan.base + k * step;
            target = lowest + (3 - k) * step;
        } else {
            // Outer against inner: gates 0 and 3 start high; alternating: gates 0 and 2 do.
            const bool startsHigh = pattern == 1 ? (k == 0 || k == 3) : (k % 2 == 0);
            // With base 80 and high 230, pattern 1 starts at 230, 80, 80, 230 and each gate heads
            // for the opposite value. Any pattern other than 0 or 1 alternates.
            start = startsHigh ? plan.high : plan.base;
            target = startsHigh ? plan.base : plan.high;
        }
        plan.start.push_back(start);
        plan.target.push_back(target);
    }
    return plan;
}

void ObstacleRow::Start() {
    const GateVariant variant = Obstacle::CurrentVariant();
    bool anyOpen = false;
    for (size_t i = 0; i < obstacles.size(); ++i) {
        Obstacle* gate = obstacles[i];
        if (!gate) continue;
        // A gate without a flag counts as closed; the bot's offer and worth below follow the same
        // rule.
        const bool closed = i < activeObstacles.size() ? bool(activeObstacles[i]) : true;
        anyOpen = anyOpen || !closed;
        // With invisibleOff an open gate's whole object is switched off; otherwise the gate stays
        // and only its barrier and clock are hidden.
        if (invisibleOff) gate->gameObject()->SetActive(closed);
        else track_fx::Show(gate->barrier, closed);
        track_fx::Show(gate->clockObject, closed);
        // Must come before Setup, which shifts this number at random when called with false.
        gate->timeAmount = i < timeAmounts.size() ? timeAmounts[i] : 0;
        gate->Setup(false);
        if (variant == GateVariant::FixedStairs && !invisibleOff) track_fx::Show(gate->stairs, closed);
    }
    if (obstacles.empty()) return;

    // The cheapest gate is judged on the numbers before their random shift.
    const int lowestIndex = LowestIndex(timeAmounts);
    const int lowest = std::min<int>(10000, timeAmounts.empty() ? 10000 : *std::min_element(timeAmounts.begin(), timeAmounts.end()));
    // The lists may differ in length, so the lowest number can belong to no gate; then nothing is
    // marked and no arrow shows.
    Obstacle* cheapest = size_t(lowestIndex) < obstacles.size() ? obstacles[size_t(lowestIndex)] : nullptr;
    if (cheapest) cheapest->isLowest = true;

    auto* gm = GameManager::Instance();
    const int level = gm ? gm->currentLevel : 0;
    if (showHelpArrow && level <= 3 && cheapest && cheapest->arrow) {
        engine::Transform* arrow = cheapest->arrow->transform();
        cheapest->arrow->SetActive(true);
        if (variant == GateVariant::FixedStairs) arrow->SetLocalPosition({0.f, 0.f, -3.f});
        // Reads the position after the fixed-stairs move above, so there the arrow nudges between
        // -3 and -2.5.
        track_fx::NudgeForever(arrow, arrow->localPosition().z + 0.5f, 0.5f);
    }

    // One open lane is enough to silence the message on every gate of the row.
    if (anyOpen)
        for (Obstacle* gate : obstacles)
            if (gate) gate->dontShowMessage = true;

    if (variant == GateVariant::FixedStairs && transparencyCollider)
        transparencyCollider->transform()->SetLocalPosition({0.f, 0.f, 1.f});

    if (!anyOpen && dynamicHeight && variant != GateVariant::ClockWall) {
        const int step = engine::Random::Range(40, 60);
        const float duration = engine::Random::Range(2.0f, 2.5f);
        const int pattern = engine::Random::Range(0, 3);
        const MovingNumbersPlan plan = PlanMovingNumbers(lowest, step, pattern, int(obstacles.size()));
        for (size_t k = 0; k < obstacles.size(); ++k) {
            if (!obstacles[k]) continue;
            // Replaces the number from the first pass. Setup(true) leaves out the random shift, so
            // the gate begins exactly at the planned value before the tween sets off. Null gates
            // are skipped but keep their place in the pattern.
            obstacles[k]->timeAmount = plan.start[k];
            obstacles[k]->Setup(true);
            obstacles[k]->TweenTimeAmount(plan.target[k], duration);
        }
    }
}

void ObstacleRow::DeactivateBarriers() {
    if (alreadyDeactivated) return;
    alreadyDeactivated = true;
    // Gates already burst, and open ones switched off by invisibleOff, are left alone.
    for (Obstacle* gate : obstacles)
        if (gate && gate->gameObject()->activeSelf() && !gate->isDestroyed) gate->BecomeInactive();
}

// ---- the runner's contact, and the bot's view ----

namespace {

// The gate of `row` a skilled player heads for, where the plain bot would take `best`: the wrong
// gate is fixed by its place in the row when first judged.
const Obstacle* ChooseGate(AutoplaySkill& skill, const ObstacleRow& row, const Obstacle* best) {
    // The candidates are all gates but the best one. A negative or unusable pick means the bot
    // keeps the best.
    const int gate = skill.Pick(row.InstanceId(), [&] {
        std::vector<int> others;
        for (size_t i = 0; i < row.obstacles.size(); ++i)
            if (row.obstacles[i] && row.obstacles[i].Get() != best) others.push_back(int(i));
        return others;
    });
    if (gate < 0 || size_t(gate) >= row.obstacles.size() || !row.obstacles[size_t(gate)]) return best;
    return row.obstacles[size_t(gate)].Get();
}

}  // namespace

void RegisterRowBehaviours(Behaviours& b) {
    b.contacts.Register(ObstacleRow::kTransparentTag, {.enter = [](const Contact& c) {
        if (auto* row = c.InParents<ObstacleRow>()) row->DeactivateBarriers();
    }});

    TrackSight sight = TrackSight::Of<ObstacleRow>("GateRow");
    // An open lane if there is one, else the gate with the lowest number.
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& row = static_cast<const ObstacleRow&>(c);
        if (row.alreadyDeactivated || row.obstacles.empty()) return;
        const glm::vec3 rel = v.Relative(row.transform()->position());
        const Obstacle* best = nullptr;
        bool bestOpen = false;
        for (size_t i = 0; i < row.obstacles.size(); ++i) {
            const Obstacle* gate = row.obstacles[i];
            if (!gate) continue;
            const bool open = i < row.activeObstacles.size() && !row.activeObstacles[i];
            // Openness outranks the number: with closed 50, open 200 and closed 30, the open 200
            // wins. Between equals the lower number wins, and a tie keeps the earlier gate. It
            // reads the gate's own number, so the random shift counts.
            if (!best || (open && !bestOpen) || (open == bestOpen && gate->timeAmount < best->timeAmount)) {
                best = gate;
                bestOpen = open;
            }
        }
        if (best && v.skill) best = ChooseGate(*v.skill, row, best);
        if (best) consider(rel, v.Relative(best->transform()->position()).x);
    };
    // Down a fork's branch, the months a wait at its lowest gate costs.
    sight.worth = [](engine::Component& c) {
        const auto& row = static_cast<const ObstacleRow&>(c);
        // Zero stands for no closed gate found yet, so a row whose lanes are all open costs
        // nothing.
        int lowest = 0;
        for (size_t g = 0; g < row.timeAmounts.size(); ++g)
            if (g >= row.activeObstacles.size() || row.activeObstacles[g])
                lowest = lowest == 0 ? row.timeAmounts[g] : std::min(lowest, int(row.timeAmounts[g]));
        // Negative because a wait makes a branch less attractive: a lowest closed gate of 120
        // gives -3.
        return -float(lowest) / 40.f;
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
