// Curved-path queries on a long track: the runner asks for a pose every physics step and the
// path switchers ask for the closest distance on contact. Prints the closest-distance cost per
// query on a track of some 15k flattened vertices as its last line (target: well under 50 µs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/path.h"
#include "engine/random.h"

namespace {

engine::Path LongTrack() {
    // A winding track with hills: enough bends that flattening yields ~10k vertices.
    engine::Rng rng(1);
    std::vector<glm::vec3> pts;
    for (int i = 0; i < 300; ++i) pts.push_back({rng.Range(-6.0f, 6.0f), rng.Range(0.0f, 2.0f), float(i) * 8.0f});
    return engine::Path::FromPoints(pts);
}

const engine::Path& Track() {
    static engine::Path p = LongTrack();
    return p;
}

std::vector<glm::vec3> Queries(int n) {
    engine::Rng rng(2);
    std::vector<glm::vec3> q;
    for (int i = 0; i < n; ++i) q.push_back({rng.Range(-20.0f, 20.0f), rng.Range(-2.0f, 6.0f), rng.Range(0.0f, Track().length())});
    return q;
}

void BM_ClosestDistance(benchmark::State& state) {
    const auto& path = Track();
    auto q = Queries(1024);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(path.ClosestDistance(q[i++ & 1023]));
    state.counters["vertices"] = double(path.vertices().size());
}
BENCHMARK(BM_ClosestDistance);

void BM_PoseAtDistance(benchmark::State& state) {
    const auto& path = Track();
    float d = 0;
    for (auto _ : state) {
        d += 0.37f;
        benchmark::DoNotOptimize(path.PointAtDistance(d));
        benchmark::DoNotOptimize(path.RotationAtDistance(d));
    }
}
BENCHMARK(BM_PoseAtDistance);

void BM_Build(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LongTrack().length());
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The figure of merit, measured plainly so it prints even with a benchmark filter.
    const auto& path = Track();
    auto q = Queries(20000);
    auto start = std::chrono::steady_clock::now();
    double sink = 0;
    for (const auto& p : q) sink += path.ClosestDistance(p);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / double(q.size());
    std::printf("path closest distance: %.2f us per query over %zu vertices (target < 50 us)%s\n", us,
                path.vertices().size(), sink < 0 ? " " : "");
    return 0;
}
