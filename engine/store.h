#pragma once
// The game's two persistent stores, kept in one SQLite file (save.db):
//   SaveStore — typed key-value progress (coins, level, unlocks, switches);
//   Prefs     — the small preferences store (quality level, survey flags).
//
// Durability: the file runs in WAL mode with synchronous=FULL, and every write is its own
// autocommit transaction. A save returns only after its WAL frames are on disk, so a killed
// process (or a power cut) loses nothing that was acknowledged; the next open replays the WAL.
// If the file system refuses WAL (no shared memory), the file falls back to a rollback journal
// with the same synchronous=FULL guarantee.
//
// Damage: a save file that is not a database, fails the integrity check, or has tables of another
// shape (columns or declared types) is never written to or deleted. It is renamed aside to
// save.db.corrupt-YYYYMMDD-HHMMSS (its -wal/-shm/-journal siblings follow it), a warning names the
// new path, and the game starts from defaults.
//
// Trouble that is not damage (a full disk, a read-only file or folder, an I/O error, a file
// another program holds) never moves the file. If the file can be read, the game plays on from
// its contents; changes that cannot be written are kept in memory (one warning) and written with
// the next save or on close once the file takes writes again. If it cannot even be read, the file
// is left untouched and the stores live in memory for the session, with an error in the log.
//
// A row whose stored value cannot be read as its own type is copied to the "kept" table before a
// save overwrites it, so a hand-edited or foreign value is never destroyed silently.
//
// Threads: main thread only. The connection and its cached statements are not shared.
#include <array>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class StoreTable { Save, Prefs };

// One value as SQLite keeps it.
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // Text or Blob; text is not necessarily valid UTF-8
};

// One row of a store table. Keys and types are optional because a file edited by hand can hold
// NULL there; the game itself always writes both.
struct StoredRow {
    std::optional<std::string> key;
    std::optional<std::string> type;
    StoredValue value;
};

// A row copied aside before a save overwrote it: its table ("save" or "prefs") and when.
struct KeptRow {
    std::string table;
    StoredRow row;
    std::string at;
};

// Whether a row reads back as the type it names ("int", "float[]", ...); a save copies a row that
// does not aside before replacing it.
bool ReadsAsItsType(const StoredRow& row);

// Renames a damaged file (and its -wal/-shm/-journal, which belong to it) to
// file.corrupt-YYYYMMDD-HHMMSS[-n], a name no file has yet, so every damaged copy is kept.
// Returns the new name, or nothing (with `error` set) when it could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string* error);

class Storage {
public:
    static Storage& Get();

    // Opens (creating the folder and file if needed) dir/save.db. Returns true when the stores
    // are backed by that file, even if it takes no writes for now; false when they fell back to
    // memory (the log says why).
    bool Open(const std::filesystem::path& dir);
    // A fresh, empty store in memory (tests, or when no file can be used).
    void OpenInMemory();
    // Writes what is still held in memory if the file takes it, then closes.
    void Close();

    bool IsOpen() const { return m_db != nullptr; }
    bool InMemory() const { return m_db != nullptr && m_path.empty(); }
    // The database file in use; empty while in memory or closed.
    const std::filesystem::path& Path() const { return m_path; }
    // Changes made since the file last took a write, held in memory until it does.
    bool Pending() const;
    // Tries to write the pending changes now; true when none are left.
    bool Flush();

    // $XDG_DATA_HOME/agesprint, or $HOME/.local/share/agesprint when XDG_DATA_HOME is unset.
    static std::filesystem::path DefaultDir();
    static constexpr const char* kFileName = "save.db";

    // Row access for the typed stores and the state dump. Pending changes count as written.
    std::optional<StoredRow> Find(StoreTable table, std::string_view key);
    // False when the change is only in memory for now (or there is no store at all).
    bool Put(StoreTable table, std::string_view key, std::string_view type, const StoredValue& value);
    void Erase(StoreTable table, std::string_view key);
    void EraseAll(StoreTable table);
    // Every row of a table ordered by key, NULL keys first.
    std::vector<StoredRow> Rows(StoreTable table);
    std::vector<KeptRow> Kept();

    // True the first time a given complaint is raised since the store was opened, so a key
    // read with the wrong type every frame does not flood the log.
    bool FirstComplaint(const std::string& what) { return m_complaints.insert(what).second; }

    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

private:
    struct PendingTable {
        bool cleared = false;  // every row of the file's table is to go
        std::map<std::string, std::optional<StoredRow>, std::less<>> changes;  // nullopt: deleted
    };

    Storage() = default;
    ~Storage();
    bool OpenFile(const std::filesystem::path& file);
    void Adopt(sqlite3* db, const std::filesystem::path& file, bool writable, const std::string& whyNot);
    bool Reconnect();
    int WriteRow(StoreTable table, const StoredRow& row);
    int ApplyPending();
    void CannotWrite(const std::string& reason);
    sqlite3* Db();
    sqlite3_stmt* Statement(const char* sql);
    void FinalizeStatements();

    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    bool m_opened = false;     // someone chose a store; no more lazy opening of the default folder
    bool m_writable = true;    // the connection takes writes (as far as we know)
    bool m_warnedUnwritable = false;
    std::array<PendingTable, 2> m_pending;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
    std::set<std::string> m_complaints;
};

// Value types the save store keeps; anything else is a compile error rather than a lost save.
template <class T>
concept SaveValue = std::same_as<T, int> || std::same_as<T, float> || std::same_as<T, double> ||
                    std::same_as<T, bool> || std::same_as<T, std::string> || std::same_as<T, int64_t> ||
                    std::same_as<T, std::vector<int>> || std::same_as<T, std::vector<float>> ||
                    std::same_as<T, std::vector<std::string>>;

class SaveStore {
public:
    // The stored value, or def when the key is missing or holds another type (one warning).
    template <SaveValue T>
    static T Load(std::string_view key, T def);
    static std::string Load(std::string_view key, const char* def) { return Load(key, std::string(def)); }

    // Committed before it returns. False (and an error in the log) if the write failed.
    template <SaveValue T>
    static bool Save(std::string_view key, const T& value);
    static bool Save(std::string_view key, const char* value) { return Save(key, std::string(value)); }

    static bool KeyExists(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

class Prefs {
public:
    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

}  // namespace engine
