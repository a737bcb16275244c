// The story runner's hand-over and the loading of a long story.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "content/GameProject.h"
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
};

// A chain of actions that finish at once, run from its first to its last.
void BM_InstantActionChain(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<TaleonScene>> scenes;
    scenes.push_back(std::make_unique<TaleonScene>());
    for (int i = 0; i < n; ++i) scenes[0]->actions.push_back(std::make_unique<TA_Label>());
    Stage stage(std::move(scenes));
    auto& ctrl = *TaleonSceneController::Instance;
    for (auto _ : state) ctrl.RunScene(0, -1, true);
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
    }
    state.SetItemsProcessed(state.iterations() * rounds * 5);
}
BENCHMARK(BM_GotoLoop)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A novel-sized story: 50,000 lines of dialogue of about 60 characters and a
// choice every 50 lines, about 5 MB of JSON, written once to a temporary
// folder that is removed when the program ends.
class NovelProject {
public:
    NovelProject() {
        dir_ = std::filesystem::temp_directory_path() / ("taleon-bench-novel-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::ostringstream j;
        j << R"({"story":{"scenes":[)";
        int line = 0;
        for (int scene = 0; scene < 100; ++scene) {
            j << (scene ? "," : "") << R"({"name":"Chapter )" << scene << R"(","actions":[)";
            for (int i = 0; i < 500; ++i, ++line) {
                if (i) j << ',';
                if (line % 50 == 49) {
                    j << R"({"type":"TA_Buttons","buttons":[{"text":"Follow the keeper up the stairs","actions":[)"
                      << R"({"act":"Goto","s_opt1":"Chapter 1","goOpt":"Scene"}]},{"text":"Stay on the shore",)"
                      << R"("actions":[{"act":"Variable","s_opt1":"courage","s_opt2":"1","varOpt":"Add"}]}]},)";
                }
                j << R"({"type":"TA_Dialogue","characterName":"Keeper","text":"Line )" << line
                  << R"(: the lamp turns slowly and the sea answers it."})";
            }
            j << "]}";
        }
        j << R"(]},"objects":[{"name":"_CustomScripts_"},{"name":"_GameObjects_"}]})";
        std::ofstream(dir_ / "game.json") << j.str();
    }
    ~NovelProject() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    NovelProject(const NovelProject&) = delete;
    NovelProject& operator=(const NovelProject&) = delete;
    const std::filesystem::path& folder() const { return dir_; }

private:
    std::filesystem::path dir_;
};

const std::filesystem::path& NovelFolder() {
    static const NovelProject project;
    return project.folder();
}

long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Only the parser: the baseline the loader is compared with.
void BM_ParseNovelOnly(benchmark::State& state) {
    std::ifstream in(NovelFolder() / "game.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseNovelOnly)->Unit(benchmark::kMillisecond);

// The whole load: read, parse, build the model and the scene, start the host.
void BM_LoadNovel(benchmark::State& state) {
    const auto folder = NovelFolder();
    const long before = PeakRssKb();
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        std::vector<LoadProblem> problems;
        if (!GameProject::Load(folder, *world, problems)) state.SkipWithError("load failed");
        // Tearing the game down is not part of loading it.
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    Log::SetSink(previous);
    state.counters["peakRssMB"] = static_cast<double>(PeakRssKb()) / 1024.0;
    state.counters["peakRssGrowthMB"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
    state.counters["fileMB"] =
        static_cast<double>(std::filesystem::file_size(folder / "game.json")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadNovel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
