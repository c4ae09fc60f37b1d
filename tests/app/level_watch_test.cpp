// The watched game as a designer uses it: the real program, headless with --watch, on a copy of the
// data whose play list is one small layout, dumping its state every tenth of a second while the
// test edits its files the ways editors save them.
#include "app/level_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// POSIX leaves it to the program to declare this variable; Start hands it to posix_spawn so that
// the game inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Found through the path the compiler saw for this source, so the source tree has to be in place
// when the test runs.
const fs::path kFixture = fs::path(__FILE__).parent_path() / "fixtures" / "WatchRun.json";
// In seconds of game time. An edit's effect can show up to one such step late, and the waits below
// include that delay.
constexpr double kDumpEvery = 0.1;

// A file that cannot be opened gives an empty string and no error, which Latest then treats as a
// dump that does not parse.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates and rewrites the same file, so a reader can catch it empty or in part. The stream
// closes on return, and by then the whole text has been handed over.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
}

// An element the dump does not mention counts as 0. The dump itself must hold `watch`, since
// reading a missing key of a const json is undefined; WaitFor checks for it before it asks its
// predicate.
int Count(const json& dump, const char* element) { return dump["watch"]["elements"].value(element, 0); }

// Each test gets its own folder, its own copy of the data and one game process. Start writes the
// dump script and spawns the game, WaitFor polls the numbered dumps through Latest, and the Save
// methods edit the layout in the copy, so the source data stays as it is. Start comes first,
// because until then there is neither a process nor a dump.
class WatchedGame : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(AGESPRINT_BUILD_DIR) / "level_watch" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Latest goes by file name alone, so dumps left by an earlier run would be taken for new
        // ones.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "dumps");
        m_data = m_dir / "data";
        fs::copy(AGESPRINT_DATA_DIR, m_data, fs::copy_options::recursive);
        m_layout = m_data / "levels" / "LevelsRedZone" / "WatchRun.json";
        // Without an overwrite option this throws if the file is already there, so the game's own
        // data must not have a layout of this name.
        fs::copy_file(kFixture, m_layout);
        json settings = json::parse(ReadText(m_data / "settings" / "game.json"));
        settings["gameManager"]["levelNamesRedZone"] = {"WatchRun"};
        WriteText(m_data / "settings" / "game.json", settings.dump(2));
    }

    // A failed ASSERT leaves a test with the game still running, and this ends and reaps it. The
    // check on m_pid matters after Finish has set it to -1, because kill with -1 signals every
    // process it may.
    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The game for `seconds` of game time (on the wall clock, as --watch keeps it).
    void Start(double seconds, std::vector<std::string> extra = {}) {
        json script = json::array();
        // Start(20) scripts dumps 1 to 199, at 0.1 to 19.9 seconds. Numbers begin at 1 and are
        // padded to five digits, and Latest has to build the same names.
        for (int i = 1; i * kDumpEvery < seconds; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "dumps/%05d.json", i);
            script.push_back({{"at", i * kDumpEvery}, {"dump", (m_dir / name).string()}});
        }
        WriteText(m_dir / "script.json", script.dump());
        std::vector<std::string> args = {std::string(AGESPRINT_BUILD_DIR) + "/app/agesprint",
                                         "--headless",
                                         "--watch",
                                         "--data",
                                         m_data.string(),
                                         "--save",
                                         (m_dir / "save").string(),
                                         "--seconds",
                                         std::to_string(seconds),
                                         "--script",
                                         (m_dir / "script.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers aim into the strings of `args`, so that list must be complete before this
        // point and outlive the spawn.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child carries these actions out in the order they were added. Standard output has to
        // be on the log before standard error is made a copy of it, or errors would go to the
        // test's own output.
        posix_spawn_file_actions_addopen(&actions, 1, (m_dir / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawn returns the error number itself, so 0 is the one good result.
        ASSERT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The newest dump that reads whole (the one being written may not yet).
    std::optional<json> Latest() {
        auto name = [&](int i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%05d.json", i);
            return m_dir / "dumps" / buf;
        };
        while (fs::exists(name(m_next))) ++m_next;
        // m_next is the first number not yet on disk, so the newest dump is the one before it. At
        // most three are tried: with m_next at 8, these are 7, 6 and 5.
        for (int i = m_next - 1; i >= 1 && i >= m_next - 3; --i) {
            // With exceptions turned off, an empty or half-written dump parses to a discarded
            // value and the loop falls back to the one before.
            json d = json::parse(ReadText(name(i)), nullptr, false);
            if (!d.is_discarded()) return d;
        }
        return std::nullopt;
    }

    // The first dump, from now on, that `holds`, waiting at most `seconds` of wall time.
    std::optional<json> WaitFor(const std::function<bool(const json&)>& holds, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            // Latest jumps to the newest dump, so a brief state can go unseen, and the dump may
            // date from just before the call. A predicate should therefore ask for something that
            // did not hold before the edit.
            if (auto d = Latest(); d && d->contains("watch") && holds(*d)) return d;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    // Waits for a track piece and a named phase, so that a test's edit comes after the first build
    // and not in the middle of it. It uses EXPECT because ASSERT returns without a value and does
    // not compile in a function that must return one.
    json Built() {
        auto d = WaitFor([](const json& d) { return Count(d, "TrackPiece") > 0 && d["phase"] != ""; }, 20);
        EXPECT_TRUE(d) << "the level was never built:\n" << ReadText(m_dir / "log.txt");
        return d.value_or(json::object());
    }

    // The fixture's layout with `pills` pills added.
    json Layout(int pills) {
        // Reads the fixture afresh each time, so pills do not add up over calls. Layout(3) puts
        // them at distances 40, 50 and 60.
        json doc = json::parse(ReadText(kFixture));
        for (int i = 0; i < pills; ++i) doc["elements"].push_back({{"template", "Pill"}, {"path", 0}, {"distance", 40 + 10 * i}});
        return doc;
    }
    // As an editor that writes the file where it is.
    void SaveInPlace(const json& doc) { WriteText(m_layout, doc.dump(2)); }
    // As an editor that writes a new file beside it and renames it over the old one.
    void SaveByRename(const json& doc) {
        // The rename swaps the files in one step, so the layout's name leads to the old text or
        // the new one and not to a part. The new file is in the same folder because a rename
        // cannot cross file systems.
        WriteText(m_layout.string() + ".swp", doc.dump(2));
        fs::rename(m_layout.string() + ".swp", m_layout);
    }

    // Blocks until the game ends, by its `--seconds` or by a signal sent beforehand. Death by a
    // signal is reported as shells do it, so SIGTERM, number 15, gives 143. Clearing m_pid keeps
    // TearDown from signalling a process number that may since belong to another program.
    int Finish() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path m_dir, m_data, m_layout;
    pid_t m_pid = -1;
    // Lowest dump number not yet seen on disk; it only rises, so each poll carries on where the
    // last one stopped.
    int m_next = 1;
};

TEST_F(WatchedGame, AnEditedLayoutIsBuiltAgainWithinASecond) {
    Start(20);
    const json before = Built();
    // The fixture has no pill, so a count of 1 later can only come from the edit.
    ASSERT_EQ(Count(before, "Pill"), 0);
    SaveInPlace(Layout(1));
    const auto saved = Clock::now();
    // Waits longer than the second allowed, so a slow rebuild fails below with its measured time
    // and not merely as a missing dump. That time covers noticing the save, building, the next
    // dump and the poll.
    const auto after = WaitFor([](const json& d) { return Count(d, "Pill") == 1; }, 5);
    ASSERT_TRUE(after) << ReadText(m_dir / "log.txt");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - saved).count(), 1.0);
    EXPECT_EQ((*after)["watch"]["rebuilds"], 1);
    EXPECT_EQ(Count(*after, "Cash"), 2) << "the rest of the level is built as before";
    EXPECT_TRUE((*after)["watch"]["problems"].empty());
    // Ending the game here saves waiting out its 20 seconds, and the log is read once the game no
    // longer writes to it.
    kill(m_pid, SIGTERM);
    Finish();
    EXPECT_NE(
        ReadText(m_dir / "log.txt").find("watch: WatchRun built again from levels/LevelsRedZone/WatchRun.json, from the start"),
        std::string::npos);
}

TEST_F(WatchedGame, ABrokenEditKeepsTheLastGoodLevelAndNamesWhereItIsWrong) {
    Start(20);
    Built();
    json broken = Layout(1);
    // The file stays valid JSON with a string where a number belongs, so the check of the field is
    // tested and not the parser.
    broken["elements"].back()["distance"] = "forty";
    SaveInPlace(broken);
    const auto refused = WaitFor([](const json& d) { return !d["watch"]["problems"].empty(); }, 5);
    ASSERT_TRUE(refused) << ReadText(m_dir / "log.txt");
    // The element and field, after the file and the line and column of the broken value.
    const std::string saved = ReadText(m_layout);
    const std::string line = std::to_string(1 + std::count(saved.begin(), saved.begin() + saved.find("\"forty\""), '\n'));
    const std::string problem = (*refused)["watch"]["problems"][0];
    // The line must match exactly, the column may be any number. Elements count from 0: the
    // fixture holds four, so the pill that Layout appends is elements[4].
    EXPECT_TRUE(std::regex_search(problem, std::regex(R"(^levels/LevelsRedZone/WatchRun\.json:)" + line +
                                                      R"(:\d+: .*elements\[4\] \(Pill\)\.distance: expected a number)")))
        << problem;
    EXPECT_EQ(Count(*refused, "Pill"), 0);
    EXPECT_EQ(Count(*refused, "Cash"), 2);
    EXPECT_EQ((*refused)["watch"]["rebuilds"], 0);
    EXPECT_NE(ReadText(m_dir / "log.txt").find(problem), std::string::npos) << "the terminal tells it too";

    // The mended file has to clear the problem and bring the pill in the same running game.
    SaveInPlace(Layout(1));
    const auto fixed = WaitFor([](const json& d) { return Count(d, "Pill") == 1; }, 5);
    ASSERT_TRUE(fixed) << ReadText(m_dir / "log.txt");
    EXPECT_TRUE((*fixed)["watch"]["problems"].empty());
}

TEST_F(WatchedGame, HalfWrittenDeletedAndRenamedFilesNeverStopTheGame) {
    Start(14);
    Built();
    const std::string whole = Layout(1).dump(2);
    struct Step {
        const char* what;
        std::function<void()> save;
        const char* problem;  // expected in the first problem; none: the level is built with `pills`
        int pills;
    };
    // The steps run in one game, each on what the last one left. The save by rename brings back
    // the deleted file, which the final step needs in order to move it aside. The pill counts 2
    // and 3 differ so that a dump from one step cannot pass for the next.
    const Step steps[] = {
        {"half written", [&] { WriteText(m_layout, whole.substr(0, whole.size() / 2)); }, "parse error", 0},
        {"deleted", [&] { fs::remove(m_layout); }, "WatchRun.json: no such file", 0},
        {"saved by rename", [&] { SaveByRename(Layout(2)); }, nullptr, 2},
        {"kept aside, then written anew",
         [&] {
             fs::rename(m_layout, m_layout.string() + "~");
             SaveInPlace(Layout(3));
         },
         nullptr, 3},
    };
    for (const Step& s : steps) {
        s.save();
        const auto d = WaitFor(
            [&](const json& d) {
                const json& problems = d["watch"]["problems"];
                if (s.problem) return !problems.empty() && problems[0].get<std::string>().find(s.problem) != std::string::npos;
                return problems.empty() && Count(d, "Pill") == s.pills;
            },
            5);
        // EXPECT lets the remaining steps run after a failure, and the cash is then checked only
        // if there is a dump.
        EXPECT_TRUE(d) << s.what << ":\n" << ReadText(m_dir / "log.txt");
        if (d) { EXPECT_EQ(Count(*d, "Cash"), 2) << s.what; }
    }
    // No signal is sent: the game must reach the end of its 14 seconds and exit with 0. A crash
    // would show as 128 plus the signal's number.
    EXPECT_EQ(Finish(), 0) << ReadText(m_dir / "log.txt");
}

TEST_F(WatchedGame, ARunUnderWayGoesOnFromItsCheckpoint) {
    Start(20, {"--autoplay"});
    // The edit waits until the runner is past 25 and the checkpoint past 0, so that going on from
    // the checkpoint can be told from starting over.
    const auto running = WaitFor(
        [](const json& d) {
            return d["phase"] == "GAME" && d["revive"]["distance"] > 0 && !d["runners"].empty() &&
                   d["runners"][0]["distanceTravelled"] > 25;
        },
        15);
    ASSERT_TRUE(running) << ReadText(m_dir / "log.txt");
    const float checkpoint = (*running)["revive"]["distance"];
    SaveInPlace(Layout(1));
    const auto again =
        WaitFor([](const json& d) { return d["watch"]["rebuilds"] == 1 && Count(d, "Pill") == 1 && !d["runners"].empty(); }, 5);
    ASSERT_TRUE(again) << ReadText(m_dir / "log.txt");
    const float distance = (*again)["runners"][0]["distanceTravelled"];
    // The two bounds belong together. With a checkpoint at 20 and the runner last seen at 27, say,
    // anything from 19.5 to just under 27 passes, while a start from 0 or a run that was never set
    // back fails.
    EXPECT_GE(distance, checkpoint - 0.5f) << "the runner starts again at its checkpoint, not at the start";
    EXPECT_LT(distance, (*running)["runners"][0]["distanceTravelled"].get<float>());
    kill(m_pid, SIGTERM);
    Finish();
    EXPECT_TRUE(
        std::regex_search(ReadText(m_dir / "log.txt"), std::regex("built again from .*, from the checkpoint at [0-9]+ m")));
}

TEST_F(WatchedGame, EditedSettingsBringTheGameBackFromItsFiles) {
    Start(20);
    Built();
    const fs::path track = m_data / "settings" / "track.json";
    json settings = json::parse(ReadText(track));
    settings["gate"]["tickTime"] = 0.05;
    WriteText(track, settings.dump(2));
    // A settings edit is counted in `sceneLoads`, not in `rebuilds`. Asking for a track piece as
    // well makes sure the level stands again after the load.
    const auto reloaded = WaitFor([](const json& d) { return d["watch"]["sceneLoads"] == 1 && Count(d, "TrackPiece") > 0; }, 5);
    ASSERT_TRUE(reloaded) << ReadText(m_dir / "log.txt");

    settings["gate"]["trackWidth"] = "wide";
    WriteText(track, settings.dump(2));
    const auto refused = WaitFor([](const json& d) { return !d["watch"]["problems"].empty(); }, 5);
    ASSERT_TRUE(refused) << ReadText(m_dir / "log.txt");
    EXPECT_NE((*refused)["watch"]["problems"][0].get<std::string>().find("settings/track.json"), std::string::npos);
    EXPECT_NE((*refused)["watch"]["problems"][0].get<std::string>().find("gate.trackWidth: expected a number"),
              std::string::npos);
    // The refused edit loads nothing, so the count stays at 1 and the mended file below makes it
    // 2.
    EXPECT_EQ((*refused)["watch"]["sceneLoads"], 1);
    EXPECT_EQ(Count(*refused, "Cash"), 2) << "the last good level runs on";

    settings["gate"]["trackWidth"] = 5.0;
    WriteText(track, settings.dump(2));
    EXPECT_TRUE(WaitFor([](const json& d) { return d["watch"]["sceneLoads"] == 2 && d["watch"]["problems"].empty(); }, 5))
        << ReadText(m_dir / "log.txt");
}

TEST(FileStamps, TellEverySaveApart) {
    const fs::path dir = fs::path(AGESPRINT_BUILD_DIR) / "level_watch" / "stamps";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "layout.json";
    // A missing file gives a stamp that says so, not an exception.
    EXPECT_FALSE(app::StampOf(file).exists);
    WriteText(file, "{}");
    const app::FileStamp first = app::StampOf(file);
    EXPECT_TRUE(first.exists);
    // The same length again within the clock's tick is still told apart by a rename's new file.
    WriteText(dir / "next.json", "[]");
    fs::rename(dir / "next.json", file);
    EXPECT_NE(app::StampOf(file), first);
}

}  // namespace
