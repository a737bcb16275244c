#include "presenters/headless/HeadlessRunner.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <ostream>
#include <sstream>

#include "content/GameProject.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "common/languages/Languages.h"
#include "common/loadsave/LoadSaveController.h"
#include "game/AdsStateDump.h"
#include "platform/store/PreferenceStore.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/render/Camera.h"

namespace taleon {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// The operations `call` reaches, and whether they take an argument.
struct CallSpec {
    std::string_view name;
    bool needsArgument;
};
constexpr CallSpec kCalls[] = {
    {"StartNewGame", false},   {"PlayTestScene", true},   {"SaveGameToSlot", true},
    {"LoadGameFromSlot", true}, {"SetLanguage", true},
};

bool ParseSlot(const std::string& s, int32_t& slot) {
    double d = 0;
    if (!ParseNumber(s, d) || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return false;
    slot = static_cast<int32_t>(d);
    return true;
}

// The slots that hold a save, from their date keys ("3.savedate").
nlohmann::json SlotsWithData() {
    nlohmann::json slots = nlohmann::json::array();
    std::vector<int32_t> found;
    for (const std::string& key : PreferenceStore::Current().Keys()) {
        const auto dot = key.find(".savedate");
        int32_t slot = 0;
        if (dot != std::string::npos && dot + 9 == key.size() && ParseSlot(key.substr(0, dot), slot))
            found.push_back(slot);
    }
    std::sort(found.begin(), found.end());
    for (int32_t s : found) slots.push_back(s);
    return slots;
}

}  // namespace

bool ParseRunScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                    std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptCommand c;
        c.line = number;
        const std::string& w = words[0];
        const size_t args = words.size() - 1;
        if (w == "frames" || w == "seconds") {
            c.kind = w == "frames" ? ScriptCommand::Kind::Frames : ScriptCommand::Kind::Seconds;
            if (args != 1 || !ParseNumber(words[1], c.number) || c.number < 0)
                return fail(w + " takes one number that is not negative");
            if (c.kind == ScriptCommand::Kind::Frames && c.number != std::floor(c.number))
                return fail("frames takes a whole number");
        } else if (w == "pointer" || w == "click") {
            c.kind = w == "pointer" ? ScriptCommand::Kind::Pointer : ScriptCommand::Kind::Click;
            if (args == 2) {
                double x = 0, y = 0;
                if (!ParseNumber(words[1], x) || !ParseNumber(words[2], y)) return fail(w + " takes X and Y in pixels");
                c.point = {static_cast<float>(x), static_cast<float>(y)};
                c.hasPoint = true;
            } else if (!(args == 0 && c.kind == ScriptCommand::Kind::Click)) {
                return fail(w == "pointer" ? "pointer takes X and Y in pixels" : "click takes nothing or X and Y");
            }
        } else if (w == "click-on" || w == "key" || w == "hold" || w == "release") {
            c.kind = w == "click-on" ? ScriptCommand::Kind::ClickOn
                     : w == "key"    ? ScriptCommand::Kind::Key
                     : w == "hold"   ? ScriptCommand::Kind::Hold
                                     : ScriptCommand::Kind::Release;
            if (args != 1) return fail(w + " takes one name");
            c.text = words[1];
        } else if (w == "call") {
            c.kind = ScriptCommand::Kind::Call;
            if (args < 1 || args > 2) return fail("call takes an operation and at most one argument");
            c.text = words[1];
            const CallSpec* spec = nullptr;
            for (const auto& s : kCalls)
                if (s.name == c.text) spec = &s;
            if (spec == nullptr) {
                std::string known;
                for (const auto& s : kCalls) known += (known.empty() ? "" : ", ") + std::string(s.name);
                return fail("unknown operation '" + c.text + "' (this build offers " + known + ")");
            }
            if (spec->needsArgument && args != 2) return fail(c.text + " takes one argument");
            if (!spec->needsArgument && args != 1) return fail(c.text + " takes no argument");
            int32_t number = 0;
            if ((c.text == "PlayTestScene" || c.text == "SaveGameToSlot" || c.text == "LoadGameFromSlot") &&
                !ParseSlot(words[2], number))
                return fail(c.text + " takes a whole number");
            if (args == 2) c.argument = words[2];
        } else if (w == "shot") {
            c.kind = ScriptCommand::Kind::Shot;
            if (args != 1) return fail("shot takes one name (the picture's file name without .png)");
            c.text = words[1];
            // The name becomes a file name in the output folder: it may not
            // name a folder or leave it.
            const bool plain = std::all_of(c.text.begin(), c.text.end(), [](char ch) {
                return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
            });
            if (!plain || c.text.front() == '.')
                return fail("a shot name may hold only letters, digits, '-', '_' and '.', and not begin with '.'");
        } else if (w == "dump" || w == "quit") {
            c.kind = w == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Quit;
            if (args != 0) return fail(w + " takes no argument");
        } else {
            return fail("unknown command '" + w + "'");
        }
        commands.push_back(std::move(c));
    }
    return true;
}

void HeadlessRunner::Step(World& world, float dt) {
    world.Step(dt);
    world.input().EndFrame();
}

bool HeadlessRunner::Call(World& world, const ScriptCommand& c) {
    (void)world;
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    TaleonGameGlobal* host = TaleonGameGlobal::Instance;
    if (ctrl == nullptr || host == nullptr) {
        Log::Error("The story is not running: there is no host to call " + c.text + " on.");
        return true;
    }
    if (c.text == "StartNewGame") {
        // As the GUI's new-game entry point: the music stops first.
        host->StopMusic(zelEasing());
        ctrl->StartNewGame();
    } else if (c.text == "PlayTestScene") {
        int32_t idx = 0;
        ParseSlot(*c.argument, idx);
        host->PlayTestScene(idx);
    } else if (c.text == "SaveGameToSlot" || c.text == "LoadGameFromSlot") {
        int32_t slot = 0;
        ParseSlot(*c.argument, slot);
        if (LoadSaveController* saves = LoadSaveController::Instance()) {
            if (c.text == "SaveGameToSlot") saves->SaveToSlot(slot);
            else saves->LoadFromSlot(slot);
        }
    } else if (c.text == "SetLanguage") {
        language_ = *c.argument;
        Languages::Instance().SetActiveLanguage(*c.argument);
    }
    return true;
}

nlohmann::ordered_json HeadlessRunner::StateDump(World& world) const {
    nlohmann::json state;
    state["frame"] = world.frameCount();
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonDataAsset* asset = ctrl != nullptr ? ctrl->asset() : nullptr;
    int32_t sceneIdx = ctrl != nullptr ? ctrl->activeSceneIdx : -1;
    state["scene"] = sceneIdx;
    nlohmann::json action = nullptr;
    if (asset != nullptr && sceneIdx >= 0 && sceneIdx < asset->SceneCount()) {
        const TaleonScene& scene = *asset->scenes[static_cast<size_t>(sceneIdx)];
        state["sceneName"] = scene.name;
        if (scene.activeAction != nullptr)
            action = {{"index", scene.GetActiveActionIdx()}, {"label", scene.activeAction->ToString()}};
    } else {
        state["sceneName"] = nullptr;
    }
    state["action"] = action;
    // Audio: both music players, then every pooled sound player.
    nlohmann::json music = nlohmann::json::array(), sounds = nlohmann::json::array();
    auto clipName = [](const AudioSource& a) {
        return a.clip() ? nlohmann::json(a.clip()->name) : nlohmann::json(nullptr);
    };
    if (const TaleonGameGlobal* host = TaleonGameGlobal::Instance) {
        for (const auto& player : host->musicSources)
            if (const AudioSource* a = player.Get())
                music.push_back({{"clip", clipName(*a)},
                                 {"volume", std::round(a->volume() * 1000.0) / 1000.0},
                                 {"muted", a->mute},
                                 {"looping", a->loop},
                                 {"playing", a->isPlaying()},
                                 {"position", std::round(a->time() * 1000.0) / 1000.0}});
        for (const auto& info : host->soundSources)
            if (const AudioSource* a = info.audio.Get())
                sounds.push_back({{"channel", info.name}, {"clip", clipName(*a)}, {"playing", a->isPlaying()}});
    }
    state["music"] = music;
    state["sounds"] = sounds;
    state["slots"] = SlotsWithData();
    state["language"] = language_ ? nlohmann::json(*language_) : nlohmann::json(nullptr);
    state["ads"] = AdsStateDump();
    // The top-level keys are sorted; the variables and switches keep their
    // table order (the order a saved game writes them in), which a sorted
    // object cannot hold. Their places are taken in the sorted object first
    // and filled in the ordered copy, where a key keeps its place.
    state["variables"] = nullptr;
    state["switches"] = nullptr;
    nlohmann::ordered_json dump = state;
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    nlohmann::ordered_json switches = nlohmann::ordered_json::object();
    if (ctrl != nullptr) {
        ctrl->variables.ForEach([&](const std::string& name, const std::string& value) { variables[name] = value; });
        ctrl->switches.ForEach([&](const std::string& name, bool on) { switches[name] = on; });
    }
    dump["variables"] = std::move(variables);
    dump["switches"] = std::move(switches);
    return dump;
}

int HeadlessRunner::Run(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands,
                        const RunOptions& options) {
    // Every log line goes out in order, with its level.
    Log::Sink previous = Log::SetSink([this](LogLevel level, std::string_view message) {
        out_ << Log::Prefix(level) << message << '\n';
    });
    struct RestoreSink {
        Log::Sink sink;
        ~RestoreSink() { Log::SetSink(std::move(sink)); }
    } restore{std::move(previous)};

    // The preference store: saves and settings live there for the whole run.
    std::string storeError;
    std::unique_ptr<PreferenceStore> store =
        options.store ? PreferenceStore::Open(*options.store, storeError)
                      : PreferenceStore::OpenDefault(GameProject::GameId(game), storeError);
    if (!store) {
        err_ << "error: " << storeError << '\n';
        return 1;
    }
    ScopedPreferenceStore useStore(*store);
    // An orderly end of the run (the script's end or quit) flushes the store.
    struct FlushAtEnd {
        PreferenceStore& store;
        ~FlushAtEnd() { store.Save(); }
    } flushAtEnd{*store};

    Random::Seed(options.seed);
    World world;
    // Routines step before tweens in the after-update phase.
    InstallRoutineScheduler(world);
    std::vector<LoadProblem> problems;
    if (!GameProject::Load(game, world, problems)) {
        for (const auto& p : problems) err_ << (p.warning ? "warning: " : "error: ") << p.ToString() << '\n';
        return 1;
    }
    const float dt = options.dt;
    // The game's first frame: host and runner start, the menu comes up.
    if (!world.quitRequested()) Step(world, dt);

    for (const ScriptCommand& c : commands) {
        if (world.quitRequested()) break;
        InputState& input = world.input();
        switch (c.kind) {
            case ScriptCommand::Kind::Frames:
                for (int64_t i = 0; i < static_cast<int64_t>(c.number) && !world.quitRequested(); ++i) Step(world, dt);
                break;
            case ScriptCommand::Kind::Seconds: {
                const auto frames = static_cast<int64_t>(std::ceil(c.number / dt - 1e-6));
                for (int64_t i = 0; i < frames && !world.quitRequested(); ++i) Step(world, dt);
                break;
            }
            case ScriptCommand::Kind::Pointer: input.pointer = c.point; break;
            case ScriptCommand::Kind::Click:
                if (c.hasPoint) input.pointer = c.point;
                input.primaryPressed = true;
                input.primaryReleased = true;
                break;
            case ScriptCommand::Kind::ClickOn: {
                GameObject* target = world.Find(c.text);
                if (target == nullptr) {
                    Log::Error("click-on: no active object at the path " + c.text);
                    break;
                }
                // A scene object is clicked where the camera shows its centre.
                const Vector3 p = target->WorldPosition();
                Camera& cam = world.MainCamera();
                const Vector3 c0 = cam.gameObject().WorldPosition();
                const auto& screen = world.screen();
                const float halfH = cam.orthographicSize, halfW = halfH * cam.aspect();
                input.pointer = {(p.x - c0.x) / (2 * halfW) * static_cast<float>(screen.width) + screen.width * 0.5f,
                                 (p.y - c0.y) / (2 * halfH) * static_cast<float>(screen.height) + screen.height * 0.5f};
                input.primaryPressed = true;
                input.primaryReleased = true;
                break;
            }
            case ScriptCommand::Kind::Key: input.keysReleased.insert(c.text); break;
            case ScriptCommand::Kind::Hold: input.keysHeld.insert(c.text); break;
            case ScriptCommand::Kind::Release:
                input.keysHeld.erase(c.text);
                input.keysReleased.insert(c.text);
                break;
            case ScriptCommand::Kind::Call:
                if (!Call(world, c)) return 2;
                break;
            case ScriptCommand::Kind::Dump:
                // Bytes that are not UTF-8 (a game may store any bytes in a
                // variable) are written as U+FFFD instead of ending the run.
                out_ << "state: " << StateDump(world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                     << '\n';
                break;
            case ScriptCommand::Kind::Shot:
                if (options.shot) options.shot(world, c.text);
                break;
            case ScriptCommand::Kind::Quit: world.RequestQuit(); break;
        }
    }
    out_.flush();
    return 0;
}

}  // namespace taleon
