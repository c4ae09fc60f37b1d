/*
 * Checks the command line parser and the check of the data folder, mostly by giving them bad input
 * and looking for part of the message. Parse turns a list of words into the argument count and
 * pointers a main function gets, so cases can be written as plain strings. Refused input sits in
 * tables, and the accepted values are tested after them.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Adds a program name because the first argument is not a flag. The pointers aim into this
// function's own copy of the words, so they are good only during the call.
std::optional<app::Options> Parse(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "agesprint");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::ParseOptions(int(argv.size()), argv.data(), error);
}

}  // namespace

TEST(Options, NumberFlagsOutsideTheirRangeAreRefusedWithTheRange) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // part of the error
    };
    // Some values sit one step outside a limit, others far beyond it. The refused seed is one more
    // than 64 unsigned bits can hold. A nan compares false with every number, so a range check
    // that only asks for "below 0 or above 1000000" would let it through.
    const Case cases[] = {
        {{"--level", "2147483647"}, "from 1 to 1000000"},  // would overflow at the next win
        {{"--level", "0"}, "from 1 to 1000000"},
        {{"--level", "3x"}, "from 1 to 1000000"},
        {{"--seconds", "nan"}, "from 0 to 1000000"},
        {{"--seconds", "inf"}, "from 0 to 1000000"},
        {{"--seconds", "1e300"}, "from 0 to 1000000"},
        {{"--seconds", "-1"}, "from 0 to 1000000"},
        {{"--frames", "99999999999"}, "from 0 to 100000000"},
        {{"--quality", "3"}, "from 0 to 2"},
        {{"--quality", "high"}, "from 0 to 2"},
        {{"--seed", "18446744073709551616"}, "0 to 18446744073709551615"},
        {{"--autoplay", "--replay", "run.jsonl"}, "cannot be used together"},
        {{"--ads", "sometimes"}, "rewarded:MODE and interstitial:MODE"},
        {{"--ads", "rewarded:close,banner:watch"}, "rewarded:MODE and interstitial:MODE"},
        {{"--autoplay", "--levels", "0"}, "from 1 to 1000000"},
        {{"--levels", "3"}, "needs --autoplay"},  // without the bot no level would ever end
        {{"--watch", "--record", "run.jsonl"}, "--watch cannot be used with --record or --replay"},  // edits are not recorded
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.args[0] << " " << c.args.back();
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    // The limits themselves are allowed: the seed here is the largest 64-bit value, one less than
    // the refused one.
    auto o = Parse({"--level", "1000000", "--seconds", "1e6", "--frames", "0", "--seed", "18446744073709551615", "--quality", "0"},
                   &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(*o->level, 1000000);
    EXPECT_EQ(*o->quality, 0);
    EXPECT_EQ(*o->seconds, 1e6);
    // A bare mode, both kinds of ad with a mode each, and one kind alone are all accepted.
    for (const char* ads : {"close", "rewarded:close,interstitial:unavailable", "interstitial:watch"})
        EXPECT_TRUE(Parse({"--ads", ads}, &error)) << ads << ": " << error;
}

TEST(Options, AMissingOrEmptyDataFolderIsNamed) {
    namespace fs = std::filesystem;
    // The process number keeps two runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("agesprint-data-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    std::ofstream(root / "file") << "x";
    fs::create_directories(root / "good" / "levels");
    fs::create_directories(root / "good" / "settings");
    const std::pair<fs::path, const char*> bad[] = {
        {root / "missing", "does not exist"},
        {root / "file", "is not a folder"},
        {root / "empty", "no readable levels folder"},
    };
    for (const auto& [dir, message] : bad) {
        std::string error;
        EXPECT_FALSE(app::CheckDataDir(dir.string(), &error));
        // The error has to name the folder as well as the reason.
        EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::string error;
    // Two empty folders, levels and settings, are enough to pass, so files inside them are not
    // required here.
    EXPECT_TRUE(app::CheckDataDir((root / "good").string(), &error)) << error;
    EXPECT_TRUE(app::CheckDataDir(AGESPRINT_DATA_DIR, &error)) << error;
    fs::remove_all(root);
}
