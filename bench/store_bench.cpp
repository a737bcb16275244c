// Preference store throughput: typed writes and reads through the provider,
// and the flush of a slot-sized batch against plain SQLite inserts of the
// same rows in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "common/loadsave/LoadSaveProvider.h"
#include "platform/store/PreferenceStore.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

// The two batch benchmarks write this many rows a round, so their times can be compared; the
// provider benchmarks cycle through the same number of keys.
constexpr int kSlotKeys = 1000;
constexpr size_t kValueBytes = 100;  // 1,000 keys of 100 bytes: 100 KB of text

// The process id keeps two runs at the same time apart, and the name keeps the two batch
// benchmarks apart within one run.
fs::path BenchFile(const char* name) {
    return fs::temp_directory_path() / ("taleon-bench-" + std::to_string(getpid()) + "-" + name + ".sqlite");
}

std::string Key(int i) { return "1.key" + std::to_string(i); }

// The counter wraps over the keys, so after the first 1,000 iterations the writes replace existing
// entries instead of adding new ones. The suffixes "f" and "v" give the three types separate keys;
// without them the later setters would write to the integer's key.
void BM_ProviderTypedWrites(benchmark::State& state) {
    PreferenceStore store;
    ScopedPreferenceStore installed(store);
    LoadSave_PlayerPrefs provider;
    int i = 0;
    for (auto _ : state) {
        const std::string key = Key(i++ % kSlotKeys);
        provider.SetInt(key, i);
        provider.SetFloat(key + "f", 0.5f * static_cast<float>(i));
        provider.SetVector2(key + "v", {1234.5f, -0.25f});
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ProviderTypedWrites);

void BM_ProviderTypedReads(benchmark::State& state) {
    PreferenceStore store;
    ScopedPreferenceStore installed(store);
    LoadSave_PlayerPrefs provider;
    // Filled before timing with the same keys and suffixes the loop asks for, so the reads find
    // stored values rather than returning the defaults.
    for (int i = 0; i < kSlotKeys; ++i) {
        provider.SetInt(Key(i), i);
        provider.SetFloat(Key(i) + "f", 0.5f);
        provider.SetVector2(Key(i) + "v", {1234.5f, -0.25f});
    }
    int i = 0;
    for (auto _ : state) {
        const std::string key = Key(i++ % kSlotKeys);
        benchmark::DoNotOptimize(provider.GetInt(key, 0));
        benchmark::DoNotOptimize(provider.GetFloat(key + "f", 0));
        benchmark::DoNotOptimize(provider.GetVector2(key + "v", {}));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ProviderTypedReads);

void BM_StoreFlushSlotBatch(benchmark::State& state) {
    const fs::path file = BenchFile("flush");
    {
        // The inner block ends the store's life before the file is removed below.
        std::string error;
        auto store = PreferenceStore::Open(file, error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::string text(kValueBytes, 'x');
        int round = 0;
        for (auto _ : state) {
            // Filling the batch is kept out of the measured time, which leaves Save alone. The
            // round number at the end of the text makes the values differ from those of the round
            // before.
            state.PauseTiming();
            for (int i = 0; i < kSlotKeys; ++i) store->SetString(Key(i), text + std::to_string(round));
            ++round;
            state.ResumeTiming();
            store->Save();
        }
    }
    fs::remove(file);
}
BENCHMARK(BM_StoreFlushSlotBatch)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteInsertSlotBatch(benchmark::State& state) {
    const fs::path file = BenchFile("plain");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // WITHOUT ROWID keeps the rows in the primary key's own tree, so an insert does not maintain a
    // second index.
    sqlite3_exec(db, "PRAGMA synchronous = FULL; CREATE TABLE kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    // From the second round on the same 1,000 keys are already in the table; a plain INSERT would
    // fail on the primary key.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?1, ?2)", -1, &put, nullptr);
    const std::string text(kValueBytes, 'x');
    int round = 0;
    for (auto _ : state) {
        // Unlike in the flush benchmark, building the value and the keys is part of the measured
        // time here.
        const std::string value = text + std::to_string(round++);
        // One transaction spans the batch, so the cost of a durable commit is paid once a round
        // and not once a row.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kSlotKeys; ++i) {
            const std::string key = Key(i);
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // reset has to come before the two binds.
            sqlite3_reset(put);
            sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(put, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            sqlite3_step(put);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The statement must go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(put);
    sqlite3_close(db);
    fs::remove(file);
}
BENCHMARK(BM_PlainSqliteInsertSlotBatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
