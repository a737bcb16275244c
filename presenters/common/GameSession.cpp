#include "presenters/common/GameSession.h"

#include <ostream>

#include "common/languages/Languages.h"
#include "common/loadsave/LoadSaveController.h"
#include "common/loadsave/SlotsStateDump.h"
#include "engine/gui/DialogueStateDump.h"
#include "engine/gui/GuiStateDump.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/HostStateDump.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/stage/SceneObjectsStateDump.h"
#include "engine/stage/StageStateDump.h"
#include "engine/story/SavedGame.h"
#include "engine/story/StoryStateDump.h"
#include "engine/story/TaleonSceneController.h"
#include "game/AdsStateDump.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

namespace {

// The host, or nullptr after logging that `operation` has nothing to run on.
TaleonGameGlobal* HostFor(std::string_view operation) {
    // Both instances are required although only the host is returned, so a call is also refused
    // while the scene controller is absent.
    if (TaleonSceneController::Instance == nullptr || TaleonGameGlobal::Instance == nullptr) {
        Log::Error("The story is not running: there is no host to call " + std::string(operation) + " on.");
        return nullptr;
    }
    return TaleonGameGlobal::Instance;
}

// Dereferences without a test, so it relies on CheckCall having refused a missing argument. The
// same check refuses text that does not parse, which leaves the 0 as a mere fallback.
int32_t WholeNumber(const std::optional<std::string>& argument) { return numfmt::ParseInt32(*argument).value_or(0); }

void RunPlayTestScene(GameSession&, std::string_view name, const std::optional<std::string>& arg) {
    if (TaleonGameGlobal* host = HostFor(name)) host->PlayTestScene(WholeNumber(arg));
}

// A GUI entry point, through the GUI as a button would call it.
void RunViaGui(GameSession&, std::string_view name, const std::optional<std::string>& arg) {
    // The host serves only as the sign that a story is running; the call itself goes to the GUI,
    // with the argument still as text.
    if (!HostFor(name)) return;
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->Call(name, arg, nullptr);
    else Log::Error("There is no GUI to call " + std::string(name) + " on.");
}

// Reads the game's files again (GameSession::Reload), saying what it did in
// the log as the window's reload key does.
void RunReload(GameSession& session, std::string_view, const std::optional<std::string>&) {
    std::vector<LoadProblem> problems;
    std::string report;
    if (session.Reload(problems, report)) {
        Log::Info(report.empty() ? "Reloaded the game." : "Reloaded the game: " + report + ".");
        return;
    }
    Log::Error("The game was not reloaded: its files do not read; it goes on as it was.");
    for (const LoadProblem& p : problems) (p.warning ? Log::Warning : Log::Error)(p.ToString());
}

const std::vector<SessionCall>& CallTable() {
    static const std::vector<SessionCall> table = [] {
        std::vector<SessionCall> t{{"PlayTestScene", SessionCall::Argument::WholeNumber, &RunPlayTestScene},
                                   {"ReloadGame", SessionCall::Argument::None, &RunReload}};
        using A = TaleonGUI::EntryPoint::Argument;
        for (const auto& e : TaleonGUI::EntryPoints()) {
            const auto argument = e.argument == A::Int    ? SessionCall::Argument::WholeNumber
                                  : e.argument == A::Text ? SessionCall::Argument::Text
                                                          : SessionCall::Argument::None;
            t.push_back({e.name, argument, &RunViaGui});
        }
        return t;
    }();
    return table;
}

}  // namespace

std::optional<PlayState> GameSession::Capture() const {
    if (world_ == nullptr) return std::nullopt;
    const Entered in = Enter();
    if (TaleonSceneController* runner = runner_.Get()) return runner->Capture();
    return std::nullopt;
}

bool GameSession::Restore(const PlayState& state) {
    if (world_ == nullptr) return false;
    const Entered in = Enter();
    TaleonSceneController* runner = runner_.Get();
    if (runner == nullptr || runner->asset() == nullptr) return false;
    controls_.ForgetFocus();
    runner->Restore(state);
    return true;
}

GameSession::Entered::Entered(const GameSession& session)
    : world_(World::MakeCurrent(session.world_ ? session.world_.get() : World::Current())),
      store_(session.store_ ? PreferenceStore::Install(session.store_.get()) : nullptr) {
    if (session.world_ == nullptr) return;
    // The instances are only set, never cleared here: each component clears
    // its own as its object goes.
    if (auto* runner = session.runner_.Get()) TaleonSceneController::Instance = runner;
    if (auto* gui = session.gui_.Get()) TaleonGUI::Instance = gui;
    if (auto* host = session.host_.Get()) TaleonGameGlobal::Instance = host;
    if (auto* saves = session.saves_.Get()) LoadSaveController::MakeInstance(*saves);
}

GameSession::Entered::~Entered() {
    if (store_ != nullptr) PreferenceStore::Install(store_);
    World::MakeCurrent(world_);
}

GameSession::GameSession() {
    // Each key of the dump comes from the subsystem that owns that state.
    dump_.Add("frame", [](World& world) { return world.frameCount(); });
    dump_.Add("scene", &SceneStateDump);
    dump_.Add("sceneName", &SceneNameStateDump);
    dump_.Add("action", &ActionStateDump);
    dump_.Add("background", &BackgroundStateDump);
    dump_.Add("characters", &CharactersStateDump);
    dump_.Add("variables", &VariablesStateDump);
    dump_.Add("switches", &SwitchesStateDump);
    dump_.Add("calls", &CallsStateDump);
    dump_.Add("music", &MusicStateDump);
    dump_.Add("sounds", &SoundsStateDump);
    dump_.Add("slots", &SlotsStateDump);
    dump_.Add("ads", [](World& world) { return AdsStateDump(world); });
    dump_.Add("hotspots", &HotspotsStateDump);
    dump_.Add("objects", &ObjectsStateDump);
    dump_.Add("language", [this](World&) {
        // The GUI knows every language choice, clicked or called.
        const std::optional<std::string>& chosen =
            TaleonGUI::Instance != nullptr ? TaleonGUI::Instance->chosenLanguage : language_;
        return chosen ? nlohmann::ordered_json(*chosen) : nlohmann::ordered_json(nullptr);
    });
    dump_.Add("panels", &PanelsStateDump);
    dump_.Add("settings", &SettingsStateDump);
    dump_.Add("dialogue", &DialogueStateDump);
    dump_.Add("buttons", &ButtonsStateDump);
    dump_.Add("log", &LogStateDump);
    dump_.Add("reading", [this](World&) {
        const TaleonDialogueController* dialogue =
            TaleonGUI::Instance != nullptr ? TaleonGUI::Instance->dialogueController.Get() : nullptr;
        return nlohmann::json{{"skip", dialogue != nullptr && dialogue->skipOn},
                              {"interfaceHidden", controls_.interfaceHidden()},
                              {"rollback", {{"kept", controls_.HistorySize()}, {"at", controls_.HistoryAt()}}}};
    });
}

// store_ is empty when the session kept the store already installed, so the flush then goes to the
// current one.
bool GameSession::FlushStore() {
    PreferenceStore& store = store_ ? *store_ : PreferenceStore::Current();
    store.Save();
    return store.failedSaves() == 0;
}

namespace {

// The scenes of stories whose session ended with the process. A long story
// has tens of thousands of actions, and freeing them one by one is work the
// system does at once when the process ends. They are held here rather
// than dropped, so that a leak checker sees them as still reachable.
std::vector<std::unique_ptr<TaleonScene>>& ScenesLeftToTheSystem() {
    // Allocated with new and never deleted: a plain static vector would be destroyed at exit and
    // free every scene after all.
    static auto* scenes = new std::vector<std::unique_ptr<TaleonScene>>();
    return *scenes;
}

}  // namespace

GameSession::~GameSession() {
    // Nothing reads the scenes while the world goes: the host's and the
    // story runner's destroy steps only forget their instances.
    if (endsProcess_ && loaded_)
        if (GameObject* host = world_->FindIncludingInactive("TaleonGameGlobal"))
            if (auto* story = host->GetComponent<TaleonDataAsset>()) {
                // Ownership moves out before the world is reset, so the story component goes with
                // an empty list; clear() drops only null pointers.
                auto& kept = ScenesLeftToTheSystem();
                for (auto& scene : story->scenes) kept.push_back(std::move(scene));
                story->scenes.clear();
            }
    // The world goes first: its objects may still write to the store.
    world_.reset();
    // Members are then destroyed in reverse order of declaration, so useStore_ lets go of the
    // store before store_ frees it.
    if (store_) store_->Save();
}

void GameSession::TakeInstances() {
    // The instances the load's objects made are this session's.
    auto own = [this](auto* instance) { return instance != nullptr && &instance->world() == world_.get() ? instance : nullptr; };
    runner_ = own(TaleonSceneController::Instance);
    gui_ = own(TaleonGUI::Instance);
    host_ = own(TaleonGameGlobal::Instance);
    saves_ = own(LoadSaveController::Instance());
}

bool GameSession::Open(const std::filesystem::path& game, const SessionOptions& options) {
    LoadOptions load;
    if (!options.keepInstalledStore) {
        // The game's own store is named by the game's id, which the load
        // reads from the file it parses; it is open before anything starts.
        auto install = [this](std::unique_ptr<PreferenceStore> store) {
            store_ = std::move(store);
            if (!store_) return false;
            useStore_.emplace(*store_);
            return true;
        };
        if (options.store) {
            if (!install(PreferenceStore::Open(*options.store, storeError_))) return false;
        } else {
            load.beforeStart = [this, install](const std::string& gameId) {
                return install(PreferenceStore::OpenDefault(gameId, storeError_));
            };
        }
    }
    endsProcess_ = options.endsProcess;
    game_ = game;
    world_ = std::make_unique<World>();
    World* const entered = World::MakeCurrent(world_.get());  // as Enter, before there is anything to enter
    if (options.seed) world_->random().Seed(*options.seed);
    if (options.screen) world_->screen() = *options.screen;
    load.titleOut = &title_;
    const bool good = GameProject::Load(game, *world_, problems_, load);
    TakeInstances();
    World::MakeCurrent(entered);
    if (!good) return false;
    loaded_ = true;
    Step(options.firstFrameDt, InputState{});
    controls_.Attach(*world_);
    return true;
}

bool GameSession::Reload(std::vector<LoadProblem>& problems, std::string& report) {
    problems.clear();
    report.clear();
    if (!loaded_ || world_ == nullptr) return false;
    // The files are read first on their own: a story that no longer reads
    // leaves the running game as it is (and its assets: the trial has its own).
    {
        World trial;
        std::unique_ptr<TaleonDataAsset> story;
        std::unique_ptr<AssetStore> assets;
        LoadOptions options;
        options.createHost = false;
        options.defaultGui = false;  // the built-in GUI reads the same every time
        options.identities = false;  // nothing asks the trial's story for them
        options.storyOut = &story;
        options.assetsOut = &assets;
        if (!GameProject::Load(game_, trial, problems, options)) {
            ShowReloadProblems(problems);
            return false;
        }
    }
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonDataAsset* old = ctrl != nullptr ? ctrl->asset() : nullptr;
    const bool inGame = ctrl != nullptr && ctrl->GameInProgress();
    std::optional<PlayState> state = Capture();
    savedgame::PositionIdentities ids;
    if (state && old != nullptr) ids = savedgame::IdentitiesOf(*state, *old);
    const std::optional<std::string> language =
        TaleonGUI::Instance != nullptr ? TaleonGUI::Instance->chosenLanguage : language_;
    const ScreenInfo screen = world_->screen();

    // The old game goes as a session's end takes it; the store stays open.
    world_.reset();
    world_ = std::make_unique<World>();
    World* const entered = World::MakeCurrent(world_.get());
    world_->screen() = screen;
    LoadOptions load;
    load.titleOut = &title_;
    problems_.clear();
    const bool good = GameProject::Load(game_, *world_, problems_, load);
    TakeInstances();
    World::MakeCurrent(entered);
    if (!good) {
        // The files changed again between the two reads.
        problems = problems_;
        loaded_ = false;
        return false;
    }
    Step(1.0f / 60.0f, InputState{});
    controls_.Attach(*world_);
    if (language)
        if (TaleonGUI* gui = TaleonGUI::Instance) gui->Call("SetLanguage", language, nullptr);
    ctrl = TaleonSceneController::Instance;
    if (inGame && state && ctrl != nullptr && ctrl->asset() != nullptr) {
        const savedgame::Relocation moved = savedgame::Relocate(*state, ids, *ctrl->asset());
        report = moved.Describe();
        Restore(*state);
    }
    return true;
}

void GameSession::ShowReloadProblems(const std::vector<LoadProblem>& problems) {
    // An overlay over the game, in the world the presenters draw: the
    // window and the terminal show it alike.
    std::string text = "The game's files do not read; the game goes on as it was:";
    int shown = 0;
    for (const LoadProblem& p : problems) {
        if (p.warning) continue;
        if (++shown > 8) {
            text += "\n...";
            break;
        }
        text += "\n" + p.ToString();
    }
    if (GameObject* before = world_->FindIncludingInactive("[ReloadProblems]")) world_->DestroyImmediate(*before);
    GameObject& overlay = world_->CreateObject("[ReloadProblems]");
    auto& canvas = overlay.AddComponent<Canvas>();
    canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas.sortingOrder = 32767;
    GameObject& panel = world_->CreateObject("Panel", &overlay);
    auto& panelRect = panel.AddComponent<RectTransform>();
    panelRect.anchorMin = {0, 0.55f};
    panelRect.anchorMax = {1, 1};
    panelRect.offsetMin = panelRect.offsetMax = {0, 0};
    panel.AddComponent<Image>().color = Color{0.1f, 0.02f, 0.02f, 0.88f};
    GameObject& label = world_->CreateObject("Text", &panel);
    auto& labelRect = label.AddComponent<RectTransform>();
    labelRect.anchorMin = {0, 0};
    labelRect.anchorMax = {1, 1};
    labelRect.offsetMin = {16, 12};
    labelRect.offsetMax = {-16, -12};
    auto& t = label.AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = 16;
    t.supportRichText = false;
    t.color = Color{1, 0.78f, 0.7f, 1};
}

void GameSession::WriteOpenProblems(std::ostream& err) const {
    if (!storeError_.empty()) err << "error: " << storeError_ << '\n';
    for (const auto& p : problems_) err << (p.warning ? "warning: " : "error: ") << p.ToString() << '\n';
}

bool OpenSession(GameSession& session, const std::filesystem::path& game, const SessionOptions& options,
                 std::ostream& err) {
    if (session.Open(game, options)) return true;
    session.WriteOpenProblems(err);
    return false;
}

void GameSession::Step(float dt, InputState input) {
    if (world_->quitRequested()) return;
    const Entered in = Enter();
    controls_.BeforeFrame(*world_, input);
    world_->input() = std::move(input);
    world_->Step(dt);
}

std::span<const SessionCall> GameSession::Calls() { return CallTable(); }

const SessionCall* GameSession::FindCall(std::string_view name) {
    for (const SessionCall& c : CallTable())
        if (c.name == name) return &c;
    return nullptr;
}

bool GameSession::CheckCall(std::string_view name, const std::optional<std::string>& argument, std::string& error) {
    const SessionCall* call = FindCall(name);
    if (call == nullptr) {
        std::string known;
        for (const SessionCall& c : CallTable()) known += (known.empty() ? "" : ", ") + std::string(c.name);
        error = "unknown operation '" + std::string(name) + "' (this build offers " + known + ")";
        return false;
    }
    // For PlayTestScene, "3" passes, no argument gives "takes one argument" and "abc" gives "takes
    // a whole number". The order matters: the parse below dereferences the argument, which is
    // known to be there by then.
    const bool needs = call->argument != SessionCall::Argument::None;
    if (needs && !argument) {
        error = std::string(name) + " takes one argument";
        return false;
    }
    if (!needs && argument) {
        error = std::string(name) + " takes no argument";
        return false;
    }
    if (call->argument == SessionCall::Argument::WholeNumber && !numfmt::ParseInt32(*argument)) {
        error = std::string(name) + " takes a whole number";
        return false;
    }
    return true;
}

bool GameSession::Call(std::string_view name, const std::optional<std::string>& argument, std::string& error) {
    if (!CheckCall(name, argument, error)) return false;
    const SessionCall* call = FindCall(name);
    const Entered in = Enter();
    call->run(*this, call->name, argument);
    return true;
}

}  // namespace taleon
