/*
 * Sets up a game for play in a fixed order: the preference store is opened and put in use, the
 * random source seeded, and the world created, given its routine scheduler and filled from the
 * project. Closing destroys the world before saving the store.
 */
#include "presenters/draw/LiveGame.h"

#include <ostream>
#include <vector>

#include "content/GameProject.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"

namespace taleon {

LiveGame::~LiveGame() {
    // The world goes first: components may write settings as they go.
    world_.reset();
    // Null when the store could not be opened.
    if (store_) store_->Save();
}

bool LiveGame::Open(const std::filesystem::path& game, const RunOptions& options, std::ostream& err) {
    std::string storeError;
    store_ = options.store ? PreferenceStore::Open(*options.store, storeError)
                           : PreferenceStore::OpenDefault(GameProject::GameId(game), storeError);
    if (!store_) {
        err << "error: " << storeError << '\n';
        return false;
    }
    // Declared after the store, this member is destroyed before it and never refers to a dead
    // store.
    useStore_.emplace(*store_);
    Random::Seed(options.seed);
    world_ = std::make_unique<World>();
    // Routines step before tweens in the after-update phase.
    InstallRoutineScheduler(*world_);
    std::vector<LoadProblem> problems;
    if (!GameProject::Load(game, *world_, problems)) {
        for (const auto& p : problems) err << (p.warning ? "warning: " : "error: ") << p.ToString() << '\n';
        return false;
    }
    const AssetStore* assets = GameProject::Assets();
    assetRoot_ = assets ? assets->root() : game;
    return true;
}

}  // namespace taleon
