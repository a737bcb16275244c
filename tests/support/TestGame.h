#pragma once
// A game project written to a temporary folder and loaded into a world, for
// tests that play stories through the public operations.
#include <gtest/gtest.h>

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
    std::string ActiveLabel() const {
        const TaleonDataAsset* a = ctrl().asset();
        const int idx = ctrl().activeSceneIdx;
        if (a == nullptr || idx < 0 || idx >= a->SceneCount()) return "-";
        const TaleonAction* ac = a->scenes[static_cast<size_t>(idx)]->activeAction;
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

}  // namespace taleon::testing
