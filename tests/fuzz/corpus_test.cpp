// For builds without libFuzzer: each harness runs once over every file of its seed corpus and of
// its kept crashers, so both are checked by every ordinary test run. The harnesses are compiled
// into this program with their entry points renamed (tests.cmake lists them in
// AGESPRINT_FUZZ_HARNESSES); a crash or sanitizer report ends the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define AGESPRINT_FUZZ_HARNESS(name) extern "C" int AgesprintFuzz_##name(const uint8_t* data, size_t size);
AGESPRINT_FUZZ_HARNESSES
#undef AGESPRINT_FUZZ_HARNESS

namespace {

struct Harness {
    std::string name;
    int (*run)(const uint8_t* data, size_t size);
};

#define AGESPRINT_FUZZ_HARNESS(name) Harness{#name, AgesprintFuzz_##name},
const std::vector<Harness> kHarnesses = {AGESPRINT_FUZZ_HARNESSES};
#undef AGESPRINT_FUZZ_HARNESS

class FuzzCorpus : public testing::TestWithParam<Harness> {};

TEST_P(FuzzCorpus, EverySeedAndKeptCrasherRunsThrough) {
    namespace fs = std::filesystem;
    const Harness& harness = GetParam();
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(AGESPRINT_FUZZ_DIR) / folder / harness.name;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty()) << "no seed corpus for " << harness.name;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        harness.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs ran\n", files.size());
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzCorpus, testing::ValuesIn(kHarnesses),
                         [](const testing::TestParamInfo<Harness>& info) { return info.param.name; });

}  // namespace
