// The stage: laying out a crowd of characters, a frame of many characters
// fading and moving, and loading a game with many images (sizes only).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "content/GameProject.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "tests/support/Png.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

fs::path BenchFolder(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("taleon-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// A loaded game with a character template (a body and two poses) and two
// backgrounds, the stage cleared and ready.
struct StageGame {
    fs::path dir = BenchFolder("stage");
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    World world;
    GameObject* templ = nullptr;
    SpriteRef wide, narrow;

    StageGame() {
        testing::WritePng(dir / "body.png", 8, 16);
        testing::WritePng(dir / "bg.png", 16, 10);
        std::ofstream(dir / "game.json") << R"({ "story": { "sceneBorder": "Background", "scenes": [] },
          "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ],
          "templates": [ { "name": "Ann", "components": [ { "type": "SpriteRenderer", "sprite": { "path": "body.png", "pixelsPerUnit": 10 } } ],
            "children": [ { "name": "smile", "components": [ { "type": "SpriteRenderer", "sprite": { "path": "body.png", "pixelsPerUnit": 10 } } ] },
                          { "name": "frown", "components": [ { "type": "SpriteRenderer", "sprite": { "path": "body.png", "pixelsPerUnit": 10 } } ] } ] } ] })";
        std::vector<LoadProblem> problems;
        if (!GameProject::Load(dir, world, problems)) std::abort();
        world.Step(1.0f / 60);
        ctrl().ClearScenes(true);
        templ = world.Templates().front();
        std::string error;
        wide = GameProject::Assets()->LoadSprite("bg.png", {1, {0.5f, 0.5f}}, error);
        narrow = GameProject::Assets()->LoadSprite("bg.png", {4, {0.5f, 0.5f}}, error);
    }
    ~StageGame() {
        Log::SetSink(previous);
        fs::remove_all(dir);
    }
    TaleonSceneController& ctrl() { return *TaleonSceneController::Instance; }
    // In the middle, or with `customX` at that x without pushing anyone.
    void Enter(const std::string& name, float move, float fade, TaleonSceneSide from, const float* customX = nullptr) {
        TA_CharaEnter ac;
        if (customX != nullptr) {
            ac.sceneLocation = TaleonSceneLocation::Custom;
            ac.customLocation = Vector2Optional(*customX, 0);
        }
        ac.characterFab = templ;
        ac.characterName = name;
        ac.poseName = "smile";
        ac.enterFrom = from;
        ac.moveEasing->time = move;
        ac.fadeEasing->time = fade;
        ctrl().EnterCharacter(ac);
    }
};

// Fifty characters entering one after another in the middle: each entry
// sweeps the row and starts the slides of the characters it pushes. The
// stage clear (and the destroys at the end of its frame) is left out.
void BM_EnterFiftyCharacters(benchmark::State& state) {
    StageGame g;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) g.Enter("C" + std::to_string(i), 0, 0, TaleonSceneSide::InPlace);
        state.PauseTiming();
        g.ctrl().ClearScenes(true);
        g.world.Step(1.0f / 60);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_EnterFiftyCharacters)->Unit(benchmark::kMicrosecond);

// Fifty characters on stage, re-laid out as the usable width changes: each
// round the background narrows the stage and the row of fifty is spread,
// with a slide started for every character.
void BM_RelayoutFiftyCharacters(benchmark::State& state) {
    StageGame g;
    for (int i = 0; i < 50; ++i) g.Enter("C" + std::to_string(i), 0, 0, TaleonSceneSide::InPlace);
    TA_ChangeBackground wide, narrow;
    wide.image = g.wide;
    narrow.image = g.narrow;
    for (TA_ChangeBackground* ac : {&wide, &narrow}) {
        ac->scaleType = zel2DScaleType::None;
        ac->fadeEasing->time = 0;
    }
    bool flip = false;
    for (auto _ : state) {
        g.ctrl().SetBackground((flip = !flip) ? narrow : wide);
        benchmark::DoNotOptimize(g.ctrl().characters.size());
    }
}
BENCHMARK(BM_RelayoutFiftyCharacters)->Unit(benchmark::kMicrosecond);

// One frame with twenty characters sliding in and fading in, each with a
// body and a pose (60 tweens; they run far longer than the benchmark, so
// every frame steps all of them). Placed apart, so no entry pushes another.
void BM_FrameTwentyCharactersFadingAndMoving(benchmark::State& state) {
    StageGame g;
    for (int i = 0; i < 20; ++i) {
        const float x = -4.0f + 0.4f * static_cast<float>(i);
        g.Enter("C" + std::to_string(i), 1e6f, 1e6f, TaleonSceneSide::Left, &x);
    }
    for (auto _ : state) g.world.Step(1.0f / 60);
    state.counters["tweens"] = static_cast<double>(TweenManager::Of(g.world).ActiveCount());
}
BENCHMARK(BM_FrameTwentyCharactersFadingAndMoving)->Unit(benchmark::kMicrosecond);

// Twenty characters, each running a transform sequence without end (a
// float, a sway and a pulse of scale and alpha; the body and its pose turn
// and scale with the root). Measured: the transforms' step of one frame
// (StepTransforms), and a whole frame of the world around it. The goal is
// under 0.5 ms of model time a frame; measured 2.8 us for the step and
// 6.6 us for the whole frame (4.9 us for the twenty fading and moving
// above, in the same run), `uptime` 10:49: load average 21.84, 21.23, 19.77.
struct TwentyTransformed : StageGame {
    TwentyTransformed() {
        for (int i = 0; i < 20; ++i) {
            const float x = -4.0f + 0.4f * static_cast<float>(i);
            Enter("C" + std::to_string(i), 0, 0, TaleonSceneSide::InPlace, &x);
            TA_Transform ac;
            ac.targetChara = "C" + std::to_string(i);
            ac.steps = "by 0,0.3 rotate 5 scale by 1.1 alpha 0.8 0.7 in-out-sine then by 0,0 rotate -5 scale by 1 "
                       "alpha 1 0.7 in-out-sine then shake";
            ac.repeat = 0;
            ctrl().TransformTarget(ac);
        }
        // Off the first frame, which also starts the components.
        world.Step(1.0f / 60);
    }
};

void BM_TransformStepTwentyCharacters(benchmark::State& state) {
    TwentyTransformed g;
    for (auto _ : state) g.ctrl().StepTransforms(1.0f / 60);
    state.counters["transforms"] = static_cast<double>(g.ctrl().motions.size());
}
BENCHMARK(BM_TransformStepTwentyCharacters)->Unit(benchmark::kMicrosecond);

void BM_FrameTwentyCharactersTransformed(benchmark::State& state) {
    TwentyTransformed g;
    for (auto _ : state) g.world.Step(1.0f / 60);
}
BENCHMARK(BM_FrameTwentyCharactersTransformed)->Unit(benchmark::kMicrosecond);

// A story of `state.range(0)` characters entering in the middle one after
// another without waiting, all in one frame: the row overflows the stage,
// so every entry spreads it anew. Measured: running the scene, from the
// first entry to the last slide started (the stage clear is left out).
void BM_CharactersEnteringInOneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("crowd");
    testing::WritePng(dir / "body.png", 8, 16);
    std::string actions;
    for (int i = 0; i < n; ++i)
        actions += std::string(i == 0 ? "" : ",") + R"({ "type": "TA_CharaEnter", "characterFab": "Ann", "characterName": "C)" +
                   std::to_string(i) + R"(", "poseName": "smile", "fadeEasing": { "time": 0 } })";
    std::ofstream(dir / "game.json") << R"({ "story": { "sceneBorder": "Background", "scenes": [ { "name": "S", "actions": [)"
                                     << actions << R"(] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ],
      "templates": [ { "name": "Ann", "components": [ { "type": "SpriteRenderer", "sprite": { "path": "body.png", "pixelsPerUnit": 10 } } ],
        "children": [ { "name": "smile", "components": [ { "type": "SpriteRenderer", "sprite": { "path": "body.png", "pixelsPerUnit": 10 } } ] } ] } ] })";
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    {
        World world;
        std::vector<LoadProblem> problems;
        if (!GameProject::Load(dir, world, problems)) std::abort();
        world.Step(1.0f / 60);
        TaleonSceneController& ctrl = *TaleonSceneController::Instance;
        for (auto _ : state) {
            state.PauseTiming();
            ctrl.ClearScenes(true);
            world.Step(1.0f / 60);
            state.ResumeTiming();
            ctrl.RunScene(0, -1, true);
            if (ctrl.characters.size() != static_cast<size_t>(n)) state.SkipWithError("not every character entered");
        }
        state.SetItemsProcessed(state.iterations() * n);
    }
    Log::SetSink(previous);
    fs::remove_all(dir);
}
BENCHMARK(BM_CharactersEnteringInOneFrame)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Loading a game whose story and templates use 500 distinct images: only
// each file's header is read, for its size.
void BM_LoadFiveHundredImages(benchmark::State& state) {
    const fs::path dir = BenchFolder("images");
    std::string actions, templates;
    for (int i = 0; i < 500; ++i) {
        const std::string name = "img/i" + std::to_string(i) + ".png";
        testing::WritePng(dir / name, 64 + static_cast<std::uint32_t>(i % 7), 64);
        if (i % 2 == 0)
            actions += std::string(actions.empty() ? "" : ",") + R"({ "type": "TA_ChangeBackground", "image": ")" +
                       name + "\" }";
        else
            templates += std::string(templates.empty() ? "" : ",") + R"({ "name": "T)" + std::to_string(i) +
                         R"(", "components": [ { "type": "SpriteRenderer", "sprite": ")" + name + "\" } ] }";
    }
    std::ofstream(dir / "game.json") << R"({ "story": { "scenes": [ { "name": "S", "actions": [)" << actions
                                     << R"(] } ] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ],
                                          "templates": [)" << templates << "] }";
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        std::vector<LoadProblem> problems;
        state.ResumeTiming();
        if (!GameProject::Load(dir, *world, problems)) state.SkipWithError("the game did not load");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500);
    Log::SetSink(previous);
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadFiveHundredImages)->Unit(benchmark::kMillisecond);

// The share of the images in that load: 500 sprites read by a fresh asset
// store (path checks, opening each file, reading its header).
void BM_ReadFiveHundredImageSizes(benchmark::State& state) {
    const fs::path dir = BenchFolder("sizes");
    for (int i = 0; i < 500; ++i) testing::WritePng(dir / ("i" + std::to_string(i) + ".png"), 64, 64);
    for (auto _ : state) {
        AssetStore store(dir);
        std::string error;
        for (int i = 0; i < 500; ++i)
            benchmark::DoNotOptimize(store.LoadSprite("i" + std::to_string(i) + ".png", {}, error));
    }
    state.SetItemsProcessed(state.iterations() * 500);
    fs::remove_all(dir);
}
BENCHMARK(BM_ReadFiveHundredImageSizes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
