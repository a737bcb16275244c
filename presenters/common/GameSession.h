#pragma once
// One running game, as every presenter drives it: the store, the random
// source, the world with its services, the loaded game and its frames, the
// operations a presenter calls by name, and the state dump.
//
// It lives in presenters/ and not in engine/ because it loads the game
// project (content/) and dumps the ads state (game/), both above the engine.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/GameProject.h"
#include "engine/story/PlayState.h"
#include "platform/core/World.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/common/PlayerControls.h"
#include "presenters/common/StateDump.h"

namespace taleon {

struct SessionOptions {
    // The preference store file; the game's file in the user's data folder
    // when none is given.
    std::optional<std::filesystem::path> store;
    // Keep the store that is installed now (tests that install their own)
    // instead of opening one.
    bool keepInstalledStore = false;
    // Seeds the game's random source (the same seed, the same picks);
    // without one it starts from the system's entropy source.
    std::optional<std::uint32_t> seed;
    // The length of the game's first frame, seconds.
    float firstFrameDt = 1.0f / 60.0f;
    // The display the game starts on: a window's real display, with the
    // sizes its window may take. It is in place before the first frame,
    // which fills the settings screen from it. Without one the world keeps
    // its headless display (ScreenInfo).
    std::optional<ScreenInfo> screen;
    // The process ends with the session (the taleon command): the story's
    // actions are not freed one by one when the session goes but left to
    // the system, which takes the memory of the process back at once.
    bool endsProcess = false;
};

class GameSession;

// An operation a presenter calls by name with at most one argument (the
// GUI's entry points: `StartNewGame`, `LoadGameFromSlot 1`, ...).
struct SessionCall {
    enum class Argument { None, Text, WholeNumber };
    std::string_view name;
    Argument argument = Argument::None;
    // Runs it; the argument is there (and, for WholeNumber, a 32-bit whole
    // number) as `argument` asks. `name` is the call's own name.
    void (*run)(GameSession& session, std::string_view name, const std::optional<std::string>& argument) = nullptr;
};

class LoadSaveController;
class TaleonGameGlobal;
class TaleonGUI;
class TaleonSceneController;

// Several sessions may live in one process; each operation of one enters
// its game first: its world becomes the current one, its store the one in
// use and its story runner, GUI, host and save controller the instances the
// system's own code reaches (TaleonSceneController::Instance, ...). What
// those instances keep stays in the session's own world. Still shared by
// the process: the language tables and the chosen language
// (Languages::Instance), and the store installed while a session's own
// operations are not running.
class GameSession {
public:
    // Registers the standard dump sections; nothing is opened yet.
    GameSession();
    // Destroys the world, then flushes the store it opened and puts back
    // the store that was installed before.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens and installs the store, seeds the random source, creates the
    // world and its services, loads `game` and runs its first frame (host
    // and story runner start, the menu comes up). The game's own store (no
    // `store` given) is opened once the load has read the game's id and
    // before anything of the game starts, so a game that does not load
    // leaves no store behind. Returns false when the
    // store did not open (`storeError()` says why) or the game did not load
    // (`problems()` lists why); the session is then of no further use.
    // Called once.
    bool Open(const std::filesystem::path& game, const SessionOptions& options = {});
    const std::string& storeError() const { return storeError_; }
    // Writes why Open failed, one "error: " (or "warning: ") line each, as
    // the taleon command prints it.
    void WriteOpenProblems(std::ostream& err) const;
    // Problems of the load, warnings included (also after a good load).
    const std::vector<LoadProblem>& problems() const { return problems_; }
    // What a window shows as its name, once the game has loaded: its title,
    // else its identifier (LoadOptions::titleOut).
    const std::string& title() const { return title_; }
    bool loaded() const { return loaded_; }
    // Flushes the store in use; false when this or an earlier flush of it
    // failed (a save or setting that did not reach the file).
    bool FlushStore();

    // The world of the game; valid once Open has been called, until the
    // session goes.
    World& world() { return *world_; }
    // The game's random source (its world's): every pick of the story.
    Random& random() { return world_->random(); }

    // Runs one frame of `dt` seconds with `input` as its input snapshot.
    // Nothing runs once the game has asked to quit.
    void Step(float dt, InputState input);
    bool quitRequested() const { return world_ && world_->quitRequested(); }

    // The operations offered by name, in the order `taleon --help` lists
    // them: the host's test entry point, then every entry point of the GUI
    // (TaleonGUI::EntryPoints), run as a widget would run it. Add a row in
    // GameSession.cpp to offer one more.
    static std::span<const SessionCall> Calls();
    static const SessionCall* FindCall(std::string_view name);
    // Whether `name` with `argument` is a call this build offers; `error`
    // says why not ("unknown operation ...", "... takes one argument").
    static bool CheckCall(std::string_view name, const std::optional<std::string>& argument, std::string& error);
    // Runs the operation `name`. Returns false, with nothing run, for an
    // unknown name or an argument that does not fit (`error` says which);
    // a call the game cannot take now (no story loaded) logs the game's
    // error and returns true.
    bool Call(std::string_view name, const std::optional<std::string>& argument, std::string& error);

    // The play state of the running game as one value
    // (TaleonSceneController::Capture): what a save holds, the seen lines
    // of other games and the random source. None before the story runner
    // is there (Open not called or failed).
    std::optional<PlayState> Capture() const;
    // Replaces the running game with `state` (TaleonSceneController::Restore:
    // everything running stops, the stage is replayed, the log and the seen
    // lines become the state's and the story resumes at its position), so
    // that the game goes on as it went on from where `state` was captured
    // (what was moved to by key is forgotten with the game it was in).
    // False, with nothing changed, without a story runner.
    bool Restore(const PlayState& state);

    // The player's keys and the rollback history (PlayerControls.h).
    PlayerControls& controls() { return controls_; }
    // Reads the game's files again and goes on in the new story from the
    // same place: the running game is captured, the story and the game are
    // loaded anew (on the same store, display and language) and the state is
    // restored as a load restores a slot, each position found again by its
    // identity (Relocate); a game at its menu comes back at the menu. True
    // and `report` (which positions moved or were lost, empty when none) on
    // success. False, with the running game untouched, when the files do
    // not read: `problems` lists why (as problems() does for Open). Only
    // after Open succeeded.
    bool Reload(std::vector<LoadProblem>& problems, std::string& report);
    // The game folder Open was given.
    const std::filesystem::path& gameFolder() const { return game_; }

    // The state dump's sections; presenters and tests may add their own.
    StateDump& dumpSections() { return dump_; }
    // The state of the running game as one JSON object, keys sorted.
    nlohmann::ordered_json Dump() {
        const Entered in = Enter();
        return dump_.Build(*world_);
    }

    // The language last chosen with the SetLanguage call (none: the default).
    const std::optional<std::string>& chosenLanguage() const { return language_; }

private:
    std::unique_ptr<PreferenceStore> store_;
    std::optional<ScopedPreferenceStore> useStore_;
    std::unique_ptr<World> world_;
    std::vector<LoadProblem> problems_;
    std::string storeError_;
    std::string title_;
    bool loaded_ = false;
    bool endsProcess_ = false;
    StateDump dump_;
    std::optional<std::string> language_;
    PlayerControls controls_;
    // What Enter makes current; found once the game has loaded.
    Handle<TaleonSceneController> runner_;
    Handle<TaleonGUI> gui_;
    Handle<TaleonGameGlobal> host_;
    Handle<LoadSaveController> saves_;
    // Makes this session's game the current one until the result goes (the
    // world and the store that were current come back then).
    class Entered {
    public:
        explicit Entered(const GameSession& session);
        ~Entered();
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;

    private:
        World* world_;
        PreferenceStore* store_;
    };
    Entered Enter() const { return Entered(*this); }
    // Keeps the runner, GUI, host and save controller the load just made.
    void TakeInstances();
    std::filesystem::path game_;
    // The problems of the last reload that failed, shown over the game until
    // a reload succeeds.
    void ShowReloadProblems(const std::vector<LoadProblem>& problems);
};

// Opens `session` for `game` as every presenter does; false after writing
// why not to `err` (GameSession::WriteOpenProblems).
bool OpenSession(GameSession& session, const std::filesystem::path& game, const SessionOptions& options,
                 std::ostream& err);

}  // namespace taleon
