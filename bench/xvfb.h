#pragma once
// Windowed benchmarks on a machine with no screen: without DISPLAY the program starts itself again
// on an X server of its own (tests/support/with_xvfb.sh) with Mesa's software rasteriser.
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
    std::string script = std::string(AGESPRINT_SOURCE_DIR) + "/tests/support/with_xvfb.sh";
    std::vector<char*> args = {const_cast<char*>("bash"), script.data(), const_cast<char*>("-s"),
                               const_cast<char*>(screen), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("bash", args.data());
    std::fprintf(stderr, "No DISPLAY and %s could not be started\n", script.c_str());
}

}  // namespace bench
