// Tween cost per frame: 10,000 running tweens (half float, half vec3, endless yoyo so none ends)
// advanced by one frame update; and the churn of creating and killing short delayed calls.
// Last line: tween_us_per_frame_10k = microseconds for one frame update of the 10,000.
#include <benchmark/benchmark.h>

#include "bench/bench_times.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/tween.h"

namespace {

using namespace engine;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.f / 60.f;

void BM_Frame10k(benchmark::State& state) {
    TweenManager& m = TweenManager::Get();
    m.Reset();
    m.SetCapacity(kTweens, 0);
    std::vector<float> floats(kTweens / 2, 0.f);
    std::vector<glm::vec3> vecs(kTweens / 2, glm::vec3(0));
    const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBounce};
    for (int i = 0; i < kTweens / 2; ++i) {
        float& f = floats[size_t(i)];
        glm::vec3& v = vecs[size_t(i)];
        // Durations spread so loop ends fall on different frames.
        float d = 0.5f + 0.001f * float(i % 1000);
        DoTo([&f] { return f; }, [&f](float x) { f = x; }, 1.f, d).SetEase(eases[i % 4]).SetLoops(-1, LoopType::Yoyo);
        DoTo([&v] { return v; }, [&v](glm::vec3 x) { v = x; }, glm::vec3(1, 2, 3), d)
            .SetEase(eases[(i + 1) % 4])
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) m.Update(UpdateType::Normal, kFrame, kFrame);
    benchmark::DoNotOptimize(floats.data());
    benchmark::DoNotOptimize(vecs.data());
    state.counters["playing"] = m.PlayingCount();
    m.Reset();
}

void BM_DelayedCallChurn(benchmark::State& state) {
    TweenManager& m = TweenManager::Get();
    m.Reset();
    int fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) DelayedCall(0.5f, [&fired] { ++fired; }).SetId(i % 10);
        for (int i = 0; i < 10; ++i) m.KillById(i);
        m.Update(UpdateType::Normal, kFrame, kFrame);
    }
    benchmark::DoNotOptimize(fired);
    m.Reset();
}

BENCHMARK(BM_Frame10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DelayedCallChurn)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, double> times = bench::RunAndTime(argc, argv);
    auto frame = times.find("BM_Frame10k");
    if (frame == times.end()) {
        std::printf("tween_us_per_frame_10k: n/a\n");
        return 1;
    }
    std::printf("tween_us_per_frame_10k: %.2f\n", frame->second);
    return 0;
}
