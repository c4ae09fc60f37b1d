// Frame rate on a phone-class GPU: the real game in a 540×960 window on an X server of its own
// with Mesa's llvmpipe software rasteriser, pinned to two cores (a rough stand-in for a low-end
// phone's GPU), the bot playing; each frame's time read from the game's own report
// (--frame-stats), the first 120 frames left out.
//
//   frame_rate [--levels 1,10,20,30] [--qualities 0,1,2] [--seconds 60] [--cpus 0,1] [--repeat N]
//       per level and fixed quality level (the tuner switched off): frames, median frame time,
//       the share within 16.7 ms (all frames, and the frames of play alone), frames per second
//       and what a frame kept the machine busy (median, 95th percentile). Last line:
//       frame_rate_q1_worst_within_16ms_pct, the worst level's share at quality 1, where phones start.
//   frame_rate --tuner [--seconds S] ...
//       a fresh install per level with the tuner on as shipped: the quality levels it went
//       through, its changes, the seconds of play until its last change, and the share within
//       16.7 ms of the frames of play after the first 5 s. Last line: frame_rate_tuner_changes_max.
//   frame_rate --memory MINUTES [--cpus ...]
//       one windowed autoplay run across the levels, the game's resident memory every minute and
//       its growth after the first ten minutes. Last line: frame_rate_rss_growth_after_10min_pct.
// --game PROGRAM runs another build of the game (default: this build's). Every run plays its sound
// through OpenAL Soft's wave output into /dev/null, so sound is mixed as on a desktop.
//
// Other work on the machine shows in the figures: pick quiet cores with --cpus.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMs = 16.7;
constexpr int kSkippedFrames = 120;

struct Options {
    std::vector<int> levels = {1, 10, 20, 30};
    std::vector<int> qualities = {0, 1, 2};
    double seconds = 60;
    std::string cpus = "0,1";
    int repeat = 1;
    bool tuner = false;
    int memoryMinutes = 0;
    std::string game = std::string(AGESPRINT_BUILD_DIR) + "/app/agesprint";
};

std::vector<int> IntList(const std::string& text) {
    std::vector<int> out;
    std::stringstream ss(text);
    for (std::string item; std::getline(ss, item, ',');) out.push_back(std::atoi(item.c_str()));
    return out;
}

struct Frame {
    long number = 0;
    double ms = 0, costMs = -1;
    int quality = 0;
    bool inPlay = false;
};

std::vector<Frame> ReadFrameStats(const fs::path& file) {
    std::vector<Frame> frames;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // header: frame,ms,costMs,quality,phase,inPlay
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
        if (f.size() < 6) continue;
        frames.push_back({std::atol(f[0].c_str()), std::atof(f[1].c_str()), f[2].empty() ? -1 : std::atof(f[2].c_str()),
                          std::atoi(f[3].c_str()), f[5] == "1"});
    }
    return frames;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double WithinPct(const std::vector<Frame>& frames) {
    if (frames.empty()) return 0;
    const auto n = std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.ms <= kBudgetMs; });
    return 100.0 * double(n) / double(frames.size());
}

// The shipped data, with the tuner switched off for runs at a fixed quality level.
fs::path DataCopy(bool tunerOn) {
    const fs::path dir = fs::temp_directory_path() / ("agesprint_frame_rate_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(AGESPRINT_DATA_DIR, dir, fs::copy_options::recursive);
    if (!tunerOn) {
        const fs::path remote = dir / "settings" / "remote.json";
        nlohmann::json j = nlohmann::json::parse(std::ifstream(remote));
        j["QualityTunerConfig"]["enabled"] = false;
        std::ofstream(remote) << j.dump(2);
    }
    return dir;
}

// Runs the game in a window of its own; returns its exit status. `pidFile` gets the game's pid.
int RunGame(const Options& o, const fs::path& data, const std::string& flags, const fs::path& stats, const fs::path& pidFile = {}) {
    const fs::path save = fs::temp_directory_path() / ("agesprint_frame_rate_save_" + std::to_string(::getpid()));
    fs::remove_all(save);
    const std::string game = "'" + o.game + "' --data '" + data.string() + "' --save '" + save.string() +
                             "' --window 540x960 --autoplay --frame-stats '" + stats.string() + "' " + flags;
    const std::string inner = pidFile.empty() ? game : "sh -c \"" + game + " & echo \\$! > '" + pidFile.string() + "'; wait \\$!\"";
    // Sound plays too (OpenAL Soft's wave output, into nothing), so its buffers count in memory.
    const fs::path alsoft = data / "alsoft.conf";
    std::ofstream(alsoft) << "[wave]\nfile = /dev/null\n";
    const std::string cmd = "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + alsoft.string() +
                            "' LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 taskset -c " + o.cpus + " bash '" +
                            AGESPRINT_SOURCE_DIR + "/tests/support/with_xvfb.sh' -s 540x960x24 -- " + inner + " > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    fs::remove_all(save);
    return rc;
}

int FixedQualities(const Options& o) {
    const fs::path data = DataCopy(false);
    const fs::path stats = data / "frames.csv";
    std::printf("%-5s %7s %6s %9s %11s %9s %6s %9s %9s\n", "level", "quality", "frames", "median ms", "within 16.7", "in play",
                "fps", "cost p50", "cost p95");
    double worstQ1 = 100;
    for (int level : o.levels)
        for (int quality : o.qualities)
            for (int r = 0; r < o.repeat; ++r) {
                char flags[128];
                std::snprintf(flags, sizeof flags, "--level %d --quality %d --seconds %.0f", level, quality, o.seconds + 2);
                if (RunGame(o, data, flags, stats) != 0) std::fprintf(stderr, "level %d quality %d: the game failed\n", level, quality);
                std::vector<Frame> frames = ReadFrameStats(stats);
                if (frames.size() <= size_t(kSkippedFrames)) {
                    std::printf("%-5d %7d no frames\n", level, quality);
                    worstQ1 = quality == 1 ? 0 : worstQ1;
                    continue;
                }
                frames.erase(frames.begin(), frames.begin() + kSkippedFrames);
                std::vector<Frame> play;
                std::vector<double> ms, cost;
                double total = 0;
                for (const Frame& f : frames) {
                    if (f.inPlay) play.push_back(f);
                    ms.push_back(f.ms);
                    if (f.costMs >= 0) cost.push_back(f.costMs);
                    total += f.ms;
                }
                const double within = WithinPct(frames);
                std::printf("%-5d %7d %6zu %9.1f %10.1f%% %8.1f%% %6.1f %9.1f %9.1f\n", level, quality, frames.size(), Percentile(ms, 0.5),
                            within, WithinPct(play), 1000.0 * double(frames.size()) / total, Percentile(cost, 0.5), Percentile(cost, 0.95));
                std::fflush(stdout);
                if (quality == 1) worstQ1 = std::min(worstQ1, within);
            }
    fs::remove_all(data);
    std::printf("frame_rate_q1_worst_within_16ms_pct %.1f\n", worstQ1);
    return 0;
}

int Tuner(const Options& o) {
    const fs::path data = DataCopy(true);
    const fs::path stats = data / "frames.csv";
    std::printf("%-5s %-12s %7s %16s %22s\n", "level", "qualities", "changes", "settled after s", "within 16.7 after 5 s");
    int worstChanges = 0;
    for (int level : o.levels)
        for (int r = 0; r < o.repeat; ++r) {
            char flags[96];
            std::snprintf(flags, sizeof flags, "--level %d --seconds %.0f", level, o.seconds);
            if (RunGame(o, data, flags, stats) != 0) std::fprintf(stderr, "level %d: the game failed\n", level);
            const std::vector<Frame> frames = ReadFrameStats(stats);
            std::string path;
            int changes = 0;
            double played = 0, settled = 0;
            std::vector<Frame> after;
            for (size_t i = 0; i < frames.size(); ++i) {
                if (i == 0 || frames[i].quality != frames[i - 1].quality) {
                    if (i > 0) ++changes, settled = played;
                    path += (path.empty() ? "" : ">") + std::to_string(frames[i].quality);
                }
                if (!frames[i].inPlay) continue;
                played += frames[i].ms / 1000.0;
                if (played > 5.0) after.push_back(frames[i]);
            }
            std::printf("%-5d %-12s %7d %16.1f %21.1f%%\n", level, path.c_str(), changes, settled, WithinPct(after));
            std::fflush(stdout);
            worstChanges = std::max(worstChanges, changes);
        }
    fs::remove_all(data);
    std::printf("frame_rate_tuner_changes_max %d\n", worstChanges);
    return 0;
}

long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int Memory(const Options& o) {
    const fs::path data = DataCopy(true);
    const fs::path stats = data / "frames.csv", pidFile = data / "game.pid";
    char flags[96];
    // The game runs on a little past the last reading, so none is taken while it shuts down.
    std::snprintf(flags, sizeof flags, "--level 1 --seconds %d", o.memoryMinutes * 60 + 30);
    std::atomic<bool> done{false};
    std::thread game([&] {
        RunGame(o, data, flags, stats, pidFile);
        done = true;
    });
    pid_t pid = 0;
    while (!done && !pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ifstream(pidFile) >> pid;
    }
    std::printf("%-7s %8s\n", "minute", "RSS MB");
    std::vector<double> mb;
    const auto start = std::chrono::steady_clock::now();
    for (int minute = 1; pid && !done && minute <= o.memoryMinutes; ++minute) {
        while (!done && std::chrono::steady_clock::now() - start < std::chrono::minutes(minute))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long kb = RssKb(pid);
        if (kb < 0) break;
        mb.push_back(double(kb) / 1024.0);
        std::printf("%-7d %8.1f\n", minute, mb.back());
        std::fflush(stdout);
    }
    game.join();
    fs::remove_all(data);
    if (mb.size() < 11) {
        std::printf("frame_rate_rss_growth_after_10min_pct (run shorter than 11 minutes)\n");
        return 0;
    }
    std::printf("frame_rate_rss_growth_after_10min_pct %.1f\n", 100.0 * (mb.back() - mb[9]) / mb[9]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--levels") o.levels = IntList(next());
        else if (a == "--qualities") o.qualities = IntList(next());
        else if (a == "--seconds") o.seconds = std::atof(next().c_str());
        else if (a == "--cpus") o.cpus = next();
        else if (a == "--repeat") o.repeat = std::max(1, std::atoi(next().c_str()));
        else if (a == "--tuner") o.tuner = true;
        else if (a == "--memory") o.memoryMinutes = std::max(1, std::atoi(next().c_str()));
        else if (a == "--game") o.game = next();
        else {
            std::fprintf(stderr, "frame_rate: unknown argument %s (see the head of bench/frame_rate.cpp)\n", a.c_str());
            return 2;
        }
    }
    if (o.memoryMinutes) return Memory(o);
    return o.tuner ? Tuner(o) : FixedQualities(o);
}
