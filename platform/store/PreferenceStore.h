#pragma once
// The preference store: strings, 32-bit integers and floats by key, one
// SQLite file per game. Values keep their kind: a key written as an integer
// reads back only as an integer.
//
// Writes are held in memory and written by Save() in one transaction, so a
// value written reads back unchanged within the run, a saved value survives
// a restart, and a crash at any moment (even in the middle of Save) leaves
// the file as it was before that Save or with the whole of it, never half.
// While a store is open its commits live in two files beside it (NAME-wal,
// NAME-shm) that closing folds back into it; after a crash the next open
// does. Copy a store only while no game uses it.
//
// A file that is not a store of this kind (another database, a corrupt or
// unreadable file) is refused with a clear message when it is opened, and it
// is never written, overwritten or deleted. That includes a store of ours
// that fails the full integrity check (a damaged disk, a file edited by
// hand): writing into it could only add to the damage.
//
// One process at a time: a store holds an exclusive lock on its file while it
// is open, and a second process (another copy of the game, a second run on
// the same --store) is refused with a message saying the store is in use.
// (Stores of one file within one process share the lock.)
// Each process keeps the values in memory, so sharing the file would let one
// overwrite the other's saves without either seeing them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace taleon {

class PreferenceStore {
public:
    // A store that lives only in memory: Save() keeps nothing on disk.
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens the store file at `path`, creating it (and its folders) when it
    // does not exist. An empty file, or the remains of a creation that was
    // cut short, is made into a new store. On failure returns nullptr and sets
    // `error` to a sentence naming the file and the problem; the file is left
    // exactly as it was. The caller owns the store; it holds the file open.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& path, std::string& error);

    // The store file of a game: $XDG_DATA_HOME/<gameId>/prefs.sqlite when
    // XDG_DATA_HOME is set to an absolute path, else
    // ~/.local/share/<gameId>/prefs.sqlite. None (and `error`) when the game
    // id is empty or not a plain folder name, or no home folder is known.
    static std::optional<std::filesystem::path> DefaultPath(std::string_view gameId, std::string& error);
    // Opens DefaultPath(gameId); nullptr and `error` as for Open.
    static std::unique_ptr<PreferenceStore> OpenDefault(std::string_view gameId, std::string& error);

    // The file this store saves to (empty for a store in memory).
    const std::filesystem::path& path() const { return path_; }

    // Typed reads: the value under `key` when it holds that kind, otherwise
    // (missing, or a value of another kind) `defaultValue`.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;

    // Writes replace whatever the key held, of any kind. They take effect
    // at once for reads and reach the file at the next Save().
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, std::int32_t value);
    void SetFloat(const std::string& key, float value);

    bool HasKey(const std::string& key) const;
    // Every key that has a value, in sorted order.
    std::vector<std::string> Keys() const;
    // Every key whose value is on disk (read at Open or written by a Save
    // that succeeded), in sorted order; the value there may be older than
    // the one Get reads. A store in memory counts what Save has taken.
    std::vector<std::string> SavedKeys() const;
    void DeleteKey(const std::string& key);
    // Removes every key of the game, settings included.
    void DeleteAll();

    // Writes every change since the last Save in one transaction. On failure
    // the file keeps its state before this call, the changes stay pending
    // (a later Save tries again), `error` names the problem and the result is
    // false. A store in memory always succeeds.
    bool Save(std::string& error);
    // Save that writes a failure to the log as an error line.
    bool Save();
    // Whether there are changes that Save has not written yet.
    bool HasPendingChanges() const { return deleteAllPending_ || !pending_.empty(); }
    // How many Save calls have failed since the store was opened.
    int failedSaves() const { return failedSaves_; }

    // The store the game uses (LoadSave_PlayerPrefs, the settings). Until one
    // is installed this is a process-wide store in memory.
    static PreferenceStore& Current();
    // Installs the store the game uses (nullptr goes back to the one in
    // memory) and returns the previous one. The caller keeps ownership and
    // must keep the store alive while it is installed.
    static PreferenceStore* Install(PreferenceStore* store);

private:
    using Value = std::variant<std::string, std::int32_t, float>;
    const Value* Find(const std::string& key) const;
    void Put(const std::string& key, Value value);
    // The pending changes reached the disk: they become the saved state.
    void MarkSaved();

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;  // Save's write and delete, prepared at the first Save
    sqlite3_stmt* del_ = nullptr;
    // Takes this process's lock on the file (see the top of this file);
    // false and `error` when another process holds it.
    bool LockFile(bool exists, std::string& error);
    bool locked_ = false;
    std::pair<std::uint64_t, std::uint64_t> lockKey_{};  // device and inode of the locked file
    int failedSaves_ = 0;
    std::unordered_set<std::string> saved_;  // the keys on disk
    std::unordered_map<std::string, Value> values_;
    // Changes since the last Save: true for a key written (its value is the
    // one in values_), false for a key deleted.
    std::unordered_map<std::string, bool> pending_;
    // DeleteAll ran since the last Save: the file's rows go before `pending_`.
    bool deleteAllPending_ = false;
};

// Installs a store for the lifetime of this object (tests, one game run).
class ScopedPreferenceStore {
public:
    explicit ScopedPreferenceStore(PreferenceStore& store) : previous_(PreferenceStore::Install(&store)) {}
    ~ScopedPreferenceStore() { PreferenceStore::Install(previous_); }
    ScopedPreferenceStore(const ScopedPreferenceStore&) = delete;
    ScopedPreferenceStore& operator=(const ScopedPreferenceStore&) = delete;

private:
    PreferenceStore* previous_;
};

}  // namespace taleon
