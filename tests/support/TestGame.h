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
#include "tests/support/TempDir.h"

namespace taleon::testing {

// The objects every test game has.
inline const char* kStandardObjects = R"([
  { "name": "_CustomScripts_" },
  { "name": "_GameObjects_", "children": [ { "name": "Door" }, { "name": "Lamp", "active": false } ] }
])";

// A loaded game: its world, the log captured from the load on, and the
// first frame already run (the menu is up, nothing plays).
struct TestGame {
    TempDir dir;
    std::unique_ptr<World> world;
    std::unique_ptr<LogCapture> log;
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
        log = std::make_unique<LogCapture>();
        world = std::make_unique<World>();
        loaded = GameProject::Load(dir.path(), *world, problems);
        if (loaded) Frame();
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world->Step(dt);
            world->input().EndFrame();
        }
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
