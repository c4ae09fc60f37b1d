/*
 * Runs the save store against real SQLite files in temporary folders: typed values, deletes,
 * preferences, the default folder, damaged or locked files, batches and files written by other
 * programs. Storage::Get() is one shared instance, so a test that uses it opens it on its own
 * folder and closes it before that folder is removed. SaveStore and Prefs calls act on whatever is
 * open at the time. The log is shared as well, and is cleared just before the step whose lines are
 * counted. Where the file itself matters, a second SQLite connection plants rows or reads them
 * back, so the store is not its own witness.
 */
#include "engine/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "engine/log.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;
using engine::SaveStore;
using engine::Storage;

namespace {

// Owns a fresh folder for its lifetime. The removal takes an error_code so that a failed cleanup
// does not throw out of a destructor.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "agesprint-store-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Lists damaged saves that were moved aside. The -wal, -shm and -journal files that travel with
// one are left out, so one moved save counts as one entry; a folder moved aside counts too.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("save.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm") &&
            !name.ends_with("-journal"))
            out.push_back(e.path());
    }
    return out;
}

size_t CountLines(LogLevel level) {
    size_t n = 0;
    for (const auto& l : Log::Lines()) n += l.level == level;
    return n;
}

// Exact equality, NaN and signed zero included.
template <class T>
bool Same(const T& a, const T& b) {
    return a == b;
}
// Compares bits, because == gets two cases wrong here: -0.0f equals 0.0f although the bits are
// 0x80000000 and 0, and a NaN does not equal itself.
template <>
bool Same(const float& a, const float& b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
template <>
bool Same(const double& a, const double& b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}
// Inside a list any NaN matches any other, whatever its bits. Signed zero is still told apart, as
// the elements go through the float version first.
template <>
bool Same(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(Same(a[i], b[i]) || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

// Reads the first column of the first row as text through a connection of its own, so a stored
// number 10 comes back as "10". A query that fails or finds no row gives an empty string. The
// column asked for must not be NULL, since SQLite returns no text pointer for that.
std::string SqlText(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Opens a store in an empty folder before each test and closes it after. m_dir is a member, so its
// folder is removed after TearDown has closed the file.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        ASSERT_TRUE(Storage::Get().Open(m_dir.path()));
        // Cleared again so that lines logged by the open do not count in tests that expect an
        // exact number of lines, or none.
        Log::Clear();
    }
    void TearDown() override { Storage::Get().Close(); }
    // Closing and opening again shows that a value comes from the file and not from something
    // still held in memory.
    void Reopen() {
        Storage::Get().Close();
        ASSERT_TRUE(Storage::Get().Open(m_dir.path()));
    }
    fs::path File() const { return m_dir.path() / "save.db"; }

    TempDir m_dir;
};

// One typed case: save under key, then check the value reads back exactly (with a different
// default, so a silent fallback to the default would show).
struct TypedCase {
    std::string key;
    std::function<void()> save;
    std::function<bool()> readsBack;
};

// The lambdas copy the key and values, as they run long after this call has returned. The ASSERT
// inside save leaves only that lambda, so the loop still goes on to the read.
template <class T>
TypedCase Case(std::string key, T value, T other) {
    return {key, [=] { ASSERT_TRUE(SaveStore::Save(key, value)); },
            [=] { return Same(SaveStore::Load(key, other), value); }};
}

}  // namespace

TEST_F(StoreTest, EveryTypeRoundTripsExactlyAndSurvivesReopen) {
    constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfF = std::numeric_limits<float>::infinity();
    // Values picked at the edges of each type. int64.big is 2^53 + 1 = 9007199254740993, which a
    // double would round to 9007199254740992, so a detour through double shows. SQLite stores a
    // NaN bound as a double as NULL, so the NaN cases cover a value that a plain bind would lose.
    const std::vector<TypedCase> cases = {
        Case<int>("int.zero", 0, 5),
        Case<int>("int.min", std::numeric_limits<int>::min(), 0),
        Case<int>("int.max", std::numeric_limits<int>::max(), 0),
        Case<int64_t>("int64.min", std::numeric_limits<int64_t>::min(), 0),
        Case<int64_t>("int64.big", int64_t{1} << 53 | 1, 0),
        Case<float>("float.tenth", 0.1f, 0.0f),
        Case<float>("float.negzero", -0.0f, 0.0f),
        Case<float>("float.denormal", std::numeric_limits<float>::denorm_min(), 0.0f),
        Case<float>("float.max", std::numeric_limits<float>::max(), 0.0f),
        Case<float>("float.inf", -kInfF, 0.0f),
        Case<float>("float.nan", kNanF, 0.0f),
        Case<double>("double.tenth", 0.1, 0.0),
        Case<double>("double.tiny", 4.9e-324, 0.0),
        Case<double>("double.nan", std::numeric_limits<double>::quiet_NaN(), 0.0),
        Case<bool>("bool.true", true, false),
        Case<bool>("bool.false", false, true),
        Case<std::string>("string.empty", "", "x"),
        Case<std::string>("string.utf8", "h\xC3\xA9 \xE2\x98\x83", ""),
        Case<std::string>("string.nul", std::string("a\0b", 3), ""),
        Case<std::string>("string.sql", "'); DROP TABLE save; --", ""),
        Case<std::vector<int>>("ints.empty", {}, {1}),
        Case<std::vector<int>>("ints", {1, -2, std::numeric_limits<int>::max()}, {}),
        Case<std::vector<float>>("floats", {0.1f, -0.0f, 1e-45f, 3.4e38f, kNanF, kInfF, -kInfF}, {}),
        Case<std::vector<std::string>>("strings", {"", "a\"b", "x,y]", "\xE2\x98\x83"}, {}),
        // Keys are bound, never spliced into SQL.
        Case<int>("it's \"quoted\"; --", 42, 0),
    };
    for (const auto& c : cases) {
        c.save();
        EXPECT_TRUE(c.readsBack()) << c.key;
    }
    // The rows are read twice, before and after this, to separate a value that was never stored
    // properly from one that is lost on closing.
    Reopen();
    for (const auto& c : cases) EXPECT_TRUE(c.readsBack()) << c.key << " after reopen";
    EXPECT_EQ(CountLines(LogLevel::Warning), 0u);

    // Floats go in as REAL, not text, so the round trip is exact rather than print-and-parse.
    Storage::Get().Close();
    EXPECT_EQ(SqlText(File(), "SELECT typeof(value) FROM save WHERE key = 'float.tenth'"), "real");
}

TEST_F(StoreTest, MissingKeysGiveTheirDefaults) {
    EXPECT_FALSE(SaveStore::KeyExists("Level"));
    EXPECT_EQ(SaveStore::Load("Level", 1), 1);
    EXPECT_EQ(SaveStore::Load("Name", "nobody"), "nobody");
    EXPECT_EQ(SaveStore::Load("Items", std::vector<int>{3, 4}), (std::vector<int>{3, 4}));
    EXPECT_FALSE(Prefs::HasKey("12_Trait_module_completed"));
    EXPECT_EQ(Prefs::GetInt("12_Trait_module_completed"), 0);
    EXPECT_EQ(Prefs::GetInt("Quillon.GameOps.QualityTuner.QualityLevel", 3), 3);
    EXPECT_EQ(Prefs::GetString("lang", "en"), "en");
    // A missing key is normal on a first start, so it must not log anything.
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(StoreTest, ReadingAnotherTypeGivesTheDefaultAndWarnsOnce) {
    struct Mismatch {
        std::string key;
        std::function<void()> save;
        std::function<bool()> readIsDefault;
    };
    // No conversion is made, even where none would lose anything: an int is not read as a float,
    // nor a float as a double. In each case the default differs from what a conversion would give,
    // so a quiet one would show.
    const std::vector<Mismatch> cases = {
        {"Coins", [] { SaveStore::Save("Coins", std::string("many")); }, [] { return SaveStore::Load("Coins", 5) == 5; }},
        {"SoundOff", [] { SaveStore::Save("SoundOff", true); }, [] { return SaveStore::Load("SoundOff", 7) == 7; }},
        {"Speed", [] { SaveStore::Save("Speed", 2); }, [] { return SaveStore::Load("Speed", 0.5f) == 0.5f; }},
        {"Ratio", [] { SaveStore::Save("Ratio", 0.25f); }, [] { return SaveStore::Load("Ratio", 1.0) == 1.0; }},
        {"Big", [] { SaveStore::Save<int64_t>("Big", 9); }, [] { return SaveStore::Load("Big", -1) == -1; }},
        {"Ids", [] { SaveStore::Save("Ids", std::vector<int>{1}); },
         [] { return SaveStore::Load("Ids", std::vector<float>{}).empty(); }},
    };
    for (const auto& c : cases) {
        Log::Clear();
        c.save();
        EXPECT_TRUE(c.readIsDefault()) << c.key;
        // The second read gives the default again but must not add a warning; the count of 1 below
        // covers both reads.
        EXPECT_TRUE(c.readIsDefault()) << c.key;
        EXPECT_EQ(CountLines(LogLevel::Warning), 1u) << c.key;
        EXPECT_TRUE(Log::Contains("\"" + c.key + "\"")) << c.key;
        EXPECT_TRUE(SaveStore::KeyExists(c.key)) << "a wrong-type read must not drop the value";
    }
    // Read with its own type the value is still there, so the mismatched reads changed nothing.
    EXPECT_EQ(SaveStore::Load("Coins", std::string()), "many");

    Prefs::SetString("Quality", "high");
    EXPECT_EQ(Prefs::GetInt("Quality", 2), 2);
}

TEST_F(StoreTest, DeleteRemovesOnlyWhatItNames) {
    SaveStore::Save("Level", 4);
    SaveStore::Save("Coins", 120);
    // Level now exists in both stores, with 4 here and 9 in the preferences, so a delete that
    // reached into the wrong table would show below.
    Prefs::SetInt("Level", 9);
    SaveStore::DeleteKey("Level");
    EXPECT_FALSE(SaveStore::KeyExists("Level"));
    EXPECT_EQ(SaveStore::Load("Level", 1), 1);
    EXPECT_TRUE(SaveStore::KeyExists("Coins"));
    EXPECT_EQ(Prefs::GetInt("Level"), 9) << "same key in the other store";
    SaveStore::DeleteKey("Gender");  // deleting a missing key is quiet

    SaveStore::DeleteAll();
    EXPECT_FALSE(SaveStore::KeyExists("Coins"));
    EXPECT_TRUE(Prefs::HasKey("Level"));

    Prefs::SetFloat("Volume", 0.7f);
    Prefs::DeleteKey("Level");
    EXPECT_FALSE(Prefs::HasKey("Level"));
    EXPECT_TRUE(Prefs::HasKey("Volume"));
    // Saved after the earlier DeleteAll so that SaveStore holds something for Prefs::DeleteAll to
    // leave alone.
    SaveStore::Save("Coins", 3);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("Volume"));
    EXPECT_EQ(SaveStore::Load("Coins", 0), 3);
    EXPECT_EQ(CountLines(LogLevel::Error), 0u);
}

TEST_F(StoreTest, PrefsAreASeparateTableInTheSameFile) {
    SaveStore::Save("Level", 5);
    Prefs::SetInt("Level", 9);
    Prefs::SetFloat("Volume", 0.1f);
    Prefs::SetString("Lang", "de");
    Prefs::SetInt("Level", 10);  // overwrite in place
    Reopen();
    EXPECT_EQ(SaveStore::Load("Level", 0), 5);
    EXPECT_EQ(Prefs::GetInt("Level"), 10);
    EXPECT_EQ(Prefs::GetFloat("Volume"), 0.1f);
    EXPECT_EQ(Prefs::GetString("Lang"), "de");
    EXPECT_FALSE(SaveStore::KeyExists("Volume"));
    EXPECT_EQ(Storage::Get().Path(), File());
    Storage::Get().Close();
    // Read straight from the prefs table after Close: the second SetInt replaced 9 with 10 in the
    // same row.
    EXPECT_EQ(SqlText(File(), "SELECT value FROM prefs WHERE key = 'Level'"), "10");
}

TEST(StoreDefaultDir, FollowsXdgDataHomeThenHome) {
    struct Env {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    const Env cases[] = {
        {"/data/xdg", "/data/xdg/agesprint"},
        {nullptr, "/home/player/.local/share/agesprint"},
        {"", "/home/player/.local/share/agesprint"},
        {"relative/dir", "/home/player/.local/share/agesprint"},  // not absolute: ignored
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied to strings because setenv and unsetenv may invalidate the pointers that getenv
    // returned.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/player", 1);
    for (const auto& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Storage::DefaultDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
    // The old pointer is tested for null only, to tell a variable that was unset from one that was
    // set; the text comes from the copy. Later tests in this process see the environment as it
    // was.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

// ---------------------------------------------------------------------------------------------
// Damaged save files

namespace {

// A real save file with enough rows to span many pages, closed cleanly (WAL folded in).
void MakeRealSave(const fs::path& dir) {
    ASSERT_TRUE(Storage::Get().Open(dir));
    // 300 values of 100 characters make 30,000 bytes, more than seven pages of 4096, so cutting or
    // scrambling the file hits rows and not just the header.
    for (int i = 0; i < 300; ++i) SaveStore::Save("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    SaveStore::Save("Coins", 999);
    Storage::Get().Close();
    // With no WAL left, the rows are in save.db itself, and damage to that file is damage to the
    // data.
    ASSERT_FALSE(fs::exists(dir / "save.db-wal"));
}

// Formats local time the way the store stamps its aside files. The decoys below block the store's
// first choice of name only while the two formats agree.
std::string StampAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir)> damage;
    const char* reason;  // expected in the warning
};

}  // namespace

TEST(StoreDamagedFile, IsKeptAsideByteForByteAndANewStoreStarts) {
    const std::vector<DamageCase> cases = {
        {"random bytes", [](const fs::path& d) { WriteBytes(d / "save.db", RandomBytes(8192, 1)); },
         "not a database"},
        {"random bytes with wal and shm",
         [](const fs::path& d) {
             WriteBytes(d / "save.db", RandomBytes(4096, 2));
             WriteBytes(d / "save.db-wal", RandomBytes(3000, 3));
             // The side files are damaged along with the database, so the test can check that the
             // WAL moves under the new name and is not left to be applied to the fresh file.
             WriteBytes(d / "save.db-shm", RandomBytes(32768, 4));
         },
         "not a database"},
        {"truncated database",
         [](const fs::path& d) {
             MakeRealSave(d);
             // The first half stays intact, so the header is still valid and the damage shows only
             // when SQLite compares the file's size or reads the missing pages.
             fs::resize_file(d / "save.db", fs::file_size(d / "save.db") / 2);
         },
         ""},
        {"garbled pages",
         [](const fs::path& d) {
             MakeRealSave(d);
             std::string bytes = ReadBytes(d / "save.db");
             // Sized to cover the rest of the file after the first 4096 bytes, so the replace
             // below keeps the length unchanged.
             const std::string noise = RandomBytes(bytes.size() - 4096, 5);
             bytes.replace(4096, noise.size(), noise);  // keep the header page, scramble the rest
             WriteBytes(d / "save.db", bytes);
         },
         ""},
        {"foreign schema",
         [](const fs::path& d) {
             sqlite3* db = nullptr;
             sqlite3_open((d / "save.db").c_str(), &db);
             // A healthy database whose save table has columns a and b: SQLite finds nothing wrong
             // with it, so the store has to check the columns itself.
             sqlite3_exec(db, "CREATE TABLE save(a, b); INSERT INTO save VALUES('Coins', 1);", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         "wrong columns"},
        {"our columns with a declared value type",
         [](const fs::path& d) {
             // TEXT affinity would turn every number into text at the next write.
             sqlite3* db = nullptr;
             sqlite3_open((d / "save.db").c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE save(key TEXT PRIMARY KEY, type TEXT, value TEXT);"
                              "INSERT INTO save VALUES('Coins', 'int', 1);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "wrong columns"},
        {"earlier aside files of the same name",
         [](const fs::path& d) {
             // Decoys for every stamp the move could take; none of them may be overwritten.
             const std::time_t now = std::time(nullptr);
             // Five stamps, from one second back to three ahead, because the clock may tick
             // between this loop and the moment the store picks a name.
             for (std::time_t t = now - 1; t <= now + 3; ++t)
                 WriteBytes(d / ("save.db.corrupt-" + StampAt(t)), "decoy");
             WriteBytes(d / "save.db", RandomBytes(5000, 6));
         },
         "not a database"},
        {"a folder in its place",
         [](const fs::path& d) {
             // A rename moves a folder as well as a file, so this takes the same path; the marker
             // inside shows that the contents went along.
             fs::create_directory(d / "save.db");
             WriteBytes(d / "save.db" / "marker", "still here");
         },
         ""},
    };
    Log::SetEcho(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        c.damage(dir.path());
        const bool isDir = fs::is_directory(file);
        // Read before Open, as afterwards this path belongs to the new store. The comparison later
        // shows that the attempt to open the damaged file did not alter it.
        const std::string before = isDir ? "" : ReadBytes(file);
        const std::string walBefore = fs::exists(file.string() + "-wal") ? ReadBytes(file.string() + "-wal") : "";
        std::map<fs::path, std::string> decoys;
        // Aside files that were there beforehand. They are skipped when looking for the new one
        // and must keep their bytes.
        for (const auto& p : AsideFiles(dir.path())) decoys[p] = ReadBytes(p);

        Log::Clear();
        ASSERT_TRUE(Storage::Get().Open(dir.path()));
        // Open must have made a new file in place of the damaged one. A memory store would also
        // take saves but lose them at the end of the session.
        EXPECT_FALSE(Storage::Get().InMemory());

        // Exactly one new aside file, holding the old bytes.
        fs::path aside;
        for (const auto& p : AsideFiles(dir.path()))
            if (!decoys.count(p)) {
                EXPECT_TRUE(aside.empty()) << "more than one file moved aside";
                aside = p;
            }
        ASSERT_FALSE(aside.empty());
        // A folder has no bytes of its own to compare, so its marker file stands for it.
        if (isDir) EXPECT_EQ(ReadBytes(aside / "marker"), "still here");
        else EXPECT_EQ(ReadBytes(aside), before);
        if (!walBefore.empty()) {
            EXPECT_EQ(ReadBytes(aside.string() + "-wal"), walBefore);
        }
        for (const auto& [p, bytes] : decoys) EXPECT_EQ(ReadBytes(p), bytes) << p;

        // One warning exactly, so the loop below that keeps the last warning it meets finds the
        // one to check.
        ASSERT_EQ(CountLines(LogLevel::Warning), 1u);
        std::string line;
        for (const auto& l : Log::Lines())
            if (l.level == LogLevel::Warning) line = l.text;

        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        // The message has to give the full path of the aside file, including whatever was added to
        // avoid a taken name, so the player can find it.
        EXPECT_NE(line.find("kept it as " + aside.string() + " and started a new one"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;

        // The new store is empty, works, and is a healthy file on the next start.
        EXPECT_FALSE(SaveStore::KeyExists("Coins"));
        EXPECT_TRUE(SaveStore::Save("Coins", 12));
        Storage::Get().Close();
        Log::Clear();
        ASSERT_TRUE(Storage::Get().Open(dir.path()));
        EXPECT_EQ(SaveStore::Load("Coins", 0), 12);
        // The second start must not move anything again: 5 + 1 = 6 aside files in the decoy case,
        // 0 + 1 = 1 in the others.
        EXPECT_EQ(AsideFiles(dir.path()).size(), decoys.size() + 1);
        EXPECT_EQ(CountLines(LogLevel::Warning), 0u);
        Storage::Get().Close();
    }
}

TEST_F(StoreTest, ASaveOverAnUnreadableRowKeepsTheOldRowAside) {
    // Closed so that the second connection can plant rows without the store holding the file.
    Storage::Get().Close();
    {
        sqlite3* db = nullptr;
        sqlite3_open(File().c_str(), &db);
        sqlite3_exec(db, "INSERT INTO save VALUES('Level', 'int', 'seven');"   // right name, wrong value
                         "INSERT INTO save VALUES('Coins', 'string', 'lots');" // another type altogether
                         "INSERT INTO save VALUES('Item_0', 'bool', 1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(Storage::Get().Open(m_dir.path()));
    // The row claims to be an int but holds text, so the read gives the default.
    EXPECT_EQ(SaveStore::Load("Level", 1), 1);
    ASSERT_TRUE(SaveStore::Save("Level", 2));
    // Coins was not loaded before this, so the copy cannot come from an earlier failed read: Save
    // itself has to look at the row it is about to replace.
    ASSERT_TRUE(SaveStore::Save("Coins", 40));
    ASSERT_TRUE(SaveStore::Save("Item_0", true));  // readable: simply replaced
    EXPECT_EQ(SaveStore::Load("Level", 1), 2);
    EXPECT_EQ(SaveStore::Load("Coins", 0), 40);

    Reopen();
    const std::vector<engine::KeptRow> kept = Storage::Get().Kept();
    // Two rows and not three, as Item_0 held a readable bool. They are expected in the order in
    // which they were set aside, Level first.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].table, "save");
    EXPECT_EQ(kept[0].row.key, "Level");
    EXPECT_EQ(kept[0].row.type, "int");
    EXPECT_EQ(kept[0].row.value.bytes, "seven");
    EXPECT_EQ(kept[1].row.key, "Coins");
    EXPECT_EQ(kept[1].row.value.bytes, "lots");
    EXPECT_FALSE(kept[0].at.empty());
}

TEST(StoreFallback, UnusableFolderKeepsProgressInMemoryWithoutCrashing) {
    Log::SetEcho(false);
    Log::Clear();
    TempDir dir;
    WriteBytes(dir.path() / "plain-file", "x");
    // A path below a regular file cannot be created by any user, root included, which permission
    // bits would not ensure.
    const fs::path impossible = dir.path() / "plain-file" / "saves";  // a folder under a file

    EXPECT_FALSE(Storage::Get().Open(impossible));
    EXPECT_TRUE(Storage::Get().InMemory());
    // An empty path goes with a memory store: there is no file to name.
    EXPECT_TRUE(Storage::Get().Path().empty());
    EXPECT_EQ(CountLines(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains(impossible.string()));
    // True because the memory store took the value, though nothing will be left of it after Close.
    EXPECT_TRUE(SaveStore::Save("Level", 3));
    EXPECT_EQ(SaveStore::Load("Level", 1), 3);
    Prefs::SetInt("q", 2);
    EXPECT_EQ(Prefs::GetInt("q"), 2);
    EXPECT_EQ(ReadBytes(dir.path() / "plain-file"), "x");
    Storage::Get().Close();

    // Closed: loads give defaults and saves fail, quietly enough to keep playing.
    EXPECT_EQ(SaveStore::Load("Level", 1), 1);
    // A closed store has nowhere to put the value, not even memory, so this is false where the
    // same call above was true.
    EXPECT_FALSE(SaveStore::Save("Level", 4));
}

TEST(StoreFallback, AFileHeldByAnotherProgramIsLeftAlone) {
    Log::SetEcho(false);
    TempDir dir;
    MakeRealSave(dir.path());
    const fs::path file = dir.path() / "save.db";

    // Another connection holds an exclusive lock in rollback mode: nobody may even read.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In WAL mode a writer does not keep readers out, so the journal mode is changed first. BEGIN
    // EXCLUSIVE then blocks reads as well as writes.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Taken after the switch of journal mode, which itself writes to the file's header; an earlier
    // copy would differ for that reason alone.
    const std::string before = ReadBytes(file);
    Log::Clear();
    EXPECT_FALSE(Storage::Get().Open(dir.path()));
    EXPECT_TRUE(Storage::Get().InMemory());
    EXPECT_TRUE(Log::Contains("in use"));
    EXPECT_TRUE(AsideFiles(dir.path()).empty()) << "a locked file is not a damaged one";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Closes the memory store, after the lock is gone. The file must still match, so nothing from
    // the memory session may be written to it now.
    Storage::Get().Close();
    EXPECT_EQ(ReadBytes(file), before);

    // With the lock released the same file opens normally and its 999 coins are there.
    ASSERT_TRUE(Storage::Get().Open(dir.path()));
    EXPECT_EQ(SaveStore::Load("Coins", 0), 999);
    Storage::Get().Close();
}

// ---------------------------------------------------------------------------------------------
// Batches: what one player action changes lands together

TEST_F(StoreTest, ABatchIsOneTransactionThatReadsSeeBeforeItLands) {
    // Saved before the observer is set, so this commit is not in the list compared below.
    SaveStore::Save("Coins", 500);
    std::vector<std::pair<engine::StoreCommit::Stage, std::string>> commits;
    // The action is copied into a string because the list is read after the commit that it
    // describes has ended.
    Storage::Get().SetCommitObserver([&](const engine::StoreCommit& c) { commits.emplace_back(c.stage, std::string(c.action)); });
    {
        engine::SaveBatch purchase("upgrade TIME");
        SaveStore::Save("Coins", 450);
        {
            // Destroying this one must not write anything either: the list of commits is still
            // empty after its scope closes.
            engine::SaveBatch inner("inner");  // joins the outer one
            SaveStore::Save("UpgradeTimeLevel", 1);
            EXPECT_TRUE(inner.Commit()) << "an inner batch leaves the writing to the outer one";
        }
        Prefs::SetInt("Quality", 2);
        SaveStore::DeleteKey("Gender");
        EXPECT_EQ(SaveStore::Load("Coins", 0), 450) << "the game reads its own change at once";
        EXPECT_EQ(SaveStore::Load("UpgradeTimeLevel", 0), 1);
        EXPECT_TRUE(commits.empty()) << "nothing reaches the file before the batch ends";
        // A second connection still reads 500 while the game reads 450, which shows that the
        // change is held back and not just unreported.
        EXPECT_EQ(SqlText(File(), "SELECT value FROM save WHERE key = 'Coins'"), "500");
        EXPECT_TRUE(purchase.Commit());
    }
    using Stage = engine::StoreCommit::Stage;
    const decltype(commits) expected = {{Stage::Writing, "upgrade TIME"}, {Stage::Written, "upgrade TIME"}};
    // Four changes across two tables, one of them a delete, give a single Writing and Written
    // pair. The inner batch's name does not appear.
    EXPECT_EQ(commits, expected);
    // The observer holds a reference to a local list, so it is removed before further commits or
    // the Close in TearDown could call it.
    Storage::Get().SetCommitObserver(nullptr);
    Reopen();
    EXPECT_EQ(SaveStore::Load("Coins", 0), 450);
    EXPECT_EQ(SaveStore::Load("UpgradeTimeLevel", 0), 1);
    EXPECT_EQ(Prefs::GetInt("Quality"), 2);
}

// ---------------------------------------------------------------------------------------------
// Files from elsewhere: a newer version's, and rows of the wrong type

TEST(StoreNewerFile, ExtraColumnsAndTablesAreIgnoredAndKept) {
    Log::SetEcho(false);
    Log::Clear();
    TempDir dir;
    const fs::path file = dir.path() / "save.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Reordered columns, one more of them, and a table of its own.
        sqlite3_exec(db,
                     "CREATE TABLE save(type TEXT, key TEXT PRIMARY KEY, value, synced INTEGER DEFAULT 0);"
                     "INSERT INTO save VALUES('int', 'Level', 12, 1);"
                     "INSERT INTO save VALUES('int', 'Coins', 340, 1);"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value);"
                     "CREATE TABLE cloud(id INTEGER PRIMARY KEY, blob);"
                     "INSERT INTO cloud VALUES(1, 'remote state');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(Storage::Get().Open(dir.path()));
    // The store has to find its columns by name and accept extra ones. Counting columns or relying
    // on their order would set this file aside as damaged.
    EXPECT_TRUE(AsideFiles(dir.path()).empty()) << "a newer version's save is not a damaged one";
    EXPECT_EQ(SaveStore::Load("Level", 1), 12);
    EXPECT_EQ(SaveStore::Load("Coins", 0), 340);
    // Coins exists and UpgradeTimeLevel does not, so the two saves cover changing a row and adding
    // one in a table with an unknown column.
    EXPECT_TRUE(SaveStore::Save("Coins", 400));
    EXPECT_TRUE(SaveStore::Save("UpgradeTimeLevel", 2));
    Storage::Get().Close();
    EXPECT_EQ(CountLines(LogLevel::Warning), 0u);

    // synced was 1 and stays 1. Had the store deleted the row and inserted it again, the column
    // would have gone back to its default and this would read "400/0".
    EXPECT_EQ(SqlText(file, "SELECT value || '/' || synced FROM save WHERE key = 'Coins'"), "400/1")
        << "the newer version's column keeps its value through our update";
    // A new row gets the column's default of 0, so the insert has to name its columns and leave
    // this one out.
    EXPECT_EQ(SqlText(file, "SELECT value || '/' || synced FROM save WHERE key = 'UpgradeTimeLevel'"), "2/0");
    EXPECT_EQ(SqlText(file, "SELECT blob FROM cloud WHERE id = 1"), "remote state");
}

TEST_F(StoreTest, AWronglyTypedRowIsKeptAsideAtOnceAndTheWarningSaysSo) {
    Storage::Get().Close();
    {
        sqlite3* db = nullptr;
        sqlite3_open(File().c_str(), &db);
        sqlite3_exec(db, "INSERT INTO save VALUES('Coins', 'string', '1500 coins');", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Two sessions over the same bad row: each warns once for its two reads, while the copy made
    // in the first must be recognised in the second.
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(Storage::Get().Open(m_dir.path()));
        // Cleared after Open, so the count below covers the reads alone.
        Log::Clear();
        EXPECT_EQ(SaveStore::Load("Coins", 0), 0);
        EXPECT_EQ(SaveStore::Load("Coins", 0), 0);
        ASSERT_EQ(CountLines(LogLevel::Warning), 1u);
        EXPECT_TRUE(Log::Contains("Save key \"Coins\" holds a string value \"1500 coins\", not an int"));
        EXPECT_TRUE(Log::Contains("kept in the save's \"kept\" table"));
        // Setting the row aside makes a copy. The original stays in the save table and still reads
        // as a string.
        EXPECT_EQ(SaveStore::Load("Coins", std::string()), "1500 coins") << "the row itself is untouched";
        Storage::Get().Close();
    }
    ASSERT_TRUE(Storage::Get().Open(m_dir.path()));
    const std::vector<engine::KeptRow> kept = Storage::Get().Kept();
    ASSERT_EQ(kept.size(), 1u) << "one copy however often it is read";
    EXPECT_EQ(kept[0].row.value.bytes, "1500 coins");
    ASSERT_TRUE(SaveStore::Save("Coins", 20));
    // Replacing the row would normally keep the old one first. The copy from the reads already
    // holds the same value, so the count stays at 1 and does not go to 2.
    EXPECT_EQ(Storage::Get().Kept().size(), 1u) << "the save finds its copy already kept";
}
