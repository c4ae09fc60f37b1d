/*
 * Stores typed key/value rows for two tables, save and prefs, in an SQLite file, and keeps play
 * going when that file cannot be written. Opening ends in a writable file, a file that is only
 * read, or a store in memory; a damaged file is moved aside and a new one started. While the file
 * takes writes, Put, Erase and EraseAll go straight to it. After a failure they collect in
 * m_pending, which Find and Rows lay over the file's rows, and Flush replays them in one
 * transaction. Db() opens the default folder on first use, so callers need not call Open.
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

// The SQL for one table, written out in full because SQLite cannot bind a table name as a
// parameter. ?1 is the key throughout.
struct Table {
    const char* name;
    const char* select;
    const char* upsert;
    const char* erase;
    const char* eraseAll;
    const char* all;
    const char* keep;  // copies the current row of ?1 aside, stamped ?2
};

// The order must match the values of StoreTable: Of() and ApplyPending() index this array with
// them, and m_pending is indexed the same way.
constexpr Table kTables[] = {
    {"save", "SELECT key, type, value FROM save WHERE key = ?1",
     "INSERT INTO save(key, type, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
     "DELETE FROM save WHERE key = ?1", "DELETE FROM save", "SELECT key, type, value FROM save ORDER BY key",
     "INSERT INTO kept(tbl, key, type, value, at) SELECT 'save', key, type, value, ?2 FROM save WHERE key = ?1"},
    {"prefs", "SELECT key, type, value FROM prefs WHERE key = ?1",
     "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
     "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs", "SELECT key, type, value FROM prefs ORDER BY key",
     "INSERT INTO kept(tbl, key, type, value, at) SELECT 'prefs', key, type, value, ?2 FROM prefs WHERE key = ?1"},
};

const Table& Of(StoreTable t) { return kTables[static_cast<size_t>(t)]; }

// Resets the statement and drops its bindings when the call is done, whatever path it took.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    // Statements are cached and shared, so one left mid-step would hold its read open and refuse
    // new bindings on its next use.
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

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as the result
// of Stamp() may be bound. The length is passed, so the view needs no terminator.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Goes by the type SQLite stored in this row, not by the row's own type column, so a mismatch
// between the two can still be noticed. A NULL leaves the value as constructed.
StoredValue ColumnValue(sqlite3_stmt* stmt, int i) {
    StoredValue v;
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: v.kind = Kind::Integer; v.integer = sqlite3_column_int64(stmt, i); break;
        case SQLITE_FLOAT: v.kind = Kind::Real; v.real = sqlite3_column_double(stmt, i); break;
        case SQLITE_TEXT: v.kind = Kind::Text; v.bytes = ColumnText(stmt, i).value_or(""); break;
        case SQLITE_BLOB: {
            v.kind = Kind::Blob;
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            // SQLite returns a null pointer for a zero-length blob; bytes then simply stays empty.
            if (p) v.bytes.assign(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        }
        default: break;
    }
    return v;
}

// Reads key, type, value from columns first, first + 1 and first + 2.
StoredRow ColumnRow(sqlite3_stmt* stmt, int first) {
    return {ColumnText(stmt, first), ColumnText(stmt, first + 1), ColumnValue(stmt, first + 2)};
}

// The reverse of ColumnValue; a value of no listed kind is written as NULL.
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
    // With an error code the call does not throw; if it fails the path is empty and the result is
    // a relative folder name.
    return fs::current_path(ec) / "agesprint";
}

// Returns true when a file was adopted, even one that can only be read, and false when the session
// runs without a file. Close comes first so that changes pending for the previous file get a last
// try.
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

// Makes at most two attempts. The second happens only after a damaged file was moved aside, and it
// then creates a new file under the same name. Every other failure leaves the loop and ends in
// memory.
bool Storage::OpenFile(const fs::path& file) {
    const std::string name = file.string();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Outcome out;
        sqlite3* db = nullptr;
        std::error_code ec;
        // A folder or other special entry under this name is never given to SQLite; it takes the
        // same path as a damaged file and is moved aside.
        if (Exists(file) && !fs::is_regular_file(file, ec)) {
            out = {Verdict::Damaged, "not a regular file"};
        } else {
            db = OpenConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, out);
            if (out.verdict == Verdict::Unavailable) {
                // It may still be readable: play on from its contents and write when it lets us.
                const std::string why = out.reason;
                // The reason was copied first because this open overwrites out.
                db = OpenConnection(file, SQLITE_OPEN_READWRITE, out, true);
                if (db) {
                    // Configure runs only when the connection is not read-only. If either check
                    // fails the file still serves reads, and changes wait in m_pending.
                    Adopt(db, file, sqlite3_db_readonly(db, "main") != 1 && Configure(db).verdict == Verdict::Ok, why);
                    return true;
                }
                // Last try, for reading only. If this fails too, out holds this attempt's verdict,
                // and the checks below act on that one.
                db = OpenConnection(file, SQLITE_OPEN_READONLY, out);
                if (db) {
                    Adopt(db, file, false, why);
                    return true;
                }
            }
        }
        if (db) {
            // SQLite can answer a read-write request with a read-only connection instead of an
            // error, so a successful open does not prove that writes will work.
            if (sqlite3_db_readonly(db, "main") == 1) {
                Adopt(db, file, false, "the file is read-only");
                return true;
            }
            const Outcome configured = Configure(db);
            Adopt(db, file, configured.verdict == Verdict::Ok, configured.reason);
            return true;
        }
        // The file belongs to a running program, so it must not be moved aside.
        if (out.verdict == Verdict::Busy) {
            Log::Error("Save file " + name + " is in use by another program (" + out.reason +
                       "); progress is kept in memory for this session only");
            break;
        }
        if (out.verdict == Verdict::Unavailable) {
            Log::Error("Save file " + name + " cannot be read (" + out.reason +
                       "); it is left untouched and progress is kept in memory for this session only");
            break;
        }
        // Either the freshly started file failed as well, or there is no file to move; another
        // round would gain nothing.
        if (attempt > 0 || !Exists(file)) {
            Log::Error("Could not start a save file " + name + " (" + out.reason +
                       "); progress is kept in memory for this session only");
            break;
        }
        std::string moveError;
        auto aside = MoveAside(file, &moveError);
        if (!aside) {
            Log::Error("Save file " + name + " could not be read (" + out.reason +
                       ") and could not be moved aside (" + moveError +
                       "); left it untouched and kept progress in memory for this session only");
            break;
        }
        Log::Warning("Save file " + name + " could not be read (" + out.reason + "); kept it as " +
                     aside->string() + " and started a new one");
    }
    OpenInMemory();
    return false;
}

// Takes over the connection, which Close or Reconnect later closes. A non-empty m_path marks a
// store backed by a file; Put, Erase and Flush rely on that. It is set before CannotWrite, whose
// message names it.
void Storage::Adopt(sqlite3* db, const fs::path& file, bool writable, const std::string& whyNot) {
    m_db = db;
    m_path = file;
    m_writable = writable;
    if (writable) {
        // Zero keeps the checkpoint on close switched on, so in WAL mode the last connection to
        // close folds the log back into the main file.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        Log::Info("Save data: " + file.string());
    } else {
        CannotWrite(whyNot);
    }
}

// Sends later changes to m_pending. The warning appears once per outage: Flush resets the flag
// when writes succeed again, and Close resets it too.
void Storage::CannotWrite(const std::string& reason) {
    m_writable = false;
    if (m_warnedUnwritable) return;
    m_warnedUnwritable = true;
    Log::Warning("Save file " + m_path.string() + " cannot be written (" + reason +
                 "); it is left as it is, and progress is kept in memory and saved when the file takes writes again");
}

// A fresh read-write connection to the same file, once it is whole and takes writes again.
bool Storage::Reconnect() {
    // The new connection is opened and configured before the old one is touched, so on failure the
    // old one goes on serving reads.
    Outcome out;
    sqlite3* db = OpenConnection(m_path, SQLITE_OPEN_READWRITE, out);
    if (!db) return false;
    if (sqlite3_db_readonly(db, "main") == 1 || Configure(db).verdict != Verdict::Ok) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Prepared statements belong to the old connection, and sqlite3_close refuses to close while
    // any remain.
    FinalizeStatements();
    sqlite3_close(m_db);
    m_db = db;
    return true;
}

// Leaves m_path empty, which tells the other methods that there is no file to retry.
void Storage::OpenInMemory() {
    Close();
    m_opened = true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db, kCreateTables);
    if (rc != SQLITE_OK) {
        // Nothing left to fall back on: loads return their defaults and saves report failure.
        Log::Error(std::string("Could not create an in-memory save store: ") + sqlite3_errstr(rc));
        // SQLite may hand back a handle even when opening fails, and it still has to be closed;
        // null is accepted.
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

void Storage::FinalizeStatements() {
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    m_statements.clear();
}

// The order matters: Flush needs the connection, path and statements, and the statements must be
// finalized before the connection closes. m_opened stays set, so a later Db() does not reopen the
// default folder by itself.
void Storage::Close() {
    if (m_db && Pending() && !Flush())
        Log::Error("Save file " + m_path.string() + " still takes no writes; the last changes of this session are lost");
    FinalizeStatements();
    m_complaints.clear();
    m_pending = {};
    m_writable = true;
    m_warnedUnwritable = false;
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_path.clear();
}

sqlite3* Storage::Db() {
    // m_opened limits this to one try; if even the store in memory failed, later calls get null at
    // once.
    if (!m_db && !m_opened) Open(DefaultDir());
    return m_db;
}

// Returns a cached statement that m_statements owns, or null. Callers wrap it in Use, and two uses
// of the same SQL must not overlap, since they would share one cursor. A failed prepare is not
// cached, so it is tried again next time.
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
// Rows, with changes the file has not taken yet laid over it

bool Storage::Pending() const {
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const PendingTable& p) { return p.cleared || !p.changes.empty(); });
}

// A pending change wins over the file. A pending erase is an entry holding nullopt, so returning
// it reports the key as missing even though the file still has the row.
std::optional<StoredRow> Storage::Find(StoreTable table, std::string_view key) {
    const PendingTable& pending = m_pending[static_cast<size_t>(table)];
    if (auto it = pending.changes.find(key); it != pending.changes.end()) return it->second;
    if (pending.cleared) return std::nullopt;
    Use stmt(Statement(Of(table).select));
    if (!stmt) return std::nullopt;
    BindText(stmt.get(), 1, key);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    return ColumnRow(stmt.get(), 0);
}

// With a, b and c in the file, and b erased and d put while pending, the result is a, c, d.
std::vector<StoredRow> Storage::Rows(StoreTable table) {
    const PendingTable& pending = m_pending[static_cast<size_t>(table)];
    std::vector<StoredRow> rows;
    if (!pending.cleared)
        if (Use stmt(Statement(Of(table).all)); stmt)
            while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
                StoredRow row = ColumnRow(stmt.get(), 0);
                // A row with a NULL key cannot match a pending change, so it is listed as it is.
                if (!row.key || !pending.changes.count(*row.key)) rows.push_back(std::move(row));
            }
    for (const auto& [key, change] : pending.changes)
        if (change) rows.push_back(*change);
    // An empty key sorts before any text, so rows without a key come first, in the order they were
    // read.
    std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) { return a.key < b.key; });
    return rows;
}

// Reads the file only. WriteRow makes the copies, so a change still pending has none here yet.
std::vector<KeptRow> Storage::Kept() {
    std::vector<KeptRow> out;
    Use stmt(Statement("SELECT tbl, key, type, value, at FROM kept ORDER BY rowid"));
    if (!stmt) return out;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        out.push_back({ColumnText(stmt.get(), 0).value_or(""), ColumnRow(stmt.get(), 1), ColumnText(stmt.get(), 4).value_or("")});
    return out;
}

// Writes one row (erases it when it has no type), first copying aside a row it would replace
// that does not read back as its own type. Returns the SQLite result.
int Storage::WriteRow(StoreTable table, const StoredRow& row) {
    // The key must be set, as it is dereferenced without a check.
    const Table& t = Of(table);
    if (!row.type) {
        Use stmt(Statement(t.erase));
        if (!stmt) return SQLITE_ERROR;
        BindText(stmt.get(), 1, *row.key);
        int rc = sqlite3_step(stmt.get());
        // Deleting a key that does not exist also ends in SQLITE_DONE, so it counts as success.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    bool keep = false;
    {
        // The block ends this Use, so the read is finished before the writes below begin.
        Use stmt(Statement(t.select));
        if (!stmt) return SQLITE_ERROR;
        BindText(stmt.get(), 1, *row.key);
        int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) {
            StoredRow old = ColumnRow(stmt.get(), 0);
            // A row of the same type that reads back properly is just overwritten; a changed type
            // or an unreadable value is copied to kept first. With no old row, keep stays false.
            keep = old.type != row.type || !ReadsAsItsType(old);
        } else if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    // Copy and replacement must succeed together. ApplyPending already has a transaction open, and
    // SQLite does not nest BEGIN, so there the two join the outer one. A lone upsert is atomic
    // without one.
    const bool ownTransaction = keep && sqlite3_get_autocommit(m_db);
    if (ownTransaction)
        if (int rc = Exec(m_db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return rc;
    auto step = [&](const char* sql, auto bind) {
        Use stmt(Statement(sql));
        if (!stmt) return SQLITE_ERROR;
        bind(stmt.get());
        int rc = sqlite3_step(stmt.get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    int rc = SQLITE_OK;
    if (keep) {
        rc = step(t.keep, [&](sqlite3_stmt* s) {
            BindText(s, 1, *row.key);
            BindText(s, 2, Stamp());
        });
    }
    // If the copy failed, the old row must not be replaced.
    if (rc == SQLITE_OK)
        rc = step(t.upsert, [&](sqlite3_stmt* s) {
            BindText(s, 1, *row.key);
            BindText(s, 2, *row.type);
            BindValue(s, 3, row.value);
        });
    if (ownTransaction) {
        if (rc == SQLITE_OK) rc = Exec(m_db, "COMMIT");
        // Covers a failed COMMIT too, which may leave the transaction open and make the next BEGIN
        // fail.
        if (rc != SQLITE_OK) Exec(m_db, "ROLLBACK");
    }
    return rc;
}

// All or nothing: the first error stops both loops and rolls back. m_pending is left alone here,
// so a failed run can be repeated in full.
int Storage::ApplyPending() {
    if (int rc = Exec(m_db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return rc;
    int rc = SQLITE_OK;
    for (size_t i = 0; i < m_pending.size() && rc == SQLITE_OK; ++i) {
        const PendingTable& p = m_pending[i];
        // The clear goes first because the changes held beside it were made after it.
        if (p.cleared) rc = Exec(m_db, kTables[i].eraseAll);
        for (auto it = p.changes.begin(); it != p.changes.end() && rc == SQLITE_OK; ++it) {
            // An erase becomes a row without a type, which WriteRow takes as a delete.
            StoredRow row = it->second ? *it->second : StoredRow{it->first, std::nullopt, {}};
            rc = WriteRow(static_cast<StoreTable>(i), row);
        }
    }
    if (rc == SQLITE_OK) rc = Exec(m_db, "COMMIT");
    if (rc != SQLITE_OK) Exec(m_db, "ROLLBACK");
    return rc;
}

// True means nothing is left waiting.
bool Storage::Flush() {
    if (!Pending()) return true;
    if (!m_db || m_path.empty()) return false;
    // A read-only connection needs a new one; a writable one that hit a full disk just tries again.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        if (!Reconnect()) return false;
    } else if (!m_writable && Configure(m_db).verdict != Verdict::Ok) {
        return false;
    }
    if (int rc = ApplyPending(); rc != SQLITE_OK) {
        CannotWrite(sqlite3_errstr(rc));
        return false;
    }
    // Dropped only after the commit; on the failures above the changes stay in memory for the next
    // try.
    m_pending = {};
    m_writable = true;
    if (m_warnedUnwritable) Log::Info("Save file " + m_path.string() + " takes writes again; the progress held in memory is saved");
    m_warnedUnwritable = false;
    return true;
}

// True means the row reached the store. False from a store backed by a file still leaves the value
// in m_pending, where Find sees it.
bool Storage::Put(StoreTable table, std::string_view key, std::string_view type, const StoredValue& value) {
    if (!Db()) return false;
    StoredRow row{std::string(key), std::string(type), value};
    // While older changes wait, a direct write would be hidden by them on reading and overwritten
    // by them at the next Flush, so it has to queue as well.
    if (m_writable && !Pending()) {
        const int rc = WriteRow(table, row);
        if (rc == SQLITE_OK) return true;
        if (m_path.empty()) {
            Log::Error("Could not write " + std::string(Of(table).name) + " key \"" + std::string(key) + "\": " + sqlite3_errstr(rc));
            return false;
        }
        CannotWrite(sqlite3_errstr(rc));
    }
    // Replaces an earlier pending change to this key, so only the latest value is written. The
    // Flush that follows makes every such call a new try at the file.
    m_pending[static_cast<size_t>(table)].changes.insert_or_assign(std::string(key), std::move(row));
    return Flush();
}

void Storage::Erase(StoreTable table, std::string_view key) {
    if (!Db()) return;
    StoredRow gone{std::string(key), std::nullopt, {}};
    if (m_writable && !Pending()) {
        const int rc = WriteRow(table, gone);
        if (rc == SQLITE_OK || m_path.empty()) return;
        CannotWrite(sqlite3_errstr(rc));
    }
    // The nullopt entry has to be stored, not just removed, or the file's row would show through
    // again.
    m_pending[static_cast<size_t>(table)].changes.insert_or_assign(std::string(key), std::nullopt);
    Flush();
}

void Storage::EraseAll(StoreTable table) {
    if (!Db()) return;
    if (m_writable && !Pending()) {
        const int rc = Exec(m_db, Of(table).eraseAll);
        if (rc == SQLITE_OK || m_path.empty()) return;
        CannotWrite(sqlite3_errstr(rc));
    }
    PendingTable& p = m_pending[static_cast<size_t>(table)];
    // Earlier pending changes are dropped as the clear covers them. If b is put afterwards, Flush
    // empties the table and then writes b alone.
    p.cleared = true;
    p.changes.clear();
    Flush();
}

}  // namespace engine
