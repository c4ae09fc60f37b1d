#include "engine/store_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"

namespace engine {
namespace fs = std::filesystem;
namespace store_file {

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// written with (a float stays REAL, a string stays TEXT). "kept" holds rows a save would have
// overwritten while they could not be read.
const char* const kCreateTables =
    "CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY, type TEXT, value);"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT, value);"
    "CREATE TABLE IF NOT EXISTS kept(tbl TEXT, key, type, value, at TEXT);";

namespace {

struct Column {
    const char* name;
    const char* declared;  // declared type; "" for none
    bool primaryKey;
};


struct Shape {
    const char* table;
    std::vector<Column> columns;
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"save", {{"key", "TEXT", true}, {"type", "TEXT", false}, {"value", "", false}}},
        {"prefs", {{"key", "TEXT", true}, {"type", "TEXT", false}, {"value", "", false}}},
        {"kept", {{"tbl", "TEXT", false}, {"key", "", false}, {"type", "", false}, {"value", "", false}, {"at", "TEXT", false}}},
    };
    return shapes;
}


}  // namespace

std::optional<std::string> ColumnText(sqlite3_stmt* stmt, int i) {
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    if (!p) return std::string();
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
}

// ---------------------------------------------------------------------------------------------
// Opening and checking the file

Verdict Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK: return Verdict::Ok;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Verdict::Busy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT: return Verdict::Damaged;
        default: return Verdict::Unavailable;
    }
}

Outcome FromCode(sqlite3* db, int rc) {
    return {Classify(rc), db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc};
}

bool SameName(const char* a, const char* b) {
    if (!a) return *b == '\0';
    std::string x(a), y(b);
    std::transform(x.begin(), x.end(), x.begin(), [](unsigned char c) { return std::toupper(c); });
    return x == y;
}

// A table of ours that exists must have our columns with their declared types and key; anything
// else is a file written by something else and must not be patched up in place (a "value TEXT"
// column, say, would turn every number into text). Columns a newer version added are fine as long
// as they are not part of the key: our statements name their columns and leave the others be.
Outcome CheckTableShape(sqlite3* db, const Shape& shape) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    sqlite3_bind_text(stmt, 1, shape.table, -1, SQLITE_STATIC);
    rc = sqlite3_step(stmt);
    std::string kind = rc == SQLITE_ROW ? ColumnText(stmt, 0).value_or("") : "";
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FromCode(db, rc);
    if (rc == SQLITE_DONE) return {};  // not there yet: a new file
    if (kind != "table") return {Verdict::Damaged, std::string("\"") + shape.table + "\" is a " + kind + ", not a table"};

    const std::string pragma = std::string("PRAGMA table_info(") + shape.table + ")";
    rc = sqlite3_prepare_v2(db, pragma.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    std::vector<bool> found(shape.columns.size(), false);
    bool shapeOk = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        const bool pk = sqlite3_column_int(stmt, 5) != 0;
        size_t i = 0;
        while (i < shape.columns.size() && !(name && std::string_view(name) == shape.columns[i].name)) ++i;
        if (i == shape.columns.size()) {
            if (pk) shapeOk = false;  // another key: our upserts would not find their rows
            continue;
        }
        const Column& want = shape.columns[i];
        if (found[i] || !SameName(declared, want.declared) || pk != want.primaryKey) shapeOk = false;
        found[i] = true;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return FromCode(db, rc);
    for (bool f : found) shapeOk = shapeOk && f;
    if (!shapeOk) return {Verdict::Damaged, std::string("table \"") + shape.table + "\" has the wrong columns"};
    return {};
}

// Reads every page once: catches foreign files, truncation and garbled b-trees before we write.
Outcome Examine(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    rc = sqlite3_step(stmt);
    std::string first = rc == SQLITE_ROW ? ColumnText(stmt, 0).value_or("") : "";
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
    for (const Shape& shape : Shapes()) {
        out = CheckTableShape(db, shape);
        if (out.verdict != Verdict::Ok) return out;
    }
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

sqlite3* OpenConnection(const std::string& name, int flags, Outcome& out, bool exclusive) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    out = FromCode(db, rc);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);  // another instance finishing a write
    // Until the file is known good and writable, closing must not checkpoint a WAL into it.
    // SQLite's own crash recovery (rebuilding the WAL index, rolling back a hot journal) may run
    // during the check: that is how a file left by a killed process becomes whole again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (exclusive) Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
    out = Examine(db);
    if (out.verdict != Verdict::Ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

sqlite3* OpenImmutable(const fs::path& file, Outcome& out) {
    // A URI path escapes everything but the plainest characters ('?', '#' and '%' would end it).
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(char(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    uri += "?immutable=1";
    return OpenConnection(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out);
}

bool Writable(const fs::path& p) {
    std::error_code ec;
    const int mode = fs::is_directory(p, ec) ? W_OK | X_OK : W_OK;
    return access(p.c_str(), mode) == 0;
}

std::optional<std::string> UnwritablePart(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!Writable(folder)) return "the folder " + folder.string() + " is read-only";
    if (Exists(file) && !Writable(file)) return "the file is read-only";
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path sibling = file.string() + suffix;
        if (Exists(sibling) && !Writable(sibling))
            return std::string("its ") + suffix + " file " + sibling.string() + " is read-only";
    }
    return std::nullopt;
}

void RestoreSiblingPermissions(const fs::path& file) {
    if (!Exists(file) || !Writable(file)) return;
    std::error_code ec;
    const fs::perms perms = fs::status(file, ec).permissions();
    if (ec) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path sibling = file.string() + suffix;
        if (!Exists(sibling) || Writable(sibling)) continue;
        fs::permissions(sibling, perms, fs::perm_options::replace, ec);
        if (!ec && Writable(sibling)) Log::Info("Made " + sibling.string() + " writable again, as its save file is");
    }
}

int (*syncFile)(int fd) = [](int fd) { return fsync(fd); };

}  // namespace store_file

using store_file::Exists;
using store_file::Stamp;
using store_file::kSiblings;

bool ReplaceFileDurably(const fs::path& file, std::string_view bytes, std::string* error) {
    auto fail = [error](std::string what) {
        if (error) *error = std::move(what);
        return false;
    };
    fs::path tmp = file;
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp.string() + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // The new bytes must be on disk before the name points at them, or a power cut could leave
    // the name on an empty file.
    const bool synced = done == bytes.size() && store_file::syncFile(fd) == 0;
    const std::string why = done < bytes.size() ? std::strerror(errno) : synced ? "" : "sync failed";
    if (::close(fd) != 0 || !synced) {
        std::error_code ec;
        fs::remove(tmp, ec);  // the old file stays as it was
        return fail("cannot write " + tmp.string() + ": " + (why.empty() ? std::strerror(errno) : why));
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return fail("cannot replace " + file.string() + ": " + ec.message());
    }
    // And the rename must reach the folder's own record. Some file systems cannot sync a folder;
    // the file is whole either way.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        store_file::syncFile(dir);
        ::close(dir);
    }
    return true;
}

std::optional<fs::path> MoveAside(const fs::path& file, std::string* error) {
    const std::string base = file.string() + ".corrupt-" + Stamp();
    fs::path target;
    for (int n = 1; n < 10000 && target.empty(); ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool free = !Exists(candidate);
        for (const char* suffix : kSiblings) free = free && !Exists(candidate + suffix);
        if (free) target = candidate;
    }
    if (target.empty()) {
        if (error) *error = "no free name next to it";
        return std::nullopt;
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        if (error) *error = ec.message();
        return std::nullopt;
    }
    // A stale WAL or journal left next to a new file would be replayed into it, so they move too.
    for (const char* suffix : kSiblings) {
        const fs::path sibling = file.string() + suffix;
        if (!Exists(sibling)) continue;
        fs::rename(sibling, target.string() + suffix, ec);
        if (ec) {
            if (error) *error = "moved the file but not its " + std::string(suffix + 1) + " file: " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

}  // namespace engine
