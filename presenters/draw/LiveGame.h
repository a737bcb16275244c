#pragma once
// A game loaded for live play (a window or a terminal): its preference
// store, its world with the routine scheduler, the project loaded and the
// host created. The store is flushed when the game is closed in order.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/headless/HeadlessRunner.h"

namespace taleon {

class LiveGame {
public:
    LiveGame() = default;
    ~LiveGame();
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    // Opens the store (options.store, else the game's file in the user's
    // data folder), seeds the random source and loads the game. False after
    // writing every problem to `err`; the object must then be discarded.
    bool Open(const std::filesystem::path& game, const RunOptions& options, std::ostream& err);

    World& world() { return *world_; }
    // The game folder's asset root (images and audio are resolved in it).
    const std::filesystem::path& assetRoot() const { return assetRoot_; }

private:
    std::unique_ptr<PreferenceStore> store_;
    std::optional<ScopedPreferenceStore> useStore_;
    std::unique_ptr<World> world_;
    std::filesystem::path assetRoot_;
};

}  // namespace taleon
