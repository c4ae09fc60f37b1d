// agesprint: the game. With a display it opens a window; without one (or with --headless) it runs
// the same game on the simulated clock at 60 frames per second. QA flags drive it from a script,
// record or replay its input and dump its state (see README.md, "QA automation").
//
// The program is init / frame / shutdown: a desktop window and a headless run call Frame in a
// loop, the browser calls it once per animation frame, and what follows the last frame (QA
// results, the state dump) runs from Shutdown on every platform.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/device_setup.h"
#include "app/frame_stats.h"
#include "app/level_watch.h"
#include "app/options.h"
#include "app/page_host.h"
#include "app/qa_session.h"
#include "app/run_report.h"
#include "app/save_journal.h"
#include "app/state_dump.h"
#include "app/web_page.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/autoplay.h"
#include "game/core/fsm_manager.h"
#include "game/assembly/game_scene.h"
#include "game/core/game_settings.h"
#include "game/core/saved_state.h"
#include "game/runner/autoplay_skill.h"
#include "game/services/local_brinekit.h"
#include "game/services/localization.h"
#include "game/core/quality_tuner.h"

#if defined(AGESPRINT_HAS_RENDER)
#include "render/app_window.h"
#define AGESPRINT_WINDOW 1
#endif

namespace {

constexpr float kFrameTime = 1.f / 60.f;
constexpr uint64_t kDefaultSeed = 1;
const auto kStarted = std::chrono::steady_clock::now();

long FramesToRun(const app::Options& o, const app::QaSession& qa) {
    if (o.frames) return *o.frames;
    if (o.seconds) return long(*o.seconds * 60.0 + 0.5);
    // A level the bot has not ended in ten minutes of game time is stuck: the run ends short.
    if (o.levels) return long(*o.levels) * 600 * 60;
    if (qa.replayFrames()) return *qa.replayFrames();
    // A designer's watched game runs until it is stopped.
    if (o.watch) return app::kMaxFrames;
    // A watched headless run (./play without a display) plays a few levels; an autoplay run plays
    // its level to the end (see HeadlessFrame); a bare run is short.
    if (o.progress) return 180 * 60;
    if (o.autoplay) return 600 * 60;
    return 600;
}

// An autoplay run with no length given stops once its first level is won or lost; --levels N
// once N levels have come to their success or failure screen.
bool RunEnded() {
    game::FSMManager* fsm = game::FSMManager::Instance();
    return fsm && (fsm->currentPhase == game::GamePhase::SUCCESS || fsm->currentPhase == game::GamePhase::FAILURE);
}

struct LevelEnds {
    int count = 0;
    bool atEnd = false;
    // After each tick: one more when a success or failure screen has just come up.
    void Observe() {
        const bool ended = RunEnded();
        if (ended && !atEnd) ++count;
        atEnd = ended;
    }
};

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

struct Program {
    app::Options opts;
    app::QaSession qa;
    app::RunReport report;
    app::SaveJournal journal;
    app::FrameStats frameStats;
    long statsFrame = 0;  // the last frame the report has
    uint64_t seed = kDefaultSeed;
    std::unique_ptr<engine::Scene> scene;
    bool headless = true;
    long frames = 0;     // headless: frames to run
    int levelsToPlay = 0;  // 0: no limit
    LevelEnds levelEnds;
    long frame = 0;      // headless frames run so far
    bool firstFrameTold = false;  // frame() stays 1 through an interruption that follows it
    int rc = 0;
    std::unique_ptr<app::LevelWatch> watch;
    std::chrono::steady_clock::time_point watchStart;  // headless: a watched run keeps to the wall clock
#ifdef AGESPRINT_WINDOW
    render::AppWindow window;
#endif
};

// Everything before the first frame. Returns -1 to go on, else the exit code.
int Init(Program& p, int argc, char** argv) {
    std::string error;
    auto opts = app::ParseOptions(argc, argv, &error);
    if (!opts) {
        if (!error.empty()) std::fprintf(stderr, "agesprint: %s\n\n", error.c_str());
        std::fputs(app::Usage().c_str(), error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    p.opts = *opts;
    const app::Options& o = p.opts;
    p.headless = o.headless || !app::HasDisplay();

    if (!o.script.empty() && !p.qa.LoadScript(o.script, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }
    if (!o.replay.empty()) {
        if (!p.qa.LoadReplay(o.replay, &error)) {
            std::fprintf(stderr, "agesprint: %s\n", error.c_str());
            return 2;
        }
        p.qa.ApplyRecordedOptions(p.opts);
    }
    // Without its data the game would play empty tracks and save them as progress.
    if (!app::CheckDataDir(o.dataDir, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }
    // The bot's skill, refused before anything starts when the data does not define it.
    std::optional<game::AutoplaySkillSettings> skill;
    if (!o.skill.empty()) {
        engine::Resources::SetDataDir(o.dataDir);
        try {
            const game::BalanceSettings balance = game::BalanceSettings::Load();
            if (const game::AutoplaySkillSettings* found = balance.Find(o.skill)) skill = *found;
            else
                error = "--skill " + engine::Log::Quote(o.skill) + ": no such skill in settings/balance.json (" +
                        balance.Names() + ")";
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!skill) {
            std::fprintf(stderr, "agesprint: %s\n", error.c_str());
            return 2;
        }
    }
    const uint64_t seed = o.seed ? *o.seed : p.qa.recordedSeed() ? *p.qa.recordedSeed() : kDefaultSeed;
    p.seed = seed;
    if (!o.record.empty() && !p.qa.StartRecording(o.record, o, seed, kFrameTime, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }

    if (!o.frameStats.empty() && !p.frameStats.Open(o.frameStats, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }

    engine::Log::SetVerbose(o.verbose);
    app::RouteLogToPage();
    engine::Resources::SetDataDir(o.dataDir);
    // The save file: a damaged one is kept aside by the store and the game starts from defaults.
    // A browser that keeps nothing for the page gets the progress in memory, and so does the
    // services layer's own state.
    std::filesystem::path saveDir = o.saveDir.empty() ? engine::Storage::DefaultDir() : std::filesystem::path(o.saveDir);
    if (!p.journal.Configure(o.progress, &error)) {
        std::fprintf(stderr, "agesprint: %s\n", error.c_str());
        return 2;
    }
    std::optional<std::filesystem::path> servicesDir = saveDir;
    std::string refused;
    if (app::SavesCanBeKept(&refused)) {
        engine::Storage::Get().Open(saveDir);
    } else {
        engine::Log::Warning("This browser keeps no storage for the game (" + refused +
                             "): progress is kept in memory for this session only");
        // The menu tells the player so, with what to do.
        engine::Storage::Get().OpenInMemory(engine::StoreTrouble::Refused);
        servicesDir.reset();
    }
    p.journal.Start(&p.frame);
    {
        engine::SaveBatch given("command line");
        if (o.level) engine::SaveStore::Save<int>(game::save_keys::kLevel, *o.level);
        if (o.coins) engine::SaveStore::Save<int>(game::save_keys::kCoins, *o.coins);
        if (o.quality) engine::Prefs::SetInt(game::QualityTuner::kQualityLevelKey, *o.quality);
    }

    engine::Random::Seed(seed);
    engine::ParticleEffect::SeedRandom(uint32_t(seed));

    app::SetUpDevice(o, !p.headless);
    game::LocalBrinekit& services = game::LocalBrinekit::InstallFromData(servicesDir);
    if (!o.ads.empty())
        if (auto modes = game::ParseAdModes(o.ads)) services.SetAdModes(*modes);
    if (o.cohort) services.SetCohortOverride(o.cohort->empty() ? std::nullopt : std::optional<std::string>(*o.cohort));
    if (!o.lang.empty()) game::Localization::instance().SetLanguage(o.lang);
    game::Autoplay::enabled = o.autoplay;
    game::Autoplay::buys = o.autoplayBuys;
    if (skill) game::AutoplaySkill::Select(game::AutoplaySkill(*skill, seed));
    // The starting quality level, before anything reads it (a phone's browser starts lower);
    // the tuner then takes the kept one, which --quality sets.
    app::ChooseStartQuality(p.headless);
    if (o.quality) engine::QualitySettings::SetLevel(*o.quality);

    game::GameScenes::Register(game::GameSettings::Load());

    p.scene = std::make_unique<engine::Scene>();
    engine::Scene::SetActive(p.scene.get());
    p.scene->LoadSceneNow(game::GameScenes::kStartup);

    p.frames = FramesToRun(o, p.qa);
    const bool untilEnd = o.autoplay && !o.progress && !o.watch && !o.frames && !o.seconds && !p.qa.replayFrames();
    if (o.watch) p.watch = std::make_unique<app::LevelWatch>(o.dataDir);
    p.levelsToPlay = o.levels ? *o.levels : untilEnd ? 1 : 0;

#ifdef AGESPRINT_WINDOW
    if (!p.headless) {
        render::WindowOptions w;
        w.title = "Age Sprint";
        if (o.windowWidth > 0) {
            w.width = o.windowWidth;
            w.height = o.windowHeight;
        }
        w.fullscreen = o.fullscreen;
        if (o.frames) w.maxFrames = *o.frames;
        else if (!o.seconds && p.qa.replayFrames()) w.maxFrames = int(*p.qa.replayFrames());
        if (!o.screenshot.empty()) {
            w.screenshotFile = o.screenshot;
            w.screenshotFrame = o.frames ? *o.frames : 1;
        }
        // The loop only calls before each tick; the touches derived by the previous tick are still
        // there then, so that frame's recording is written first.
        engine::Scene& scene = *p.scene;
        app::QaSession& qa = p.qa;
        app::RunReport& report = p.report;
        const std::optional<double> seconds = o.frames ? std::nullopt : o.seconds;
        LevelEnds& ends = p.levelEnds;
        const std::optional<int> levels = o.levels;
        app::LevelWatch* watch = p.watch.get();
        w.beforeTick = [&scene, &qa, &report, &ends, seconds, levels, watch](int frame) {
            if (watch) watch->Poll(scene);
            if (frame > 0) {
                qa.AfterTick(scene, scene.time().unscaledDeltaTime);
                report.AfterTick();
                ends.Observe();
            }
            // --seconds counts game time in a window as it does headless; the run stops at the
            // first frame that starts at or past it.
            if (seconds && scene.time().unscaledTime >= *seconds - 1e-6) engine::Application::Quit();
            if (levels && ends.count >= *levels) engine::Application::Quit();
            qa.BeforeTick(scene, 0.f);
        };
        if (p.window.Open(scene, w) == 0) {
            app::ConnectPageHost(services, [&window = p.window](bool on) { window.SetInterrupted(on); });
            // The tuner judges the frames this window shows, and only while a level is played.
            render::AppWindow& window = p.window;
            game::QualityTuner::SetFrameSource(game::QualityTuner::FrameSource{
                app::LevelInPlay, [&window] { return window.lastFrameMs() / 1000.0; },
                [&window] { return window.lastFrameCostMs() < 0 ? -1.0 : window.lastFrameCostMs() / 1000.0; }});
            return -1;
        }
        // A page cannot fall back to a headless run: it would hold the page for good.
        if (app::BrowserDrivesFrames()) {
            app::PageFailed("This browser gives the game no WebGL 2 context");
            return 1;
        }
        engine::Log::Warning("No window could be opened: running headless");
        p.headless = true;
    }
#else
    if (!p.headless) engine::Log::Info("No window in this build: running headless");
    p.headless = true;
#endif
    return -1;
}

bool HeadlessFrame(Program& p) {
    if (p.frame >= p.frames || engine::Application::quitRequested()) return false;
    if (p.levelsToPlay && p.levelEnds.count >= p.levelsToPlay) return false;
    float dt = p.qa.FrameTime(kFrameTime);
    if (p.watch) {
        // The designer's edits arrive on the wall clock, so the game keeps to it too.
        if (p.frame == 0) p.watchStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(p.watchStart + std::chrono::duration<double>(double(p.frame) * kFrameTime));
        p.watch->Poll(*p.scene);
    }
    p.journal.BeforeFrame(p.frame);
    p.qa.BeforeTick(*p.scene, dt);
    p.scene->Tick(dt);
    p.qa.AfterTick(*p.scene, dt);
    p.levelEnds.Observe();
    if (!p.opts.runReport.empty()) p.report.AfterTick();
    ++p.frame;
    p.frameStats.Add(p.frame, dt * 1000.0, -1);
    if (p.opts.progress && p.frame % 60 == 0) PrintProgress(*p.scene);
    return true;
}

// One frame; false once the run is over.
bool Frame(Program& p) {
#ifdef AGESPRINT_WINDOW
    if (!p.headless) {
        bool more = p.window.Frame();
        if (p.window.frame() == 1 && !p.firstFrameTold) {
            p.firstFrameTold = true;
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStarted).count();
            engine::Log::Info("First frame drawn " + std::to_string(long(ms + 0.5)) + " ms after start");
            app::FirstFrameDrawn();
        }
        app::PageHostFrameDone();
        if (p.window.frame() > p.statsFrame) {
            p.statsFrame = p.window.frame();
            p.frameStats.Add(p.statsFrame, p.window.lastFrameMs(), p.window.lastFrameCostMs());
        }
        if (!more) p.rc = p.window.Close();
        return more;
    }
#endif
    return HeadlessFrame(p);
}

int Shutdown(Program& p) {
    if (p.headless) std::printf("Ran %ld frames (%.2f simulated seconds).\n", p.frame, p.scene->time().unscaledTime);
    if (p.opts.levels) std::printf("Levels played to their end: %d of %d.\n", p.levelEnds.count, *p.opts.levels);
    int rc = p.rc;
    p.frameStats.Close();
    p.qa.Finish();
    if (!p.opts.dumpState.empty() && !app::WriteStateDump(p.opts.dumpState)) rc = rc ? rc : 1;
    if (!p.opts.runReport.empty() && !p.report.Write(p.opts.runReport, p.seed, p.opts.skill)) rc = rc ? rc : 1;
    if (rc == 0 && p.qa.failures() > 0) rc = 3;
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    // The browser keeps the program alive between animation frames, so it outlives main.
    static Program program;
    int rc = Init(program, argc, argv);
    if (rc >= 0) return rc;
    if (!program.headless && app::BrowserDrivesFrames()) {
        app::RunInBrowser([] { return Frame(program); }, [] { return Shutdown(program); });
        return 0;
    }
    while (Frame(program)) {
#ifdef AGESPRINT_WINDOW
        if (!program.headless) program.window.Pace();
#endif
    }
    return Shutdown(program);
}
