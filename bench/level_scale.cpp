// How the game's own frame cost grows with the length of a level: level 4 repeated 1, 3, 10 and
// 30 times along its track, built as the game builds it, then played by the bot for 20 simulated
// seconds from the play button. Per size: objects, build time, mean and 99th-percentile tick
// (CPU time of Scene::Tick, no drawing). A level's cost should follow what is near the runner,
// not what exists, so the last line, tick_growth_30x_over_1x, should stay small.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/game_world.h"

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Figures {
    size_t objects = 0;
    double buildMs = 0, meanUs = 0, p99Us = 0;
};

Figures Measure(int times) {
    const auto data = bench::MakeScaledData("Level4", times);
    Figures f;
    {
        bench::GameWorld world(data);
        f.buildMs = world.buildSeconds * 1e3;
        f.objects = world.ObjectCount();
        // The bot presses play in its first frames; let the run settle before timing.
        for (int i = 0; i < 120; ++i) world.Frame();
        std::vector<double> ticks;
        for (int i = 0; i < 1200; ++i) {
            const double t0 = ThreadSeconds();
            world.Frame();
            ticks.push_back((ThreadSeconds() - t0) * 1e6);
        }
        double sum = 0;
        for (double t : ticks) sum += t;
        f.meanUs = sum / double(ticks.size());
        std::sort(ticks.begin(), ticks.end());
        f.p99Us = ticks[ticks.size() * 99 / 100];
    }
    bench::fs::remove_all(data);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // One size only (for a profiler): level_scale 30
    if (argc > 1) {
        const Figures f = Measure(std::atoi(argv[1]));
        std::printf("%s: %zu objects, tick %.2f us\n", argv[1], f.objects, f.meanUs);
        return 0;
    }
    std::printf("%-6s %9s %10s %10s %10s\n", "size", "objects", "build ms", "tick us", "p99 us");
    double first = 0, last = 0;
    for (int times : {1, 3, 10, 30}) {
        const Figures f = Measure(times);
        std::printf("%-6s %9zu %10.1f %10.2f %10.2f\n", (std::to_string(times) + "x").c_str(), f.objects, f.buildMs, f.meanUs,
                    f.p99Us);
        if (times == 1) first = f.meanUs;
        last = f.meanUs;
    }
    std::printf("tick_growth_30x_over_1x %.2f\n", first > 0 ? last / first : 0.0);
    return 0;
}
