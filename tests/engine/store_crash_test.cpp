// A save that returned must survive the process being killed right after it. A child process
// saves keys in a loop and reports each acknowledged save through a pipe; the parent kills it
// with SIGKILL mid-loop and checks every reported key on reopening the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SaveStore;
using engine::Storage;

namespace {

std::string Key(uint32_t i) { return "k" + std::to_string(i); }
int IntValue(uint32_t i) { return static_cast<int>(i) * 7 + 1; }
std::string TextValue(uint32_t i) { return "value " + std::to_string(i) + std::string(i % 50, '#'); }

// Child side: never returns, never runs the parent's test machinery or destructors.
[[noreturn]] void SaveUntilKilled(const fs::path& dir, int out) {
    Log::SetEcho(false);
    if (!Storage::Get().Open(dir)) _exit(2);
    for (uint32_t i = 0;; ++i) {
        const bool ok = i % 2 == 0 ? SaveStore::Save(Key(i), IntValue(i)) : SaveStore::Save(Key(i), TextValue(i));
        if (!ok) _exit(3);
        if (write(out, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
}

bool ReadIndex(int in, uint32_t& index) {
    // Writes of 4 bytes to a pipe are atomic, so a read gets a whole index or the end.
    return read(in, &index, sizeof index) == static_cast<ssize_t>(sizeof index);
}

}  // namespace

TEST(StoreCrash, EveryAcknowledgedSaveSurvivesSigkill) {
    Log::SetEcho(false);
    Storage::Get().Close();  // the child must not inherit an open connection
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string pattern = (fs::temp_directory_path() / "agesprint-crash-XXXXXX").string();
        const fs::path dir = mkdtemp(pattern.data());

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveUntilKilled(dir, fds[1]);
        }
        close(fds[1]);

        // Let a few hundred saves through (a different number each round), then kill mid-loop.
        const uint32_t killAfter = 200 + 150 * static_cast<uint32_t>(round);
        int64_t last = -1;
        uint32_t index = 0;
        while (last + 1 < killAfter && ReadIndex(fds[0], index)) {
            ASSERT_EQ(index, static_cast<uint32_t>(last + 1)) << "acknowledged out of order";
            last = index;
        }
        ASSERT_EQ(last + 1, killAfter) << "child stopped early";
        kill(child, SIGKILL);
        // Saves acknowledged between our last read and the kill count too.
        while (ReadIndex(fds[0], index)) last = index;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited on its own: " << status;

        Log::Clear();
        ASSERT_TRUE(Storage::Get().Open(dir));
        for (const auto& line : Log::Lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
        int missing = 0;
        for (uint32_t i = 0; i <= static_cast<uint32_t>(last); ++i) {
            const bool same = i % 2 == 0 ? SaveStore::Load(Key(i), -1) == IntValue(i)
                                         : SaveStore::Load(Key(i), std::string()) == TextValue(i);
            if (!same && ++missing <= 5) ADD_FAILURE() << "acknowledged save " << Key(i) << " lost";
        }
        EXPECT_EQ(missing, 0) << "of " << last + 1 << " acknowledged saves";
        // The store is usable after recovery.
        EXPECT_TRUE(SaveStore::Save("after", 1));
        EXPECT_EQ(SaveStore::Load("after", 0), 1);
        Storage::Get().Close();

        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

// A purchase's batch killed inside its transaction (every row written, no COMMIT yet) or just
// after it: the file holds all of it or none, never the price without the goods.
TEST(StoreCrash, ABatchKilledAtEitherStageOfItsCommitIsAllOrNothing) {
    Log::SetEcho(false);
    Storage::Get().Close();
    for (const auto stage : {engine::StoreCommit::Stage::Writing, engine::StoreCommit::Stage::Written}) {
        std::string pattern = (fs::temp_directory_path() / "agesprint-crash-XXXXXX").string();
        const fs::path dir = mkdtemp(pattern.data());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!Storage::Get().Open(dir)) _exit(2);
            SaveStore::Save("Coins", 500);
            Storage::Get().SetCommitObserver([stage](const engine::StoreCommit& c) {
                if (c.action == "upgrade TIME" && c.stage == stage) kill(getpid(), SIGKILL);
            });
            engine::SaveBatch purchase("upgrade TIME");
            SaveStore::Save("Coins", 450);
            SaveStore::Save("UpgradeTimeLevel", 1);
            purchase.Commit();
            _exit(3);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited on its own: " << status;

        ASSERT_TRUE(Storage::Get().Open(dir));
        const bool committed = stage == engine::StoreCommit::Stage::Written;
        EXPECT_EQ(SaveStore::Load("Coins", 0), committed ? 450 : 500);
        EXPECT_EQ(SaveStore::Load("UpgradeTimeLevel", 0), committed ? 1 : 0);
        Storage::Get().Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}
