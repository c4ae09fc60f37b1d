/*
 * Follows one level through the stages BeforePlay, Playing, Decided and Done, and turns what it
 * saw into JSON. AfterTick drives it once a frame: it starts the clock when the game starts, then
 * copies the front runner's figures, adds wheel or standing time and offers a trace sample until
 * the level is decided, and last waits for the outcome phase. ToJson and Write read only the
 * copies held in the members, so they work at every stage and need no living runner. Once Done is
 * reached, later levels leave the report as it is.
 */
#include "app/run_report.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/services/local_brinekit.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "game/ui/wheel_of_fortune_view.h"

namespace app {

namespace {

// The cause the game sent with the run's last "game_finish" event, in the report's words.
std::string SentDeathCause() {
    // Walks the events newest first, so the latest finish counts when the log holds several. Only
    // "killed_by_obstacle" is reworded; another non-empty cause passes through as sent. No
    // service, no such event and an empty cause all give "unknown".
    const game::LocalBrinekit* services = game::LocalBrinekit::Current();
    if (!services) return "unknown";
    for (auto it = services->events().rbegin(); it != services->events().rend(); ++it) {
        if (it->name != "game_finish") continue;
        // An event without "params" becomes an empty object here, because value() on a null JSON
        // throws.
        const nlohmann::json params = game::AnalyticsEventToJson(*it).value("params", nlohmann::json::object());
        const std::string sent = params.value("death_cause", "");
        if (sent == "car" || sent == "fall") return sent;
        if (sent == "killed_by_obstacle") return "obstacle";
        return sent.empty() ? "unknown" : sent;
    }
    return "unknown";
}

// Where a runner is along the level's main path: its own distance while it runs that path, else
// the main path's point beside it (a branch, a side track).
float MainPathDistance(const game::GameManager& gm, const game::Character& runner) {
    const game::LevelDefiner* level = gm.spawnedLevel;
    // The first path in the level's list counts as the main one. With no level or an empty list,
    // the runner's own distance is used.
    const game::LevelPath* main = level && !level->path.empty() ? level->path.front().Get() : nullptr;
    if (!main || runner.myPath == main) return runner.distanceTravelled;
    return main->ClosestDistance(runner.transform()->position());
}

// To `perUnit` steps a unit (10: tenths), printed as the short decimals they are.
double Rounded(double v, double perUnit) { return std::round(v * perUnit) / perUnit; }

}  // namespace

// Spacing is measured from the last stored sample, not from whole metres: after 12.4 the next
// sample comes at 13.4 or later. Snapshot and Standing must have run for this frame, because their
// totals are what is stored.
void RunReport::Trace(bool last) {
    const game::GameManager* gm = game::GameManager::Instance();
    if (!gm || gm->runnerStack.empty() || !gm->runnerStack.front()) return;
    const float distance = MainPathDistance(*gm, *gm->runnerStack.front());
    if (!last && !m_trace.empty() && distance < m_trace.back().distance + 1.f) return;
    m_trace.push_back({distance, m_age, m_coins, m_standing});
}

// Does not check the manager; AfterTick has done so. Coins and multiplier are read before the
// runner check, so they stay current with an empty stack, while age, distance and stage keep the
// last front runner's values.
void RunReport::Snapshot() {
    const game::GameManager* gm = game::GameManager::Instance();
    // The game's counter runs at ten times the reported amount: 451 becomes 45.1.
    m_coins = gm->currentCoins / 10.0;
    m_multiplier = gm->currentMultiplier;
    if (gm->runnerStack.empty() || !gm->runnerStack.front()) return;
    const game::Character& front = *gm->runnerStack.front();
    m_age = front.ageMonths;
    m_distance = front.distanceTravelled;
    m_maxAge = front.m_maxAge;
    m_stageName = game::LifeStageName(front.StageIndex());
}

void RunReport::Standing(const game::Character* front, double frameSeconds) {
    if (!front) return;
    const game::GameManager* gm = game::GameManager::Instance();
    const float timeScale = engine::Time::timeScale();
    // A time scale of 0 makes the speed 0 whatever the runner's own speed is, so a stopped game
    // clock counts as standing.
    const float speed = front->PathSpeed() * timeScale;
    if (speed >= kStandingSpeed) {
        m_standOpen = false;
        return;
    }
    m_standing += frameSeconds;
    if (!m_standOpen) {
        Stand stand;
        if (const game::LevelDefiner* level = gm->spawnedLevel) {
            const auto& paths = level->path;
            const auto it = std::find(paths.begin(), paths.end(), front->myPath);
            // A path outside the level's list gives -1.
            stand.path = it == paths.end() ? -1 : int(it - paths.begin());
        }
        stand.distance = front->distanceTravelled;
        // m_end still holds the previous frame's time, so the stop begins where its first slow
        // frame began. With play starting at 10.0, the last frame at 16.20 and this one at 16.25,
        // the start is 6.20 and the first addition 0.05.
        stand.start = m_end - m_start;
        const game::GateRunner* atGate = front->FindState<game::GateRunner>();
        const game::Obstacle* gate = atGate ? atGate->currentObstacle.Get() : nullptr;
        // Chosen once, when the stop opens: a clock that halts later during a gate's stop leaves
        // it "gate". A halted clock is tested first, so it wins even with a gate in front.
        stand.at = timeScale <= 0.f ? "advert" : gate ? "gate" : front->timeTicking ? "machine" : "other";
        // Which gate: its row's place on the road, so the runs' stops at one row can be told apart.
        if (gate && timeScale > 0.f) {
            stand.gateNumber = gate->startTime;
            // Without a row the lane stays -1, and ToJson then leaves out the "gate" object.
            if (const game::ObstacleRow* row = gate->GetComponentInParent<game::ObstacleRow>()) {
                const auto& lanes = row->obstacles;
                stand.gateLane = int(std::find(lanes.begin(), lanes.end(), gate) - lanes.begin());
                stand.rowDistance = front->myPath ? front->myPath->ClosestDistance(row->transform()->position()) : 0.f;
            }
        }
        m_stands.push_back(stand);
        m_standOpen = true;
    }
    // m_standOpen is set only after a push, so the last entry is the open stop.
    m_stands.back().seconds += frameSeconds;
}

void RunReport::AfterTick() {
    const engine::Scene* scene = engine::Scene::Active();
    game::GameManager* gm = game::GameManager::Instance();
    if (!scene || !gm || m_stage == Stage::Done) return;
    // Unscaled time keeps running while the game's time scale is 0; scaled time would measure such
    // stops as nothing.
    const double now = scene->time().unscaledTime;
    if (m_stage == Stage::BeforePlay) {
        if (!gm->gameStarted) return;
        m_stage = Stage::Playing;
        // Equal times give the first playing frame a length of zero when it falls through to the
        // block below.
        m_start = m_end = now;
        m_level = gm->currentLevel;
        m_layout = gm->builtLevelName();
    }
    if (m_stage == Stage::Playing) {
        Snapshot();
        const auto& stack = gm->runnerStack;
        const game::Character* front = stack.empty() ? nullptr : stack.front().Get();
        // With more than one runner stacked, a dead leader does not decide the level.
        const bool lastRunnerDied = stack.size() == 1 && front && front->isDead;
        const bool decided = !gm->gameStarted || lastRunnerDied;
        // The stop at the wheel is the level's reward, not its road: kept apart for the play time.
        const game::WheelOfFortuneView* wheel = game::WheelOfFortuneView::Instance();
        if ((wheel && wheel->visible()) || (front && front->ageingPaused)) {
            // m_end moves on below as well, so this time is also part of "seconds". Closing the
            // stop makes standing before and after the wheel two entries.
            m_wheel += now - m_end;
            m_standOpen = false;
        } else if (!decided) {  // the frame that decides the level stops the runner for good
            Standing(front, now - m_end);
        }
        m_end = now;
        Trace(decided);
        // From the next frame only the phase is read, which freezes the figures and m_end at the
        // decision.
        if (decided) m_stage = Stage::Decided;
        return;
    }
    // The screen that follows says how it went (a lone runner's grave is a win).
    const game::FSMManager* fsm = game::FSMManager::Instance();
    if (!fsm) return;
    if (fsm->currentPhase == game::GamePhase::SUCCESS) {
        m_result = "won";
        m_stage = Stage::Done;
    } else if (fsm->currentPhase == game::GamePhase::FAILURE) {
        m_result = "lost";
        // Age is tested before the sent cause: with a maximum of 900, 901 is "old age" and 900 is
        // not. A maximum of 0 switches the test off.
        m_cause = m_maxAge > 0 && m_age > m_maxAge ? "old age" : SentDeathCause();
        m_stage = Stage::Done;
    }
}

nlohmann::json RunReport::ToJson(uint64_t seed, const std::string& skill) const {
    nlohmann::json j;
    const bool played = m_stage != Stage::BeforePlay;
    j["level"] = played ? nlohmann::json(m_level) : nlohmann::json(nullptr);
    j["layout"] = played ? nlohmann::json(m_layout) : nlohmann::json(nullptr);
    j["seed"] = seed;
    j["skill"] = skill.empty() ? nlohmann::json(nullptr) : nlohmann::json(skill);
    // A level decided before its outcome phase was seen is still "unfinished".
    j["result"] = m_stage == Stage::Done ? m_result : "unfinished";
    // Milliseconds are all a frame of 1/60 s can tell apart.
    j["seconds"] = played ? Rounded(m_end - m_start, 1000) : 0.0;
    j["wheelSeconds"] = played ? Rounded(m_wheel, 1000) : 0.0;
    j["coins"] = m_coins;
    // Rounding happens in double, since a float 1.2 widened as it is would print as
    // 1.2000000476837158.
    j["multiplier"] = Rounded(m_multiplier, 1000);
    j["ageMonths"] = m_age;
    j["maxAge"] = m_maxAge;
    j["distance"] = Rounded(m_distance, 10);
    j["stage"] = m_stageName.empty() ? nlohmann::json(nullptr) : nlohmann::json(m_stageName);
    j["deathCause"] = m_cause.empty() ? nlohmann::json(nullptr) : nlohmann::json(m_cause);
    double longest = 0;
    nlohmann::json stands = nlohmann::json::array();
    for (const Stand& s : m_stands) {
        longest = std::max(longest, s.seconds);
        nlohmann::json stand = {{"path", s.path},
                                {"distance", Rounded(s.distance, 10)},
                                {"start", Rounded(s.start, 1000)},
                                {"seconds", Rounded(s.seconds, 1000)},
                                {"at", s.at}};
        if (s.gateLane >= 0)
            stand["gate"] = {{"row", Rounded(s.rowDistance, 10)}, {"lane", s.gateLane}, {"number", s.gateNumber}};
        stands.push_back(std::move(stand));
    }
    j["standingSeconds"] = Rounded(m_standing, 1000);
    j["longestStand"] = Rounded(longest, 1000);
    j["stands"] = std::move(stands);
    // The four columns run in parallel: one index is the same sample in each. They start as arrays
    // so that an empty trace prints [] and not null.
    nlohmann::json trace = {{"distance", nlohmann::json::array()},
                            {"ageMonths", nlohmann::json::array()},
                            {"coins", nlohmann::json::array()},
                            {"standingSeconds", nlohmann::json::array()}};
    for (const Sample& s : m_trace) {
        trace["distance"].push_back(Rounded(s.distance, 10));
        trace["ageMonths"].push_back(s.age);
        trace["coins"].push_back(Rounded(s.coins, 10));
        trace["standingSeconds"].push_back(Rounded(s.standing, 1000));
    }
    j["trace"] = std::move(trace);
    return j;
}

bool RunReport::Write(const std::string& file, uint64_t seed, const std::string& skill) const {
    std::ofstream out(file);
    if (out) out << ToJson(seed, skill).dump(2) << "\n";
    if (!out) engine::Log::Error("Cannot write the run report " + file);
    return bool(out);
}

}  // namespace app
