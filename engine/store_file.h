#pragma once
// Opening the save file and telling damage from trouble: the checks a file must pass before the
// stores use it, and the way a damaged one is kept aside. Internal to the stores.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace engine::store_file {

// The tables of a save file; creating them is a no-op on a file that has them.
extern const char* const kCreateTables;

// Damaged: the file itself is wrong and may be moved aside. Busy: another program holds it.
// Unavailable: the file may be fine but cannot be used now (I/O error, full disk, permissions).
enum class Verdict { Ok, Damaged, Busy, Unavailable };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    int code = SQLITE_OK;  // SQLite's result, when it gave one
};

Outcome FromCode(sqlite3* db, int rc);
int Exec(sqlite3* db, const char* sql);
// WAL with a full sync per commit, and our tables.
Outcome Configure(sqlite3* db);
// A connection to a file that passed the integrity and shape checks, or null with `out` saying why.
// Exclusive locking keeps the WAL index in the process's own memory: the file can then be read
// (and written once there is room) even where the shared-memory file cannot grow. `name` may be
// a file: URI when `flags` has SQLITE_OPEN_URI.
sqlite3* OpenConnection(const std::string& name, int flags, Outcome& out, bool exclusive = false);
// The file opened read-only without locks, WAL or shared memory (SQLite's immutable=1): nothing
// is created next to it, so it reads even in a folder that takes no writes.
sqlite3* OpenImmutable(const std::filesystem::path& file, Outcome& out);
bool Exists(const std::filesystem::path& p);
// Whether this process may write the file (or create files in the folder).
bool Writable(const std::filesystem::path& p);
// What keeps the save from taking writes, in words naming it ("the folder /x is read-only",
// "its -shm file /x/save.db-shm is read-only"), or nothing when every part takes writes.
std::optional<std::string> UnwritablePart(const std::filesystem::path& file);
// A read-only -wal or -shm beside a writable save file (left by a session that could only read)
// would keep every later session from writing: it gets the file's own permissions back.
void RestoreSiblingPermissions(const std::filesystem::path& file);
// fsync of a file descriptor; tests put a recorder here.
extern int (*syncFile)(int fd);
// Local time as YYYYMMDD-HHMMSS.
std::string Stamp();
// A text column, or nothing for NULL.
std::optional<std::string> ColumnText(sqlite3_stmt* stmt, int i);

}  // namespace engine::store_file
