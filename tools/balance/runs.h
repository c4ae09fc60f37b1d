#pragma once
// The balance tool's runs: each one a fresh headless game process playing one level from a fresh
// save with the bot at one skill and one seed, many at a time.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace balance {

struct RunPlan {
    int level = 1;
    std::string skill;
    uint64_t seed = 1;
};

// One sample of the run report's trace: the front runner along the main path.
struct TracePoint {
    double distance = 0;  // metres along the main path
    int ageMonths = 0;
    double coins = 0;            // the run's own so far
    double standingSeconds = 0;  // so far
};

// What the game's run report said (see app/run_report.h), or why there is none.
struct RunResult {
    RunPlan plan;
    std::string error;  // empty when the run played and reported
    std::string layout;
    std::string result;  // "won", "lost", "unfinished"
    double seconds = 0;
    double wheelSeconds = 0;     // of those, standing at the wheel of fortune
    double standingSeconds = 0;  // of the others, the front runner standing (app/run_report.h says when)
    double longestStand = 0;     // the longest of those stops
    double longestGateWait = 0;  // the longest of them at a gate
    double coins = 0;
    double multiplier = 0;
    int ageMonths = 0;
    std::string deathCause;  // lost runs
    std::vector<TracePoint> trace;
};

struct RunnerOptions {
    std::filesystem::path game;  // the agesprint program
    std::filesystem::path data;
    std::filesystem::path work;  // scratch folder: one save folder per running game
    std::string cohort;          // empty: none given
    int jobs = 1;
};

// Plays every run, `jobs` at a time; the results come in the order of `runs` whatever order the
// games finish in. A run's save folder is removed once it reported; a failed run's is kept.
std::vector<RunResult> PlayAll(const std::vector<RunPlan>& runs, const RunnerOptions& options);

// Games played at a time: `asked`, else 8 but no more than the machine has cores (it is shared).
int JobsToRun(std::optional<int> asked);
// A new scratch folder "agesprint-<tool>-XXXXXX" in the system's temporary folder; throws with the
// reason when none can be made.
std::filesystem::path MakeScratchFolder(const std::string& tool);

// The build folder a tool in <build>/tools runs from, where app/agesprint is.
std::filesystem::path BuildFolder(const char* argv0);

// A data folder that plays one layout file as its only level: `data` mirrored under `dir` by
// links, with the game settings' level list naming just the file's layout. Throws with the
// reason when it cannot be made.
std::filesystem::path MakeSingleLayoutData(const std::filesystem::path& data, const std::filesystem::path& layout,
                                           const std::filesystem::path& dir);

}  // namespace balance
