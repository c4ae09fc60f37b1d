// The save file where permissions and syncing matter, as on a player's device: a folder or a file
// that takes no writes, what a read-only session leaves behind, and replacing a small file so a
// power cut keeps the old one or the new one. Root may write whatever the permission bits say,
// so as root each permission check runs in a child process that has dropped to "nobody".
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/store_file.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::SaveStore;
using engine::Storage;
using engine::StoreTrouble;
using engine::StoreTroubleName;

namespace {

struct Nobody {
    uid_t uid = 65534;
    gid_t gid = 65534;
    Nobody() {
        if (const passwd* p = getpwnam("nobody")) {
            uid = p->pw_uid;
            gid = p->pw_gid;
        }
    }
};

// What a check run as another user found wrong, one line each.
struct Findings {
    std::string text;
    void Check(bool ok, const std::string& what) {
        if (!ok) text += what + "\n";
    }
};

// Runs `body` with the rights of an ordinary user; the test fails with whatever it found.
void AsOrdinaryUser(const std::function<void(Findings&)>& body) {
    Storage::Get().Close();  // no open connection may cross the fork
    if (geteuid() != 0) {
        Findings f;
        body(f);
        EXPECT_EQ(f.text, "");
        return;
    }
    EXPECT_EXIT(
        {
            const Nobody nobody;
            if (setgid(nobody.gid) != 0 || setuid(nobody.uid) != 0) std::_Exit(2);
            Findings f;
            body(f);
            std::fputs(f.text.c_str(), stderr);
            std::_Exit(f.text.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string LastLog() { return Log::Lines().empty() ? "" : Log::Lines().back().text; }

void Own(const fs::path& p) {
    const Nobody nobody;
    if (geteuid() == 0) { EXPECT_EQ(chown(p.c_str(), nobody.uid, nobody.gid), 0) << p; }
}

void Chmod(const fs::path& p, mode_t mode) { ASSERT_EQ(chmod(p.c_str(), mode), 0) << p; }

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "agesprint-posix-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        chmod(m_path.c_str(), 0755);  // the ordinary user must reach what is inside
    }
    ~TempDir() {
        std::error_code ec;
        chmod(m_path.c_str(), 0755);
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A player's save (level 7, 999 coins), closed cleanly, so no -wal or -shm is left.
void MakeSave(const fs::path& dir) {
    Log::SetEcho(false);
    ASSERT_TRUE(Storage::Get().Open(dir));
    SaveStore::Save("Level", 7);
    SaveStore::Save("Coins", 999);
    Storage::Get().Close();
    ASSERT_EQ(Names(dir), std::set<std::string>{"save.db"});
}

// The same save as a killed session leaves it: its last commit (1234 coins) only in the WAL.
void MakeSaveWithWal(const fs::path& dir) {
    TempDir work;
    MakeSave(work.path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fs::path(work.path() / "save.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; PRAGMA synchronous=FULL;"
                     "UPDATE save SET value = 1234 WHERE key = 'Coins';", nullptr, nullptr, nullptr);
    fs::copy_file(work.path() / "save.db", dir / "save.db");
    fs::copy_file(work.path() / "save.db-wal", dir / "save.db-wal");
    sqlite3_close(db);
}

// A folder the ordinary user owns, holding that user's save (MakeSave's).
fs::path OwnSaveFolder(const TempDir& dir) {
    const fs::path folder = dir.path() / "saves";
    fs::create_directory(folder);
    MakeSave(folder);
    Own(folder);
    Own(folder / "save.db");
    return folder;
}

}  // namespace

TEST(StoreReadOnly, ASaveInAFolderThatTakesNoWritesIsReadAndPlayedFromMemory) {
    struct Case {
        const char* name;
        bool withWal;       // the last session was killed: its last commit is in the WAL only
        bool fileWritable;  // the files themselves would take writes; only the folder does not
        int coins;
        bool saves;         // SQLite can write through the WAL that is already there
    };
    const Case cases[] = {
        {"clean save, read-only folder", false, true, 999, false},
        {"clean save, read-only folder and file", false, false, 999, false},
        {"killed session's WAL, read-only folder and files", true, false, 1234, false},
        {"killed session's WAL, read-only folder, writable files", true, true, 1234, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "saves";
        fs::create_directory(folder);
        if (c.withWal) MakeSaveWithWal(folder);
        else MakeSave(folder);
        for (const auto& e : fs::directory_iterator(folder)) {
            Chmod(e.path(), c.fileWritable || geteuid() == 0 ? 0644 : 0444);
            if (c.fileWritable) Own(e.path());
        }
        Chmod(folder, 0555);
        const std::set<std::string> before = Names(folder);
        const std::string bytes = ReadBytes(folder / "save.db");

        AsOrdinaryUser([&](Findings& f) {
            Log::SetEcho(false);
            Log::Clear();
            f.Check(Storage::Get().Open(folder), "the save did not open: " + LastLog());
            f.Check(!Storage::Get().InMemory(), "a fresh store instead of the player's save");
            f.Check(SaveStore::Load("Level", 1) == 7, "level " + std::to_string(SaveStore::Load("Level", 1)));
            f.Check(SaveStore::Load("Coins", 0) == c.coins, "coins " + std::to_string(SaveStore::Load("Coins", 0)));
            f.Check(!Log::Contains("cannot be read"), "said it cannot be read");
            if (c.saves) {
                f.Check(SaveStore::Save("Coins", 1300), "no save through the WAL: " + LastLog());
                f.Check(Storage::Get().Trouble() == StoreTrouble::None, "reported as trouble");
                Storage::Get().Close();
                Storage::Get().Open(folder);
                f.Check(SaveStore::Load("Coins", 0) == 1300, "the next session reads " + std::to_string(SaveStore::Load("Coins", 0)));
            } else {
                f.Check(Storage::Get().Trouble() == StoreTrouble::ReadOnly,
                        std::string("trouble ") + StoreTroubleName(Storage::Get().Trouble()));
                f.Check(Log::Contains("the folder " + folder.string() + " is read-only"),
                        "the message does not name the folder: " + LastLog());
                f.Check(!SaveStore::Save("Coins", 1300), "a save reported on disk");
                f.Check(SaveStore::Load("Coins", 0) == 1300, "the session does not play on from memory");
            }
            Storage::Get().Close();
        });
        EXPECT_EQ(Names(folder), before) << "nothing is created or moved beside the save";
        if (!c.saves) { EXPECT_TRUE(ReadBytes(folder / "save.db") == bytes) << "the save is untouched"; }
    }
}

TEST(StoreReadOnly, AReadOnlySaveFileLeavesNothingReadOnlyBehindForTheNextSession) {
    TempDir dir;
    const fs::path folder = OwnSaveFolder(dir);
    Chmod(folder / "save.db", 0444);

    AsOrdinaryUser([&](Findings& f) {
        Log::SetEcho(false);
        f.Check(Storage::Get().Open(folder), "the save did not open: " + LastLog());
        f.Check(SaveStore::Load("Coins", 0) == 999, "coins " + std::to_string(SaveStore::Load("Coins", 0)));
        f.Check(Storage::Get().Trouble() == StoreTrouble::ReadOnly, "not reported read-only");
        Storage::Get().Close();
    });
    EXPECT_EQ(Names(folder), std::set<std::string>{"save.db"}) << "no -wal or -shm as read-only as the file";

    // An earlier version did leave them: a read-only -wal and -shm, the shape SQLite gives them.
    std::ofstream(folder / "save.db-wal");
    std::ofstream(folder / "save.db-shm") << std::string(32768, '\0');
    for (const char* f : {"save.db-wal", "save.db-shm"}) {
        Own(folder / f);
        Chmod(folder / f, 0444);
    }
    Chmod(folder / "save.db", 0644);  // the player makes the save writable again

    AsOrdinaryUser([&](Findings& f) {
        Log::SetEcho(false);
        Log::Clear();
        f.Check(Storage::Get().Open(folder), "the save did not open: " + LastLog());
        f.Check(SaveStore::Save("Coins", 1000), "the leftovers keep this session from saving: " + LastLog());
        f.Check(Storage::Get().Trouble() == StoreTrouble::None, "still reported as trouble");
        Storage::Get().Close();
        Storage::Get().Open(folder);
        f.Check(SaveStore::Load("Coins", 0) == 1000, "the next session reads " + std::to_string(SaveStore::Load("Coins", 0)));
        Storage::Get().Close();
    });
}

TEST(StoreReadOnly, AReadOnlyShmThatCannotBeFixedIsTheFileTheMessageNames) {
    TempDir dir;
    const fs::path folder = OwnSaveFolder(dir);
    // Someone else's -shm: the game may not change its permissions.
    std::ofstream(folder / "save.db-shm") << std::string(32768, '\0');
    Chmod(folder / "save.db-shm", 0444);
    if (geteuid() != 0) GTEST_SKIP() << "needs a file owned by another user";

    AsOrdinaryUser([&](Findings& f) {
        Log::SetEcho(false);
        Log::Clear();
        Storage::Get().Open(folder);
        f.Check(SaveStore::Load("Coins", 0) == 999, "coins " + std::to_string(SaveStore::Load("Coins", 0)));
        f.Check(!SaveStore::Save("Coins", 1000), "a save reported on disk");
        f.Check(Storage::Get().Trouble() == StoreTrouble::ReadOnly, "not reported read-only");
        f.Check(Log::Contains("save.db-shm is read-only"), "the message names another file: " + LastLog());
        Storage::Get().Close();
    });
}

TEST(StoreDurableFile, TheNewBytesAreSyncedBeforeTheRenameAndTheFolderAfter) {
    TempDir dir;
    const fs::path file = dir.path() / "brinekit.json";
    std::ofstream(file) << "old";
    struct Sync {
        bool isDir;
        ino_t inode;
        std::string fileThen;  // what the file's name held at that moment
    };
    static std::vector<Sync> syncs;
    static fs::path watched;
    syncs.clear();
    watched = file;
    auto* const real = engine::store_file::syncFile;
    engine::store_file::syncFile = [](int fd) {
        struct stat st{};
        fstat(fd, &st);
        syncs.push_back({S_ISDIR(st.st_mode), st.st_ino, ReadBytes(watched)});
        return 0;
    };
    std::string error;
    const bool ok = engine::ReplaceFileDurably(file, "{\"userId\": \"abc\"}", &error);
    engine::store_file::syncFile = real;
    ASSERT_TRUE(ok) << error;

    EXPECT_EQ(ReadBytes(file), "{\"userId\": \"abc\"}");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"brinekit.json"}) << "no temporary left";
    ASSERT_EQ(syncs.size(), 2u);
    struct stat fileStat{}, dirStat{};
    stat(file.c_str(), &fileStat);
    stat(dir.path().c_str(), &dirStat);
    EXPECT_FALSE(syncs[0].isDir);
    EXPECT_EQ(syncs[0].inode, fileStat.st_ino) << "the synced bytes are the ones the name now points at";
    EXPECT_EQ(syncs[0].fileThen, "old") << "synced before the rename";
    EXPECT_TRUE(syncs[1].isDir);
    EXPECT_EQ(syncs[1].inode, dirStat.st_ino);
    EXPECT_EQ(syncs[1].fileThen, "{\"userId\": \"abc\"}") << "the folder after the rename";

    // A write that cannot land leaves the old file.
    fs::create_directory(dir.path() / "brinekit.json.tmp");  // nothing can be created under that name
    EXPECT_FALSE(engine::ReplaceFileDurably(file, "new", &error));
    EXPECT_NE(error.find("brinekit.json.tmp"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(file), "{\"userId\": \"abc\"}");
}

TEST(StoreReadOnly, ADamagedReadOnlyFileStillGoesAsideForANewSave) {
    TempDir dir;
    const fs::path folder = dir.path() / "saves";
    fs::create_directory(folder);
    std::ofstream(folder / "save.db") << std::string(4096, 'x');
    Own(folder);
    Own(folder / "save.db");
    Chmod(folder / "save.db", 0444);
    AsOrdinaryUser([&](Findings& f) {
        Log::SetEcho(false);
        Log::Clear();
        f.Check(Storage::Get().Open(folder), "no new save: " + LastLog());
        f.Check(Log::Contains("kept it as"), "the damaged file was not kept aside: " + LastLog());
        f.Check(SaveStore::Save("Coins", 10), "the new save takes no writes");
        f.Check(Storage::Get().Trouble() == StoreTrouble::None, "reported as trouble");
        Storage::Get().Close();
    });
}
