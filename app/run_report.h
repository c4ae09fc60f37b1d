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
// "wheelSeconds" is the part of "seconds" spent with the wheel of fortune on screen.
// "coins" are the run's own, before the success screen multiplies them; "multiplier" is the
// staircase step reached. Age, stage, distance (metres along its path) and cause are the front
// runner's at the decision;
// "deathCause" (lost runs) is "old age", "obstacle" (a skull or anything else that strikes),
// "car" or "fall". "skill" is null for the plain bot, "level" and "layout" null when nothing
// was played.
//
// "trace" follows the front runner along the level, one sample a metre of the main path (and one
// at the decision), as columns: "distance" (metres along the main path; a runner on a branch or a
// side track counts where it is beside it), "ageMonths", "coins" (the run's own so far) and
// "standingSeconds" (play time so far with the front runner stood still: gates, machines, adverts;
// the wheel of fortune is not counted).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

class RunReport {
public:
    // Looks at the game after each frame.
    void AfterTick();
    nlohmann::json ToJson(uint64_t seed, const std::string& skill) const;
    bool Write(const std::string& file, uint64_t seed, const std::string& skill) const;

private:
    enum class Stage { BeforePlay, Playing, Decided, Done };
    void Snapshot();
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
    float m_lastPathDistance = -1;  // the front runner's distance along its own path last frame
};

}  // namespace app
