#pragma once
// Windowed benchmarks on a machine with no screen: without DISPLAY the program starts itself again
// inside a virtual one (xvfb-run) with Mesa's software rasteriser.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

inline void ReexecUnderXvfb(int argc, char** argv, const char* screen) {
    if (std::getenv("DISPLAY") || std::getenv("AGESPRINT_BENCH_NO_XVFB")) return;
    setenv("AGESPRINT_BENCH_NO_XVFB", "1", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::string screenArg = std::string("-screen 0 ") + screen;
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               screenArg.data()};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "No DISPLAY and xvfb-run could not be started\n");
}

}  // namespace bench
