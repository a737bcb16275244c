#pragma once
// A game project written to a temporary folder and loaded into a world, for
// tests that play stories through the public operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/GameProject.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "presenters/common/GameSession.h"
#include "tests/support/TempDir.h"

namespace taleon::testing {

// The objects every test game has.
inline const char* kStandardObjects = R"([
  { "name": "_CustomScripts_" },
  { "name": "_GameObjects_", "children": [ { "name": "Door" }, { "name": "Lamp", "active": false } ] }
])";

// A loaded game: its session and world, the log captured from the load on,
// and the first frame already run (the menu is up, nothing plays). It uses
// the store that is installed (the one in memory unless the test installs
// one) and leaves the random source as it is.
struct TestGame {
    TempDir dir;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<GameSession> session;
    World* world = nullptr;
    std::vector<LoadProblem> problems;
    bool loaded = false;
    float dt = 1.0f / 60.0f;

    // `story` is the JSON of the "story" key; `objects` that of "objects".
    explicit TestGame(const std::string& story, const std::string& objects = kStandardObjects,
                      const std::string& extra = "") {
        dir.Write("game.json", "{ \"story\": " + story + ", \"objects\": " + objects + extra + " }");
        Load();
    }
    void Load() {
        session.reset();
        // The capture before goes first: it puts back the sink it found,
        // which the new one then takes (made first, the old one would put
        // the sink from before both back over it).
        log.reset();
        log = std::make_unique<LogCapture>();
        session = std::make_unique<GameSession>();
        SessionOptions options;
        options.keepInstalledStore = true;
        options.firstFrameDt = dt;
        loaded = session->Open(dir.path(), options);
        problems = session->problems();
        world = &session->world();
    }
    // Runs `n` frames; the input a test has set on the world is the first
    // frame's.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) session->Step(dt, world->input());
    }
    TaleonSceneController& ctrl() const { return *TaleonSceneController::Instance; }
    TaleonGameGlobal& host() const { return *TaleonGameGlobal::Instance; }
    // Every log line so far as a headless run prints it ("log: ...").
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : log->Lines()) out.push_back(std::string(Log::Prefix(l.level)) + l.message);
        return out;
    }
    // Whether this line is among Lines().
    bool Logged(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // A story variable's value; "-" when there is no such variable.
    std::string Var(const std::string& name) const {
        std::string v = "-";
        ctrl().TryGetVariableValue(name, v);
        return v;
    }
    // One frame with the pointer moved to `at` (screen pixels).
    void Pointer(Vector2 at) {
        world->input().pointer = at;
        Frame();
    }
    // One frame with a press and release of the primary button at `at`.
    void Click(Vector2 at) {
        world->input().pointer = at;
        world->input().primaryPressed = world->input().primaryReleased = true;
        Frame();
    }
    // One frame in which `key` is released.
    void Release(const std::string& key) {
        world->input().keysReleased.insert(key);
        Frame();
        world->input().keysReleased.clear();
    }
    std::string ActiveLabel() const {
        const TaleonDataAsset* a = ctrl().asset();
        const int idx = ctrl().activeSceneIdx;
        if (a == nullptr || idx < 0 || idx >= a->SceneCount()) return "-";
        const TaleonAction* ac = ctrl().RunningAction();
        return ac != nullptr ? ac->ToString() : "-";
    }
};

// A story JSON of scenes given as {name, actions-json} pairs.
inline std::string Story(const std::vector<std::pair<std::string, std::string>>& scenes,
                         const std::string& options = "") {
    std::string s = "{ " + options + (options.empty() ? "" : ", ") + "\"scenes\": [";
    for (size_t i = 0; i < scenes.size(); ++i)
        s += (i ? ", " : "") + std::string("{ \"name\": \"") + scenes[i].first + "\", \"actions\": [" +
             scenes[i].second + "] }";
    return s + "] }";
}

inline std::string Console(const std::string& message) {
    return R"({ "type": "TA_Console", "message": ")" + message + R"(" })";
}

// A TA_Variable action that sets a variable.
inline std::string SetVariable(const std::string& name, const std::string& value) {
    return R"({ "type": "TA_Variable", "varName": ")" + name + R"(", "opt": "Set", "value": ")" + value + R"(" })";
}

// Operations of a button, hotspot or clickable object: set a variable, jump
// to a label.
inline std::string SetVariableOption(const std::string& name, const std::string& value) {
    return R"({ "act": "Variable", "s_opt1": ")" + name + R"(", "s_opt2": ")" + value + R"(", "varOpt": "Set" })";
}
inline std::string JumpOption(const std::string& label) {
    return R"({ "act": "Goto", "goOpt": "Label", "s_opt2": ")" + label + R"(" })";
}

// A game.json whose story has 250 unknown actions and one unknown field:
// more problems than a load lists (150 errors and a warning past the first
// 100).
inline std::string GameWithTooManyProblems() {
    std::string actions;
    for (int i = 0; i < 250; ++i) actions += std::string(i ? "," : "") + R"({ "type": "TA_Dance" })";
    actions += R"(, { "type": "TA_Wait", "waitTime": 1, "colour": 2 })";
    return R"({ "story": { "scenes": [ { "name": "A", "actions": [)" + actions + "] } ] } }";
}

}  // namespace taleon::testing
