// agesprint: the game. With a display it opens a window; without one (or with --headless) it runs
// the same game on the simulated clock at 60 frames per second.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/store.h"


namespace {

int RunHeadless(engine::Scene& scene, const app::Options& o) {
    const float dt = 1.f / 60.f;
    long frames = o.frames ? *o.frames : o.seconds ? long(*o.seconds * 60.0 + 0.5) : 600;
    for (long f = 0; f < frames; ++f) {
        scene.Tick(dt);
        if (o.progress && (f + 1) % 60 == 0)
            std::printf("[%6.1f s] frame %ld\n", scene.time().unscaledTime, f + 1);
    }
    std::printf("Ran %ld frames (%.2f simulated seconds).\n", frames, scene.time().unscaledTime);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto opts = app::ParseOptions(argc, argv, &error);
    if (!opts) {
        if (!error.empty()) std::fprintf(stderr, "agesprint: %s\n\n", error.c_str());
        std::fputs(app::Usage().c_str(), error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool headless = opts->headless || ((!display || !*display) && (!wayland || !*wayland));

    // The save file: a damaged one is kept aside by the store and the game starts from defaults.
    engine::Storage::Get().Open(opts->saveDir.empty() ? engine::Storage::DefaultDir() : std::filesystem::path(opts->saveDir));

    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    if (!headless) engine::Log::Info("No window yet in this build: running headless");
    return RunHeadless(scene, *opts);
}
