#pragma once
// The preference store: strings, 32-bit integers and floats by key, one
// SQLite file per game. Values keep their kind: a key written as an integer
// reads back only as an integer.
//
// Writes are held in memory and written by Save() in one transaction, so a
// value written reads back unchanged within the run, a saved value survives
// a restart, and a crash at any moment (even in the middle of Save) leaves
// the file as it was before that Save or with the whole of it, never half.
//
// A file that is not a store of this kind (another database, a corrupt or
// unreadable file) is refused with a clear message when it is opened, and it
// is never written, overwritten or deleted.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <variant>

struct sqlite3;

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

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Value> values_;
    // Changes since the last Save: a value to write, or none to delete.
    std::unordered_map<std::string, std::optional<Value>> pending_;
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
