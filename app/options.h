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
    std::optional<int> frames;      // stop after this many frames
    std::optional<double> seconds;  // stop after this much simulated time
    std::string dataDir = "data";
    std::string saveDir;            // empty: the user's data folder
    std::optional<uint64_t> seed;
    std::string screenshot;         // PNG written at the last frame
    std::vector<std::string> rest;  // options later layers read (level, cohort, lang, script, ...)
};

// Parses argv; on a bad option prints what is wrong and the usage and returns nullopt.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
std::string Usage();

}  // namespace app
