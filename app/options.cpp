/*
 * Turns the command line into an Options value and checks that the data folder can be used.
 * ParseOptions walks argv once, stops at the first bad argument with a message, and tests the
 * combinations of options only after the whole line is read, so their order does not matter. Most
 * number flags go through ParseInRange, which relies on ParseNumber to take a text only when the
 * whole of it is a number. CheckDataDir is a separate step that looks at the disk; ParseOptions
 * itself opens no file.
 */
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "engine/log.h"
#include "engine/numbers.h"
#include "game/services/local_brinekit.h"

namespace app {

namespace {
// Whole numbers and fractions take different readers, chosen at compile time by T. A false result
// says nothing about `out`: the integer branch may already have written to it, so callers must use
// it only after true.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        // The engine's own reader: the C++ library of the browser build has no floating-point from_chars.
        auto v = engine::ParseDouble(s);
        if (v) out = *v;
        return v.has_value();
    } else {
        // from_chars skips no blanks and takes no leading plus, and for an unsigned T no minus
        // either. It stops at the first character it cannot use, so `p == end` is what refuses a
        // tail: "12x" stores 12, stops at the x and returns false. An empty text fails through
        // `ec`.
        const char* end = s.data() + s.size();
        auto [p, ec] = std::from_chars(s.data(), end, out);
        return ec == std::errc() && p == end;
    }
}

// A number flag in [lo, hi]; from_chars refuses "nan", "inf", overflow and trailing junk.
template <class T>
bool ParseInRange(const std::string& s, T lo, T hi, T& out) {
    // Parsed into a local first, so `out` keeps its old value when the text is refused. T is
    // deduced from lo, hi and out together, so all three must have the same type: a double flag
    // needs 0.0 as its bound, not 0.
    T v{};
    if (!ParseNumber(s, v)) return false;
    // A NaN compares false with both bounds and would pass the range test below, so it has to be
    // caught here.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return false;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool IsAppLink(const std::string& s) {
    const std::string scheme = "agesprint://";
    if (s.size() < scheme.size()) return false;
    // Only the argument's letters are lowered, so `scheme` must stay in lower case. The cast
    // matters because tolower is undefined for a negative char, which a byte above 127 can be.
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != scheme[i]) return false;
    return true;
}
}  // namespace

// Returns true without touching `error`; on failure it writes there without a null test, so the
// pointer must be valid, unlike the one given to ParseOptions.
bool CheckDataDir(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    // The filesystem calls below take this code instead of throwing, so a missing or forbidden
    // folder becomes a message rather than an exception.
    std::error_code ec;
    const fs::path root(dir);
    if (!fs::is_directory(root, ec)) {
        *error = "data folder '" + dir + "' " + (fs::exists(root, ec) ? "is not a folder" : "does not exist") +
                 " (give the game's data folder with --data DIR)";
        return false;
    }
    // The game cannot run without its levels and settings; an empty or unreadable folder would
    // play empty tracks and save them as progress.
    for (const char* sub : {"levels", "settings"}) {
        // Making the iterator opens the folder, which proves that it exists and can be listed.
        // Nothing is read from it, so a levels folder with no files in it still passes.
        fs::directory_iterator it(root / sub, ec);
        if (ec) {
            *error = "data folder '" + dir + "' has no readable " + sub + " folder (" + ec.message() +
                     "); give the game's data folder with --data DIR";
            return false;
        }
    }
    return true;
}

// The ranges in this text are written out by hand, while the parser uses the kMax constants: a
// change of kMaxFrames, for instance, has to be repeated here.
std::string Usage() {
    return "Usage: agesprint [options]\n"
           "  --headless            run without a window on the simulated clock\n"
           "  --frames N            stop after N frames (1/60 s each when headless), 0 to 100000000\n"
           "  --seconds S           stop after S seconds of game time, 0 to 1000000\n"
           "  --progress            print progress lines while running headless\n"
           "  --autoplay            let the bot play\n"
           "  --levels N            with --autoplay: stop once N levels were won or lost (1 to 1000000)\n"
           "  --autoplay-buys       the bot also buys characters and upgrades with its coins\n"
           "  --skill NAME          the bot plays as this player (a skill of settings/balance.json)\n"
           "  --run-report FILE     write how the first run went (result, time, coins, age) as JSON\n"
           "  --data DIR            data folder (levels, settings, locale)\n"
           "  --save DIR            folder of the save file (default: $XDG_DATA_HOME/agesprint)\n"
           "  --seed N              seed of the game's random generator, 0 to 18446744073709551615\n"
           "  --cohort NAME         the player's cohort (\"\" for none)\n"
           "  --lang CODE           language (EN, ES, JA, KO, ZH-CN, ZH-TW, ...)\n"
           "  --level N             set the saved level to N (1 to 1000000) before the game starts\n"
           "  --coins N             set the saved coins to N (0 to 1000000000) before the game starts\n"
           "  --quality N           start at quality level N (0 low to 2 high), kept as the tuner keeps it\n"
           "  --ads MODE            adverts: watch, close or unavailable; or each kind apart,\n"
           "                        e.g. rewarded:watch,interstitial:unavailable\n"
           "  --script FILE         run a QA script (JSON array of timed steps)\n"
           "  --record FILE         record the input of this run\n"
           "  --replay FILE         play back a recorded run\n"
           "  --dump-state FILE     write the game state as JSON when the run ends\n"
           "  --screenshot FILE     write a PNG of the last frame (with --frames N)\n"
           "  --frame-stats FILE    write every frame's time and the quality level in force (CSV)\n"
           "  --offline             play as a device without internet\n"
           "  --open-url URL        open the game with a link (also: agesprint agesprint://...)\n"
           "  --window WxH          window size in pixels (default 540x960, portrait)\n"
           "  --fullscreen          start in fullscreen (F11 toggles, Esc leaves)\n"
           "  --verbose             also print debug lines (each haptic pulse, ...)\n"
           "  --watch               build the level again whenever its layout or settings files are saved;\n"
           "                        runs until stopped unless given a length\n"
           "  --help                this text\n";
}

// An option given twice keeps its last value. Nothing is printed here: the caller gets nullopt and
// the message, and an empty message means that help was asked for.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options o;
    // Stores the message when the caller wants one and returns the empty result, so each refusal
    // is a single return. Help uses it with an empty text, which tells it apart from a mistake.
    auto fail = [&](const std::string& msg) -> std::optional<Options> {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. It is taken whatever it looks like, an empty text included. With no
        // argument left it returns false and leaves `out` alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--progress") o.progress = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--autoplay-buys") o.autoplay = o.autoplayBuys = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--watch") o.watch = true;
        else if (a == "--help" || a == "-h") return fail("");
        else if (a == "--frames") {
            int n = 0;
            // `value` must come first in the condition, since it fills the text that the range
            // check reads; the same order holds for the other flags.
            if (!value(v) || !ParseInRange(v, 0, kMaxFrames, n))
                return fail("--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames));
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            // The limit goes through long because to_string of a double would print 1000000.000000
            // in the message.
            if (!value(v) || !ParseInRange(v, 0.0, kMaxSeconds, s))
                return fail("--seconds needs a number of seconds from 0 to " + std::to_string(long(kMaxSeconds)));
            o.seconds = s;
        } else if (a == "--seed") {
            uint64_t s = 0;
            // Any uint64_t is a valid seed, so there is no range to check: from_chars itself
            // refuses a minus sign and anything above the type's maximum.
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number from 0 to 18446744073709551615");
            o.seed = s;
        } else if (a == "--levels") {
            int n = 0;
            if (!value(v) || !ParseInRange(v, 1, kMaxLevel, n))
                return fail("--levels needs a number of levels from 1 to " + std::to_string(kMaxLevel));
            o.levels = n;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v) || !ParseInRange(v, 1, kMaxLevel, n))
                return fail("--level needs a level number from 1 to " + std::to_string(kMaxLevel));
            o.level = n;
        } else if (a == "--coins") {
            int n = 0;
            if (!value(v) || !ParseInRange(v, 0, kMaxCoins, n))
                return fail("--coins needs a number of coins from 0 to " + std::to_string(kMaxCoins));
            o.coins = n;
        } else if (a == "--quality") {
            int n = 0;
            if (!value(v) || !ParseInRange(v, 0, 2, n)) return fail("--quality needs a quality level from 0 to 2");
            o.quality = n;
        } else if (a == "--cohort") {
            if (!value(v)) return fail("--cohort needs a cohort name (\"\" for none)");
            // Assigning even an empty text sets the optional, so "no cohort" stays different from
            // "not given", which lets a replay fill in the recorded one.
            o.cohort = v;
        } else if (a == "--ads") {
            // ParseAdModes only checks the text here; the option keeps the text itself, not the
            // parsed modes.
            if (!value(o.ads) || !game::ParseAdModes(o.ads))
                return fail("--ads needs watch, close or unavailable, or rewarded:MODE and interstitial:MODE joined by a comma");
        } else if (a == "--lang") {
            if (!value(o.lang)) return fail("--lang needs a language code");
        } else if (a == "--data") {
            if (!value(o.dataDir)) return fail("--data needs a folder");
        } else if (a == "--save") {
            if (!value(o.saveDir)) return fail("--save needs a folder");
        } else if (a == "--frame-stats") {
            if (!value(o.frameStats) || o.frameStats.empty()) return fail("--frame-stats needs a file name");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a file name");
        } else if (a == "--window") {
            size_t x = std::string::npos;
            int w = 0, h = 0;
            // Splits at the first small x: "1280x720" gives x = 4, then "1280" and "720". A second
            // x stays in the height and fails there as trailing text, so "1280x720x2" is refused.
            if (!value(v) || (x = v.find('x')) == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64)
                return fail("--window needs a size in pixels such as 1280x720 (at least 64x64)");
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--skill") {
            if (!value(o.skill) || o.skill.empty()) return fail("--skill needs a skill name from settings/balance.json");
        } else if (a == "--run-report") {
            if (!value(o.runReport)) return fail("--run-report needs a file name");
        } else if (a == "--dump-state") {
            if (!value(o.dumpState)) return fail("--dump-state needs a file name");
        } else if (a == "--script") {
            if (!value(o.script)) return fail("--script needs a file name");
        } else if (a == "--record") {
            if (!value(o.record)) return fail("--record needs a file name");
        } else if (a == "--replay") {
            if (!value(o.replay)) return fail("--replay needs a file name");
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--open-url") {
            if (!value(o.openUrl) || o.openUrl.empty()) return fail("--open-url needs a link");
        } else if (IsAppLink(a)) {
            // How the desktop hands a clicked link over: the link alone, as an argument.
            o.openUrl = a;
        } else {
            return fail("unknown argument " + engine::Log::Quote(a));
        }
    }
    // These checks look at the finished options, not at the flags as typed, so --levels is also
    // accepted with --autoplay-buys, which turns autoplay on.
    if (!o.record.empty() && !o.replay.empty()) return fail("--record and --replay cannot be used together");
    // The recording already holds every touch the bot made; a second bot would add its own.
    if (o.autoplay && !o.replay.empty()) return fail("--autoplay and --replay cannot be used together");
    if (o.levels && !o.autoplay) return fail("--levels counts the levels the bot plays: it needs --autoplay");
    // Edits are not in a recording: a watched run could not be played back as it went.
    if (o.watch && (!o.record.empty() || !o.replay.empty())) return fail("--watch cannot be used with --record or --replay");
    return o;
}

}  // namespace app
