// agesprint: the game. With a display it opens a window; without one (or with --headless) it runs
// the same game on the simulated clock at 60 frames per second. QA flags drive it from a script,
// record or replay its input and dump its state (see README.md, "QA automation").
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/qa_session.h"
#include "app/state_dump.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/autoplay.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_scene.h"
#include "game/core/game_settings.h"
#include "game/core/saved_state.h"
#include "game/services/local_brinekit.h"
#include "game/services/localization.h"

#if defined(AGESPRINT_HAS_RENDER)
#include "render/app_window.h"
#define AGESPRINT_WINDOW 1
#endif

namespace {

constexpr float kFrameTime = 1.f / 60.f;
constexpr uint64_t kDefaultSeed = 1;

long FramesToRun(const app::Options& o, const app::QaSession& qa) {
    if (o.frames) return *o.frames;
    if (o.seconds) return long(*o.seconds * 60.0 + 0.5);
    if (qa.replayFrames()) return *qa.replayFrames();
    // A watched headless run (./play without a display) plays a few levels; an autoplay run plays
    // its level to the end (see RunHeadless); a bare run is short.
    if (o.progress) return 180 * 60;
    if (o.autoplay) return 600 * 60;
    return 600;
}

// An autoplay run with no length given stops once its first level is won or lost.
bool RunEnded() {
    game::FSMManager* fsm = game::FSMManager::Instance();
    return fsm && (fsm->CurrentPhase == game::GamePhase::SUCCESS || fsm->CurrentPhase == game::GamePhase::FAILURE);
}

// One line a simulated second: what a player would see at a glance.
void PrintProgress(const engine::Scene& scene) {
    nlohmann::json s = app::DumpState();
    std::string runner = "no runner";
    if (s.contains("runners") && !s["runners"].empty()) {
        const auto& r = s["runners"][0];
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s, %d months%s, %.0f m", r.value("stage", "?").c_str(), r.value("ageMonths", 0),
                      r.value("isDead", false) ? ", dead" : "", r.value("distanceTravelled", 0.0));
        runner = buf;
    }
    std::printf("[%6.1f s] %-9s level %d  coins %d (+%d)  x%.1f  runners %zu: %s\n", scene.time().unscaledTime,
                s.value("phase", "?").c_str(), s.value("currentLevel", 0), s.value("totalCoins", 0),
                s.value("currentCoins", 0) / 10, s.value("currentMultiplier", 0.0), s["runners"].size(), runner.c_str());
    std::fflush(stdout);
}

int RunHeadless(engine::Scene& scene, const app::Options& o, app::QaSession& qa) {
    const long frames = FramesToRun(o, qa);
    const bool untilEnd = o.autoplay && !o.progress && !o.frames && !o.seconds && !qa.replayFrames();
    long f = 0;
    for (; f < frames && !engine::Application::quitRequested(); ++f) {
        if (untilEnd && RunEnded()) break;
        float dt = qa.FrameTime(kFrameTime);
        qa.BeforeTick(scene, dt);
        scene.Tick(dt);
        qa.AfterTick(scene, dt);
        if (o.progress && (f + 1) % 60 == 0) PrintProgress(scene);
    }
    std::printf("Ran %ld frames (%.2f simulated seconds).\n", f, scene.time().unscaledTime);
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

    app::QaSession qa;
    if (!opts->script.empty() && !qa.LoadScript(opts->script, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }
    if (!opts->replay.empty() && !qa.LoadReplay(opts->replay, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }
    const uint64_t seed = opts->seed ? *opts->seed : qa.recordedSeed() ? *qa.recordedSeed() : kDefaultSeed;
    if (!opts->record.empty() && !qa.StartRecording(opts->record, seed, kFrameTime, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }

    engine::Log::SetVerbose(opts->verbose);
    engine::Resources::SetDataDir(opts->dataDir);
    // The save file: a damaged one is kept aside by the store and the game starts from defaults.
    std::filesystem::path saveDir = opts->saveDir.empty() ? engine::Storage::DefaultDir() : std::filesystem::path(opts->saveDir);
    engine::Storage::Get().Open(saveDir);
    if (opts->level) engine::SaveStore::Save<int>(game::SaveKeys::Level, *opts->level);

    engine::Random::Seed(seed);
    engine::ParticleEffect::SeedRandom(uint32_t(seed));

    game::LocalBrinekit& services = game::LocalBrinekit::InstallFromData(saveDir);
    if (!opts->ads.empty())
        if (auto b = game::ParseAdBehaviour(opts->ads)) services.SetAdBehaviour(*b);
    if (opts->cohort) services.SetCohortOverride(opts->cohort->empty() ? std::nullopt : std::optional<std::string>(*opts->cohort));
    if (!opts->lang.empty()) game::Localization::instance().SetLanguage(opts->lang);
    game::Autoplay::enabled = opts->autoplay;

    game::GameScenes::Register(game::GameSettings::Load());

    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    scene.LoadSceneNow(game::GameScenes::kStartup);

    int rc = 0;
#ifdef AGESPRINT_WINDOW
    if (!headless) {
        render::WindowOptions w;
        w.title = "Age Sprint";
        if (opts->windowWidth > 0) {
            w.width = opts->windowWidth;
            w.height = opts->windowHeight;
        }
        w.fullscreen = opts->fullscreen;
        if (opts->frames) w.maxFrames = *opts->frames;
        if (!opts->screenshot.empty()) {
            w.screenshotFile = opts->screenshot;
            w.screenshotFrame = opts->frames ? *opts->frames : 1;
        }
        // The loop only calls before each tick; the touches derived by the previous tick are still
        // there then, so that frame's recording is written first.
        w.beforeTick = [&](int frame) {
            if (frame > 0) qa.AfterTick(scene, scene.time().unscaledDeltaTime);
            qa.BeforeTick(scene, 0.f);
        };
        rc = render::RunWindow(scene, w);
        if (rc == 1) {
            engine::Log::Warning("No window could be opened: running headless");
            rc = RunHeadless(scene, *opts, qa);
        }
    } else {
        rc = RunHeadless(scene, *opts, qa);
    }
#else
    if (!headless) engine::Log::Info("No window in this build: running headless");
    rc = RunHeadless(scene, *opts, qa);
#endif
    qa.Finish();
    if (!opts->dumpState.empty() && !app::WriteStateDump(opts->dumpState)) rc = rc ? rc : 1;
    if (rc == 0 && qa.failures() > 0) rc = 3;
    return rc;
}
