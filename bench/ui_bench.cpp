// One frame of the UI event system with 200 widgets and the pointer moving
// across them: the hit test, enter and exit, and the pointer-over-UI test.
#include <benchmark/benchmark.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {
namespace {

// 10 panels of 20 buttons (each an image, a button and a caption text):
// 200 widgets, 400 objects below the canvas.
void BuildGui(World& world) {
    world.screen().width = 1280;
    world.screen().height = 720;
    GameObject& root = world.CreateObject("GUI");
    root.AddComponent<Canvas>().referenceResolution = {1280, 720};
    for (int p = 0; p < 10; ++p) {
        GameObject& panel = world.CreateObject("Panel" + std::to_string(p), &root);
        auto& prt = panel.AddComponent<RectTransform>();
        prt.StretchToParent();
        panel.AddComponent<CanvasGroup>();
        for (int b = 0; b < 20; ++b) {
            GameObject& button = world.CreateObject("Button" + std::to_string(b), &panel);
            auto& rt = button.AddComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0, 0};
            rt.offsetMin = {static_cast<float>(b * 60 + p * 3), static_cast<float>(p * 70)};
            rt.offsetMax = rt.offsetMin + Vector2{55, 60};
            button.AddComponent<Image>();
            button.AddComponent<Button>();
            GameObject& caption = world.CreateObject("Text", &button);
            caption.AddComponent<RectTransform>().StretchToParent();
            caption.AddComponent<Text>().text = "Button";
        }
    }
}

void BM_UiFramePointerMoving(benchmark::State& state) {
    World world;
    BuildGui(world);
    EventSystem& events = EventSystem::Of(world);
    float x = 0;
    for (auto _ : state) {
        x = x >= 1280 ? 0 : x + 7;
        world.input().pointer = {x, 300};
        events.Step(1.0f / 60);
        benchmark::DoNotOptimize(world.IsPointerOverUI());
    }
}
BENCHMARK(BM_UiFramePointerMoving);

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// The hit test alone, at a point over no widget: the whole tree is walked.
void BM_UiRaycastMiss(benchmark::State& state) {
    World world;
    BuildGui(world);
    EventSystem& events = EventSystem::Of(world);
    for (auto _ : state) benchmark::DoNotOptimize(events.Raycast({1270, 710}));
}
BENCHMARK(BM_UiRaycastMiss);

}  // namespace
}  // namespace taleon

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/GameProject.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

// Loading a GUI whose buttons show panels: each call names a panel, which
// the loader checks once the whole tree is there (the GUI root and its
// panels are found once, not for each button). The world's teardown is not
// timed.
void BM_LoadButtonsThatShowPanels(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("taleon-bench-panels-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "game.json");
        out << R"({ "story": { "scenes": [ { "name": "S", "actions": [] } ] }, "objects": [
            { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
            { "name": "GUI", "components": [ { "type": "TaleonGUI" } ], "children": [
              { "name": "Load" }, { "name": "Menu", "children": [ )";
        for (int64_t i = 0; i < state.range(0); ++i)
            out << (i ? "," : "") << R"({ "name": "B)" << i
                << R"(", "components": [ { "type": "Button", "onClick": [ { "call": "ShowPanel", "arg": "Load" } ] } ] })";
        out << " ] } ] } ] }";
    }
    auto quiet = Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        std::vector<LoadProblem> problems;
        LoadOptions options;
        options.createHost = false;
        if (!GameProject::Load(dir, *world, problems, options)) state.SkipWithError("the game did not load");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Log::SetSink(std::move(quiet));
    fs::remove_all(dir);
    state.counters["buttons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadButtonsThatShowPanels)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// Destroying a panel of many buttons (each with a caption below it) at once:
// every object leaves the world's list and its parent's without a search
// over either.
void BM_DestroyPanelOfManyButtons(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        GameObject& panel = world.CreateObject("Panel");
        for (int64_t i = 0; i < state.range(0); ++i)
            world.CreateObject("Text", &world.CreateObject("Button" + std::to_string(i), &panel));
        world.CreateObject("After");
        state.ResumeTiming();
        world.DestroyImmediate(panel);  // the world left holds one object
    }
    state.counters["buttons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DestroyPanelOfManyButtons)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
