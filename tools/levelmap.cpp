// levelmap: draws level layouts as pictures for designers. Each level's page shows its road seen
// from above with every element at its place, colour-coded with a legend and a distance scale,
// and under each stretch of road strips from seeded bot runs of that level at each skill of
// settings/balance.json (age, coins and time stood still along the distance, and where a run died
// and why), played as the balance tool plays them. --all draws every level of the play list and
// a contact sheet of them all. See tools/levelmap/draw.h for what the pictures hold.
//
//   levelmap [--data DIR] [--out DIR] [--skill LIST] [--seeds N] [--jobs N] [--game FILE]
//            [--cohort NAME] [--no-runs] (--all | LEVELS | LAYOUT.json ...)
//
// Exits 0 when every picture was written, 1 when a layout is refused, a run failed (its picture
// is still drawn, the run named on it) or a picture could not be written, 2 on a usage error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/game_settings.h"
#include "game/core/level_format.h"
#include "game/runner/autoplay_skill.h"
#include "tools/balance/args.h"
#include "tools/balance/runs.h"
#include "tools/levelmap/draw.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLevel = 1000000;

const char* kUsage =
    "Usage: levelmap [options] (--all | LEVELS | LAYOUT.json ...)\n"
    "  LEVELS            levels of the play list: 3, 1-30 or 1-5,9\n"
    "  LAYOUT.json       a layout file, played as the only level\n"
    "  --all             every level of the play list, and contact_sheet.png of them all\n"
    "  --data DIR        data folder (default: data)\n"
    "  --out DIR         where the pictures go (default: levelmap/ in the build folder)\n"
    "  --skill LIST      skills of settings/balance.json, comma separated (default: all of them)\n"
    "  --seeds N         bot runs with seeds 1 to N per level and skill (default: 1)\n"
    "  --no-runs         draw the layouts only, without bot runs\n"
    "  --jobs N          games played at a time (default: 8, at most the number of cores)\n"
    "  --game FILE       the agesprint program (default: app/agesprint in the build folder)\n"
    "  --cohort NAME     the players' cohort (default: none given)\n";

struct Args : balance::RunFlags {
    bool all = false, noRuns = false;
    std::vector<int> levels;
    std::vector<fs::path> files;
    int seeds = 1;
};

std::optional<int> ParseArgs(int argc, char** argv, Args& a) {
    auto fail = [](const std::string& what) {
        std::fprintf(stderr, "levelmap: %s\n\n%s", what.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (flag == "--all") {
            a.all = true;
            continue;
        }
        if (flag == "--no-runs") {
            a.noRuns = true;
            continue;
        }
        if (flag.rfind("--", 0) != 0) {
            if (flag.size() > 5 && flag.ends_with(".json")) {
                a.files.emplace_back(flag);
            } else if (auto levels = balance::ParseLevels(flag, kMaxLevel)) {
                for (int l : *levels)
                    if (std::find(a.levels.begin(), a.levels.end(), l) == a.levels.end()) a.levels.push_back(l);
            } else {
                return fail("'" + flag + "' is neither levels (3, 1-30, 1-5,9) nor a layout file (.json)");
            }
            continue;
        }
        if (i + 1 >= argc) return fail("unknown argument or missing value: '" + flag + "'");
        const std::string v = argv[++i];
        std::string error;
        if (balance::TakeRunFlag(flag, v, a, &error)) {
            if (!error.empty()) return fail(error);
        } else if (flag == "--seeds") {
            const auto n = balance::ParseInt(v, 1, 1000);
            if (!n) return fail("--seeds needs a number from 1 to 1000");
            a.seeds = *n;
        } else {
            return fail("unknown argument '" + flag + "'");
        }
    }
    if (a.all && (!a.levels.empty() || !a.files.empty()))
        return fail("--all draws the whole play list: give no levels or files with it");
    if (!a.all && a.levels.empty() && a.files.empty()) return fail("nothing to draw: give --all, levels or layout files");
    return std::nullopt;
}

// One picture to draw: a level of the play list, or a layout file as the only level.
struct Target {
    int level = 0;  // 0 for a file
    std::string name;
    fs::path file;
    std::string shown;
    std::optional<levelmap::LevelPlan> plan;
    std::vector<balance::RunResult> runs;
};

// The layout parsed and planned; the problems when it is refused.
std::vector<std::string> PlanTarget(Target& t) {
    std::vector<std::string> problems;
    for (const engine::DataProblem& p : game::LevelFormat::CheckFile(t.file, t.shown)) problems.push_back(p.Text());
    if (!problems.empty()) return problems;
    const game::Layout layout = game::LevelFormat::Parse(game::LevelFormat::OpenFile(t.file, t.shown));
    engine::GameObject* root = game::LevelFormat::BuildTemplate(layout, t.name);
    t.plan = levelmap::PlanLevel(layout, *root, t.name);
    engine::Scene::TemplateScene().DestroyImmediate(root);
    return {};
}

std::string PictureName(const Target& t) {
    if (t.level == 0) return t.name + ".png";
    char buf[32];
    std::snprintf(buf, sizeof buf, "level%02d_", t.level);
    return buf + t.name + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    Args args;
    if (auto rc = ParseArgs(argc, argv, args)) return *rc;
    engine::Log::SetEcho(false);
    engine::Resources::SetDataDir(args.data);
    if (!levelmap::FontAvailable()) std::fprintf(stderr, "levelmap: no DejaVu Sans font found: the pictures have no text\n");

    game::GameSettings settings;
    game::BalanceSettings balanceSettings;
    try {
        settings = game::GameSettings::FromJson(engine::Resources::Open("settings/game"));
        if (!args.noRuns) balanceSettings = game::BalanceSettings::Load();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "levelmap: %s\n", e.what());
        return 2;
    }
    std::vector<std::string> skills;
    if (!args.noRuns) {
        if (args.skills) skills = *args.skills;
        else
            for (const game::AutoplaySkillSettings& s : balanceSettings.skills) skills.push_back(s.name);
        if (const std::string unknown = balance::UnknownSkill(skills, balanceSettings); !unknown.empty()) {
            std::fprintf(stderr, "levelmap: %s\n", unknown.c_str());
            return 2;
        }
    }

    // Level numbers wrap around the play list as the game's do.
    const std::vector<std::string>& list = settings.levelNamesRedZone;
    if (args.all)
        for (int l = 1; l <= int(list.size()); ++l) args.levels.push_back(l);
    if (!args.levels.empty() && list.empty()) {
        std::fprintf(stderr, "levelmap: settings/game.json: gameManager.levelNamesRedZone names no levels\n");
        return 2;
    }
    std::vector<Target> targets;
    for (int l : args.levels) {
        Target t;
        t.level = l;
        t.name = list[size_t(l - 1) % list.size()];
        const std::string rel = std::string("levels/") + game::LevelFormat::kFolder + "/" + t.name + ".json";
        t.file = args.data / rel;
        t.shown = rel;
        targets.push_back(std::move(t));
    }
    for (const fs::path& f : args.files) {
        Target t;
        t.name = f.stem().string();
        t.file = f;
        t.shown = f.string();
        try {
            // The file plays under its own name, which must be one the game can load by.
            engine::Resources::CheckName(game::LevelFormat::ResourceName(t.name));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "levelmap: %s: %s\n", f.c_str(), e.what());
            return 2;
        }
        targets.push_back(std::move(t));
    }

    game::RegisterGameElements();
    int rc = 0;
    for (Target& t : targets)
        for (const std::string& problem : PlanTarget(t)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            rc = 1;
        }

    const fs::path build = balance::BuildFolder(argv[0]);
    const fs::path out = args.out.empty() ? build / "levelmap" : args.out;
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "levelmap: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    // The bot's runs: the play list's levels on the data folder itself, each file on a data folder
    // of its own that plays it as the only level.
    size_t played = 0;
    if (!args.noRuns && !skills.empty()) {
        balance::RunnerOptions runner;
        runner.game = args.game.empty() ? build / "app" / "agesprint" : args.game;
        runner.cohort = args.cohort;
        runner.jobs = balance::JobsToRun(args.jobs);
        try {
            runner.work = balance::MakeScratchFolder("levelmap");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "levelmap: %s\n", e.what());
            return 1;
        }
        auto plans = [&](int level) {
            std::vector<balance::RunPlan> runs;
            for (const std::string& s : skills)
                for (int seed = 1; seed <= args.seeds; ++seed) runs.push_back({level, s, uint64_t(seed)});
            return runs;
        };
        bool failed = false;
        auto take = [&](const std::vector<balance::RunResult>& results, Target& t) {
            for (const balance::RunResult& r : results) {
                if (!r.error.empty()) {
                    std::fprintf(stderr, "levelmap: %s", r.error.c_str());
                    failed = true;
                }
                t.runs.push_back(r);
            }
            played += results.size();
        };
        std::vector<balance::RunPlan> listRuns;
        std::vector<Target*> listTargets;
        for (Target& t : targets) {
            if (!t.plan) continue;
            if (t.level > 0) {
                for (const balance::RunPlan& p : plans(t.level)) listRuns.push_back(p);
                listTargets.push_back(&t);
                continue;
            }
            try {
                runner.data = balance::MakeSingleLayoutData(args.data, t.file, runner.work / ("data-" + t.name));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "levelmap: %s\n", e.what());
                failed = true;
                continue;
            }
            take(balance::PlayAll(plans(1), runner), t);
        }
        if (!listRuns.empty()) {
            runner.data = fs::absolute(args.data);
            std::printf("levelmap: %zu bot runs, %d at a time\n", listRuns.size(), runner.jobs);
            std::fflush(stdout);
            const std::vector<balance::RunResult> results = balance::PlayAll(listRuns, runner);
            size_t next = 0;
            for (Target* t : listTargets) {
                const size_t n = skills.size() * size_t(args.seeds);
                take(std::vector<balance::RunResult>(results.begin() + long(next), results.begin() + long(next + n)), *t);
                next += n;
            }
        }
        if (failed) rc = 1;
        else fs::remove_all(runner.work, ec);
    }

    std::vector<levelmap::SheetEntry> sheet;
    for (const Target& t : targets) {
        if (!t.plan) continue;
        const fs::path file = out / PictureName(t);
        try {
            const levelmap::Canvas page = levelmap::DrawLevelPage(*t.plan, t.level, t.runs, skills);
            page.WritePng(file);
            std::printf("levelmap: %s (%dx%d)\n", file.c_str(), page.width(), page.height());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "levelmap: %s\n", e.what());
            rc = 1;
        }
        sheet.push_back({t.level, &*t.plan, t.runs});
    }
    if (args.all) {
        const fs::path file = out / "contact_sheet.png";
        try {
            const std::string title = "Age Sprint: the " + std::to_string(sheet.size()) + " levels of the play list";
            const levelmap::Canvas page = levelmap::DrawContactSheet(sheet, skills, title);
            page.WritePng(file);
            std::printf("levelmap: %s (%dx%d)\n", file.c_str(), page.width(), page.height());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "levelmap: %s\n", e.what());
            rc = 1;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("levelmap: %zu picture%s and %zu bot runs in %.1f s wall time\n", sheet.size() + (args.all ? 1 : 0),
                sheet.size() + (args.all ? 1 : 0) == 1 ? "" : "s", played, wall);
    return rc;
}
