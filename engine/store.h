#pragma once
// The game's two persistent stores, kept in one SQLite file (save.db):
//   SaveStore — typed key-value progress (coins, level, unlocks, switches);
//   Prefs     — the small preferences store (quality level, survey flags).
//
// Durability: the file runs in WAL mode with synchronous=FULL, and every write is its own
// transaction. A save returns only after its WAL frames are on disk, so a killed process (or a
// power cut) loses nothing that was acknowledged; the next open replays the WAL. If the file
// system refuses WAL (no shared memory), the file falls back to a rollback journal with the same
// synchronous=FULL guarantee. Writes made while a SaveBatch lives go to the file together, in one
// transaction, when it ends: a purchase's price and what it bought are both there or neither.
//
// Damage: a save file that is not a database, fails the integrity check, or has tables of another
// shape (columns or declared types) is never written to or deleted. It is renamed aside to
// save.db.corrupt-YYYYMMDD-HHMMSS (its -wal/-shm/-journal siblings follow it), a warning names the
// new path, and the game starts from defaults.
//
// Trouble that is not damage (a full disk, a read-only file or folder, an I/O error, a file
// another program holds) never moves the file. If the file can be read, the game plays on from
// its contents; changes that cannot be written are kept in memory (one warning) and written with
// the next save or on close once the file takes writes again. A file that cannot be written is
// never opened for writing: it is read once (as an immutable file, or from a private copy when it
// has a WAL to replay) into memory, so nothing is created beside it, and a read-only -wal or
// -shm that an earlier session left next to a writable file gets the file's permissions back. If
// it cannot even be read, the file is left untouched and the stores live in memory for the
// session, with an error in the log. Trouble() says which of these the player is in, for the
// menu's notice; a platform whose own storage fails (the browser's) reports it there too.
//
// Newer versions may add columns and tables: columns beyond ours are left as they are (a row's
// extra values survive our updates) and other tables are never touched.
//
// A row whose stored value cannot be read as the type asked for is copied to the "kept" table
// (once) with a warning, and again before a save overwrites it, so a hand-edited or foreign value
// is never destroyed silently.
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
namespace store_file {
struct Outcome;
}

enum class StoreTable { Save, Prefs };

// Why what the player does now may not be on the device at the next start.
enum class StoreTrouble {
    None,      // every change is on disk
    DiskFull,  // the device has no room for the next write
    ReadOnly,  // the save file or its folder takes no writes
    Refused,   // the storage cannot be used at all (unreadable, held by another program, the browser's refused)
};
const char* StoreTroubleName(StoreTrouble t);  // "none", "diskFull", "readOnly", "refused"

// One transaction of the file, as QA journals and crash tests see it. `Writing` comes once every
// row is written and before COMMIT (the commit is still all or nothing), `Written` once it is on
// disk.
struct StoreCommit {
    enum class Stage { Writing, Written };
    Stage stage = Stage::Writing;
    long serial = 0;           // transactions since the store was opened, from 1
    std::string_view action;   // the batch's name, or the key of a single write
};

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
    // A fresh, empty store in memory: for tests with no trouble, or, with a reason, where no file
    // can be used (the browser build when its storage is missing or refused:
    // OpenInMemory(StoreTrouble::Refused)), so the menu tells the player.
    void OpenInMemory(StoreTrouble why = StoreTrouble::None);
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

    // Whether progress made now reaches the device: the file's own trouble, else what the
    // platform reported.
    StoreTrouble Trouble() const { return m_trouble != StoreTrouble::None ? m_trouble : m_platformTrouble; }
    // The platform under the file reports trouble of its own (the browser: its storage refused a
    // sync), or None once it keeps data again.
    void SetPlatformTrouble(StoreTrouble t) { m_platformTrouble = t; }

    // Called at both stages of every transaction (nothing by default).
    void SetCommitObserver(std::function<void(const StoreCommit&)> observer) { m_observer = std::move(observer); }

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
    // Copies the file's row of `key` to the "kept" table unless an identical copy is there.
    void KeepAside(StoreTable table, std::string_view key);

    // True the first time a given complaint is raised since the store was opened, so a key
    // read with the wrong type every frame does not flood the log.
    bool FirstComplaint(const std::string& what) { return m_complaints.insert(what).second; }

    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

private:
    friend class SaveBatch;
    struct PendingTable {
        bool cleared = false;  // every row of the file's table is to go
        std::map<std::string, std::optional<StoredRow>, std::less<>> changes;  // nullopt: deleted
    };
    using Changes = std::array<PendingTable, 2>;

    Storage() = default;
    ~Storage();
    bool OpenFile(const std::filesystem::path& file);
    bool OpenSnapshot(const std::filesystem::path& file, const std::string& whyNot, store_file::Outcome& out);
    void Adopt(sqlite3* db, const std::filesystem::path& file, bool writable, const std::string& whyNot, int rc);
    void FallBackToMemory(StoreTrouble why);
    bool Reconnect();
    bool Write(Changes changes, std::string_view action);
    int WriteRow(StoreTable table, const StoredRow& row);
    int Apply(const Changes& changes, std::string_view action);
    void Notify(StoreCommit::Stage stage, std::string_view action);
    void CannotWrite(int rc, const std::string& reason);
    bool BatchOpen() const { return m_batchDepth > 0; }
    sqlite3* Db();
    sqlite3_stmt* Statement(const char* sql);
    void FinalizeStatements();

    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    bool m_opened = false;     // someone chose a store; no more lazy opening of the default folder
    bool m_writable = true;    // the connection takes writes (as far as we know)
    bool m_snapshot = false;   // m_db is a copy in memory of a file that took no writes
    bool m_warnedUnwritable = false;
    StoreTrouble m_trouble = StoreTrouble::None;
    StoreTrouble m_platformTrouble = StoreTrouble::None;
    Changes m_pending;
    Changes m_batch;
    int m_batchDepth = 0;
    std::string m_batchAction;
    long m_serial = 0;
    std::function<void(const StoreCommit&)> m_observer;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
    std::set<std::string> m_complaints;
};

// Every save and delete made while a batch lives (through SaveStore and Prefs) is held back and
// written in one transaction when the outermost batch commits: all of it, or none. Reads see the
// held values at once. Named for QA's journal ("upgrade TIME", "win 3").
class SaveBatch {
public:
    explicit SaveBatch(std::string_view action);
    ~SaveBatch() { Commit(); }
    // Writes the batch (an inner batch leaves it to the outermost); true when it is on disk.
    bool Commit();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

private:
    bool m_open = true;
    bool m_result = true;
};

// Replaces `file` with `bytes` so that a crash or power cut leaves the old file or the new one,
// whole: a temporary beside it is written and synced, renamed over the file, and the folder is
// synced so the rename itself lasts. False with `error` set when the new content did not land.
bool ReplaceFileDurably(const std::filesystem::path& file, std::string_view bytes, std::string* error);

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
