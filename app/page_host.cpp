/*
 * Reports the game's progress to the web page around it and lets that page run advert breaks.
 * Level starts and ends go out at once, while gameplay and loading changes are found by Report,
 * which compares the state after a frame with what it last sent. A break stays in m_breaks from
 * RunAdvert until the page answers with its id through agesprint_advert_done. Outside the browser
 * build the public functions are empty.
 */
#include "app/page_host.h"

#ifdef AGESPRINT_BROWSER
#include <emscripten.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/services/local_brinekit.h"
#endif

namespace app {

#ifdef AGESPRINT_BROWSER
namespace {

// clang-format off
EM_JS(int, HostRunsAdverts, (int rewarded), { return Module.host && Module.host.runs(!!rewarded) ? 1 : 0; });
// Without a host on the page the event is dropped. The strings are read during the call, so Tell
// may pass the text of a temporary.
EM_JS(void, HostEvent, (const char* name, const char* detail), {
    if (Module.host) Module.host.event(UTF8ToString(name), JSON.parse(UTF8ToString(detail)));
});
// Does not test for Module.host as the two above do, so it relies on RunsAdverts having said yes.
EM_JS(void, HostAdvert, (int rewarded, const char* placement, int id), {
    Module.host.advert(!!rewarded, UTF8ToString(placement), id);
});
// clang-format on

void Tell(const char* name, const nlohmann::json& detail = nlohmann::json::object()) {
    HostEvent(name, detail.dump().c_str());
}

// The level as a number ("00007" is 7).
int LevelNumber(const std::string& fiveDigits) {
    // The test on `n` keeps the result inside int: after nine significant digits the rest are
    // ignored, so "1234567890" gives 123456789.
    int n = 0;
    for (char c : fiveDigits)
        if (c >= '0' && c <= '9' && n < 100000000) n = n * 10 + (c - '0');
    return n;
}

class PageHost final : public game::ServicesHost {
public:
    std::function<void(bool)> interrupt;
    bool menuShown = false;

    void GameStarted(const std::string& level) override { Tell("levelStart", {{"level", LevelNumber(level)}}); }
    void GameFinished(bool won, float score, const std::string& level) override {
        Tell("levelEnd", {{"level", LevelNumber(level)}, {"result", won ? "won" : "lost"}, {"score", score}});
    }
    bool RunsAdverts(bool rewarded) const override { return HostRunsAdverts(rewarded) != 0; }
    void RunAdvert(bool rewarded, const std::string& placement, std::function<void(bool)> done) override {
        const int id = ++m_nextBreak;
        // Stored before anything else, since Report sees a break through this map, and the page's
        // answer needs the entry.
        m_breaks[id] = std::move(done);
        Report();  // gameplay stops before the break starts
        if (interrupt) interrupt(true);
        HostAdvert(rewarded, placement.c_str(), id);
    }

    bool BreakRunning() const { return !m_breaks.empty(); }

    void EndBreak(int id, bool earned) {
        auto it = m_breaks.find(id);
        // An unknown id, or a second answer for the same break, is ignored.
        if (it == m_breaks.end()) return;
        std::function<void(bool)> done = std::move(it->second);
        // Removed before `done` runs, so a callback that starts another break finds the map in
        // order, and its interrupt(true) comes after the interrupt(false) here.
        m_breaks.erase(it);
        if (m_breaks.empty() && interrupt) interrupt(false);
        done(earned);
    }

    // Gameplay is a run under way with no break on; loading is over once the menu is on screen.
    void Report() {
        const game::GameManager* gm = game::GameManager::Instance();
        const bool playing = gm && gm->gameStarted && m_breaks.empty();
        // Only changes are sent. After a break, gameplayStart waits for the next Report.
        if (playing != m_playing) Tell(playing ? "gameplayStart" : "gameplayStop");
        m_playing = playing;
        if (menuShown && !m_loadingReported) {
            m_loadingReported = true;
            Tell("loadingFinished");
        }
    }

private:
    std::map<int, std::function<void(bool)>> m_breaks;
    int m_nextBreak = 0;
    bool m_playing = false;
    bool m_loadingReported = false;
};

PageHost g_host;

}  // namespace

void ConnectPageHost(game::LocalBrinekit& services, std::function<void(bool)> interrupt) {
    g_host.interrupt = std::move(interrupt);
    services.SetHost(&g_host);
    // The level builder ends in the main menu: the first time, the game has finished loading.
    game::FSMManager::onGamePhaseChanged.AddListener([](game::GamePhase, game::GamePhase now) {
        // Only raises a flag; loadingFinished goes out with the next Report.
        if (now == game::GamePhase::MAIN_MENU) g_host.menuShown = true;
    });
}

void PageHostFrameDone() { g_host.Report(); }
bool PageHostBreakRunning() { return g_host.BreakRunning(); }

#else

void ConnectPageHost(game::LocalBrinekit&, std::function<void(bool)>) {}
void PageHostFrameDone() {}
bool PageHostBreakRunning() { return false; }

#endif

}  // namespace app

#ifdef AGESPRINT_BROWSER
// The page's answer to a break: `earned` is 1 when a rewarded video was watched to the end.
extern "C" EMSCRIPTEN_KEEPALIVE void agesprint_advert_done(int id, int earned) { app::g_host.EndBreak(id, earned != 0); }
#endif
