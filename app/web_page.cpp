#include "app/web_page.h"

#include <cstdlib>
#include <string>

#include "engine/platform.h"

#ifdef AGESPRINT_BROWSER
#include <emscripten.h>

#include "app/state_dump.h"
#include "engine/scene.h"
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

#endif

}  // namespace app

#ifdef AGESPRINT_BROWSER
// Asked by the page (and by the browser check): the state dump, plus the quality level in force
// and whether the game is paused (as it is while the page is hidden).
extern "C" EMSCRIPTEN_KEEPALIVE const char* agesprint_state() {
    static std::string text;
    nlohmann::json s = app::DumpState();
    s["qualityLevel"] = engine::QualitySettings::level();
    s["screen"] = {engine::Screen::width(), engine::Screen::height()};
    s["paused"] = engine::Application::isPaused();
    text = s.dump();
    return text.c_str();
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
        engine::UIRect r = rect->ScreenRect();
        text = nlohmann::json{{"x", r.min.x}, {"y", r.min.y}, {"width", r.width()}, {"height", r.height()}}.dump();
        break;
    }
    return text.c_str();
}
#endif
