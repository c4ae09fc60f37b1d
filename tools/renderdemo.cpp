// Opens the renderer's demo scene in a window: boxes, a label, water, particles and a UI with a
// button. For looking at the renderer by eye, and for screenshots:
//   renderdemo [--screenshot FILE] [--frames N] [--quality 0..2] [--size WxH] [--max-frames N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform.h"
#include "engine/scene.h"
#include "render/app_window.h"
#include "render/demo_scene.h"

int main(int argc, char** argv) {
    render::WindowOptions opt;
    opt.title = "Age Sprint renderer demo";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--screenshot") opt.screenshotFile = next();
        else if (a == "--frames") opt.screenshotFrame = std::atoi(next());
        else if (a == "--max-frames") opt.maxFrames = std::atoi(next());
        else if (a == "--quality") engine::QualitySettings::SetLevel(std::atoi(next()));
        else if (a == "--size") {
            const char* v = next();
            if (std::sscanf(v, "%dx%d", &opt.width, &opt.height) != 2) {
                std::fprintf(stderr, "--size wants WxH, got %s\n", v);
                return 2;
            }
        } else if (a == "--fullscreen") opt.fullscreen = true;
        else if (a == "--no-audio") opt.audio = false;
        else {
            std::fprintf(stderr, "usage: renderdemo [--screenshot FILE] [--frames N] [--quality 0..2] [--size WxH] [--max-frames N] [--fullscreen] [--no-audio]\n");
            return 2;
        }
    }
    if (!opt.screenshotFile.empty()) opt.fixedFrameTime = 1.f / 60.f;
    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    render::BuildDemoScene(scene);
    return render::RunWindow(scene, opt);
}
