// The save file under trouble that is not damage: a full disk, a read-only file, a file that
// cannot be read. Faults are injected through an SQLite VFS wrapped around the real one, so they
// hit exactly where the operating system would answer ENOSPC, EROFS or EACCES.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>

#include "engine/log.h"
#include "engine/store.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;
using engine::SaveStore;
using engine::Storage;

namespace {

// The callbacks below read these flags each time SQLite calls them, so a test can flip diskFull on
// an open connection and the next write sees it. readOnly and unreadable are looked at in Open
// alone, so they take effect when the database file is next opened.
struct Faults {
    bool diskFull = false;    // every write, truncate and growth of shared memory fails with "disk full"
    bool readOnly = false;    // the database file opens read-only (a read-only file or file system)
    bool unreadable = false;  // the database file cannot be opened at all (permission denied)
};
Faults g_faults;

// Looked up by name because the fixture makes the wrapper the default VFS. Asking for the default
// would then return the wrapper, and Open would call itself.
sqlite3_vfs* Real() { return sqlite3_vfs_find("unix"); }

// SQLite allocates szOsFile bytes for this and passes it round as a sqlite3_file pointer, so base
// has to stay the first member for the casts to hold. real is a separate block that Open allocates
// and Close frees.
struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f)->real; }

int Close(sqlite3_file* f) {
    int rc = R(f)->pMethods ? R(f)->pMethods->xClose(R(f)) : SQLITE_OK;
    sqlite3_free(R(f));
    return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return R(f)->pMethods->xRead(R(f), p, n, off); }
// Returns before touching the real file, so a refused write leaves its bytes as they were. The
// kind of file is not checked: the WAL and the journal are refused as well as the database, while
// Read keeps working.
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    return g_faults.diskFull ? SQLITE_FULL : R(f)->pMethods->xWrite(R(f), p, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return g_faults.diskFull ? SQLITE_FULL : R(f)->pMethods->xTruncate(R(f), size);
}
int Sync(sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return R(f)->pMethods->xFileSize(R(f), size); }
int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
int CheckReserved(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
int Characteristics(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // SQLite sets extend when the shared-memory file may grow to hold the region. A map without it
    // needs no new space and still goes through.
    if (g_faults.diskFull && extend) return SQLITE_IOERR_SHMSIZE;
    return R(f)->pMethods->xShmMap(R(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return R(f)->pMethods->xShmLock(R(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    *out = nullptr;  // no memory-mapped reads: every read goes through Read
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The order has to follow sqlite3_io_methods. The leading 3 is the interface version: version 2
// added the shared-memory calls that WAL mode needs and version 3 added Fetch and Unfetch.
const sqlite3_io_methods kMethods = {3,         Close,    Read,        Write,    Truncate,   Sync,
                                     FileSize,  Lock,     Unlock,      CheckReserved, FileControl, SectorSize,
                                     Characteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<FaultyFile*>(f);
    // After a failed open SQLite still calls xClose if pMethods is set. It stays null until the
    // last step, so Close is not run on a file whose real pointer was not set or is already freed.
    file->base.pMethods = nullptr;
    // WAL and journal files arrive with other type flags, so the next two faults touch the
    // database file alone.
    const bool mainDb = flags & SQLITE_OPEN_MAIN_DB;
    if (mainDb && g_faults.unreadable) return SQLITE_CANTOPEN;
    // A request of 0x106 (main database, create, read-write) becomes 0x101 (main database,
    // read-only). The real xOpen reports the flags it used through outFlags, which is how SQLite
    // learns that this connection cannot write.
    if (mainDb && g_faults.readOnly && (flags & SQLITE_OPEN_READWRITE))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(Real()->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    // Zeroed so that pMethods reads as null if the real xOpen fails before setting it; the failure
    // branch below tests that.
    std::memset(file->real, 0, size_t(Real()->szOsFile));
    int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real->pMethods) file->real->pMethods->xClose(file->real);
        sqlite3_free(file->real);
        return rc;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// Starts from a copy of the real VFS, so deletes, existence checks and path handling stay the
// system's own. szOsFile has to change together with xOpen, since SQLite must now allocate a
// FaultyFile.
sqlite3_vfs MakeVfs() {
    sqlite3_vfs v = *Real();
    v.zName = "faulty";
    v.szOsFile = int(sizeof(FaultyFile));
    v.xOpen = Open;
    return v;
}
// SQLite keeps the pointer it gets at registration, so the struct must outlive its registration
// and the connections opened through it.
sqlite3_vfs g_vfs = MakeVfs();

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t Warnings() {
    size_t n = 0;
    for (const auto& l : Log::Lines()) n += l.level == LogLevel::Warning;
    return n;
}

bool AnythingMovedAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

// A test starts with the store closed, no faults set, and a clean save on disk holding Level 7,
// Coins 999 and Quality 2. It sets its faults and opens the store itself.
class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "agesprint-faults-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        // The 1 makes the wrapper the default VFS, so an open that names no VFS goes through it.
        // This has to come before the first Open.
        sqlite3_vfs_register(&g_vfs, 1);
        g_faults = {};
        Log::SetEcho(false);
        // A player's progress, closed cleanly.
        ASSERT_TRUE(Storage::Get().Open(m_dir));
        SaveStore::Save("Level", 7);
        SaveStore::Save("Coins", 999);
        Prefs::SetInt("Quality", 2);
        Storage::Get().Close();
        // Read after Close, when the file is complete, so a later comparison shows whether a
        // single byte changed.
        m_before = Bytes(File());
        Log::Clear();
    }
    void TearDown() override {
        // Faults go first so that Close can write what is still held back. The VFS is unregistered
        // after Close, as an open connection still calls into it.
        g_faults = {};
        Storage::Get().Close();
        sqlite3_vfs_unregister(&g_vfs);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path File() const { return m_dir / Storage::kFileName; }
    // Opens with no faults and checks what a later start sees.
    void ExpectOnNextStart(int level, int coins) {
        // Cleared before Close, which may have held-back changes to write; a fault left on would
        // refuse them and the checks below would see the old values.
        g_faults = {};
        Storage::Get().Close();
        ASSERT_TRUE(Storage::Get().Open(m_dir));
        // The defaults 1 and 0 differ from the saved 7 and 999, so a lost row shows. A test that
        // deletes Level expects the default 1 here.
        EXPECT_EQ(SaveStore::Load("Level", 1), level);
        EXPECT_EQ(SaveStore::Load("Coins", 0), coins);
        EXPECT_EQ(Prefs::GetInt("Quality"), 2);
        EXPECT_FALSE(AnythingMovedAside(m_dir));
    }

    fs::path m_dir;
    std::string m_before;
};

}  // namespace

TEST_F(StoreFaults, AFullDiskAtLaunchKeepsTheFilePlaysFromItAndSavesOnceThereIsRoom) {
    g_faults.diskFull = true;
    EXPECT_TRUE(Storage::Get().Open(m_dir));
    EXPECT_FALSE(AnythingMovedAside(m_dir)) << "a full disk is not a damaged file";
    EXPECT_EQ(SaveStore::Load("Level", 1), 7) << "the player's progress is still there";
    EXPECT_EQ(SaveStore::Load("Coins", 0), 999);

    // False means not on disk, not lost: the value is held in memory and the next Load returns it.
    EXPECT_FALSE(SaveStore::Save("Coins", 1020)) << "not on disk yet";
    SaveStore::Save("Level", 8);
    EXPECT_EQ(SaveStore::Load("Coins", 0), 1020) << "the game sees its own pay-out";
    EXPECT_EQ(Bytes(File()), m_before);
    EXPECT_EQ(Warnings(), 1u) << "one clear line, not one per save";
    EXPECT_TRUE(Log::Contains("cannot be written"));
    EXPECT_TRUE(Storage::Get().Pending());
    EXPECT_EQ(Storage::Get().Trouble(), engine::StoreTrouble::DiskFull) << "what the menu tells the player";

    g_faults.diskFull = false;  // space freed
    // This save names only Item_3, yet its success has to carry Coins 1020 and Level 8 to disk
    // too, as the next start checks.
    EXPECT_TRUE(SaveStore::Save("Item_3", true)) << "the next save writes everything held back";
    EXPECT_FALSE(Storage::Get().Pending());
    EXPECT_EQ(Storage::Get().Trouble(), engine::StoreTrouble::None);
    ExpectOnNextStart(8, 1020);
    EXPECT_TRUE(SaveStore::Load("Item_3", false));
}

TEST_F(StoreFaults, AWriteRefusedMidSessionIsKeptInMemoryAndWrittenOnClose) {
    ASSERT_TRUE(Storage::Get().Open(m_dir));
    g_faults.diskFull = true;
    EXPECT_FALSE(SaveStore::Save("Coins", 1500));
    SaveStore::DeleteKey("Level");
    EXPECT_EQ(SaveStore::Load("Coins", 0), 1500);
    // A refused delete is held back like a refused save and hides the row that is still in the
    // file.
    EXPECT_FALSE(SaveStore::KeyExists("Level"));
    EXPECT_EQ(Warnings(), 1u);

    g_faults.diskFull = false;
    Storage::Get().Close();  // the last chance to write: it takes it
    // Level reads as 1, its default, because the held-back delete was written on Close along with
    // Coins.
    ExpectOnNextStart(1, 1500);
}

TEST_F(StoreFaults, AReadOnlyFileIsReadNeverMovedAndWrittenWhenItTakesWritesAgain) {
    g_faults.readOnly = true;
    EXPECT_TRUE(Storage::Get().Open(m_dir));
    EXPECT_FALSE(Storage::Get().InMemory());
    EXPECT_EQ(SaveStore::Load("Coins", 0), 999);
    EXPECT_FALSE(SaveStore::Save("Coins", 1100));
    EXPECT_EQ(SaveStore::Load("Coins", 0), 1100);
    EXPECT_EQ(Bytes(File()), m_before);
    EXPECT_TRUE(Log::Contains("read-only"));
    EXPECT_EQ(Storage::Get().Trouble(), engine::StoreTrouble::ReadOnly);

    g_faults.readOnly = false;  // the player fixed the permissions
    // The fault acts when the file is opened, so a connection opened read-only stays that way. For
    // this save to succeed the store has to open the file again.
    EXPECT_TRUE(SaveStore::Save("Level", 9));
    ExpectOnNextStart(9, 1100);
}

TEST_F(StoreFaults, AFileThatCannotBeOpenedIsLeftUntouchedForTheNextStart) {
    g_faults.unreadable = true;
    EXPECT_FALSE(Storage::Get().Open(m_dir));
    EXPECT_TRUE(Storage::Get().InMemory());
    EXPECT_TRUE(Log::Contains("left untouched"));
    EXPECT_EQ(Storage::Get().Trouble(), engine::StoreTrouble::Refused);
    // True here, unlike with a full disk: the memory store is the whole store for this session,
    // with no file waiting for the change.
    EXPECT_TRUE(SaveStore::Save("Coins", 5)) << "this session plays on from memory";
    EXPECT_EQ(SaveStore::Load("Coins", 0), 5);
    Storage::Get().Close();
    EXPECT_EQ(Bytes(File()), m_before);
    // The 5 coins lived in memory alone, so the next start finds the old 999.
    ExpectOnNextStart(7, 999);
}

TEST_F(StoreFaults, ABatchTheDiskRefusesIsHeldWholeAndLandsInOneCommit) {
    ASSERT_TRUE(Storage::Get().Open(m_dir));
    g_faults.diskFull = true;
    {
        engine::SaveBatch purchase("upgrade TIME");
        SaveStore::Save("Coins", 949);
        SaveStore::Save("UpgradeTimeLevel", 1);
        EXPECT_FALSE(purchase.Commit()) << "not on disk yet";
    }
    EXPECT_EQ(SaveStore::Load("UpgradeTimeLevel", 0), 1);
    EXPECT_EQ(Bytes(File()), m_before);

    g_faults.diskFull = false;
    int commits = 0;
    // Counts finished commits, not the Writing stage before them. It captures a local by
    // reference, so it is removed before the store is used further.
    Storage::Get().SetCommitObserver([&](const engine::StoreCommit& c) { commits += c.stage == engine::StoreCommit::Stage::Written; });
    EXPECT_TRUE(Storage::Get().Flush());
    Storage::Get().SetCommitObserver(nullptr);
    // Two rows were held back; a count of 2 would mean that the batch had been split and could
    // land by halves.
    EXPECT_EQ(commits, 1);
    ExpectOnNextStart(7, 949);
    EXPECT_EQ(SaveStore::Load("UpgradeTimeLevel", 0), 1);
}

TEST(StorePlatform, APlatformThatRefusesStorageIsReportedUntilItKeepsDataAgain) {
    Log::SetEcho(false);
    Storage& s = Storage::Get();
    s.OpenInMemory();
    EXPECT_EQ(s.Trouble(), engine::StoreTrouble::None) << "a memory store asked for is no trouble";
    s.OpenInMemory(engine::StoreTrouble::Refused);  // the browser with its storage refused
    EXPECT_EQ(s.Trouble(), engine::StoreTrouble::Refused);
    s.OpenInMemory();
    // Reported from outside on a store that is already open, and cleared the same way, with no
    // reopening in between.
    s.SetPlatformTrouble(engine::StoreTrouble::DiskFull);  // a sync the browser turned down
    EXPECT_EQ(s.Trouble(), engine::StoreTrouble::DiskFull);
    s.SetPlatformTrouble(engine::StoreTrouble::None);
    EXPECT_EQ(s.Trouble(), engine::StoreTrouble::None);
    s.Close();
}
