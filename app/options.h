#pragma once
// Command-line options of the agesprint program, shared by the headless runner and the window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool progress = false;   // print a progress line every simulated second (headless)
    bool autoplay = false;
    bool autoplayBuys = false;
    std::string skill;              // the bot's skill (settings/balance.json); empty: the plain bot
    std::string runReport;          // JSON summary of the first run played, written at the end
    std::optional<int> frames;      // stop after this many frames
    std::optional<double> seconds;  // stop after this much simulated time
    std::optional<int> levels;      // with autoplay: stop once this many levels were won or lost
    std::string dataDir = "data";
    std::string saveDir;            // empty: the user's data folder
    std::optional<uint64_t> seed;
    std::string screenshot;         // PNG written at the last frame
    std::optional<std::string> cohort;  // the player's cohort for this run ("" = none)
    std::string lang;               // language code; empty: the system's
    std::optional<int> level;       // saved "Level" set before the game starts
    std::optional<int> coins;       // saved "Coins" set before the game starts
    std::optional<int> quality;     // saved quality level (0 to 2) set before the game starts
    std::string dumpState;          // JSON state dump written when the run ends
    std::string frameStats;         // every frame's time and the quality in force, as CSV
    std::string script;             // QA script: a JSON array of timed steps
    std::string record;             // input recording written while playing
    std::string replay;             // input recording played back
    std::string ads;                // "watch", "close", "unavailable", or per kind ("rewarded:close,..."); empty: from the settings
    bool offline = false;           // the device has no internet (whatever the settings say)
    std::string openUrl;            // the link the game was opened with ("agesprint://...")
    bool verbose = false;           // print debug lines too (every haptic pulse, simulated services)
    int windowWidth = 0, windowHeight = 0;  // 0: the portrait default
    bool fullscreen = false;
    bool watch = false;  // rebuild the level when its layout or settings files are saved
};

// Ranges of the number flags: a level far below int's end so that the game's own count never
// overflows, and run lengths no one waits for.
constexpr int kMaxLevel = 1000000;
constexpr int kMaxCoins = 1000000000;
constexpr int kMaxFrames = 100000000;
constexpr double kMaxSeconds = 1000000.0;

// Parses argv; on a bad option prints what is wrong and the usage and returns nullopt.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
std::string Usage();

// The data folder exists and holds readable levels and settings folders; else `error` says why.
bool CheckDataDir(const std::string& dir, std::string* error);

}  // namespace app
