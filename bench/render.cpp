// The renderer under load: 2,000 boxes with 20 materials and 200 camera-facing labels, drawn into
// a hidden window (Mesa's software GL under Xvfb on a machine with no screen). Prints the CPU time
// of Render() per frame, the whole frame with the GPU finished, and the draw calls; the last line
// is `render_draw_calls_2000: N` (the renderer batches, so N stays far below the object count).
// With no DISPLAY it starts itself again on its own Xvfb.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/xvfb.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "render/gl.h"
#include "render/gl_context.h"
#include "render/renderer.h"

namespace {

// A portrait 9:16 target. Frame() passes these numbers to Render(), so they must match the size
// the context was created with.
constexpr int kW = 540, kH = 960;

struct World {
    engine::Scene scene;
    render::HiddenGlContext context;
    render::Renderer renderer;
    bool ok = false;
    World() {
        engine::Scene::SetActive(&scene);
        if (!context.Create(kW, kH) || !renderer.Init()) return;
        engine::Screen::SetSize(context.width(), context.height());
        engine::GameObject* cam = scene.CreateObject("Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetLocalPosition({0, 62, -30});
        cam->transform()->LookAt({0, 0, 22});
        cam->AddComponent<engine::Camera>()->farClipPlane = 300;
        scene.CreateObject("Sun")->AddComponent<engine::Light>()->transform()->SetLocalEulerAngles({50, -30, 0});
        std::vector<engine::MaterialPtr> mats;
        for (int i = 0; i < 20; ++i)
            mats.push_back(engine::Material::Create("M" + std::to_string(i), {0.3f + 0.035f * i, 0.8f - 0.03f * i, 0.5f, 1}));
        for (int i = 0; i < 2000; ++i) {
            engine::GameObject* g = scene.CreateObject("Box");
            g->transform()->SetLocalPosition({(i % 40) * 0.8f - 16, 0.5f, (i / 40) * 0.9f});
            g->transform()->SetLocalEulerAngles({0, float(i % 90), 0});
            g->transform()->SetLocalScale(glm::vec3(0.6f));
            g->AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitBox(), mats[i % 20]);
        }
        for (int i = 0; i < 200; ++i) {
            engine::GameObject* g = scene.CreateObject("Label");
            g->transform()->SetLocalPosition({(i % 20) * 1.6f - 15.2f, 1.4f, (i / 20) * 4.5f});
            auto* l = g->AddComponent<engine::TextLabel>("+" + std::to_string(i), 0.8f, glm::vec4(1, 1, 0.3f, 1));
            l->outlineWidth = 0.05f;
        }
        ok = true;
    }
    void Frame() {
        scene.Tick(1.f / 60);
        renderer.Render(scene, kW, kH);
    }
};

// Built on the first call and shared by both benchmarks and main(). Being a local static, it opens
// its window after main() has had the chance to restart under Xvfb. A failed set-up is not tried
// again.
World& TheWorld() {
    static World w;
    return w;
}

// The library's own timing covers the whole of Frame(), scene tick included; the counters single
// out the renderer by summing the stats it reports after each frame.
void BM_RenderCpu(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("no GL ES 3 context");
        return;
    }
    double cpu = 0, wall = 0, prepare = 0;
    for (auto _ : state) {
        w.Frame();
        cpu += w.renderer.stats().cpuMs;
        wall += w.renderer.stats().wallMs;
        prepare += w.renderer.stats().prepareMs;
    }
    // Waits for queued GL work outside the timed loop, so the wait is not measured here and does
    // not spill into the next benchmark.
    glFinish();
    state.counters["renderer_ms"] = prepare / double(state.iterations());
    state.counters["render_cpu_ms"] = cpu / double(state.iterations());
    state.counters["render_wall_ms"] = wall / double(state.iterations());
    // Unlike the averaged times above, this is the count from the last frame.
    state.counters["draw_calls"] = w.renderer.stats().drawCalls;
}
BENCHMARK(BM_RenderCpu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameWithGpu(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("no GL ES 3 context");
        return;
    }
    for (auto _ : state) {
        w.Frame();
        // Inside the loop on purpose: each iteration then includes finishing the drawing it
        // queued, not just submitting it.
        glFinish();
    }
}
BENCHMARK(BM_FrameWithGpu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    bench::ReexecUnderXvfb(argc, argv, "1280x1024x24");
    engine::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    World& w = TheWorld();
    if (!w.ok) {
        std::printf("render: no OpenGL ES 3 context (run where there is a display or Xvfb)\n");
        return 1;
    }
    // Averages over a fixed run, so the printed figures do not depend on the benchmark's own timing.
    double prepare = 0, cpu = 0, wall = 0;
    const int frames = 60;
    for (int i = 0; i < frames; ++i) {
        w.Frame();
        prepare += w.renderer.stats().prepareMs;
        cpu += w.renderer.stats().cpuMs;
        wall += w.renderer.stats().wallMs;
    }
    const render::RenderStats& s = w.renderer.stats();
    std::printf("boxes drawn %d (culled %d), labels %d, mesh batches %d\n", s.instances, s.culled, s.labels, s.meshBatches);
    std::printf("CPU ms per frame: renderer's own work %.2f, whole Render() call %.2f (the rest is the GL driver; "
                "under Mesa's software GL it rasterises on the CPU), wall %.2f\n",
                prepare / frames, cpu / frames, wall / frames);
    std::printf("render_draw_calls_2000: %d\n", s.drawCalls);
    return 0;
}
