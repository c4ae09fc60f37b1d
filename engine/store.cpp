#include "engine/store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Both tables share one shape: the value column has no declared type, so SQLite keeps each value
// in the storage class it was written with (a float stays REAL, a string stays TEXT).
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY, type TEXT, value);"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT, value);";

struct Table {
    const char* name;
    const char* label;  // how log lines name a key of this table
    const char* select;
    const char* upsert;
    const char* erase;
    const char* eraseAll;
};

constexpr Table kSave{
    "save",
    "Save key",
    "SELECT type, value FROM save WHERE key = ?1",
    "INSERT INTO save(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM save WHERE key = ?1",
    "DELETE FROM save",
};
constexpr Table kPrefs{
    "prefs",
    "Preference key",
    "SELECT type, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
};

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Resets the statement and drops its bindings when the call is done, whatever path it took.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Use() {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt* m_stmt;
};

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------------------------------------
// Opening and checking the file

enum class Verdict { Ok, Damaged, Busy, Failed };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string reason;
};

Verdict Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK: return Verdict::Ok;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Verdict::Busy;  // another program has it; not our file to move
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_FORMAT:
        case SQLITE_RANGE: return Verdict::Damaged;
        default: return Verdict::Failed;
    }
}

Outcome FromCode(sqlite3* db, int rc) {
    return {Classify(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// A table of ours that exists must have exactly the three columns with key as its primary key;
// anything else is a file written by something else and must not be patched up in place.
Outcome CheckTableShape(sqlite3* db, const char* table) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    rc = sqlite3_step(stmt);
    std::string kind = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FromCode(db, rc);
    if (rc == SQLITE_DONE) return {};  // not there yet: a new file
    if (kind != "table") return {Verdict::Damaged, std::string("\"") + table + "\" is a " + kind + ", not a table"};

    const std::string pragma = std::string("PRAGMA table_info(") + table + ")";
    rc = sqlite3_prepare_v2(db, pragma.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    static const char* const kColumns[] = {"key", "type", "value"};
    size_t count = 0;
    bool shapeOk = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const int pk = sqlite3_column_int(stmt, 5);
        if (count >= 3 || !name || std::string_view(name) != kColumns[count] || (pk != 0) != (count == 0))
            shapeOk = false;
        ++count;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return FromCode(db, rc);
    if (!shapeOk || count != 3) return {Verdict::Damaged, std::string("table \"") + table + "\" has the wrong columns"};
    return {};
}

// Reads every page once: catches foreign files, truncation and garbled b-trees before we write.
Outcome Examine(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    rc = sqlite3_step(stmt);
    std::string first = rc == SQLITE_ROW && sqlite3_column_text(stmt, 0)
                            ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                            : "";
    Outcome out = rc == SQLITE_ROW ? Outcome{} : FromCode(db, rc);
    sqlite3_finalize(stmt);
    if (out.verdict != Verdict::Ok) return out;
    if (first != "ok") {
        // Keep the log line on one line: drop SQLite's banner and join its report.
        const std::string banner = "*** in database main ***";
        if (first.starts_with(banner)) first.erase(0, banner.size());
        for (char& c : first)
            if (c == '\n') c = ' ';
        first.erase(0, first.find_first_not_of(' '));
        return {Verdict::Damaged, "integrity check failed: " + first};
    }

    for (const char* table : {kSave.name, kPrefs.name}) {
        out = CheckTableShape(db, table);
        if (out.verdict != Verdict::Ok) return out;
    }
    if (sqlite3_db_readonly(db, "main") == 1) return {Verdict::Damaged, "file is read-only"};
    return {};
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// WAL with a full sync per commit: an acknowledged save is on disk. Some file systems cannot do
// WAL (no shared memory); the rollback journal with synchronous=FULL is just as safe, only slower.
Outcome Configure(sqlite3* db) {
    if (int rc = Exec(db, "PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return FromCode(db, rc);
    if (int rc = Exec(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) return FromCode(db, rc);
    if (int rc = Exec(db, kCreateTables); rc != SQLITE_OK) return FromCode(db, rc);
    return {};
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};

// Renames file (and its -wal/-shm/-journal, which belong to it) to a name no file has yet. Returns the
// new name of the main file, or nothing if it could not be moved (then nothing new may be created).
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + Stamp();
    fs::path target;
    for (int n = 1; n < 10000 && target.empty(); ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool free = !Exists(candidate);
        for (const char* suffix : kSiblings) free = free && !Exists(candidate + suffix);
        if (free) target = candidate;
    }
    if (target.empty()) {
        error = "no free name next to it";
        return std::nullopt;
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // A stale WAL or journal left next to a new file would be replayed into it, so they move too.
    for (const char* suffix : kSiblings) {
        const fs::path sibling = file.string() + suffix;
        if (!Exists(sibling)) continue;
        fs::rename(sibling, target.string() + suffix, ec);
        if (ec) {
            error = "moved the file but not its " + std::string(suffix + 1) + " file: " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

// ---------------------------------------------------------------------------------------------
// Typed values

struct Stored {
    std::string type;
    int storage = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

std::optional<Stored> Read(const Table& table, std::string_view key) {
    Use stmt(Storage::Get().Statement(table.select));
    if (!stmt) return std::nullopt;
    BindKey(stmt.get(), key);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    Stored s;
    if (const auto* t = sqlite3_column_text(stmt.get(), 0)) s.type = reinterpret_cast<const char*>(t);
    s.storage = sqlite3_column_type(stmt.get(), 1);
    if (s.storage == SQLITE_INTEGER) s.integer = sqlite3_column_int64(stmt.get(), 1);
    if (s.storage == SQLITE_FLOAT) s.real = sqlite3_column_double(stmt.get(), 1);
    if (s.storage == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        s.text.assign(p, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 1)));
    }
    return s;
}

// What one stored value is written as: an INTEGER, a REAL (NULL for NaN, which SQLite cannot
// keep as REAL), or TEXT.
struct Encoded {
    int storage;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

Encoded Real(double v) { return std::isnan(v) ? Encoded{SQLITE_NULL} : Encoded{SQLITE_FLOAT, 0, v}; }

std::optional<double> DecodeReal(const Stored& s) {
    if (s.storage == SQLITE_FLOAT) return s.real;
    if (s.storage == SQLITE_NULL) return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

std::optional<nlohmann::json> ParseArray(const Stored& s) {
    if (s.storage != SQLITE_TEXT) return std::nullopt;
    auto j = nlohmann::json::parse(s.text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return std::nullopt;
    return j;
}

std::string DumpArray(const nlohmann::json& j) {
    // Strings that are not UTF-8 cannot go into JSON as they are; their bad bytes become U+FFFD.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// JSON has no NaN or infinity; those elements travel as the strings JavaScript would print.
nlohmann::json FloatToJson(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(v);
}

std::optional<float> FloatFromJson(const nlohmann::json& j) {
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (j == "Infinity") return std::numeric_limits<float>::infinity();
    if (j == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

template <class T>
struct Codec;

template <>
struct Codec<int> {
    static constexpr const char* kName = "int";
    static Encoded Encode(int v) { return {SQLITE_INTEGER, v}; }
    static std::optional<int> Decode(const Stored& s) {
        if (s.storage != SQLITE_INTEGER || s.integer < std::numeric_limits<int>::min() ||
            s.integer > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(s.integer);
    }
};
template <>
struct Codec<int64_t> {
    static constexpr const char* kName = "int64";
    static Encoded Encode(int64_t v) { return {SQLITE_INTEGER, v}; }
    static std::optional<int64_t> Decode(const Stored& s) {
        if (s.storage != SQLITE_INTEGER) return std::nullopt;
        return s.integer;
    }
};
template <>
struct Codec<bool> {
    static constexpr const char* kName = "bool";
    static Encoded Encode(bool v) { return {SQLITE_INTEGER, v ? 1 : 0}; }
    static std::optional<bool> Decode(const Stored& s) {
        if (s.storage != SQLITE_INTEGER) return std::nullopt;
        return s.integer != 0;
    }
};
template <>
struct Codec<float> {
    static constexpr const char* kName = "float";
    static Encoded Encode(float v) { return Real(static_cast<double>(v)); }  // float→double is exact
    static std::optional<float> Decode(const Stored& s) {
        auto d = DecodeReal(s);
        if (!d) return std::nullopt;
        return static_cast<float>(*d);
    }
};
template <>
struct Codec<double> {
    static constexpr const char* kName = "double";
    static Encoded Encode(double v) { return Real(v); }
    static std::optional<double> Decode(const Stored& s) { return DecodeReal(s); }
};
template <>
struct Codec<std::string> {
    static constexpr const char* kName = "string";
    static Encoded Encode(const std::string& v) { return {SQLITE_TEXT, 0, 0.0, v}; }
    static std::optional<std::string> Decode(const Stored& s) {
        if (s.storage != SQLITE_TEXT) return std::nullopt;
        return s.text;
    }
};
template <>
struct Codec<std::vector<int>> {
    static constexpr const char* kName = "int[]";
    static Encoded Encode(const std::vector<int>& v) { return {SQLITE_TEXT, 0, 0.0, DumpArray(v)}; }
    static std::optional<std::vector<int>> Decode(const Stored& s) {
        auto j = ParseArray(s);
        if (!j) return std::nullopt;
        std::vector<int> out;
        for (const auto& e : *j) {
            if (!e.is_number_integer()) return std::nullopt;
            const auto v = e.get<int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
            out.push_back(static_cast<int>(v));
        }
        return out;
    }
};
template <>
struct Codec<std::vector<float>> {
    static constexpr const char* kName = "float[]";
    static Encoded Encode(const std::vector<float>& v) {
        nlohmann::json j = nlohmann::json::array();
        for (float f : v) j.push_back(FloatToJson(f));
        return {SQLITE_TEXT, 0, 0.0, DumpArray(j)};
    }
    static std::optional<std::vector<float>> Decode(const Stored& s) {
        auto j = ParseArray(s);
        if (!j) return std::nullopt;
        std::vector<float> out;
        for (const auto& e : *j) {
            auto f = FloatFromJson(e);
            if (!f) return std::nullopt;
            out.push_back(*f);
        }
        return out;
    }
};
template <>
struct Codec<std::vector<std::string>> {
    static constexpr const char* kName = "string[]";
    static Encoded Encode(const std::vector<std::string>& v) { return {SQLITE_TEXT, 0, 0.0, DumpArray(v)}; }
    static std::optional<std::vector<std::string>> Decode(const Stored& s) {
        auto j = ParseArray(s);
        if (!j) return std::nullopt;
        std::vector<std::string> out;
        for (const auto& e : *j) {
            if (!e.is_string()) return std::nullopt;
            out.push_back(e.get<std::string>());
        }
        return out;
    }
};

template <class T>
T LoadTyped(const Table& table, std::string_view key, T def) {
    auto stored = Read(table, key);
    if (!stored) return def;
    const char* wanted = Codec<T>::kName;
    if (stored->type == wanted) {
        if (auto v = Codec<T>::Decode(*stored)) return *v;
    }
    const std::string complaint = std::string(table.name) + "/" + std::string(key) + "/" + wanted + "/" + stored->type;
    if (Storage::Get().FirstComplaint(complaint)) {
        if (stored->type == wanted)
            Log::Warning(std::string(table.label) + " " + Quoted(key) + " has an unreadable " + wanted +
                         " value; using the default");
        else
            Log::Warning(std::string(table.label) + " " + Quoted(key) + " holds a " + stored->type + ", not a " +
                         wanted + "; using the default");
    }
    return def;
}

bool Write(const Table& table, std::string_view key, const char* type, const Encoded& value) {
    Storage& storage = Storage::Get();
    Use stmt(storage.Statement(table.upsert));
    if (!stmt) return false;
    BindKey(stmt.get(), key);
    sqlite3_bind_text(stmt.get(), 2, type, -1, SQLITE_STATIC);
    switch (value.storage) {
        case SQLITE_INTEGER: sqlite3_bind_int64(stmt.get(), 3, value.integer); break;
        case SQLITE_FLOAT: sqlite3_bind_double(stmt.get(), 3, value.real); break;
        case SQLITE_TEXT:
            sqlite3_bind_text(stmt.get(), 3, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
            break;
        default: sqlite3_bind_null(stmt.get(), 3); break;
    }
    if (sqlite3_step(stmt.get()) == SQLITE_DONE) return true;
    Log::Error("Could not write " + std::string(table.label) + " " + Quoted(key) + ": " +
               sqlite3_errmsg(storage.Db()));
    return false;
}

template <class T>
bool SaveTyped(const Table& table, std::string_view key, const T& value) {
    return Write(table, key, Codec<T>::kName, Codec<T>::Encode(value));
}

bool Has(const Table& table, std::string_view key) { return Read(table, key).has_value(); }

void Run(const char* sql, std::string_view key, bool withKey) {
    Storage& storage = Storage::Get();
    Use stmt(storage.Statement(sql));
    if (!stmt) return;
    if (withKey) BindKey(stmt.get(), key);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        Log::Error(std::string("Could not delete from the save file: ") + sqlite3_errmsg(storage.Db()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Storage

Storage& Storage::Get() {
    static Storage instance;
    return instance;
}

Storage::~Storage() { Close(); }

fs::path Storage::DefaultDir() {
    // A relative or empty XDG_DATA_HOME is to be ignored, as if unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "agesprint";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "agesprint";
    std::error_code ec;
    return fs::current_path(ec) / "agesprint";
}

bool Storage::Open(const fs::path& dir) {
    Close();
    m_opened = true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Could not create the save folder " + dir.string() + " (" + ec.message() +
                   "); progress is kept in memory for this session only");
        OpenInMemory();
        return false;
    }
    return OpenFile(dir / kFileName);
}

bool Storage::OpenFile(const fs::path& file) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Outcome out = FromCode(db, rc);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 1000);  // another instance finishing a write
            // Until the file is known good, closing must not checkpoint a WAL into it. SQLite's own
            // crash recovery (rebuilding the WAL index, rolling back a hot journal) may run during
            // the check: that is how a file left by a killed process becomes whole again.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            out = Examine(db);
            if (out.verdict == Verdict::Ok) out = Configure(db);
        }
        if (out.verdict == Verdict::Ok) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            m_db = db;
            m_path = file;
            Log::Info("Save data: " + file.string());
            return true;
        }
        sqlite3_close(db);  // safe on nullptr

        if (out.verdict == Verdict::Busy) {
            Log::Error("Save file " + file.string() + " is in use by another program (" + out.reason +
                       "); progress is kept in memory for this session only");
            break;
        }
        if (out.verdict == Verdict::Failed || attempt > 0 || !Exists(file)) {
            Log::Error("Could not open the save file " + file.string() + " (" + out.reason +
                       "); progress is kept in memory for this session only");
            break;
        }
        std::string moveError;
        auto aside = MoveAside(file, moveError);
        if (!aside) {
            Log::Error("Save file " + file.string() + " could not be read (" + out.reason +
                       ") and could not be moved aside (" + moveError +
                       "); left it untouched and kept progress in memory for this session only");
            break;
        }
        Log::Warning("Save file " + file.string() + " could not be read (" + out.reason + "); kept it as " +
                     aside->string() + " and started a new one");
    }
    OpenInMemory();
    return false;
}

void Storage::OpenInMemory() {
    Close();
    m_opened = true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db, kCreateTables);
    if (rc != SQLITE_OK) {
        // Nothing left to fall back on: loads return their defaults and saves report failure.
        Log::Error(std::string("Could not create an in-memory save store: ") + sqlite3_errstr(rc));
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

void Storage::Close() {
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    m_statements.clear();
    m_complaints.clear();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
}

sqlite3* Storage::Db() {
    if (!m_db && !m_opened) Open(DefaultDir());
    return m_db;
}

sqlite3_stmt* Storage::Statement(const char* sql) {
    if (auto it = m_statements.find(sql); it != m_statements.end()) return it->second;
    sqlite3* db = Db();
    if (!db) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        Log::Error(std::string("Save store query failed to prepare: ") + sqlite3_errmsg(db));
        return nullptr;
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

// ---------------------------------------------------------------------------------------------
// SaveStore and Prefs

template <SaveValue T>
T SaveStore::Load(std::string_view key, T def) {
    return LoadTyped<T>(kSave, key, std::move(def));
}

template <SaveValue T>
bool SaveStore::Save(std::string_view key, const T& value) {
    return SaveTyped<T>(kSave, key, value);
}

#define AGESPRINT_SAVE_TYPE(T)                                    \
    template T SaveStore::Load<T>(std::string_view key, T def);   \
    template bool SaveStore::Save<T>(std::string_view key, const T& value);
AGESPRINT_SAVE_TYPE(int)
AGESPRINT_SAVE_TYPE(float)
AGESPRINT_SAVE_TYPE(double)
AGESPRINT_SAVE_TYPE(bool)
AGESPRINT_SAVE_TYPE(std::string)
AGESPRINT_SAVE_TYPE(int64_t)
AGESPRINT_SAVE_TYPE(std::vector<int>)
AGESPRINT_SAVE_TYPE(std::vector<float>)
AGESPRINT_SAVE_TYPE(std::vector<std::string>)
#undef AGESPRINT_SAVE_TYPE

bool SaveStore::KeyExists(std::string_view key) { return Has(kSave, key); }
void SaveStore::DeleteKey(std::string_view key) { Run(kSave.erase, key, true); }
void SaveStore::DeleteAll() { Run(kSave.eraseAll, {}, false); }

int Prefs::GetInt(std::string_view key, int def) { return LoadTyped<int>(kPrefs, key, def); }
void Prefs::SetInt(std::string_view key, int value) { SaveTyped<int>(kPrefs, key, value); }
float Prefs::GetFloat(std::string_view key, float def) { return LoadTyped<float>(kPrefs, key, def); }
void Prefs::SetFloat(std::string_view key, float value) { SaveTyped<float>(kPrefs, key, value); }
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return LoadTyped<std::string>(kPrefs, key, std::string(def));
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    SaveTyped<std::string>(kPrefs, key, std::string(value));
}
bool Prefs::HasKey(std::string_view key) { return Has(kPrefs, key); }
void Prefs::DeleteKey(std::string_view key) { Run(kPrefs.erase, key, true); }
void Prefs::DeleteAll() { Run(kPrefs.eraseAll, {}, false); }

}  // namespace engine
