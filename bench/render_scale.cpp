// How the renderer's own work grows with the length of a level: level 4 once and repeated 10 times
// along its track, built as the game builds it and played by the bot, drawn every frame into a
// hidden 1080×1920 window. Per size: the renderer's CPU preparation per frame (finding, culling and
// batching the scene, particles and labels, the UI), the game's tick, what was drawn and the draw
// calls. The picture shows what is near the camera, so the last line, render_prep_10x_over_1x,
// should stay near 1. With no DISPLAY it starts itself again on its own Xvfb.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/game_world.h"
#include "bench/xvfb.h"
#include "engine/platform.h"
#include "render/gl_context.h"
#include "render/renderer.h"

namespace {

constexpr int kW = 1080, kH = 1920;

struct Figures {
    size_t objects = 0;
    double prepMs = 0, sceneMs = 0, overlayMs = 0, uiMs = 0, tickMs = 0;
    double drawn = 0, culled = 0, drawCalls = 0, labels = 0, particles = 0, ui = 0;
};

Figures Measure(render::HiddenGlContext& context, int times, int seconds, const std::string& environment) {
    const auto data = bench::MakeScaledData("Level4", times, environment);
    Figures f;
    {
        bench::GameWorld world(data);
        render::Renderer renderer;
        if (!renderer.Init()) {
            std::fprintf(stderr, "render_scale: the renderer could not start\n");
            std::exit(1);
        }
        f.objects = world.ObjectCount();
        auto frame = [&] {
            const double t0 = render::ThreadCpuMs();
            world.Frame();
            f.tickMs += render::ThreadCpuMs() - t0;
            renderer.Render(world.scene(), context.width(), context.height());
            context.Swap();
        };
        // The bot presses play in its first frames; let the run settle (and the meshes upload).
        for (int i = 0; i < 120; ++i) frame();
        f = Figures{f.objects};
        const int frames = seconds * 60;
        for (int i = 0; i < frames; ++i) {
            frame();
            const render::RenderStats& s = renderer.stats();
            f.prepMs += s.prepareMs, f.sceneMs += s.sceneMs, f.overlayMs += s.overlayMs, f.uiMs += s.uiMs;
            f.drawn += s.instances, f.culled += s.culled, f.drawCalls += s.drawCalls;
            f.labels += s.labels, f.particles += s.particles, f.ui += s.uiElements;
        }
        for (double* v : {&f.prepMs, &f.sceneMs, &f.overlayMs, &f.uiMs, &f.tickMs, &f.drawn, &f.culled, &f.drawCalls,
                          &f.labels, &f.particles, &f.ui})
            *v /= frames;
    }
    bench::fs::remove_all(data);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    bench::ReexecUnderXvfb(argc, argv, "1080x1920x24");
    // render_scale [seconds] [size] [environment]: one size only when given (for a profiler), and
    // Level4 in another environment template when one is named.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    render::HiddenGlContext context;
    if (!context.Create(kW, kH)) {
        std::printf("render_scale: no OpenGL ES 3 context (run where there is a display or Xvfb)\n");
        return 1;
    }
    engine::Screen::SetSize(context.width(), context.height());
    std::printf("%-5s %8s %8s %8s %8s %8s %8s %7s %7s %6s %6s %6s %6s\n", "size", "objects", "prep ms", "scene", "overlay",
                "ui", "tick ms", "drawn", "culled", "calls", "labels", "parts", "ui el");
    double first = 0, last = 0;
    const std::vector<int> sizes = argc > 2 && std::atoi(argv[2]) > 0 ? std::vector<int>{std::atoi(argv[2])} : std::vector<int>{1, 10};
    for (int times : sizes) {
        const Figures f = Measure(context, times, seconds, argc > 3 ? argv[3] : "");
        std::printf("%-5s %8zu %8.3f %8.3f %8.3f %8.3f %8.3f %7.0f %7.0f %6.0f %6.0f %6.0f %6.0f\n",
                    (std::to_string(times) + "x").c_str(), f.objects, f.prepMs, f.sceneMs, f.overlayMs, f.uiMs, f.tickMs,
                    f.drawn, f.culled, f.drawCalls, f.labels, f.particles, f.ui);
        if (times == 1) first = f.prepMs;
        last = f.prepMs;
    }
    std::printf("render_prep_10x_over_1x %.2f\n", first > 0 ? last / first : 0.0);
    return 0;
}
