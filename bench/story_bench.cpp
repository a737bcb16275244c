// The story runner's hand-over.
#include <benchmark/benchmark.h>

#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

// A host with a story made in code, on its menu (first frame run).
struct Stage {
    World world;
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    TaleonDataAsset* asset = nullptr;
    explicit Stage(std::vector<std::unique_ptr<TaleonScene>> scenes) {
        world.CreateObject("_CustomScripts_");
        world.CreateObject("_GameObjects_");
        GameObject& host = world.CreateObject("TaleonGameGlobal");
        auto a = std::make_unique<TaleonDataAsset>();
        a->scenes = std::move(scenes);
        for (auto& s : a->scenes) s->LinkActions();
        asset = a.get();
        host.AttachComponent(std::move(a));
        host.AddComponent<TaleonGameGlobal>();
        world.Step(1.0f / 60);
    }
    ~Stage() { Log::SetSink(previous); }
    // Between two runs: a frame passes, so that each run has the whole
    // per-frame budget of actions (without it, runs past the budget do
    // nothing and the figure counts them as free).
    void NextFrame(benchmark::State& state) {
        state.PauseTiming();
        world.Step(1.0f / 60);
        state.ResumeTiming();
    }
};

// A chain of actions that finish at once, run from its first to its last.
void BM_InstantActionChain(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<TaleonScene>> scenes;
    scenes.push_back(std::make_unique<TaleonScene>());
    for (int i = 0; i < n; ++i) scenes[0]->actions.push_back(std::make_unique<TA_Label>());
    Stage stage(std::move(scenes));
    auto& ctrl = *TaleonSceneController::Instance;
    for (auto _ : state) {
        ctrl.RunScene(0, -1, true);
        stage.NextFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InstantActionChain)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A goto loop: label, two labels, goto back, until a custom script turns the
// goto off after the wanted number of rounds.
void BM_GotoLoop(benchmark::State& state) {
    const auto rounds = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<TaleonScene>> scenes;
    scenes.push_back(std::make_unique<TaleonScene>());
    auto& actions = scenes[0]->actions;
    auto label = std::make_unique<TA_Label>();
    label->labelName = "Loop";
    actions.push_back(std::move(label));
    actions.push_back(std::make_unique<TA_Label>());
    actions.push_back(std::make_unique<TA_Label>());
    auto script = std::make_unique<TA_Script>();
    script->functionName = "Count";
    actions.push_back(std::move(script));
    auto jump = std::make_unique<TA_Goto>();
    jump->labelName = "Loop";
    TA_Goto* gotoAction = jump.get();
    actions.push_back(std::move(jump));
    Stage stage(std::move(scenes));
    int count = 0;
    auto& counter = stage.world.Find("_CustomScripts_")->AddComponent<Component>();
    counter.RegisterOperation("Count", [&] {
        if (++count == rounds) gotoAction->active = false;
    });
    auto& ctrl = *TaleonSceneController::Instance;
    for (auto _ : state) {
        count = 0;
        gotoAction->active = true;
        ctrl.RunScene(0, -1, true);
        stage.NextFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * rounds * 5);
}
BENCHMARK(BM_GotoLoop)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
