// The test programs' entry point: GoogleTest's, with one more kind of --gtest_filter pattern. A
// program holds the suites of a whole layer, so tests are also picked by where they are written:
// "@tests/game/core/" stands for every test defined under that folder, "@tests/screens/x.cpp" for
// one file's (paths from the source tree's root). CTest lists a folder's tests that way, runs a
// windowed file as one test under an X server of its own, and node runs one engine file a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifndef AGESPRINT_SOURCE_DIR
#define AGESPRINT_SOURCE_DIR ""
#endif

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        parts.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.emplace_back(text.substr(from));
    return parts;
}

// The source file of a test, from the tree's root when it lies inside it.
std::string_view SourceOf(const testing::TestInfo& test) {
    std::string_view file = test.file();
    const std::string_view root = AGESPRINT_SOURCE_DIR "/";
    if (root.size() > 1 && file.starts_with(root)) file.remove_prefix(root.size());
    return file;
}

// Replaces each "@path" pattern of a ':'-separated list by the full names of the tests written
// under that path; false (with a message) for a path no test is written under.
bool ExpandPlaces(std::string_view patterns, std::string& out) {
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (const std::string& pattern : Split(patterns, ':')) {
        if (pattern.empty()) continue;
        std::string expanded;
        if (pattern.front() != '@') {
            expanded = pattern;
        } else {
            const std::string_view place = std::string_view(pattern).substr(1);
            for (int s = 0; s < all.total_test_suite_count(); ++s) {
                const testing::TestSuite& suite = *all.GetTestSuite(s);
                for (int t = 0; t < suite.total_test_count(); ++t) {
                    const testing::TestInfo& test = *suite.GetTestInfo(t);
                    if (!SourceOf(test).starts_with(place)) continue;
                    if (!expanded.empty()) expanded += ':';
                    expanded += std::string(suite.name()) + "." + test.name();
                }
            }
            if (expanded.empty()) {
                std::fprintf(stderr, "--gtest_filter: no test is written under %s\n", pattern.c_str() + 1);
                return false;
            }
        }
        if (!out.empty() && out.back() != '-') out += ':';
        out += expanded;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string filter = GTEST_FLAG_GET(filter);
    if (filter.find('@') != std::string::npos) {
        // GoogleTest's filter: positive patterns, then optionally '-' and negative ones.
        const size_t dash = filter.find('-');
        std::string expanded;
        if (!ExpandPlaces(std::string_view(filter).substr(0, dash), expanded)) return 1;
        if (dash != std::string::npos) {
            expanded += '-';
            if (!ExpandPlaces(std::string_view(filter).substr(dash + 1), expanded)) return 1;
        }
        GTEST_FLAG_SET(filter, expanded);
    }
    const int result = RUN_ALL_TESTS();
    // A filter that picks nothing is a name gone stale (a renamed test, a moved file), not a pass.
    if (result == 0 && !GTEST_FLAG_GET(list_tests) && filter != "*" && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "--gtest_filter=%s: no test matches\n", filter.c_str());
        return 1;
    }
    return result;
}
