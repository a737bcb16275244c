#include "platform/store/PreferenceStore.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

#include "platform/core/Log.h"

namespace taleon {
namespace fs = std::filesystem;
namespace {

// Marks a database as one of our stores ("TLNP") and its layout version.
constexpr std::int32_t kApplicationId = 0x544C4E50;
constexpr std::int32_t kFormatVersion = 1;
// The kind column: what the value column holds. Floats are kept as REAL; a
// NaN float is kept as NULL because SQLite turns a NaN REAL into NULL anyway.
enum class StoredKind : int { String = 0, Int = 1, Float = 2 };

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// The single integer a pragma query answers, or none with `error`.
std::optional<std::int64_t> PragmaInt(sqlite3* db, const char* sql, std::string& error) {
    Statement st(db, sql);
    if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    return sqlite3_column_int64(st.get(), 0);
}

std::string Quote(const fs::path& path) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + s.
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

bool IsPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

PreferenceStore*& Installed() {
    static PreferenceStore* installed = nullptr;
    return installed;
}

}  // namespace

PreferenceStore::PreferenceStore() = default;

namespace {

// The files this process holds a store lock on. The lock is flock(2): one
// per open file, apart from SQLite's own POSIX locks (which SQLite drops
// for the whole file whenever it unlocks, so a POSIX lock of ours would not
// last). Stores of one file in this process share one lock.
struct HeldLock {
    int fd = -1;
    int users = 0;
};
std::map<std::pair<dev_t, ino_t>, HeldLock>& HeldLocks() {
    static std::map<std::pair<dev_t, ino_t>, HeldLock> locks;
    return locks;
}

}  // namespace

bool PreferenceStore::LockFile(bool exists, std::string& error) {
    const std::string where = "The preference store " + Quote(path_);
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | (exists ? 0 : O_CREAT), 0666);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = where + " cannot be opened: " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    lockKey_ = {st.st_dev, st.st_ino};
    auto& locks = HeldLocks();
    if (auto it = locks.find(lockKey_); it != locks.end()) {
        ::close(fd);
        ++it->second.users;
        locked_ = true;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK
                    ? where + " is in use by another running game; only one game at a time can use a store"
                    : where + " cannot be locked: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    locks[lockKey_] = {fd, 1};
    locked_ = true;
    return true;
}

PreferenceStore::~PreferenceStore() {
    sqlite3_finalize(put_);
    sqlite3_finalize(del_);
    if (db_) sqlite3_close_v2(db_);
    if (locked_) {
        auto& locks = HeldLocks();
        auto it = locks.find(lockKey_);
        if (it != locks.end() && --it->second.users == 0) {
            ::close(it->second.fd);
            locks.erase(it);
        }
    }
}


std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& path, std::string& error) {
    const std::string where = "The preference store " + Quote(path);
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (ec) {
        error = where + " cannot be read: " + ec.message();
        return nullptr;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (exists) {
        if (!fs::is_regular_file(path, ec)) {
            error = where + " is not a regular file";
            return nullptr;
        }
    } else {
        if (path.has_parent_path()) {
            fs::create_directories(path.parent_path(), ec);
            if (ec) {
                error = where + " cannot be created: " + ec.message();
                return nullptr;
            }
        }
        flags |= SQLITE_OPEN_CREATE;
    }

    auto store = std::make_unique<PreferenceStore>();
    store->path_ = path;
    // The lock first, before SQLite reads anything: a second process must
    // not even roll back a journal the first one is still writing.
    if (!store->LockFile(exists, error)) return nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &store->db_, flags, nullptr);
    sqlite3* db = store->db_;
    if (rc != SQLITE_OK) {
        error = where + " cannot be opened: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    // Reading the page count reads the header: a file that is not a database
    // fails here, before anything could be written to it. (A journal left by
    // a crash is rolled back by SQLite at this point, restoring the last
    // complete save.)
    std::string problem;
    const auto pages = PragmaInt(db, "PRAGMA page_count", problem);
    if (!pages) {
        error = where + " is not a valid store file: " + problem;
        return nullptr;
    }
    if (*pages == 0) {
        // A new or empty file, or a creation that a crash cut short.
        if (!Exec(db,
                  "BEGIN IMMEDIATE;"
                  "PRAGMA application_id = 1414286928;"
                  "PRAGMA user_version = 1;"
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                  "COMMIT;",
                  problem)) {
            error = where + " cannot be created: " + problem;
            return nullptr;
        }
        static_assert(kApplicationId == 1414286928 && kFormatVersion == 1, "keep the creation script in step");
    } else {
        const auto appId = PragmaInt(db, "PRAGMA application_id", problem);
        const auto version = PragmaInt(db, "PRAGMA user_version", problem);
        if (!appId || !version) {
            error = where + " is not a valid store file: " + problem;
            return nullptr;
        }
        if (*appId != kApplicationId) {
            error = where + " is not a preference store (it is a database of another kind)";
            return nullptr;
        }
        if (*version > kFormatVersion) {
            error = where + " has store format " + std::to_string(*version) + ", newer than this runtime reads (" +
                    std::to_string(kFormatVersion) + ")";
            return nullptr;
        }
        // The full check, not the quick one: it also finds keys out of
        // order, which the quick check passes and which would make a write
        // add a second row for a key. A preference file is small, so this
        // costs little on every open (and an unclean shutdown needs no
        // record of its own to be caught).
        std::string verdict;
        {
            Statement check(db, "PRAGMA integrity_check(1)");
            if (!check.ok() || sqlite3_step(check.get()) != SQLITE_ROW) {
                error = where + " is not a valid store file: " + sqlite3_errmsg(db);
                return nullptr;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            verdict = text ? text : "no answer from the integrity check";
        }
        if (verdict != "ok") {
            // Ours (the application id says so) but damaged: refused and
            // left byte for byte as it is, for the player to keep or mend.
            error = where + " is damaged (" + verdict +
                    "); it is left as it is: restore it from a backup, or move it away to start a new store";
            return nullptr;
        }
    }
    // Commits go to a write-ahead log beside the file ("-wal", with its index
    // "-shm"), synced once a commit instead of the four syncs of a rollback
    // journal, so a save is on disk when Save returns at a third of the cost.
    // Closing the store folds the log back into the file and removes both;
    // after a crash the next open does. Where the folder cannot hold the
    // log's shared index (some network folders), the store keeps its
    // rollback journal: slower, as safe.
    {
        Statement mode(db, "PRAGMA journal_mode = WAL");
        if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW) {
            error = where + " cannot be opened: " + sqlite3_errmsg(db);
            return nullptr;
        }
    }
    if (!Exec(db, "PRAGMA synchronous = FULL", problem)) {
        error = where + " cannot be opened: " + problem;
        return nullptr;
    }

    Statement rows(db, "SELECT key, kind, value FROM prefs");
    if (!rows.ok()) {
        error = where + " is not a valid store file: " + sqlite3_errmsg(db);
        return nullptr;
    }
    int step;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = rows.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(r, 0)));
        const int kind = sqlite3_column_int(r, 1);
        const int type = sqlite3_column_type(r, 2);
        const std::string bad = where + " is not a valid store file: the value of key '" + key + "' ";
        if (kind == static_cast<int>(StoredKind::String) && type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
            store->values_[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(r, 2)));
        } else if (kind == static_cast<int>(StoredKind::Int) && type == SQLITE_INTEGER) {
            const std::int64_t v = sqlite3_column_int64(r, 2);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
                error = bad + "is beyond the 32-bit integer range";
                return nullptr;
            }
            store->values_[key] = static_cast<std::int32_t>(v);
        } else if (kind == static_cast<int>(StoredKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
            store->values_[key] = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                      : static_cast<float>(sqlite3_column_double(r, 2));
        } else {
            error = bad + "has an unknown kind";
            return nullptr;
        }
    }
    if (step != SQLITE_DONE) {
        error = where + " is not a valid store file: " + sqlite3_errmsg(db);
        return nullptr;
    }
    for (const auto& [key, value] : store->values_) store->saved_.insert(key);
    return store;
}

std::optional<fs::path> PreferenceStore::DefaultPath(std::string_view gameId, std::string& error) {
    if (!IsPlainFolderName(gameId)) {
        error = "The game id '" + std::string(gameId) + "' cannot name a store folder";
        return std::nullopt;
    }
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            error = "No folder for the preference store: neither XDG_DATA_HOME nor HOME is set";
            return std::nullopt;
        }
        base = fs::path(home) / ".local" / "share";
    }
    return base / std::string(gameId) / "prefs.sqlite";
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenDefault(std::string_view gameId, std::string& error) {
    auto path = DefaultPath(gameId, error);
    if (!path) return nullptr;
    return Open(*path, error);
}

const PreferenceStore::Value* PreferenceStore::Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = Find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : defaultValue;
}

std::int32_t PreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    const Value* v = Find(key);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const Value* v = Find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

void PreferenceStore::Put(const std::string& key, Value value) {
    // A key that holds this very value already (on disk or pending) has
    // nothing new to write: a slot saved again rewrites most of its keys
    // unchanged.
    if (auto it = values_.find(key); it != values_.end() && it->second == value) return;
    // The value itself stays in values_ only; Save reads it from there, so a
    // large value is not copied once more per write.
    pending_[key] = true;
    values_[key] = std::move(value);
}

void PreferenceStore::SetString(const std::string& key, std::string value) { Put(key, std::move(value)); }
void PreferenceStore::SetInt(const std::string& key, std::int32_t value) { Put(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Put(key, value); }

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> PreferenceStore::SavedKeys() const {
    std::vector<std::string> keys(saved_.begin(), saved_.end());
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    // values_ is the file's state with the pending changes applied: a key it
    // lacks is in neither, so there is nothing to delete.
    if (values_.erase(key) == 0) return;
    pending_[key] = false;
}

void PreferenceStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    deleteAllPending_ = true;
}

void PreferenceStore::MarkSaved() {
    if (deleteAllPending_) saved_.clear();
    for (const auto& [key, change] : pending_) {
        if (change) saved_.insert(key);
        else saved_.erase(key);
    }
    pending_.clear();
    deleteAllPending_ = false;
}

bool PreferenceStore::Save(std::string& error) {
    if (!db_) {
        MarkSaved();
        return true;
    }
    if (!HasPendingChanges()) return true;
    const std::string where = "The preference store " + Quote(path_) + " could not be saved: ";
    std::string problem;
    if (!Exec(db_, "BEGIN IMMEDIATE", problem)) {
        error = where + problem;
        ++failedSaves_;
        return false;
    }
    auto fail = [&](std::string message) {
        error = where + message;
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
        ++failedSaves_;
        return false;
    };
    if (deleteAllPending_ && !Exec(db_, "DELETE FROM prefs", problem)) return fail(problem);
    // Prepared once for the store's life.
    if (put_ == nullptr &&
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &put_,
                           nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db_));
    if (del_ == nullptr && sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) != SQLITE_OK)
        return fail(sqlite3_errmsg(db_));
    for (const auto& [key, change] : pending_) {
        // A write is followed by the value values_ holds now (a later write
        // of the same key replaced it; a delete removed both).
        const auto found = change ? values_.find(key) : values_.end();
        sqlite3_stmt* st = found != values_.end() ? put_ : del_;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (found != values_.end()) {
            const Value& value = found->second;
            if (const auto* s = std::get_if<std::string>(&value)) {
                sqlite3_bind_int(st, 2, static_cast<int>(StoredKind::String));
                sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
            } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_int(st, 2, static_cast<int>(StoredKind::Int));
                sqlite3_bind_int(st, 3, *i);
            } else {
                const float f = std::get<float>(value);
                sqlite3_bind_int(st, 2, static_cast<int>(StoredKind::Float));
                if (std::isnan(f)) sqlite3_bind_null(st, 3);
                else sqlite3_bind_double(st, 3, f);
            }
        }
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        const std::string stepError = done ? std::string() : sqlite3_errmsg(db_);
        // Ready for the next use, holding no pointer into values_.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (!done) return fail(stepError);
    }
    if (!Exec(db_, "COMMIT", problem)) return fail(problem);
    MarkSaved();
    return true;
}

bool PreferenceStore::Save() {
    std::string error;
    if (Save(error)) return true;
    Log::Error(error);
    return false;
}

PreferenceStore& PreferenceStore::Current() {
    static PreferenceStore inMemory;
    PreferenceStore* installed = Installed();
    return installed ? *installed : inMemory;
}

PreferenceStore* PreferenceStore::Install(PreferenceStore* store) {
    PreferenceStore* previous = Installed();
    Installed() = store;
    return previous;
}

}  // namespace taleon
