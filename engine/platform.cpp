/*
 * Keeps process-wide device state in one function-local struct per group plus two plain globals,
 * which the static getters and setters read and write. Focus, pause and deep-link changes store
 * the new value first, then call the listeners synchronously on the caller's thread. Opening an
 * address records and logs it before deciding whether a browser gets it. No lock guards any of
 * this, so calls belong on one thread; the one extra thread only reaps the spawned browser
 * launcher and touches none of the state. A reset assigns a fresh struct, which also drops the
 * listeners a group holds.
 */
#include "engine/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#if !defined(__EMSCRIPTEN__)
#include <ifaddrs.h>
#include <net/if.h>
#endif

#include <thread>

// POSIX leaves this declaration to the program; the spawned process is given this environment
// unchanged.
extern char** environ;
#endif

#include "engine/input.h"
#include "engine/log.h"

namespace engine {
namespace {

struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 326.f;
};
// Built on first use, so code running during static initialization in another source file still
// finds a constructed object. App() and Q() rely on the same rule.
ScreenState& Scr() {
    static ScreenState s;
    return s;
}

RuntimePlatform DefaultPlatform() {
#ifdef __EMSCRIPTEN__
    return RuntimePlatform::WebGlPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

struct AppState {
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // While set, this wins over the fixed value above; empty means the fixed value answers.
    std::function<NetworkReachability()> reachabilitySource;
    int targetFrameRate = -1;
    RuntimePlatform platform = DefaultPlatform();
    std::string languageOverride;
    std::vector<std::string> openedUrls;
    bool urlToBrowser = false;
    std::string absoluteUrl;
    std::map<int, std::function<void(const std::string&)>> deepLinkListeners;
    std::map<int, std::function<void(bool)>> focusListeners;
    std::map<int, std::function<void(bool)>> pauseListeners;
    // One counter numbers the listeners of all three maps, so an id is never in two of them and
    // RemoveListener can erase it from each. A reset starts again at 1, so ids from before it must
    // not be used afterwards.
    int nextListener = 1;
    bool focused = true;
    bool paused = false;
    bool quit = false;
};
AppState& App() {
    static AppState s;
    return s;
}

struct QualityState {
    int level = 2;
    int vSyncCount = 1;
};
QualityState& Q() {
    static QualityState s;
    return s;
}

int g_vibrations = 0;
constexpr size_t kMaxRecordedUrls = 64;

bool IsWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

#ifdef __EMSCRIPTEN__
// In a page: a new tab, without a handle back to the game's page. Under node there is no browser.
// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
    if (typeof window === 'undefined' || !window.open) return 0;
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
});
// clang-format on

void LaunchBrowser(const std::string& url) {
    if (!OpenInNewTab(url.c_str())) Log::Warning("Open URL: no browser to hand the address to");
}
#else
// Hands an address to the desktop's browser. posix_spawnp passes it as one argv entry, so no
// character of the address can reach a shell.
void LaunchBrowser(const std::string& url) {
    // argv wants writable char pointers, so the name and the address are copied into local
    // strings, which outlive the spawn call.
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number directly, with 0 for success, rather than -1 and errno.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("Open URL: could not start xdg-open");
        return;
    }
    // Reap it off the main thread: xdg-open returns quickly, but a wait here could stall a frame.
    std::thread([pid] {
        // pid is captured by value because this thread can outlive the function. Without the wait,
        // each opened address would leave a zombie process until the game exits.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}
#endif

// A link may carry a reward token anywhere after its host: the log gets the scheme and the host
// when both are plain words, and the length, never the rest.
std::string DeepLinkSummary(const std::string& url) {
    // Letters only, at most 16: a token with a digit, dot or dash in the host's place fails and is
    // logged as "?".
    auto word = [](const std::string& w) {
        return !w.empty() && w.size() <= 16 && std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isalpha(c); });
    };
    std::string kind = "link";
    if (size_t sep = url.find("://"); sep != std::string::npos) {
        std::string scheme = url.substr(0, sep);
        size_t hostEnd = url.find_first_of("/?#=", sep + 3);
        std::string host = url.substr(sep + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - sep - 3);
        if (word(scheme)) kind = scheme + "://" + (word(host) ? host : "?");
    }
    return kind + " (" + std::to_string(url.size()) + " characters)";
}

// An address the game opens (the survey's) can carry the player's token in its query: the log
// gets the address up to it and the query's length.
std::string AddressSummary(const std::string& url) {
    const size_t query = url.find_first_of("?#");
    std::string out = Log::Quote(std::string_view(url).substr(0, query), 96);
    if (query != std::string::npos) out += " and a query of " + std::to_string(url.size() - query) + " characters";
    return out;
}

// Calls listeners in id order, which is subscription order. Because of the copy, one removed
// during the round is still called in it, and one added waits for the next. Arguments are passed
// as lvalues, not forwarded, since a moved-from value would reach the second listener.
template <class F, class... A>
void Notify(const std::map<int, F>& listeners, A&&... args) {
    // A listener may unsubscribe itself; iterate over a copy.
    auto copy = listeners;
    for (auto& [id, fn] : copy)
        if (fn) fn(args...);
}

}  // namespace

int Screen::width() { return Scr().width; }
int Screen::height() { return Scr().height; }
void Screen::SetSize(int width, int height) {
    // At least one pixel each way, so a ratio of width to height stays defined when a window
    // reports 0.
    Scr().width = std::max(1, width);
    Scr().height = std::max(1, height);
}
float Screen::dpi() { return Scr().dpi; }
void Screen::SetDpi(float dpi) { Scr().dpi = dpi; }
void Screen::ResetForTests() { Scr() = ScreenState{}; }

NetworkReachability Application::internetReachability() {
    return App().reachabilitySource ? App().reachabilitySource() : App().reachability;
}
void Application::SetInternetReachability(NetworkReachability r) {
    // An installed source would otherwise keep answering and hide the fixed value.
    App().reachabilitySource = nullptr;
    App().reachability = r;
}
void Application::SetReachabilitySource(std::function<NetworkReachability()> source) {
    App().reachabilitySource = std::move(source);
}

NetworkReachability DesktopNetworkReachability() {
#if defined(__EMSCRIPTEN__)
    // A page sees no interfaces; the browser's online flag is its source (SetReachabilitySource).
    return NetworkReachability::ReachableViaLocalAreaNetwork;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        // ifa_addr may be null for an interface without an address. The first match ends the loop,
        // and the list is freed once on either outcome.
        up = a->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#endif
}
int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }
RuntimePlatform Application::platform() { return App().platform; }
void Application::SetPlatform(RuntimePlatform p) { App().platform = p; }
const char* Application::PlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::WebGlPlayer: return "WebGLPlayer";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    }
    return "Unknown";
}
bool Application::isMobilePlatform() {
    return App().platform == RuntimePlatform::Android || App().platform == RuntimePlatform::IPhonePlayer;
}
std::string Application::version() { return "1.0.0"; }

std::string Application::LanguageFromLocale(const std::string& locale) {
    // "ja_JP.UTF-8" -> "ja"; Chinese keeps its region because the script differs by region.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    // The encoding is already cut off here, so "C.UTF-8" also gives "en".
    if (base.empty() || base == "C" || base == "POSIX") return "en";
    std::string lang = base.substr(0, base.find_first_of("_-"));
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lang.empty()) return "en";
    if (lang == "zh") {
        // The size check keeps substr(3) from throwing on a bare "zh". "zh_TW" gives "TW" and
        // "zh-Hant" gives "HANT", both traditional; a missing or other region falls to "zh_CN".
        std::string region = base.size() > 3 ? base.substr(3) : "";
        std::transform(region.begin(), region.end(), region.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        bool traditional = region == "TW" || region == "HK" || region == "MO" || region == "HANT";
        return traditional ? "zh_TW" : "zh_CN";
    }
    return lang;
}

std::string Application::systemLanguage() {
    if (!App().languageOverride.empty()) return App().languageOverride;
    // The first non-empty variable decides, even when it yields the fallback: LC_ALL=C with
    // LANG=ja_JP.UTF-8 gives "en". A variable set to nothing counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LanguageFromLocale(v);
    }
    return "en";
}
void Application::SetSystemLanguage(std::string code) { App().languageOverride = std::move(code); }

void Application::OpenUrl(const std::string& url) {
    auto& a = App();
    // The list keeps the latest 64 addresses, dropping the oldest, so references into it don't
    // survive another OpenUrl.
    if (a.openedUrls.size() >= kMaxRecordedUrls) a.openedUrls.erase(a.openedUrls.begin());
    a.openedUrls.push_back(url);
    Log::Info("Open URL: " + AddressSummary(url));
    if (!a.urlToBrowser) return;
    if (IsWebAddress(url))
        LaunchBrowser(url);
    else
        Log::Warning("Open URL: only http and https addresses go to the browser");
}
const std::vector<std::string>& Application::OpenedUrls() { return App().openedUrls; }
void Application::SetOpenUrlInBrowser(bool on) { App().urlToBrowser = on; }

const std::string& Application::absoluteUrl() { return App().absoluteUrl; }
void Application::PushDeepLink(const std::string& url) {
    // Stored before the listeners run, so code that subscribes later can still read the link from
    // absoluteUrl(). Pushing the same link twice notifies twice, unlike focus and pause.
    App().absoluteUrl = url;
    Log::Info("Deep link: " + DeepLinkSummary(url));
    Notify(App().deepLinkListeners, url);
}
int Application::OnDeepLinkActivated(std::function<void(const std::string&)> fn) {
    int id = App().nextListener++;
    App().deepLinkListeners[id] = std::move(fn);
    return id;
}
void Application::RemoveDeepLinkListener(int id) { App().deepLinkListeners.erase(id); }

bool Application::isFocused() { return App().focused; }
void Application::SetFocused(bool focused) {
    // A repeated report of the same state is ignored, so listeners hear only real changes.
    if (App().focused == focused) return;
    App().focused = focused;
    // Touches are cancelled before the listeners run, so they see input already cleared.
    if (!focused) Input::CancelAll();
    Notify(App().focusListeners, focused);
}
bool Application::isPaused() { return App().paused; }
void Application::SetPaused(bool paused) {
    if (App().paused == paused) return;
    App().paused = paused;
    Notify(App().pauseListeners, paused);
}
int Application::OnFocusChanged(std::function<void(bool)> fn) {
    int id = App().nextListener++;
    App().focusListeners[id] = std::move(fn);
    return id;
}
int Application::OnPauseChanged(std::function<void(bool)> fn) {
    int id = App().nextListener++;
    App().pauseListeners[id] = std::move(fn);
    return id;
}
void Application::RemoveListener(int id) {
    App().focusListeners.erase(id);
    App().pauseListeners.erase(id);
    App().deepLinkListeners.erase(id);
}

void Application::Quit() {
    // Only the first request is logged; the flag then stays set until a reset.
    if (!App().quit) Log::Info("Application quit requested");
    App().quit = true;
}
bool Application::quitRequested() { return App().quit; }
void Application::ResetForTests() { App() = AppState{}; }

int QualitySettings::level() { return Q().level; }
// Out-of-range levels land on the nearest end: -1 becomes 0 and 7 becomes 2.
void QualitySettings::SetLevel(int level) { Q().level = std::clamp(level, 0, levelCount() - 1); }
const char* QualitySettings::LevelName(int level) {
    static const char* names[] = {"Low", "Medium", "High"};
    // The bound 2 is the last index of names and has to change along with that table and
    // levelCount().
    return names[std::clamp(level, 0, 2)];
}
int QualitySettings::vSyncCount() { return Q().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { Q().vSyncCount = std::max(0, count); }
void QualitySettings::ResetForTests() { Q() = QualityState{}; }

void Handheld::Vibrate() {
    ++g_vibrations;
    Log::Info("Handheld vibrate");
}
int Handheld::vibrateCount() { return g_vibrations; }
void Handheld::ResetForTests() { g_vibrations = 0; }

namespace {
// 0 means no fixed year, so the clock is asked.
int g_fixedYear = 0;
}  // namespace

int DeviceClock::CurrentYear() {
    if (g_fixedYear) return g_fixedYear;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 125 means 2025.
    return local.tm_year + 1900;
}

void DeviceClock::SetYear(int year) { g_fixedYear = year; }

}  // namespace engine
