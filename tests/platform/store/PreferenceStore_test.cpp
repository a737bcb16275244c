/*
 * Exercises a key-value preference store kept in an SQLite file: what survives a restart, when
 * writes reach the disk, which files are refused, where the default path lies and what a failed
 * sync does. The restart tests open a store in a fresh temporary folder, save, and let an inner
 * block destroy it; a second store then shows just what the file holds. Some tests go around the
 * store with raw bytes or plain sqlite3 calls to build or inspect the file. EnvVar, CountingVfs
 * and ScopedPreferenceStore change process-wide state until they are destroyed, so they must
 * enclose the code they affect.
 */
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;
using taleon::testing::TempDir;

// A failed open is recorded with EXPECT because ASSERT needs a void function. The caller then gets
// a null pointer, so a test that cannot go on without a store asserts on the result itself.
std::unique_ptr<PreferenceStore> OpenOk(const fs::path& path) {
    std::string error;
    auto store = PreferenceStore::Open(path, error);
    EXPECT_TRUE(store) << error;
    return store;
}

// Gives an empty string for a missing file as well as for an empty one, so callers that care check
// that the file exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The stream closes on return, so the bytes are handed over before a test
// opens the file again.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(PreferenceStore, ValuesKeepTheirKindAcrossARestart) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    // The length is needed: built from the literal alone, the string would end at the NUL and hold
    // just "a".
    const std::string withNul("a\0b", 3);
    {
        auto store = OpenOk(file);
        store->SetString("name", "Zoë \x1F x");
        store->SetString("empty", "");
        store->SetString("nul", withNul);
        store->SetInt("min", std::numeric_limits<std::int32_t>::min());
        store->SetInt("max", std::numeric_limits<std::int32_t>::max());
        store->SetFloat("third", 1.0f / 3.0f);
        store->SetFloat("inf", -std::numeric_limits<float>::infinity());
        // SQLite turns a NaN bound as a REAL into NULL, so a NaN has to be shown to come back as a
        // float.
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        std::string error;
        ASSERT_TRUE(store->Save(error)) << error;
    }
    auto store = OpenOk(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("name"), "Zoë \x1F x");
    EXPECT_TRUE(store->HasKey("empty"));
    // The default "d" differs from the stored value, so an empty string cannot pass for a missing
    // key.
    EXPECT_EQ(store->GetString("empty", "d"), "");
    EXPECT_EQ(store->GetString("nul"), withNul);
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<std::int32_t>::max());
    // Compared exactly on purpose: a float widened to a double and narrowed again is unchanged,
    // while a detour through rounded decimal text could alter it.
    EXPECT_EQ(store->GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(store->GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
    // A key read as another kind than it holds gives the default.
    EXPECT_EQ(store->GetInt("name", 7), 7);
    EXPECT_EQ(store->GetString("max", "d"), "d");
    EXPECT_EQ(store->GetFloat("min", 2.5f), 2.5f);
    // A conversion to int would give 0 here, so the default -1 shows that a float is not truncated
    // into an answer.
    EXPECT_EQ(store->GetInt("third", -1), -1);
    EXPECT_EQ(store->GetString("missing", "d"), "d");
    EXPECT_FALSE(store->HasKey("Name"));  // keys are case-sensitive
}

TEST(PreferenceStore, WritesReachTheFileOnlyWhenSaved) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    {
        auto store = OpenOk(file);
        store->SetInt("saved", 1);
        // From here the file holds saved = 1. The changes below stay in memory, and the block ends
        // without another save.
        store->Save();
        store->SetInt("saved", 2);
        store->SetString("unsaved", "x");
        store->DeleteKey("saved");
        EXPECT_FALSE(store->HasKey("saved"));  // seen at once within the run
        EXPECT_EQ(store->GetString("unsaved"), "x");
        EXPECT_TRUE(store->HasPendingChanges());
    }
    auto store = OpenOk(file);
    // Neither the 2 nor the deletion arrived: destroying a store drops its pending changes instead
    // of saving them.
    EXPECT_EQ(store->GetInt("saved"), 1);
    EXPECT_FALSE(store->HasKey("unsaved"));
}

TEST(PreferenceStore, ASaveWritesWhatChangedAndClosingLeavesOnlyTheStoreFile) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    {
        auto store = OpenOk(file);
        store->SetString("a", "one");
        store->SetInt("b", 2);
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store->Save());
        // The values the file holds already: nothing to write.
        store->SetString("a", "one");
        store->SetInt("b", 2);
        EXPECT_FALSE(store->HasPendingChanges());
        // A change, even one undone before the save, a delete and a value set
        // back after it, and a NaN (equal to nothing) are written.
        for (auto change : std::vector<std::function<void()>>{
                 [&] { store->SetString("a", "two"); },
                 [&] { store->SetString("a", "two"), store->SetString("a", "one"); },
                 [&] { store->DeleteKey("b"), store->SetInt("b", 2); },
                 [&] { store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN()); },
                 [&] { store->DeleteAll(), store->SetString("a", "one"), store->SetInt("b", 2); }}) {
            // The save that ended the previous round left nothing pending, so a pending change
            // seen here comes from this round's calls.
            change();
            EXPECT_TRUE(store->HasPendingChanges());
            ASSERT_TRUE(store->Save());
        }
        store->SetString("a", "three");
        ASSERT_TRUE(store->Save());
        // Another reader of the file sees the save at once.
        sqlite3* other = nullptr;
        // The store is still open, so this separate connection finds "three" only if Save
        // committed it, not if closing would have.
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = 'a'", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The text belongs to the statement and is gone once that is finalized, so it is copied
        // into a string first.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "three");
        // The statement must go before the connection: sqlite3_close refuses to close while one is
        // left, and the folder check below expects the file to be released.
        sqlite3_finalize(st);
        sqlite3_close(other);
    }
    std::vector<std::string> files;
    // Listed while no connection is open and before the store is reopened, since a journal or
    // other side file of a live connection would appear as a second name.
    for (const auto& entry : fs::directory_iterator(dir.path())) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"prefs.sqlite"});
    auto store = OpenOk(file);
    EXPECT_EQ(store->GetString("a"), "three");
    EXPECT_EQ(store->GetInt("b"), 2);
}

TEST(PreferenceStore, DeleteAllThenNewWritesSaveAsOneState) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    {
        auto store = OpenOk(file);
        store->SetInt("MainVolume", 3);
        store->SetString("1.savedate", "x");
        store->SetString("kept", "old");
        store->Save();
        // The first save put all three keys in the file, so this has stored rows to remove, not
        // just values in memory.
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("MainVolume"));
        // The save must apply this after the deletion. In the other order "kept" would be wiped
        // along with the old keys.
        store->SetString("kept", "new");
        store->DeleteKey("never-there");
        store->Save();
    }
    auto store = OpenOk(file);
    EXPECT_FALSE(store->HasKey("MainVolume"));
    EXPECT_FALSE(store->HasKey("1.savedate"));
    EXPECT_EQ(store->GetString("kept"), "new");
}

TEST(PreferenceStore, AnEmptyFileBecomesANewStore) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    WriteBytes(file, "");
    auto store = OpenOk(file);
    ASSERT_TRUE(store);
    store->SetInt("a", 1);
    EXPECT_TRUE(store->Save());
    // The first store is still open, so a second connection reads the saved value without waiting
    // for the first to close.
    EXPECT_EQ(OpenOk(file)->GetInt("a"), 1);
}

TEST(PreferenceStore, CreatesMissingFolders) {
    TempDir dir;
    const fs::path file = dir / "deep" / "er" / "prefs.sqlite";
    auto store = OpenOk(file);
    ASSERT_TRUE(store);
    // Nothing was set or saved, so opening alone creates both folders and the file.
    EXPECT_TRUE(fs::exists(file));
}

// Files that are not stores of ours: refused with a message that names the
// file, and left byte for byte as they were.
TEST(PreferenceStore, RefusesFilesThatAreNotStoresAndLeavesThemAlone) {
    TempDir dir;
    // One unusable file: `make` builds it at the given path, and `expected` lists phrases split by
    // '|', one of which must occur in the error. `name` also becomes the file's name.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* expected;
    };
    const fs::path good = dir / "good.sqlite";
    {
        auto store = OpenOk(good);
        // 200 values of 100 characters take at least 20,000 bytes, so the file reaches well past
        // the first two 4096-byte pages that the cases below keep or overwrite.
        for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'x'));
        store->Save();
    }
    // Read after the block has closed the store, so that the copy is a complete store by itself.
    const std::string goodBytes = ReadBytes(good);
    // Runs SQL past the store. sqlite3_open creates a missing file, which the case with another
    // database relies on, and the close finishes the file before its bytes are recorded.
    auto sqlExec = [](const fs::path& path, const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // A damaged file is caught either while reading its header and pages or
    // by the integrity check.
    const char* kCorrupt = "damaged|is not a valid store file";
    const std::vector<Case> cases = {
        {"text file", [](const fs::path& p) { WriteBytes(p, "volume=3\nname=Ann\n" + std::string(600, 'z')); },
         "is not a valid store file"},
        {"another database",
         [&](const fs::path& p) { sqlExec(p, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me');"); },
         "is not a preference store"},
        {"newer format",
         [&](const fs::path& p) {
             // Starts from a good store and changes just the version number, so nothing else can
             // be the reason for the refusal.
             WriteBytes(p, goodBytes);
             sqlExec(p, "PRAGMA user_version = 9");
         },
         "has store format 9"},
        {"store with its pages cut off", [&](const fs::path& p) { WriteBytes(p, goodBytes.substr(0, 4096 * 2)); },
         kCorrupt},
        // Passes the quick check; a write into it would add a second row
        // for a key.
        {"store with keys out of order",
         [&](const fs::path& p) {
             std::string bytes = goodBytes;
             // The value's first 'x' follows the key directly, so this finds the entry of "key10"
             // and not "key100", where a '0' comes next.
             const size_t at = bytes.find("key10x");
             ASSERT_NE(at, std::string::npos);
             // Five bytes replace five, so lengths and offsets in the page stay valid. Only the
             // order breaks: "zzz10" sorts after every other key but stands in the place of
             // "key10".
             bytes.replace(at, 5, "zzz10");
             WriteBytes(p, bytes);
         },
         "is damaged (row not in PRIMARY KEY order"},
        {"store with a scrambled page",
         [&](const fs::path& p) {
             std::string bytes = goodBytes;
             // Overwrites bytes 4112 to 8191: the first page, with the file header, and the first
             // 16 bytes of the second stay whole. The pattern depends on the position alone, so a
             // failure can be repeated.
             for (size_t i = 4096 + 16; i < 4096 * 2; ++i) bytes[i] = static_cast<char>(i * 37);
             WriteBytes(p, bytes);
         },
         kCorrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".sqlite");
        c.make(file);
        // Taken after the file is built and before the store touches it, as the state that a
        // refused open must leave.
        const std::string before = ReadBytes(file);
        std::string error;
        auto store = PreferenceStore::Open(file, error);
        EXPECT_FALSE(store);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        bool named = false;
        std::stringstream phrases(c.expected);
        // For kCorrupt this tries "damaged" and then "is not a valid store file"; an entry without
        // '|' is a single phrase.
        for (std::string phrase; std::getline(phrases, phrase, '|');) named = named || error.find(phrase) != std::string::npos;
        EXPECT_TRUE(named) << error;
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_TRUE(fs::exists(file));
    }
    std::string error;
    EXPECT_FALSE(PreferenceStore::Open(dir.path(), error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
}

// Sets an environment variable for the object's lifetime, or unsets it when `value` is null, and
// then puts back what was there. The name is kept as a pointer, so it must outlive the object.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copied before setenv, which may invalidate the pointer getenv returned. An empty `old_`
        // means the variable was unset, which differs from being set to "".
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreferenceStore, DefaultPathFollowsTheUsersDataFolder) {
    EnvVar home("HOME", "/home/ann");
    std::string error;
    {
        EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(PreferenceStore::DefaultPath("mygame", error), fs::path("/data/xdg/mygame/prefs.sqlite"));
    }
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. Unset, empty and relative values all fall back to the folder under HOME.
    for (const char* notUsable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        EnvVar xdg("XDG_DATA_HOME", notUsable);
        EXPECT_EQ(PreferenceStore::DefaultPath("mygame", error), fs::path("/home/ann/.local/share/mygame/prefs.sqlite"));
    }
    // Names that are empty, point at the folder itself or its parent, or contain a separator. The
    // backslash is refused too, although Linux allows it in a file name.
    for (const char* badId : {"", ".", "..", "../x", "a/b", "a\\b"}) {
        SCOPED_TRACE(badId);
        // Cleared each round, so that a message left by the previous id cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(PreferenceStore::DefaultPath(badId, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(PreferenceStore, OpenDefaultCreatesTheGamesFolder) {
    TempDir dir;
    // Points the default location into the temporary folder, so the test does not touch the user's
    // own data.
    EnvVar xdg("XDG_DATA_HOME", dir.path().c_str());
    std::string error;
    auto store = PreferenceStore::OpenDefault("mygame", error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->path(), dir / "mygame/prefs.sqlite");
    EXPECT_TRUE(fs::exists(dir / "mygame/prefs.sqlite"));
}

// The default VFS with every file's sync counted, and made to fail on
// demand, installed as the default while it lives.
class CountingVfs {
public:
    // Static because SQLite calls Sync as a plain function without this object. A new CountingVfs
    // does not reset them, so a test sets both around the part it measures.
    static inline int syncs = 0;
    static inline bool failSyncs = false;

    CountingVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        // Starts as a copy, so that deleting files, reading the clock and the like still go to the
        // default VFS's functions. Only opening is replaced.
        vfs_ = *real_;
        vfs_.zName = "taleon-counting";
        // SQLite allocates this many bytes per file handle: room for our File and, behind it, for
        // the real one.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = real_;
        vfs_.xOpen = Open;
        // The 1 makes it the default. SQLite keeps the address of `vfs_`, which is why the object
        // cannot be copied.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~CountingVfs() {
        // The real VFS becomes the default again before ours is withdrawn. Stores opened through
        // ours must be closed by then, as their files still use its methods.
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
    }
    CountingVfs(const CountingVfs&) = delete;
    CountingVfs& operator=(const CountingVfs&) = delete;

private:
    struct File {
        // Must stay first: SQLite knows the handle as a sqlite3_file, and the casts to File rely
        // on both having the same address.
        sqlite3_file base;
        sqlite3_file* real;  // the default VFS's file, right after this one
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
        File* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // The real VFS gets itself as first argument, not our copy, because its xOpen may use its
        // own pAppData, which ours replaces.
        const int rc = real->xOpen(real, name, f->real, flags, outFlags);
        // Without methods SQLite calls no close: the real file was not opened.
        f->base.pMethods = f->real->pMethods ? &Methods() : nullptr;
        return rc;
    }
    static int Sync(sqlite3_file* f, int flags) {
        // Counted before the failure check, so a refused sync counts as well. It returns without
        // reaching the real file.
        ++syncs;
        if (failSyncs) return SQLITE_IOERR_FSYNC;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static const sqlite3_io_methods& Methods() {
        // The entries are matched by position to the fields of sqlite3_io_methods. The leading 3
        // is the interface version that includes the shared-memory and xFetch calls. Static, since
        // open files keep a pointer to it.
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
            [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); },
            [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                return Real(f)->pMethods->xWrite(Real(f), b, n, o);
            },
            [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); },
            Sync,
            [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); },
            [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
            [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
            [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
            [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); },
            [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
            [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
            [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
                return Real(f)->pMethods->xShmMap(Real(f), p, s, e, m);
            },
            [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); },
            [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
            [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); },
            [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return Real(f)->pMethods->xFetch(Real(f), o, n, p);
            },
            [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
        };
        return methods;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

// A save is on disk when it returns: it has synced, and a sync that fails is
// a failed save that keeps the file as it was and the changes pending.
TEST(PreferenceStore, ASaveHasSyncedWhenItReturnsAndAFailedSyncIsReported) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    {
        // Installed before the store opens, because SQLite picks the default VFS at that moment,
        // and declared first so that it outlives the store.
        CountingVfs vfs;
        auto store = OpenOk(file);
        ASSERT_TRUE(store);
        store->SetString("slot1", "first");
        // Reset after opening, so that syncs from creating the file do not count for the save.
        CountingVfs::syncs = 0;
        std::string error;
        ASSERT_TRUE(store->Save(error)) << error;
        EXPECT_GT(CountingVfs::syncs, 0);

        store->SetString("slot1", "second");
        CountingVfs::failSyncs = true;
        EXPECT_FALSE(store->Save(error));
        // Switched off before the store closes, so that closing and later tests sync normally.
        CountingVfs::failSyncs = false;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->failedSaves(), 1);
    }
    auto store = OpenOk(file);
    // "second" was still pending when the store closed and is dropped; the failed save left
    // "first" readable.
    EXPECT_EQ(store->GetString("slot1"), "first");
}

TEST(PreferenceStore, CurrentIsTheInstalledStoreOrOneInMemory) {
    PreferenceStore mine;
    {
        ScopedPreferenceStore installed(mine);
        // Written through Current() and read from `mine` further down, which shows that both are
        // one store and not a copy.
        PreferenceStore::Current().SetInt("k", 5);
        EXPECT_EQ(&PreferenceStore::Current(), &mine);
    }
    EXPECT_NE(&PreferenceStore::Current(), &mine);
    EXPECT_EQ(mine.GetInt("k"), 5);
    EXPECT_TRUE(PreferenceStore::Current().Save());  // in memory: nothing to write, no failure
}

}  // namespace
}  // namespace taleon
