/*
 * Keeps typed key/value rows in an SQLite file and goes on working, in memory, when that file
 * cannot be opened or written. Reads look through three layers, newest first: the open batch, the
 * changes the file has not taken yet, then the database. Changes all pass through Write, which
 * adds them to the batch, commits them in one transaction, or holds them until Flush gets them
 * into the file. OpenFile decides whether the connection is a writable file, a read-only one, a
 * snapshot in memory or an empty memory store. Close must run before a connection is replaced by
 * another store, because it writes what is still held.
 */
#include "engine/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "engine/log.h"
#include "engine/store_file.h"

namespace engine {
namespace fs = std::filesystem;
using namespace store_file;

namespace {

using Kind = StoredValue::Kind;

// The statements of one stored table, so that the code below is the same for each of them and
// picks its SQL by index.
struct Table {
    const char* name;
    const char* select;
    const char* upsert;
    const char* erase;
    const char* eraseAll;
    const char* all;
    const char* keep;  // copies the current row of ?1 aside, stamped ?2, unless the same copy is there
};

// The order must match StoreTable: Of turns the enum into an index here and Apply turns the index
// back into the enum. The keep statements compare with IS, not =, because NULL = NULL is not true
// in SQL and a row with a NULL type would be copied aside again each time.
constexpr Table kTables[] = {
    {"save", "SELECT key, type, value FROM save WHERE key = ?1",
     "INSERT INTO save(key, type, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
     "DELETE FROM save WHERE key = ?1", "DELETE FROM save", "SELECT key, type, value FROM save ORDER BY key",
     "INSERT INTO kept(tbl, key, type, value, at) SELECT 'save', key, type, value, ?2 FROM save s WHERE key = ?1 "
     "AND NOT EXISTS (SELECT 1 FROM kept k WHERE k.tbl = 'save' AND k.key = s.key AND k.type IS s.type AND k.value IS s.value)"},
    {"prefs", "SELECT key, type, value FROM prefs WHERE key = ?1",
     "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
     "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs", "SELECT key, type, value FROM prefs ORDER BY key",
     "INSERT INTO kept(tbl, key, type, value, at) SELECT 'prefs', key, type, value, ?2 FROM prefs s WHERE key = ?1 "
     "AND NOT EXISTS (SELECT 1 FROM kept k WHERE k.tbl = 'prefs' AND k.key = s.key AND k.type IS s.type AND k.value IS s.value)"},
};

const Table& Of(StoreTable t) { return kTables[static_cast<size_t>(t)]; }

// Resets the statement and drops its bindings when the call is done, whatever path it took.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    // Statements are cached and shared, so one left in mid-step would keep its read open and start
    // the next use from the wrong row. A reset alone does not drop bindings, hence the second
    // call.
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

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the bytes at once, so the view may point at a temporary
    // that is gone before the statement steps.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The kind follows what the column really holds, not the row's type name; ReadsAsItsType compares
// the two later. A NULL leaves the value as constructed.
StoredValue ColumnValue(sqlite3_stmt* stmt, int i) {
    StoredValue v;
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: v.kind = Kind::Integer; v.integer = sqlite3_column_int64(stmt, i); break;
        case SQLITE_FLOAT: v.kind = Kind::Real; v.real = sqlite3_column_double(stmt, i); break;
        case SQLITE_TEXT: v.kind = Kind::Text; v.bytes = ColumnText(stmt, i).value_or(""); break;
        case SQLITE_BLOB: {
            v.kind = Kind::Blob;
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            // SQLite hands out a null pointer for a blob of zero length, which stays an empty
            // Blob.
            if (p) v.bytes.assign(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        }
        default: break;
    }
    return v;
}

// Reads key, type, value from columns first, first + 1 and first + 2.
StoredRow ColumnRow(sqlite3_stmt* stmt, int first) {
    // The offset lets Kept reuse this with first = 1, where column 0 is the table name.
    return {ColumnText(stmt, first), ColumnText(stmt, first + 1), ColumnValue(stmt, first + 2)};
}

void BindValue(sqlite3_stmt* stmt, int index, const StoredValue& v) {
    switch (v.kind) {
        case Kind::Integer: sqlite3_bind_int64(stmt, index, v.integer); break;
        case Kind::Real: sqlite3_bind_double(stmt, index, v.real); break;
        case Kind::Text: BindText(stmt, index, v.bytes); break;
        case Kind::Blob:
            sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        default: sqlite3_bind_null(stmt, index); break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Storage

const char* StoreTroubleName(StoreTrouble t) {
    switch (t) {
        case StoreTrouble::None: return "none";
        case StoreTrouble::DiskFull: return "diskFull";
        case StoreTrouble::ReadOnly: return "readOnly";
        case StoreTrouble::Refused: return "refused";
    }
    return "none";
}

Storage& Storage::Get() {
    static Storage instance;
    return instance;
}

Storage::~Storage() { Close(); }

// Tries XDG_DATA_HOME, then HOME, then the working directory. With only HOME=/home/x set the
// result is /home/x/.local/share/agesprint. The error_code overload keeps a vanished working
// directory from throwing.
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
    // Set before anything can fail, so that Db() does not go on to open the default folder after
    // an explicit Open that ended in memory.
    m_opened = true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Could not create the save folder " + dir.string() + " (" + ec.message() +
                   "); progress is kept in memory for this session only");
        FallBackToMemory(StoreTrouble::Refused);
        return false;
    }
    return OpenFile(dir / kFileName);
}

// True means the contents of the file are being served, even when it takes no writes; false means
// the store is an empty one in memory. There are two attempts because a damaged file is moved
// aside on the first and a new one is created in its place on the second.
bool Storage::OpenFile(const fs::path& file) {
    const std::string name = file.string();
    RestoreSiblingPermissions(file);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome out;
        sqlite3* db = nullptr;
        std::error_code ec;
        if (Exists(file) && !fs::is_regular_file(file, ec)) {
            out = {Verdict::Damaged, "not a regular file"};
        } else if (Exists(file) && !Writable(file)) {
            // Opening it for writing would leave a -wal and -shm as read-only as the file beside
            // it, which would keep every later session from saving: read it without writing. A
            // damaged one goes aside like any other.
            if (OpenSnapshot(file, UnwritablePart(file).value_or("the file is read-only"), out)) return true;
        } else {
            db = OpenConnection(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, out);
            if (out.verdict == Verdict::Unavailable) {
                // It may still be readable: play on from its contents and write when it lets us.
                const std::string why = UnwritablePart(file).value_or(out.reason);
                db = OpenConnection(name, SQLITE_OPEN_READWRITE, out, true);
                if (db) {
                    const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
                    const Outcome configured = readOnly ? Outcome{} : Configure(db);
                    Adopt(db, file, !readOnly && configured.verdict == Verdict::Ok, why,
                          readOnly ? SQLITE_READONLY : configured.code);
                    return true;
                }
                if (Exists(file) && OpenSnapshot(file, why, out)) return true;
            }
        }
        if (db) {
            // SQLite may grant a read-only connection although read-write was asked for, when the
            // system protects the file, so the connection itself has to be asked.
            if (sqlite3_db_readonly(db, "main") == 1) {
                Adopt(db, file, false, "the file is read-only", SQLITE_READONLY);
                return true;
            }
            const Outcome configured = Configure(db);
            // A connection that cannot be configured is still adopted: its rows can be read, and
            // changes wait in memory.
            Adopt(db, file, configured.verdict == Verdict::Ok, configured.reason, configured.code);
            return true;
        }
        const StoreTrouble trouble = UnwritablePart(file) ? StoreTrouble::ReadOnly : StoreTrouble::Refused;
        // A file in use may be perfectly whole, so it must not reach the move aside further down;
        // the same goes for one that cannot be read just now.
        if (out.verdict == Verdict::Busy) {
            Log::Error("Save file " + name + " is in use by another program (" + out.reason +
                       "); progress is kept in memory for this session only");
            FallBackToMemory(StoreTrouble::Refused);
            return false;
        }
        if (out.verdict == Verdict::Unavailable) {
            Log::Error("Save file " + name + " cannot be read (" + UnwritablePart(file).value_or(out.reason) +
                       "); it is left untouched and progress is kept in memory for this session only");
            FallBackToMemory(trouble);
            return false;
        }
        // Stops when there is nothing to move aside, or when the new file of the second attempt
        // failed as well, which keeps a bad folder from filling with set-aside files.
        if (attempt > 0 || !Exists(file)) {
            Log::Error("Could not start a save file " + name + " (" + UnwritablePart(file).value_or(out.reason) +
                       "); progress is kept in memory for this session only");
            FallBackToMemory(trouble);
            return false;
        }
        std::string moveError;
        auto aside = MoveAside(file, &moveError);
        if (!aside) {
            Log::Error("Save file " + name + " could not be read (" + out.reason +
                       ") and could not be moved aside (" + moveError +
                       "); left it untouched and kept progress in memory for this session only");
            FallBackToMemory(trouble);
            return false;
        }
        Log::Warning("Save file " + name + " could not be read (" + out.reason + "); kept it as " +
                     aside->string() + " and started a new one");
    }
    FallBackToMemory(StoreTrouble::Refused);
    return false;
}

// Reads a file that takes no writes into memory without creating anything beside it: as an
// immutable file, or, when a WAL holds its latest commits, from a private copy of both that SQLite
// may replay. Later writes stay in memory until the file takes them (Flush reconnects).
bool Storage::OpenSnapshot(const fs::path& file, const std::string& whyNot, Outcome& out) {
    // Preset for the copying steps, which do not report through `out` themselves. Unavailable
    // makes OpenFile leave the original untouched if one of them fails.
    out = {Verdict::Unavailable, "it could not be copied to be read", SQLITE_CANTOPEN};
    sqlite3* source = nullptr;
    fs::path copyDir;
    std::error_code ec;
    const fs::path wal = file.string() + "-wal";
    // An empty WAL holds no commits, so the file alone is complete and needs no copy.
    if (Exists(wal) && fs::file_size(wal, ec) > 0 && !ec) {
        std::string pattern = (fs::temp_directory_path(ec) / "agesprint-save-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string itself and creates a folder open to this user
        // only; copyDir is therefore taken from the string after the call.
        if (mkdtemp(pattern.data())) {
            copyDir = pattern;
            const fs::path copy = copyDir / kFileName;
            fs::copy_file(file, copy, ec);
            // SQLite finds a WAL by name, so the copy's must be the copied file's name plus -wal.
            if (!ec) fs::copy_file(wal, copy.string() + "-wal", ec);
            if (!ec) source = OpenConnection(copy.string(), SQLITE_OPEN_READWRITE, out);
        }
    } else {
        source = OpenImmutable(file, out);
    }
    sqlite3* memory = nullptr;
    if (source && sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(memory);
        memory = nullptr;
        out = {Verdict::Unavailable, "no memory to read it into", SQLITE_NOMEM};
    } else if (source) {
        // A step of -1 copies all pages in one go. Finishing a null backup reports success, which
        // is why `copied` is checked too. The table script runs last because the backup replaces
        // the whole content of the destination.
        sqlite3_backup* backup = sqlite3_backup_init(memory, "main", source, "main");
        const bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (sqlite3_backup_finish(backup) != SQLITE_OK || !copied || Exec(memory, kCreateTables) != SQLITE_OK) {
            sqlite3_close(memory);
            memory = nullptr;
            out = {Verdict::Unavailable, "it could not be read into memory", SQLITE_IOERR};
        }
    }
    // The source may be the temporary copy, so it is closed before its folder is removed.
    if (source) sqlite3_close(source);
    if (!copyDir.empty()) fs::remove_all(copyDir, ec);
    if (!memory) return false;
    m_db = memory;
    // The path is kept although the connection is in memory: it marks a store that has a file to
    // return to, which Write and Flush test for.
    m_path = file;
    m_snapshot = true;
    m_writable = false;
    // The warning below is the one for this trouble; the flag stops CannotWrite from adding
    // another and has Flush announce the recovery.
    m_warnedUnwritable = true;
    m_trouble = StoreTrouble::ReadOnly;
    Log::Warning("Save file " + file.string() + " cannot be written (" + whyNot +
                 "); the game plays on from what it holds, keeps new progress in memory and saves it once the file "
                 "takes writes again");
    return true;
}

// Takes over the connection, which Close or Reconnect closes later. The rows are readable from
// here on whatever `writable` says.
void Storage::Adopt(sqlite3* db, const fs::path& file, bool writable, const std::string& whyNot, int rc) {
    m_db = db;
    m_path = file;
    m_writable = writable;
    if (writable) {
        // Zero turns the option off, so closing the last connection folds the WAL into the main
        // file again. A connection that cannot write is not given this.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        Log::Info("Save data: " + file.string());
        return;
    }
    CannotWrite(rc, whyNot);
}

namespace {

StoreTrouble TroubleOf(int rc) {
    // Extended result codes carry the primary one in their low byte: SQLITE_READONLY_DIRECTORY is
    // 1544, and 1544 & 0xff is 8, SQLITE_READONLY.
    switch (rc & 0xff) {
        case SQLITE_FULL: return StoreTrouble::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: return StoreTrouble::ReadOnly;
        default: return StoreTrouble::Refused;
    }
}

}  // namespace

// Switches the store to holding its changes. The connection stays open for reading, and the
// warning is logged once until Flush succeeds or the store is closed.
void Storage::CannotWrite(int rc, const std::string& reason) {
    m_writable = false;
    // The message names the part that is read-only (the folder, the file or one beside it), not
    // just SQLite's "attempt to write a readonly database".
    const std::optional<std::string> part = UnwritablePart(m_path);
    // Set ahead of the early return, so the reported trouble follows the latest failure even when
    // nothing is logged. A part known to be read-only counts for more than the result code.
    m_trouble = part ? StoreTrouble::ReadOnly : TroubleOf(rc);
    if (m_warnedUnwritable) return;
    m_warnedUnwritable = true;
    Log::Warning("Save file " + m_path.string() + " cannot be written (" +
                 part.value_or(reason.empty() ? std::string(sqlite3_errstr(rc)) : reason) +
                 "); it is left as it is, and progress is kept in memory and saved when the file takes writes again");
}

// A fresh read-write connection to the same file, once it is whole and takes writes again.
bool Storage::Reconnect() {
    // A file we may not write is never opened for writing (see OpenFile).
    if (!Writable(m_path)) return false;
    Outcome out;
    sqlite3* db = OpenConnection(m_path.string(), SQLITE_OPEN_READWRITE, out);
    if (!db) return false;
    // The old connection is given up only after the new one has proved writable, so a failed try
    // leaves reading and the held changes as they were.
    if (sqlite3_db_readonly(db, "main") == 1 || Configure(db).verdict != Verdict::Ok) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Prepared statements belong to the old connection, and sqlite3_close refuses to close one
    // that still has any.
    FinalizeStatements();
    sqlite3_close(m_db);
    m_db = db;
    m_snapshot = false;
    return true;
}

// Close has emptied m_path and set m_writable, so Write commits straight to this database; the
// empty path tells it that there is no file to wait for.
void Storage::OpenInMemory(StoreTrouble why) {
    Close();
    m_opened = true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db, kCreateTables);
    m_trouble = why;
    if (rc != SQLITE_OK) {
        // Nothing left to fall back on: loads return their defaults and saves report failure.
        Log::Error(std::string("Could not create an in-memory save store: ") + sqlite3_errstr(rc));
        sqlite3_close(db);
        // m_db stays null while m_opened is set, so Db() returns null and does not try the disk
        // again.
        m_trouble = StoreTrouble::Refused;
        return;
    }
    m_db = db;
}

void Storage::FallBackToMemory(StoreTrouble why) {
    // Close() in OpenInMemory would forget the platform's report; it belongs to the platform.
    const StoreTrouble platform = m_platformTrouble;
    OpenInMemory(why);
    m_platformTrouble = platform;
}

void Storage::FinalizeStatements() {
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    m_statements.clear();
}

// The order matters: the open batch is written first, then the held changes get their last chance,
// and only then are the statements and the connection released. m_opened is left alone, so a store
// closed after use stays closed until the next Open.
void Storage::Close() {
    if (BatchOpen()) {
        // A batch still open when the store goes would otherwise lose its writes.
        Changes held = std::move(m_batch);
        // Moving copies the `cleared` flags, so the batch is reset by hand. The depth goes to zero
        // before Write is called, which would otherwise put the changes back into the batch.
        m_batch = {};
        m_batchDepth = 0;
        if (m_db) Write(std::move(held), m_batchAction);
    }
    if (m_db && Pending() && !Flush())
        Log::Error("Save file " + m_path.string() + " still takes no writes; the last changes of this session are lost");
    FinalizeStatements();
    m_complaints.clear();
    m_pending = {};
    m_writable = true;
    m_snapshot = false;
    m_warnedUnwritable = false;
    m_trouble = StoreTrouble::None;
    m_serial = 0;
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
}

// Opens the default folder on first use if nobody called Open before.
sqlite3* Storage::Db() {
    if (!m_db && !m_opened) Open(DefaultDir());
    return m_db;
}

// The cache owns the statement, so callers wrap it in Use and do not finalize it. A failed prepare
// returns null and is not remembered; the next call tries again.
sqlite3_stmt* Storage::Statement(const char* sql) {
    if (auto it = m_statements.find(sql); it != m_statements.end()) return it->second;
    sqlite3* db = Db();
    if (!db) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        // A read-only file that predates a table cannot prepare statements on it; nothing to log
        // for reads, writes go to memory.
        return nullptr;
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

// ---------------------------------------------------------------------------------------------
// Rows, with the open batch and the changes the file has not taken yet laid over it

namespace {

// The rows of `rows` as `layer` leaves them.
void LayOver(std::vector<StoredRow>& rows, bool cleared,
             const std::map<std::string, std::optional<StoredRow>, std::less<>>& changes) {
    // Rows with a changed key are taken out before the changed ones are added, so no key appears
    // twice. An empty change means erased: rows a and b with b erased and c put become a and c.
    // The result is unsorted.
    if (cleared) rows.clear();
    std::erase_if(rows, [&](const StoredRow& r) { return r.key && changes.count(*r.key); });
    for (const auto& [key, change] : changes)
        if (change) rows.push_back(*change);
}

}  // namespace

bool Storage::Pending() const {
    // A cleared table counts even without changes, as the file still has its old rows.
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const PendingTable& p) { return p.cleared || !p.changes.empty(); });
}

std::optional<StoredRow> Storage::Find(StoreTable table, std::string_view key) {
    for (const Changes* layer : {&m_batch, &m_pending}) {
        const PendingTable& p = (*layer)[static_cast<size_t>(table)];
        // The key is looked up before `cleared` is tested, because changes made after a clear are
        // kept beside it. After EraseAll and a Put of a, a is found here while b is reported
        // missing, though the file may still hold both. An erased key returns empty here and does
        // not fall through to an older layer.
        if (auto it = p.changes.find(key); it != p.changes.end()) return it->second;
        if (p.cleared) return std::nullopt;
    }
    Use stmt(Statement(Of(table).select));
    if (!stmt) return std::nullopt;
    BindText(stmt.get(), 1, key);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    return ColumnRow(stmt.get(), 0);
}

std::vector<StoredRow> Storage::Rows(StoreTable table) {
    const PendingTable& pending = m_pending[static_cast<size_t>(table)];
    const PendingTable& batch = m_batch[static_cast<size_t>(table)];
    std::vector<StoredRow> rows;
    // A clear in either layer hides everything in the file, so reading it is skipped.
    if (!pending.cleared && !batch.cleared)
        if (Use stmt(Statement(Of(table).all)); stmt)
            while (sqlite3_step(stmt.get()) == SQLITE_ROW) rows.push_back(ColumnRow(stmt.get(), 0));
    // Oldest layer first, so that the batch has the last word.
    LayOver(rows, pending.cleared, pending.changes);
    LayOver(rows, batch.cleared, batch.changes);
    // The added rows sit at the end until now. Rows without a key sort first.
    std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) { return a.key < b.key; });
    return rows;
}

std::vector<KeptRow> Storage::Kept() {
    std::vector<KeptRow> out;
    Use stmt(Statement("SELECT tbl, key, type, value, at FROM kept ORDER BY rowid"));
    // No statement means that the open file has no such table, and so no kept rows.
    if (!stmt) return out;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        out.push_back({ColumnText(stmt.get(), 0).value_or(""), ColumnRow(stmt.get(), 1), ColumnText(stmt.get(), 4).value_or("")});
    return out;
}

void Storage::KeepAside(StoreTable table, std::string_view key) {
    if (!Db() || !m_writable || m_snapshot || Pending()) return;  // the row stays in the file meanwhile
    // Takes the write lock at the start, so a busy file is noticed before any work is done.
    if (Exec(m_db, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    int rc = SQLITE_ERROR;
    if (Use stmt(Statement(Of(table).keep)); stmt) {
        BindText(stmt.get(), 1, key);
        BindText(stmt.get(), 2, Stamp());
        rc = sqlite3_step(stmt.get()) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    // No row is inserted when the same copy exists or the key has no row. SQLITE_DONE then skips
    // the commit and its notices and ends the transaction below.
    if (rc == SQLITE_OK && sqlite3_changes(m_db) == 0) rc = SQLITE_DONE;  // kept before: nothing to commit
    if (rc == SQLITE_OK) {
        const std::string action = "keep " + std::string(key);
        Notify(StoreCommit::Stage::Writing, action);
        if (Exec(m_db, "COMMIT") == SQLITE_OK) {
            Notify(StoreCommit::Stage::Written, action);
            return;
        }
    }
    // Also reached after a failed COMMIT; the transaction must not stay open, or the next BEGIN
    // would fail.
    Exec(m_db, "ROLLBACK");
}

// Writes one row (erases it when it has no type), first copying aside a row it would replace
// that does not read back as its own type. Runs inside the caller's transaction.
int Storage::WriteRow(StoreTable table, const StoredRow& row) {
    const Table& t = Of(table);
    // Runs a statement that returns no rows and turns SQLITE_DONE into SQLITE_OK, so callers have
    // one value for success.
    auto step = [&](const char* sql, auto bind) {
        Use stmt(Statement(sql));
        if (!stmt) return SQLITE_ERROR;
        bind(stmt.get());
        int rc = sqlite3_step(stmt.get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    // The key must be set in either case; Put and Apply see to that.
    if (!row.type) return step(t.erase, [&](sqlite3_stmt* s) { BindText(s, 1, *row.key); });
    bool keep = false;
    {
        // The inner block resets this read before the same table is written.
        Use stmt(Statement(t.select));
        if (!stmt) return SQLITE_ERROR;
        BindText(stmt.get(), 1, *row.key);
        int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) {
            StoredRow old = ColumnRow(stmt.get(), 0);
            // A missing type differs from a given one too, so such a row is copied aside as well.
            keep = old.type != row.type || !ReadsAsItsType(old);
        } else if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    if (keep)
        if (int rc = step(t.keep, [&](sqlite3_stmt* s) {
                BindText(s, 1, *row.key);
                BindText(s, 2, Stamp());
            });
            rc != SQLITE_OK)
            return rc;
    return step(t.upsert, [&](sqlite3_stmt* s) {
        BindText(s, 1, *row.key);
        BindText(s, 2, *row.type);
        BindValue(s, 3, row.value);
    });
}

void Storage::Notify(StoreCommit::Stage stage, std::string_view action) {
    // Counted at Writing only, so both notices of a commit carry the same number. If commit 1
    // fails there is no Written for it, and the next one is 2.
    if (stage == StoreCommit::Stage::Writing) ++m_serial;
    if (m_observer) m_observer(StoreCommit{stage, m_serial, action});
}

// One transaction for every change; the SQLite result.
int Storage::Apply(const Changes& changes, std::string_view action) {
    // The changes are only read, so after a failure the caller still has them to hold for later.
    if (int rc = Exec(m_db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return rc;
    int rc = SQLITE_OK;
    for (size_t i = 0; i < changes.size() && rc == SQLITE_OK; ++i) {
        const PendingTable& p = changes[i];
        // The clear goes first, since the changes beside it were made after it.
        if (p.cleared) rc = Exec(m_db, kTables[i].eraseAll);
        for (auto it = p.changes.begin(); it != p.changes.end() && rc == SQLITE_OK; ++it) {
            // An erased key becomes a row without a type, which WriteRow takes as an order to
            // delete.
            StoredRow row = it->second ? *it->second : StoredRow{it->first, std::nullopt, {}};
            rc = WriteRow(static_cast<StoreTable>(i), row);
        }
    }
    if (rc == SQLITE_OK) {
        Notify(StoreCommit::Stage::Writing, action);
        rc = Exec(m_db, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        // SQLite may have rolled back by itself, on a full disk for example; this call then fails
        // without effect, and the first error is the one returned.
        Exec(m_db, "ROLLBACK");
        return rc;
    }
    Notify(StoreCommit::Stage::Written, action);
    return SQLITE_OK;
}

// Tries to get all held changes into the file as one transaction. True means that nothing is left
// waiting, also when nothing was; on failure the changes stay held for the next Write, Flush or
// Close.
bool Storage::Flush() {
    if (!Pending()) return true;
    if (!m_db || m_path.empty()) return false;
    // A read-only connection (or a copy in memory) needs a new one; a writable one that hit a
    // full disk just tries again.
    if (m_snapshot || sqlite3_db_readonly(m_db, "main") == 1) {
        if (!Reconnect()) return false;
    } else if (!m_writable && Configure(m_db).verdict != Verdict::Ok) {
        return false;
    }
    if (int rc = Apply(m_pending, "held changes"); rc != SQLITE_OK) {
        CannotWrite(rc, "");
        return false;
    }
    // Dropped only after the commit, so a failure on the way loses nothing.
    m_pending = {};
    m_writable = true;
    m_trouble = StoreTrouble::None;
    if (m_warnedUnwritable) Log::Info("Save file " + m_path.string() + " takes writes again; the progress held in memory is saved");
    m_warnedUnwritable = false;
    return true;
}

// Every change goes through here: into the open batch, straight to the file, or, while the file
// takes no writes, into memory until it does.
bool Storage::Write(Changes changes, std::string_view action) {
    if (!Db()) return false;
    // Lays later changes over earlier ones. A clear drops what was gathered for that table: a and
    // b, followed by a clear and a new b, leave the clear and the new b. The newest change to a
    // key wins.
    auto merge = [](Changes& into, Changes& from) {
        for (size_t i = 0; i < into.size(); ++i) {
            if (from[i].cleared) {
                into[i].cleared = true;
                into[i].changes.clear();
            }
            for (auto& [key, change] : from[i].changes) into[i].changes.insert_or_assign(key, std::move(change));
        }
    };
    if (BatchOpen()) {
        merge(m_batch, changes);
        // True here means accepted, not saved; the outermost SaveBatch::Commit reports the
        // outcome.
        return true;
    }
    // With older changes still held, a new one may not go to the file directly: a later Flush
    // would write the older value over it.
    if (m_writable && !m_snapshot && !Pending()) {
        const int rc = Apply(changes, action);
        if (rc == SQLITE_OK) return true;
        if (m_path.empty()) {
            Log::Error("Could not write the save store (" + std::string(action) + "): " + sqlite3_errstr(rc));
            return false;
        }
        CannotWrite(rc, "");
    }
    merge(m_pending, changes);
    // Each write retries everything held, so the store recovers without a separate check. False
    // means that the change lives in memory only for now.
    return Flush();
}

// The result is that of Write: false does not mean the value is gone, as Find may still return it
// from the held changes.
bool Storage::Put(StoreTable table, std::string_view key, std::string_view type, const StoredValue& value) {
    Changes c;
    c[static_cast<size_t>(table)].changes.emplace(std::string(key), StoredRow{std::string(key), std::string(type), value});
    return Write(std::move(c), key);
}

void Storage::Erase(StoreTable table, std::string_view key) {
    Changes c;
    // The empty entry has to be stored, since leaving the key out would let the row in the file
    // show through.
    c[static_cast<size_t>(table)].changes.emplace(std::string(key), std::nullopt);
    Write(std::move(c), key);
}

void Storage::EraseAll(StoreTable table) {
    Changes c;
    c[static_cast<size_t>(table)].cleared = true;
    Write(std::move(c), std::string("all of ") + Of(table).name);
}

// ---------------------------------------------------------------------------------------------
// Batches

SaveBatch::SaveBatch(std::string_view action) {
    Storage& s = Storage::Get();
    // Batches nest, and the outermost one names the whole commit.
    if (s.m_batchDepth++ == 0) s.m_batchAction = std::string(action);
}

bool SaveBatch::Commit() {
    // A second call repeats the first result and does not lower the depth again.
    if (!m_open) return m_result;
    m_open = false;
    Storage& s = Storage::Get();
    if (s.m_batchDepth == 0) return m_result;  // the store was closed meanwhile, and wrote it
    // An inner batch only steps out; its changes wait for the outermost one.
    if (--s.m_batchDepth > 0) return m_result;
    // The depth is zero by now, so Write below sends these on instead of gathering them again.
    Storage::Changes held = std::move(s.m_batch);
    s.m_batch = {};
    // A batch without changes starts no transaction and sends the observer no notice.
    const bool any = std::any_of(held.begin(), held.end(),
                                 [](const Storage::PendingTable& p) { return p.cleared || !p.changes.empty(); });
    if (any) m_result = s.Write(std::move(held), s.m_batchAction);
    return m_result;
}

}  // namespace engine
