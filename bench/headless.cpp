// How much faster than real time the game plays headless: the program itself, as QA and the
// balance tool run it (`agesprint --headless --autoplay --seconds 600 --seed 1` on the shipped
// data, a fresh save), best of three runs. Last line: headless_realtime_factor = simulated seconds
// per second of wall time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#ifndef AGESPRINT_BUILD_DIR
#define AGESPRINT_BUILD_DIR "build"
#endif

int main() {
    namespace fs = std::filesystem;
    const fs::path program = fs::path(AGESPRINT_BUILD_DIR) / "app" / "agesprint";
    const fs::path save = fs::temp_directory_path() / ("agesprint_headless_bench_" + std::to_string(::getpid()));
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(save);
        const std::string cmd = "'" + program.string() + "' --headless --autoplay --seconds 600 --seed 1 --data '" +
                                std::string(AGESPRINT_DATA_DIR) + "' --save '" + save.string() + "' > /dev/null 2>&1";
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) {
            std::fprintf(stderr, "%s exited with %d\n", program.c_str(), rc);
            return 1;
        }
        std::printf("run %d: 600 simulated seconds in %.3f s\n", run + 1, wall);
        if (wall < best) best = wall;
    }
    fs::remove_all(save);
    std::printf("headless_realtime_factor %.1f\n", 600.0 / best);
    return 0;
}
