#pragma once
// How the first level a program played went, as one JSON object (--run-report FILE), for the
// balance tool and QA:
//
//   {"level": 3, "layout": "Level3", "seed": 5, "skill": "casual", "result": "won",
//    "seconds": 52.35, "wheelSeconds": 9.5, "coins": 45.1, "multiplier": 2.0,
//    "ageMonths": 652, "maxAge": 900, "distance": 212.4, "stage": "adult", "deathCause": null}
//
// "seconds" is the play time on the simulated clock from the play tap (the run starting) to the
// moment the level is decided: the front runner reaching the finish (or its grave, or dying of
// age on the staircase), or the last runner dying. "result" is "won" or "lost" by the screen that
// follows, "unfinished" when the program ended first (then "seconds" runs to the program's end).
// "wheelSeconds" is the part of "seconds" spent at the wheel of fortune: from the runners stopping
// in front of it, through its screen, until they run on.
// "coins" are the run's own, before the success screen multiplies them; "multiplier" is the
// staircase step reached. Age, stage, distance (metres along its path) and cause are the front
// runner's at the decision;
// "deathCause" (lost runs) is "old age", "obstacle" (a skull or anything else that strikes),
// "car" or "fall". "skill" is null for the plain bot, "level" and "layout" null when nothing
// was played.
//
// Standing: a frame of play (the wheel's apart) counts as standing when the front runner covers
// less than a walking metre a second of road: its forward speed along its path (with a red zone's
// factor), times the game's time scale, is under kStandingSpeed. That is every stop at a gate's
// clock, at the ATM and the dispenser, a held advert and a dead leader's pause; a pool's wade, a
// slow lane, a climb and the staircase keep moving. "standingSeconds" sums those frames, and
// "stands" lists each unbroken stop in order, for the balance tool and the level map:
//
//   "standingSeconds": 6.2, "longestStand": 4.1,
//   "stands": [{"path": 0, "distance": 53.1, "start": 6.23, "seconds": 4.1, "at": "gate",
//               "gate": {"row": 54.0, "lane": 1, "number": 38}}, ...]
//
// "path" is the index of the front runner's path in the level, "distance" where on it (metres) the
// stop began, "start" when (seconds after the play tap), "at" what held it: "gate" (a gate's
// clock), "machine" (the ATM or the dispenser), "advert" (the game's clock stopped) or "other".
// A gate's stop says which: "row" is where its row stands on that path (metres), "lane" the gate's
// place in the row from the left (0 first), "number" what it showed when the level started.
//
// "trace" follows the front runner along the level, one sample a metre of the main path (and one
// at the decision), as columns: "distance" (metres along the main path; a runner on a branch or a
// side track counts where it is beside it), "ageMonths", "coins" (the run's own so far) and
// "standingSeconds" (play time so far standing, as above).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {
class Character;
}

namespace app {

class RunReport {
public:
    // Metres a second of road below which the front runner counts as standing (a pool's wade is 2.5).
    static constexpr float kStandingSpeed = 1.f;

    struct Stand {
        int path = 0;
        float distance = 0;
        double start = 0, seconds = 0;
        std::string at;
        int gateLane = -1;  // a gate's: its lane in the row, the row's place and the number it showed
        float rowDistance = 0;
        int gateNumber = 0;
    };

    // Looks at the game after each frame.
    void AfterTick();
    nlohmann::json ToJson(uint64_t seed, const std::string& skill) const;
    bool Write(const std::string& file, uint64_t seed, const std::string& skill) const;

private:
    enum class Stage { BeforePlay, Playing, Decided, Done };
    void Snapshot();
    void Standing(const game::Character* front, double frameSeconds);
    // One more trace sample when the runner has gone a metre on, or always with `last`.
    void Trace(bool last);

    struct Sample {
        float distance = 0;
        int age = 0;
        double coins = 0;
        double standing = 0;
    };

    Stage m_stage = Stage::BeforePlay;
    double m_start = 0, m_end = 0, m_wheel = 0;
    int m_level = 0;
    std::string m_layout;
    std::string m_result, m_cause;
    double m_coins = 0;
    float m_multiplier = 0;
    int m_age = 0, m_maxAge = 0;
    float m_distance = 0;
    std::string m_stageName;
    std::vector<Sample> m_trace;
    double m_standing = 0;
    std::vector<Stand> m_stands;
    bool m_standOpen = false;
};

}  // namespace app
