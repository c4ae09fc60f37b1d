// What one plan of the autoplay bot costs as a level grows: level 4 (gates, pools, pickups, skulls)
// and level 10 (cars, red zones, a bridge and both machines besides) repeated 1, 3, 10 and 30
// times along their tracks, played by the bot; at points along the run the front runner's plan is
// timed (CPU time, many plans at each point). The bot should read only what lies ahead of it, so
// the last line, autoplay_plan_growth_30x_over_1x (the larger of the two levels' growths), should
// stay near 1.
#include <algorithm>
#include <cstdio>
#include <string>
#include <ctime>

#include "bench/game_world.h"
#include "game/runner/autoplay.h"
#include "game/core/character.h"

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Mean microseconds of one plan, over 1200 frames of running.
double PlanMicros(const std::string& level, int times) {
    const auto data = bench::MakeScaledData(level, times);
    double total = 0;
    int plans = 0;
    {
        bench::GameWorld world(data);
        for (int i = 0; i < 120; ++i) world.Frame();  // the bot presses play
        const game::AutoplaySettings& s = game::RunnerSettings::Get().autoplay;
        volatile float sink = 0;
        for (int frame = 0; frame < 1200; ++frame) {
            world.Frame();
            const game::GameManager* gm = game::GameManager::Instance();
            if (frame % 10 || !gm || gm->runnerStack.empty() || !gm->runnerStack.front()) continue;
            const game::Character& runner = *gm->runnerStack.front();
            const double t0 = ThreadSeconds();
            for (int k = 0; k < 50; ++k) sink = sink + game::PlanAutoplayAim(runner, s).x;
            total += ThreadSeconds() - t0;
            plans += 50;
        }
    }
    bench::fs::remove_all(data);
    return plans ? total / plans * 1e6 : 0;
}

}  // namespace

int main() {
    std::printf("%-8s %-6s %10s\n", "level", "size", "plan us");
    double growth = 0;
    for (const char* level : {"Level4", "Level10"}) {
        double first = 0, last = 0;
        for (int times : {1, 3, 10, 30}) {
            const double us = PlanMicros(level, times);
            std::printf("%-8s %-6s %10.3f\n", level, (std::to_string(times) + "x").c_str(), us);
            if (times == 1) first = us;
            last = us;
        }
        growth = std::max(growth, first > 0 ? last / first : 0.0);
    }
    std::printf("autoplay_plan_growth_30x_over_1x %.2f\n", growth);
    return 0;
}
