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
// Damage: a save file that is not a database, fails the integrity check, has tables of another
// shape, or cannot be opened is never written to or deleted. It is renamed aside to
// save.db.corrupt-YYYYMMDD-HHMMSS (its -wal/-shm/-journal siblings follow it), a warning names the new
// path, and the game starts from defaults. If no file can be used at all the stores live in
// memory for the session, with an error in the log; the game never stops over its save file.
//
// Threads: main thread only. The connection and its cached statements are not shared.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Storage {
public:
    static Storage& Get();

    // Opens (creating the folder and file if needed) dir/save.db. Returns true when the stores
    // are backed by that file; false when they fell back to memory (the log says why).
    bool Open(const std::filesystem::path& dir);
    // A fresh, empty store in memory (tests, or when no file can be used).
    void OpenInMemory();
    void Close();

    bool IsOpen() const { return m_db != nullptr; }
    bool InMemory() const { return m_db != nullptr && m_path.empty(); }
    // The database file in use; empty while in memory or closed.
    const std::filesystem::path& Path() const { return m_path; }

    // $XDG_DATA_HOME/agesprint, or $HOME/.local/share/agesprint when XDG_DATA_HOME is unset.
    static std::filesystem::path DefaultDir();
    static constexpr const char* kFileName = "save.db";

    // For the stores: the connection, opening DefaultDir() on first use if nobody opened one.
    sqlite3* Db();
    // A cached prepared statement for constant SQL text; reset and unbound by the caller.
    sqlite3_stmt* Statement(const char* sql);
    // True the first time a given complaint is raised since the store was opened, so a key
    // read with the wrong type every frame does not flood the log.
    bool FirstComplaint(const std::string& what) { return m_complaints.insert(what).second; }

    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

private:
    Storage() = default;
    ~Storage();
    bool OpenFile(const std::filesystem::path& file);
    bool Prepare();

    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    bool m_opened = false;  // someone chose a store; no more lazy opening of the default folder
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
