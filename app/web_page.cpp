#include "app/web_page.h"

#include <cstdlib>
#include <string>

#include "engine/platform.h"

#ifdef AGESPRINT_BROWSER
#include <emscripten.h>

#include "app/page_host.h"
#include "app/state_dump.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/ui.h"
#endif

namespace app {

#ifdef AGESPRINT_BROWSER

namespace {

std::function<bool()> g_frame;
std::function<int()> g_shutdown;

void BrowserFrame() {
    if (g_frame && g_frame()) return;
    emscripten_cancel_main_loop();
    int rc = g_shutdown ? g_shutdown() : 0;
    g_frame = nullptr;
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, rc);
}

// clang-format off
EM_JS(int, PageIsPhone, (), {
    var coarse = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
    var touch = (navigator.maxTouchPoints || 0) > 0;
    return (coarse && touch) || /Android|iPhone|iPad|iPod|Mobile/i.test(navigator.userAgent) ? 1 : 0;
});
EM_JS(int, PageOnline, (), { return Module.online ? (Module.online() ? 1 : 0) : (navigator.onLine === false ? 0 : 1); });
EM_JS(void, PageFail, (const char* why), { if (Module.onGameFailed) Module.onGameFailed(UTF8ToString(why)); });
EM_JS(char*, PageSavesRefused, (), {
    var s = Module.saves ? Module.saves.status() : null;
    if (!s || s.kept) return 0;
    var text = s.reason || 'the browser keeps no storage for this page';
    var n = lengthBytesUTF8(text) + 1, at = _malloc(n);
    stringToUTF8(text, at, n);
    return at;
});
EM_JS(void, PageLog, (int level, const char* text), {
    var line = UTF8ToString(text);
    if (level === 0) console.debug(line);
    else if (level === 1) console.info(line);
    else if (level === 2) console.warn(line);
    else console.error(line);
});
// clang-format on

}  // namespace

bool HasDisplay() { return true; }

void ChooseStartQuality(bool) {
    if (PageIsPhone()) engine::QualitySettings::SetLevel(1);
}

bool BrowserDrivesFrames() { return true; }

void RunInBrowser(std::function<bool()> frame, std::function<int()> shutdown) {
    g_frame = std::move(frame);
    g_shutdown = std::move(shutdown);
    // 0 = at the display's own rate (requestAnimationFrame); main returns at once.
    emscripten_set_main_loop(BrowserFrame, 0, 0);
}

void FirstFrameDrawn() {
    EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
}

void PageFailed(const std::string& why) { PageFail(why.c_str()); }

engine::NetworkReachability DeviceNetworkReachability() {
    return PageOnline() ? engine::NetworkReachability::ReachableViaLocalAreaNetwork : engine::NetworkReachability::NotReachable;
}

bool SavesCanBeKept(std::string* why) {
    char* refused = PageSavesRefused();
    if (!refused) return true;
    if (why) *why = refused;
    std::free(refused);
    return false;
}

void RouteLogToPage() {
    engine::Log::SetEcho(false);
    engine::Log::SetVerbose(true);  // debug lines go to console.debug, which the console hides by default
    engine::Log::SetSink([](const engine::LogLine& l) { PageLog(static_cast<int>(l.level), l.text.c_str()); });
}

#else

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return false;  // node: the headless WebAssembly build
#else
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
#endif
}

void ChooseStartQuality(bool) {}
bool BrowserDrivesFrames() { return false; }
void RunInBrowser(std::function<bool()>, std::function<int()>) {}
void FirstFrameDrawn() {}
void PageFailed(const std::string&) {}
engine::NetworkReachability DeviceNetworkReachability() { return engine::DesktopNetworkReachability(); }
bool SavesCanBeKept(std::string*) { return true; }
void RouteLogToPage() {}

#endif

}  // namespace app

#ifdef AGESPRINT_BROWSER
// Asked by the page (and by the browser check): the state dump, plus the quality level in force,
// whether the game is paused (as while the page is hidden or the host runs an advert break) and
// silent, and whether its progress is kept.
extern "C" EMSCRIPTEN_KEEPALIVE const char* agesprint_state() {
    static std::string text;
    nlohmann::json s = app::DumpState();
    s["qualityLevel"] = engine::QualitySettings::level();
    s["screen"] = {engine::Screen::width(), engine::Screen::height()};
    s["advertBreak"] = app::PageHostBreakRunning();
    s["paused"] = engine::Application::isPaused() || app::PageHostBreakRunning();
    s["muted"] = engine::AudioListener::pause();
    const engine::Storage& store = engine::Storage::Get();
    s["storage"]["inMemory"] = store.InMemory();  // beside the dump's trouble and notice
    s["storage"]["kept"] = !store.InMemory();
    text = s.dump();
    return text.c_str();
}

// The browser stopped keeping the page's storage in the middle of a session: from now on the
// progress lives in memory (every row so far comes along), as when there was none at the start.
extern "C" EMSCRIPTEN_KEEPALIVE void agesprint_saves_lost() {
    engine::Storage& store = engine::Storage::Get();
    if (store.InMemory()) return;
    const std::vector<engine::StoredRow> save = store.Rows(engine::StoreTable::Save);
    const std::vector<engine::StoredRow> prefs = store.Rows(engine::StoreTable::Prefs);
    store.OpenInMemory(engine::StoreTrouble::Refused);  // the menu tells the player so
    for (auto [table, rows] : {std::pair{engine::StoreTable::Save, &save}, std::pair{engine::StoreTable::Prefs, &prefs}})
        for (const engine::StoredRow& r : *rows)
            if (r.key && r.type) store.Put(table, *r.key, *r.type, r.value);
    engine::Log::Warning("The browser stopped keeping this page's storage: progress is kept in memory for this session only");
}

// Where a visible, interactable button is, in screen pixels from the bottom-left; "null" when none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* agesprint_button(const char* name) {
    static std::string text;
    text = "null";
    engine::Scene* scene = engine::Scene::Active();
    if (!scene || !name) return text.c_str();
    for (engine::Button* b : scene->FindObjectsOfType<engine::Button>()) {
        if (b->gameObject()->name != name || !b->IsInteractable()) continue;
        engine::RectTransform* rect = b->GetComponent<engine::RectTransform>();
        if (!rect) continue;
        engine::UiRect r = rect->ScreenRect();
        text = nlohmann::json{{"x", r.min.x}, {"y", r.min.y}, {"width", r.width()}, {"height", r.height()}}.dump();
        break;
    }
    return text.c_str();
}
#endif
