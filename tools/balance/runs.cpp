/*
 * Plays a batch of games as child processes and gathers what they report, and prepares the folders
 * such runs need. PlayAll starts a process per run in its own folder, waits for whichever child
 * ends next, and turns its exit status, report file and log into a RunResult. Failures of single
 * runs travel as text in RunResult::error, while the folder helpers throw. The child's output goes
 * to log.txt and its report to run.json, both in the run's folder, so the two must be read before
 * that folder is removed.
 */
#include "tools/balance/runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

extern char** environ;

namespace fs = std::filesystem;

namespace balance {

namespace {

// What PlayAll remembers of a live process, keyed by its process id: the slot in `results` to fill
// and the folder to read.
struct Running {
    size_t index;
    fs::path dir;
};

std::string Tail(const fs::path& file, size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string out;
    // With 10 lines in the file and `lines` 8 this starts at index 2; a shorter file is given
    // whole, and one that cannot be opened gives an empty string.
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += "    " + all[i] + "\n";
    return out;
}

// Starts one game; the process id, or -1 with `error` set.
pid_t Start(const RunPlan& run, const RunnerOptions& o, const fs::path& dir, std::string* error) {
    std::vector<std::string> args = {o.game.string(), "--headless", "--autoplay", "--data", o.data.string(),
                                      "--save", dir.string(), "--level", std::to_string(run.level),
                                      "--seed", std::to_string(run.seed), "--run-report", (dir / "run.json").string()};
    if (!run.skill.empty()) args.insert(args.end(), {"--skill", run.skill});
    if (!o.cohort.empty()) args.insert(args.end(), {"--cohort", o.cohort});
    // The pointers lead into the strings of `args`, so `args` must be complete by now and outlive
    // the spawn call. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string log = (dir / "log.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in order: output must already point at the log when errors are
    // made a copy of it, or they would go to the tool's own output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so the message uses `rc` and not errno. It
    // takes the program as a path and does not search PATH.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = "cannot start " + o.game.string() + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

void ReadReport(const fs::path& file, RunResult& r) {
    std::ifstream in(file);
    if (!in) {
        r.error = "no run report";
        return;
    }
    // A missing key throws from at(), while a null layout or death cause becomes an empty string
    // and wheelSeconds may be left out. Fields read before a throw keep their values, so a result
    // counts only when `error` is empty.
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        r.result = j.at("result").get<std::string>();
        r.layout = j.at("layout").is_string() ? j.at("layout").get<std::string>() : "";
        r.seconds = j.at("seconds").get<double>();
        r.wheelSeconds = j.value("wheelSeconds", 0.0);
        r.standingSeconds = j.at("standingSeconds").get<double>();
        r.longestStand = j.at("longestStand").get<double>();
        for (const nlohmann::json& stand : j.at("stands"))
            if (stand.at("at") == "gate") r.longestGateWait = std::max(r.longestGateWait, stand.at("seconds").get<double>());
        r.coins = j.at("coins").get<double>();
        r.multiplier = j.at("multiplier").get<double>();
        r.ageMonths = j.at("ageMonths").get<int>();
        r.deathCause = j.at("deathCause").is_string() ? j.at("deathCause").get<std::string>() : "";
        if (r.result != "won" && r.result != "lost" && r.result != "unfinished") r.error = "unknown result \"" + r.result + "\"";
        if (const auto t = j.find("trace"); t != j.end()) {
            const auto& d = t->at("distance");
            const auto& age = t->at("ageMonths");
            const auto& coins = t->at("coins");
            const auto& standing = t->at("standingSeconds");
            // The trace is stored as parallel columns, one entry per sample; the loop below
            // indexes them all by the length of `distance`.
            if (age.size() != d.size() || coins.size() != d.size() || standing.size() != d.size())
                throw std::runtime_error("trace: columns of different lengths");
            for (size_t i = 0; i < d.size(); ++i)
                r.trace.push_back({d[i].get<double>(), age[i].get<int>(), coins[i].get<double>(), standing[i].get<double>()});
        }
    } catch (const std::exception& e) {
        r.error = std::string("unreadable run report: ") + e.what();
    }
}

std::string Describe(const RunPlan& run) {
    return "level " + std::to_string(run.level) + (run.skill.empty() ? "" : ", skill " + run.skill) + ", seed " +
           std::to_string(run.seed);
}

}  // namespace

std::vector<RunResult> PlayAll(const std::vector<RunPlan>& runs, const RunnerOptions& o) {
    std::vector<RunResult> results(runs.size());
    std::map<pid_t, Running> running;
    size_t next = 0;
    // Settles one run. An empty `error` only means the process ended well; reading the report can
    // still set r.error, so the folder's fate is decided after that.
    auto finish = [&](const Running& job, std::string error) {
        RunResult& r = results[job.index];
        if (error.empty()) ReadReport(job.dir / "run.json", r);
        else r.error = std::move(error);
        if (r.error.empty()) {
            std::error_code ec;
            fs::remove_all(job.dir, ec);
        } else {
            r.error = Describe(r.plan) + ": " + r.error + " (kept in " + job.dir.string() + ")\n" + Tail(job.dir / "log.txt", 8);
        }
    };
    // Fills the free places, then blocks until one child ends. With 3 runs and 2 jobs, runs 1 and
    // 2 start, and run 3 starts when either ends. `jobs` must be at least 1, or nothing would ever
    // start.
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && int(running.size()) < o.jobs) {
            const size_t i = next++;
            // Set before anything can fail, because the error text describes the run from its
            // plan.
            results[i].plan = runs[i];
            const fs::path dir = o.work / ("run-" + std::to_string(i + 1));
            std::error_code ec;
            fs::create_directories(dir, ec);
            std::string error;
            const pid_t pid = ec ? -1 : Start(runs[i], o, dir, &error);
            if (ec) error = "cannot make " + dir.string() + ": " + ec.message();
            if (pid < 0) finish({i, dir}, error);
            else running[pid] = {i, dir};
        }
        if (running.empty()) continue;
        int status = 0;
        // Takes any child of this process, not just the games, so other code must not wait for
        // children of its own meanwhile. An id not in `running` is ignored.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            // No children left to wait for: whatever still counts as running is lost.
            for (auto& [id, job] : running) finish(job, "lost track of the game process");
            running.clear();
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        std::string error;
        // The exit status means something only for a process that was not killed, so the signal is
        // tested first.
        if (WIFSIGNALED(status)) error = std::string("the game was killed by signal ") + strsignal(WTERMSIG(status));
        else if (WEXITSTATUS(status) != 0) error = "the game exited with status " + std::to_string(WEXITSTATUS(status));
        finish(it->second, error);
        running.erase(it);
    }
    return results;
}

int JobsToRun(std::optional<int> asked) {
    constexpr int kDefaultJobs = 8;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. 4 cores
    // give 4 jobs and 32 give 8; an asked number is not capped.
    return asked.value_or(std::min(kDefaultJobs, int(std::max(1u, std::thread::hardware_concurrency()))));
}

fs::path MakeScratchFolder(const std::string& tool) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    std::string name = (temp / ("agesprint-" + tool + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so afterwards `name` is the path of the folder it
    // made.
    if (ec || !mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder in " + temp.string());
    return name;
}

fs::path BuildFolder(const char* argv0) {
    std::error_code ec;
    // The link gives the real program path even when argv0 is a bare name found through PATH;
    // argv0 is only the fallback.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0);
    return self.parent_path().parent_path();  // <build>/tools/<tool>
}

fs::path MakeSingleLayoutData(const fs::path& data, const fs::path& layout, const fs::path& dir) {
    // A relative link target is resolved from the link's own folder, so the links need absolute
    // paths.
    const fs::path root = fs::absolute(data);
    const fs::path levels = fs::path("levels") / "LevelsRedZone";
    const std::string name = layout.stem().string();
    const fs::path overlay = dir / "data";
    fs::create_directories(overlay / levels);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), root);
        if (it->is_directory()) {
            fs::create_directories(overlay / rel);
            continue;
        }
        // Both names are filled below: the settings as a real file with changed content, the level
        // by a link to `layout`. Linking them here would make the later link fail and send the
        // settings write through to the original.
        if (rel == fs::path("settings") / "game.json" || rel == levels / (name + ".json")) continue;
        fs::create_symlink(it->path(), overlay / rel);
    }
    fs::create_symlink(fs::absolute(layout), overlay / levels / (name + ".json"));

    std::ifstream in(root / "settings" / "game.json");
    if (!in) throw std::runtime_error((root / "settings" / "game.json").string() + ": cannot be read");
    nlohmann::json settings;
    try {
        settings = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error("settings/game.json: " + std::string(e.what()));
    }
    if (!settings.is_object() || !settings.contains("gameManager") || !settings["gameManager"].is_object())
        throw std::runtime_error("settings/game.json: gameManager: expected an object");
    // Only this list changes and the other settings carry over. A layout file "x/bridge.json"
    // gives ["bridge"], matching the link's name.
    settings["gameManager"]["levelNamesRedZone"] = nlohmann::json::array({name});
    std::ofstream out(overlay / "settings" / "game.json");
    out << settings.dump(2) << "\n";
    if (!out) throw std::runtime_error((overlay / "settings" / "game.json").string() + ": cannot be written");
    return overlay;
}

}  // namespace balance
