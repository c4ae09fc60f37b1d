#pragma once
// The device around the game: screen, application state, quality, deep links, URLs and haptics.
// Each is a small static facade the window build (or QA, or a test) sets and the game reads;
// ResetForTests() puts each back to its start-up state.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Screen {
public:
    // Pixels of the game's view. Headless default is the portrait reference size, 1080×1920.
    static int width();
    static int height();
    static void SetSize(int width, int height);
    static float dpi();
    static void SetDpi(float dpi);
    static void ResetForTests();
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class RuntimePlatform { LinuxPlayer, WebGlPlayer, Android, IPhonePlayer };

class Application {
public:
    // Whether the internet can be reached now. A platform installs a source that asks the device
    // (the desktop window: a network interface up; the browser: its online flag); without one, or
    // after SetInternetReachability (QA's --offline, a test), the fixed value answers.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);
    static void SetReachabilitySource(std::function<NetworkReachability()> source);

    // -1 means the platform's default pace.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);
    static const char* PlatformName(RuntimePlatform p);  // "LinuxPlayer", "WebGLPlayer", ...
    static bool isMobilePlatform();
    static std::string version();

    // Language code of the device: "en", "ja", "ko", "zh_CN", "zh_TW", ... from LC_ALL, then
    // LC_MESSAGES, then LANG; "en" when none is set or the locale is C/POSIX.
    static std::string systemLanguage();
    static void SetSystemLanguage(std::string code);  // QA override; empty goes back to the environment
    static std::string LanguageFromLocale(const std::string& locale);

    // Recorded and logged as "Open URL: <url>". With the browser hand-off on (the window build),
    // http and https addresses also go to xdg-open as a single argument, never through a shell.
    static void OpenUrl(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();
    static void SetOpenUrlInBrowser(bool on);

    // Deep links: the link that opened (or last re-entered) the app, and an event for links that
    // arrive while it runs. A link pushed before anyone subscribed is just the launch link. Links
    // may carry secrets in their query, so only the scheme and host reach the log.
    static const std::string& absoluteUrl();
    static void PushDeepLink(const std::string& url);
    static int OnDeepLinkActivated(std::function<void(const std::string&)> fn);
    static void RemoveDeepLinkListener(int id);

    // Focus and pause: the window reports them; losing focus cancels touches. Listeners get the
    // new state (focus: true = focused; pause: true = paused).
    static bool isFocused();
    static void SetFocused(bool focused);
    static bool isPaused();
    static void SetPaused(bool paused);
    static int OnFocusChanged(std::function<void(bool)> fn);
    static int OnPauseChanged(std::function<void(bool)> fn);
    static void RemoveListener(int id);

    // The main loop ends after the frame in which Quit was asked.
    static void Quit();
    static bool quitRequested();

    static void ResetForTests();
};

// Three levels, 0 (low) to 2 (high). What each level changes is the renderer's business.
class QualitySettings {
public:
    static int level();
    static void SetLevel(int level);  // clamped to 0..2
    static int levelCount() { return 3; }
    static const char* LevelName(int level);
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static void ResetForTests();
};

// The desktop's own answer: reachable while a network interface other than loopback is up and
// running with an address. Cheap (one getifaddrs call). In the browser, which lists no
// interfaces, it answers reachable: the page installs navigator.onLine as the source instead.
NetworkReachability DesktopNetworkReachability();

class Handheld {
public:
    // A log line and a count on this build (no motor on a desktop).
    static void Vibrate();
    static int vibrateCount();
    static void ResetForTests();
};

// The device's calendar, for dates the game writes into the scene (a tombstone's years). A test
// or QA can fix the year so pictures and dumps do not depend on the day they are made.
class DeviceClock {
public:
    static int CurrentYear();
    static void SetYear(int year);  // 0: the device's own again
    static void ResetForTests() { SetYear(0); }
};

}  // namespace engine
