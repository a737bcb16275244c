// A saving process killed with SIGKILL at random moments, many times over:
// every slot must read either as it was before the save in flight or as the
// whole new save, and every save the child saw completed must be there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <thread>

#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

constexpr int kSlots = 4;
constexpr int kMaxKeys = 40;

// The layout of generation `g` of a slot: its size changes from one save to
// the next, so a half-written save shows as missing or extra keys too.
int KeyCount(int g) { return 5 + (g * 7) % (kMaxKeys - 5); }
std::string Prefix(int slot) { return std::to_string(slot) + "."; }
std::string TextValue(int slot, int g, int i) {
    return std::to_string(slot) + ":" + std::to_string(g) + ":" + std::to_string(i) + std::string(150, 'a' + i % 26);
}

void WriteSlot(PreferenceStore& store, int slot, int g) {
    const std::string p = Prefix(slot);
    store.SetString(p + "savedate", "gen " + std::to_string(g));
    store.SetInt(p + "gen", g);
    for (int i = 0; i < kMaxKeys; ++i) {
        if (i < KeyCount(g)) {
            store.SetString(p + "text" + std::to_string(i), TextValue(slot, g, i));
            store.SetFloat(p + "float" + std::to_string(i), static_cast<float>(g) + 0.5f * static_cast<float>(i));
        } else {
            store.DeleteKey(p + "text" + std::to_string(i));
            store.DeleteKey(p + "float" + std::to_string(i));
        }
    }
}

// The generation a slot holds, after checking that every key agrees with it.
int CheckSlot(const PreferenceStore& store, int slot) {
    const std::string p = Prefix(slot);
    const int g = store.GetInt(p + "gen", 0);
    if (g == 0) {
        EXPECT_FALSE(store.HasKey(p + "savedate")) << "slot " << slot;
        EXPECT_FALSE(store.HasKey(p + "text0")) << "slot " << slot;
        return 0;
    }
    EXPECT_EQ(store.GetString(p + "savedate"), "gen " + std::to_string(g)) << "slot " << slot;
    for (int i = 0; i < kMaxKeys; ++i) {
        const std::string text = p + "text" + std::to_string(i), number = p + "float" + std::to_string(i);
        if (i < KeyCount(g)) {
            EXPECT_EQ(store.GetString(text), TextValue(slot, g, i)) << "slot " << slot << " key " << i;
            EXPECT_EQ(store.GetFloat(number, -1), static_cast<float>(g) + 0.5f * static_cast<float>(i));
        } else {
            EXPECT_FALSE(store.HasKey(text)) << "slot " << slot << " generation " << g << " key " << i;
            EXPECT_FALSE(store.HasKey(number));
        }
    }
    return g;
}

// The child: saves slot after slot until it is killed, and reports each save
// that Save() finished on `ackFd` as (slot, generation).
[[noreturn]] void SaveForever(const std::filesystem::path& file, int ackFd) {
    std::string error;
    auto store = PreferenceStore::Open(file, error);
    if (!store) _exit(3);
    std::array<int, kSlots> gen{};
    for (int s = 0; s < kSlots; ++s) gen[s] = store->GetInt(Prefix(s) + "gen", 0);
    for (int n = 0;; ++n) {
        const int slot = n % kSlots;
        WriteSlot(*store, slot, ++gen[slot]);
        if (!store->Save(error)) _exit(4);
        const std::array<int, 2> ack{slot, gen[slot]};
        if (write(ackFd, ack.data(), sizeof ack) != sizeof ack) _exit(5);
    }
}

TEST(PreferenceStoreCrash, EverySlotReadsAsBeforeOrAsTheWholeNewSave) {
    taleon::testing::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    std::mt19937 random(std::random_device{}());
    std::array<int, kSlots> acknowledged{}, seen{};
    int kills = 0, inFlightLanded = 0;
    constexpr int kRounds = 150;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(file, fds[1]);
        }
        close(fds[1]);
        // The kill time is measured from the child's first finished save, so
        // that every round kills a child that is saving, however busy the
        // machine is (a slow start would otherwise eat the whole delay).
        std::array<int, 2> ack{};
        const bool saved = read(fds[0], ack.data(), sizeof ack) == sizeof ack;
        if (saved) {
            acknowledged[ack[0]] = ack[1];
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(saved) << "round " << round << ": the child ended before its first save with status "
                           << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
        ++kills;
        while (read(fds[0], ack.data(), sizeof ack) == sizeof ack) acknowledged[ack[0]] = ack[1];
        close(fds[0]);

        std::string error;
        auto store = PreferenceStore::Open(file, error);
        ASSERT_TRUE(store) << "round " << round << ": " << error;
        for (int s = 0; s < kSlots; ++s) {
            const int g = CheckSlot(*store, s);
            // Nothing the child saw saved is lost, nothing goes back, and at
            // most the one save in flight is there unannounced.
            EXPECT_GE(g, acknowledged[s]) << "round " << round << " slot " << s;
            EXPECT_GE(g, seen[s]) << "round " << round << " slot " << s;
            const int known = std::max(acknowledged[s], seen[s]);
            EXPECT_LE(g, known + 1) << "round " << round << " slot " << s;
            if (g == known + 1 && g > acknowledged[s]) ++inFlightLanded;
            seen[s] = g;
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(kills, kRounds);
    // Every round added at least the save it waited for.
    EXPECT_GE(seen[0] + seen[1] + seen[2] + seen[3], kRounds);
    RecordProperty("saves_landed_without_ack", inFlightLanded);
}

}  // namespace
}  // namespace taleon
