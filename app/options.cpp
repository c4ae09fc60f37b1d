#include "app/options.h"

#include <charconv>

namespace app {

namespace {
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

std::string Usage() {
    return "Usage: agesprint [options]\n"
           "  --headless            run without a window on the simulated clock\n"
           "  --frames N            stop after N frames (1/60 s each when headless)\n"
           "  --seconds S           stop after S simulated seconds\n"
           "  --progress            print progress lines while running headless\n"
           "  --autoplay            let the bot play\n"
           "  --data DIR            data folder (levels, settings, locale)\n"
           "  --save DIR            folder of the save file (default: $XDG_DATA_HOME/agesprint)\n"
           "  --seed N              seed of the game's random generator\n"
           "  --cohort NAME         the player's cohort (\"\" for none)\n"
           "  --lang CODE           language (EN, ES, JA, KO, ZH-CN, ZH-TW, ...)\n"
           "  --level N             set the saved level to N before the game starts\n"
           "  --ads MODE            adverts: watch, close or unavailable\n"
           "  --script FILE         run a QA script (JSON array of timed steps)\n"
           "  --record FILE         record the input of this run\n"
           "  --replay FILE         play back a recorded run\n"
           "  --dump-state FILE     write the game state as JSON when the run ends\n"
           "  --screenshot FILE     write a PNG of the last frame (with --frames N)\n"
           "  --window WxH          window size in pixels (default 540x960, portrait)\n"
           "  --fullscreen          start in fullscreen (F11 toggles, Esc leaves)\n"
           "  --verbose             also print debug lines (each haptic pulse, ...)\n"
           "  --help                this text\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options o;
    auto fail = [&](const std::string& msg) -> std::optional<Options> {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--progress") o.progress = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") return fail("");
        else if (a == "--frames") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number of frames");
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0) return fail("--seconds needs a number of seconds");
            o.seconds = s;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
            o.seed = s;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--level needs a level number of 1 or more");
            o.level = n;
        } else if (a == "--cohort") {
            if (!value(v)) return fail("--cohort needs a cohort name (\"\" for none)");
            o.cohort = v;
        } else if (a == "--ads") {
            if (!value(o.ads) || (o.ads != "watch" && o.ads != "close" && o.ads != "unavailable"))
                return fail("--ads needs watch, close or unavailable");
        } else if (a == "--lang") {
            if (!value(o.lang)) return fail("--lang needs a language code");
        } else if (a == "--data") {
            if (!value(o.dataDir)) return fail("--data needs a folder");
        } else if (a == "--save") {
            if (!value(o.saveDir)) return fail("--save needs a folder");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a file name");
        } else if (a == "--window") {
            size_t x = std::string::npos;
            int w = 0, h = 0;
            if (!value(v) || (x = v.find('x')) == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64)
                return fail("--window needs a size in pixels such as 1280x720 (at least 64x64)");
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--dump-state") {
            if (!value(o.dumpState)) return fail("--dump-state needs a file name");
        } else if (a == "--script") {
            if (!value(o.script)) return fail("--script needs a file name");
        } else if (a == "--record") {
            if (!value(o.record)) return fail("--record needs a file name");
        } else if (a == "--replay") {
            if (!value(o.replay)) return fail("--replay needs a file name");
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    if (!o.record.empty() && !o.replay.empty()) return fail("--record and --replay cannot be used together");
    return o;
}

}  // namespace app
