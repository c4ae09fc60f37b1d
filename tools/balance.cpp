// balance: how hard each level is. Plays every level of the play list (or the levels asked for, or
// one layout file) headless with the autoplay bot at each skill of settings/balance.json over a
// number of seeds, each run a fresh game process playing one level from a fresh save, many at a
// time, and prints a table per level and skill (see tools/balance/table.h for its columns). It
// writes the table as balance.csv and a chart as balance.png (win rate and play time per level,
// one line per skill, drawn by gnuplot) into the output folder, and prints its wall time.
//
//   balance [--data DIR] [--levels 1-30 | --layout FILE] [--skill casual,skilled] [--seeds 20]
//           [--jobs N] [--out DIR] [--game FILE] [--cohort NAME]
//
// Exits 0 when every run played, 1 when a layout is refused, a run failed or the chart could not
// be drawn (the table is still printed for the runs that played), 2 on a usage or settings error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/game_settings.h"
#include "game/core/level_format.h"
#include "game/runner/autoplay_skill.h"
#include "tools/balance/args.h"
#include "tools/balance/runs.h"
#include "tools/balance/table.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLevel = 1000000;  // the game's own --level range
constexpr int kMaxSeeds = 100000;

const char* kUsage =
    "Usage: balance [options]\n"
    "  --data DIR        data folder (default: data)\n"
    "  --levels LIST     levels to play: 3, 1-30 or 1-5,9 (default: every level of the play list)\n"
    "  --layout FILE     play this one layout file as the only level instead\n"
    "  --skill LIST      skills of settings/balance.json, comma separated (default: its table.skills)\n"
    "  --seeds N         seeds 1 to N per level and skill (default: its table.seeds)\n"
    "  --jobs N          games played at a time (default: 8, at most the number of cores)\n"
    "  --out DIR         where balance.csv and balance.png go (default: balance/ in the build folder)\n"
    "  --game FILE       the agesprint program (default: app/agesprint in the build folder)\n"
    "  --cohort NAME     the players' cohort (default: none given)\n";

struct Args : balance::RunFlags {
    std::optional<std::vector<int>> levels;
    fs::path layout;
    std::optional<int> seeds;
};

using balance::ParseInt;
using balance::ParseLevels;

// Returns the exit code for a bad command line, or nothing.
std::optional<int> ParseArgs(int argc, char** argv, Args& a) {
    auto fail = [](const std::string& what) {
        std::fprintf(stderr, "balance: %s\n\n%s", what.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) return fail("unknown argument or missing value: '" + flag + "'");
        const std::string v = argv[++i];
        std::string error;
        if (balance::TakeRunFlag(flag, v, a, &error)) {
            if (!error.empty()) return fail(error);
        } else if (flag == "--layout") {
            a.layout = v;
        } else if (flag == "--levels") {
            if (!(a.levels = ParseLevels(v, kMaxLevel)))
                return fail("--levels needs levels from 1 to 1000000 such as 3, 1-30 or 1-5,9");
        } else if (flag == "--seeds") {
            if (!(a.seeds = ParseInt(v, 1, kMaxSeeds))) return fail("--seeds needs a number from 1 to 100000");
        } else {
            return fail("unknown argument '" + flag + "'");
        }
    }
    if (a.levels && !a.layout.empty()) return fail("--levels and --layout cannot be used together");
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    Args args;
    if (auto rc = ParseArgs(argc, argv, args)) return *rc;
    engine::Log::SetEcho(false);
    engine::Resources::SetDataDir(args.data);

    game::BalanceSettings balance;
    game::GameSettings settings;
    try {
        balance = game::BalanceSettings::Load();
        settings = game::GameSettings::FromJson(engine::Resources::Open("settings/game"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n", e.what());
        return 2;
    }
    const std::vector<std::string> skills = args.skills.value_or(balance.tableSkills);
    if (const std::string unknown = balance::UnknownSkill(skills, balance); !unknown.empty()) {
        std::fprintf(stderr, "balance: %s\n", unknown.c_str());
        return 2;
    }
    if (skills.empty()) {
        std::fprintf(stderr, "balance: settings/balance.json names no skills to play (table.skills); give --skill\n");
        return 2;
    }
    const int seeds = args.seeds.value_or(balance.tableSeeds);
    const int jobs = balance::JobsToRun(args.jobs);

    // What to play: level numbers wrap around the play list as the game's do.
    const std::vector<std::string>& list = settings.levelNamesRedZone;
    std::vector<int> levels;
    std::vector<std::pair<fs::path, std::string>> layouts;  // file, name shown in messages
    if (!args.layout.empty()) {
        // The file plays under its own name, which must be one the game can load by.
        try {
            engine::Resources::CheckName(game::LevelFormat::ResourceName(args.layout.stem().string()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "balance: --layout %s: %s\n", args.layout.c_str(), e.what());
            return 2;
        }
        levels = {1};
        layouts.emplace_back(args.layout, args.layout.string());
    } else {
        if (args.levels) levels = *args.levels;
        else
            for (int l = 1; l <= int(list.size()); ++l) levels.push_back(l);
        for (int l : levels) {
            const std::string& name = list[size_t(l - 1) % list.size()];
            const std::string rel = std::string("levels/") + game::LevelFormat::kFolder + "/" + name + ".json";
            if (std::none_of(layouts.begin(), layouts.end(), [&](const auto& f) { return f.second == rel; }))
                layouts.emplace_back(args.data / rel, rel);
        }
    }
    game::RegisterGameElements();
    int refused = 0;
    for (const auto& [file, shown] : layouts)
        for (const engine::DataProblem& problem : game::LevelFormat::CheckFile(file, shown)) {
            std::fprintf(stderr, "%s\n", problem.Text().c_str());
            ++refused;
        }
    if (refused) {
        std::fprintf(stderr, "balance: %d problem%s in the layouts to play; nothing was played\n", refused, refused == 1 ? "" : "s");
        return 1;
    }

    const fs::path build = balance::BuildFolder(argv[0]);
    const fs::path out = args.out.empty() ? build / "balance" : args.out;
    balance::RunnerOptions runner;
    runner.game = args.game.empty() ? build / "app" / "agesprint" : args.game;
    runner.cohort = args.cohort;
    runner.jobs = jobs;
    std::error_code ec;
    fs::create_directories(out, ec);
    try {
        runner.work = balance::MakeScratchFolder("balance");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n", e.what());
        return 1;
    }
    try {
        runner.data = args.layout.empty() ? fs::absolute(args.data) : balance::MakeSingleLayoutData(args.data, args.layout, runner.work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n", e.what());
        fs::remove_all(runner.work, ec);
        return 1;
    }

    std::vector<balance::RunPlan> runs;
    for (int level : levels)
        for (const std::string& skill : skills)
            for (int seed = 1; seed <= seeds; ++seed) runs.push_back({level, skill, uint64_t(seed)});
    std::printf("balance: %zu level%s x %zu skill%s x %d seed%s = %zu runs, %d at a time\n", levels.size(),
                levels.size() == 1 ? "" : "s", skills.size(), skills.size() == 1 ? "" : "s", seeds, seeds == 1 ? "" : "s",
                runs.size(), jobs);
    std::fflush(stdout);
    const std::vector<balance::RunResult> results = balance::PlayAll(runs, runner);

    int failed = 0;
    for (const balance::RunResult& r : results)
        if (!r.error.empty()) {
            std::fprintf(stderr, "balance: %s", r.error.c_str());
            ++failed;
        }
    if (!failed) fs::remove_all(runner.work, ec);

    const std::vector<balance::Row> rows = balance::Summarise(results, levels, skills);
    std::fputs(balance::FormatTable(rows).c_str(), stdout);
    int rc = failed ? 1 : 0;
    try {
        balance::WriteCsv(out / "balance.csv", rows);
        std::printf("balance: table written to %s\n", (out / "balance.csv").c_str());
        const std::string title = "Age Sprint balance: " + std::to_string(seeds) + " seeds per level and skill";
        balance::DrawChart(out, rows, skills, title);
        std::printf("balance: chart drawn in %s\n", (out / "balance.png").c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n", e.what());
        rc = 1;
    }
    if (failed) std::fprintf(stderr, "balance: %d of %zu runs failed\n", failed, runs.size());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("balance: %zu runs in %.1f s wall time (%d at a time)\n", runs.size(), wall, jobs);
    return rc;
}
