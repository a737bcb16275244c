// Saving and loading a game late in play: 25,000 dialogue lines seen and 50
// stage changes recorded, on a real store file, the flush included. And the
// first save and the first load of a run of a long story (25,000 and
// 200,000 lines): what a save or a load pays for the size of the story.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "LongStory.h"
#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/SlotCodec.h"
#include "engine/story/SavedGame.h"
#include "engine/story/StoryStateDump.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/common/GameSession.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

constexpr int kSeenLines = 25000;
constexpr int kChanges = 50;  // spread over the four change lists

// A game folder and a store file of its own, removed at the end.
struct LateGame {
    fs::path dir = fs::temp_directory_path() / ("taleon-bench-savedgame-" + std::to_string(getpid()));
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<ScopedPreferenceStore> use;
    std::unique_ptr<LogCapture> quiet;
    std::unique_ptr<GameSession> session;
    std::vector<ObjectSaveData> seen;

    LateGame() {
        fs::create_directories(dir);
        // Scene 0: a long run of dialogue, a few variables, then a wait.
        std::string actions;
        for (int i = 0; i < 200; ++i)
            actions += R"({ "type": "TA_Dialogue", "characterName": "Keeper", "text": "Line )" + std::to_string(i) +
                       R"( of the long night." }, )";
        for (int i = 0; i < 20; ++i)
            actions += R"({ "type": "TA_Variable", "varName": "v)" + std::to_string(i) +
                       R"(", "opt": "Set", "value": "value )" + std::to_string(i) + R"(" }, )";
        actions += R"({ "type": "TA_Wait", "opt": "Forever" })";
        std::ofstream(dir / "game.json")
            << R"({ "story": { "scenes": [ { "name": "Night", "actions": [ )" << actions
            << R"( ] } ] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
        std::string error;
        store = PreferenceStore::Open(dir / "store.sqlite", error);
        use = std::make_unique<ScopedPreferenceStore>(*store);
        quiet = std::make_unique<LogCapture>();
        session = std::make_unique<GameSession>();
        SessionOptions options;
        options.keepInstalledStore = true;
        session->Open(dir, options);
        TaleonSceneController& c = *TaleonSceneController::Instance;
        c.RunScene(0, 220, true);  // the wait
        for (int i = 0; i < kSeenLines; ++i) {
            ObjectSaveData d;
            d.sceneIdx = 0;
            d.actionIdx = i % 200;
            seen.push_back(d);
        }
        c.dialogueSeen = seen;
        std::vector<ObjectSaveData>* lists[] = {&c.textActionChanges, &c.imageActionChanges, &c.animActionChanges,
                                                &c.moveActionChanges};
        for (int i = 0; i < kChanges; ++i) {
            ObjectSaveData d;
            d.sceneIdx = 0;
            d.actionIdx = 200 + i % 20;  // positions that hold no change action: replayed and reported
            lists[i % 4]->push_back(d);
        }
        LoadSaveController::Instance()->SaveToSlot(1);
    }
    ~LateGame() {
        session.reset();
        use.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_SaveLateGame(benchmark::State& state) {
    LateGame game;
    LoadSaveController& saves = *LoadSaveController::Instance();
    TaleonSceneController& c = *TaleonSceneController::Instance;
    int32_t line = 0;
    for (auto _ : state) {
        // A line seen since the last save, as in play: the list the slot
        // holds has changed.
        state.PauseTiming();
        ObjectSaveData d;
        d.sceneIdx = 0;
        d.actionIdx = line++ % 200;
        c.dialogueSeen.push_back(d);
        state.ResumeTiming();
        saves.SaveToSlot(1);  // the flush is part of the save
    }
    state.counters["seenLines"] = kSeenLines;
}
BENCHMARK(BM_SaveLateGame)->Unit(benchmark::kMillisecond);

void BM_LoadLateGame(benchmark::State& state) {
    LateGame game;
    LoadSaveController& saves = *LoadSaveController::Instance();
    TaleonSceneController& c = *TaleonSceneController::Instance;
    for (auto _ : state) {
        state.PauseTiming();
        c.dialogueSeen.clear();  // each load starts from an empty log and set
        game.quiet->Clear();
        state.ResumeTiming();
        saves.LoadFromSlot(1);
    }
    state.counters["seenLines"] = static_cast<double>(c.dialogueSeen.size());
}
BENCHMARK(BM_LoadLateGame)->Unit(benchmark::kMillisecond);

// The play state as a value at 25,000 seen lines: what a route explorer
// takes at each choice, and puts back once per option.
void BM_CaptureLateGame(benchmark::State& state) {
    LateGame game;
    for (auto _ : state) benchmark::DoNotOptimize(game.session->Capture());
    state.counters["seenLines"] = kSeenLines;
}
BENCHMARK(BM_CaptureLateGame)->Unit(benchmark::kMicrosecond);

void BM_RestoreLateGame(benchmark::State& state) {
    LateGame game;
    PlayState captured = *game.session->Capture();
    // Every line a different one: the set of lines seen is as large as the log.
    for (size_t i = 0; i < captured.seenLines.size(); ++i) captured.seenLines[i] = {1, static_cast<int32_t>(i)};
    for (auto _ : state) {
        state.PauseTiming();
        game.quiet->Clear();
        state.ResumeTiming();
        game.session->Restore(captured);
    }
    state.counters["seenLines"] = static_cast<double>(TaleonSceneController::Instance->dialogueSeen.size());
}
BENCHMARK(BM_RestoreLateGame)->Unit(benchmark::kMillisecond);

// A slot and the state dump of a game with many variables: the listing of
// `taleon saves --show` and the dump's "variables" key, which grow with the
// number of names (one pass, not a look-up over the names made so far).
void BM_SlotAndDumpManyVariables(benchmark::State& state) {
    LateGame game;
    TaleonSceneController& c = *TaleonSceneController::Instance;
    for (int64_t i = 0; i < state.range(0); ++i) c.variables.Insert("v" + std::to_string(i), "value");
    LoadSaveController& saves = *LoadSaveController::Instance();
    saves.SaveToSlot(2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(savedgame::SlotToJson(saves.provider(), 2, c.asset()));
        benchmark::DoNotOptimize(VariablesStateDump(c.world()));
    }
    state.counters["variables"] = static_cast<double>(state.range(0));
}
// The dialogue log opened after a long play: the frame that fills it pages
// only the newest lines it keeps, however long the list.
void BM_OpenLogAfterManyLines(benchmark::State& state) {
    LateGame game;
    TaleonSceneController& c = *TaleonSceneController::Instance;
    std::vector<ObjectSaveData> seen(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < seen.size(); ++i) seen[i].sceneIdx = 0, seen[i].actionIdx = static_cast<int32_t>(i % 200);
    for (auto _ : state) {
        state.PauseTiming();
        c.dialogueSeen = seen;  // a new list: the log starts again
        TaleonGUI::Instance->ShowPanelAdditive("Log");
        state.ResumeTiming();
        game.session->Step(1.0f / 60.0f, InputState{});
    }
    state.counters["seenLines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenLogAfterManyLines)->Arg(25'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SlotAndDumpManyVariables)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The first save and the first load of a run on a long story (its story
// in game.json, as the load benchmark's), a few lines into it, on a store
// in memory (the store's file is the store benchmark's): what a run pays
// for the story's size at them. Each iteration is a fresh run; only the
// save, or the load, is timed.
//
// Goals: 1 ms or less each at 200,000 lines; a slot 25,000 lines in of
// 12 kB or less. Measured (Release, 15 shared cores, `uptime` 11:18: load
// average 19.68, 20.25, 20.65): first save 0.027 ms at 25,000 lines and
// 0.025 ms at 200,000, first load 0.086 and 0.064 ms (the walk the older
// form of the fingerprint took, in the same run: 4.4 and 34.0 ms); the
// slot 25,000 lines in 3,397 bytes, its seen lines 1,087 (587,110 one
// record and one identity a line).
struct LongRun {
    bench::LongStoryFolder& story;
    LogCapture quiet;
    GameSession session;
    explicit LongRun(bench::LongStoryFolder& folder) : story(folder) {
        SessionOptions options;
        options.keepInstalledStore = true;
        session.Open(story.folder(), options);
    }
};

bench::LongStoryFolder& LongStory(int lines) {
    static std::map<int, std::unique_ptr<bench::LongStoryFolder>> stories;
    auto& story = stories[lines];
    if (!story) story = std::make_unique<bench::LongStoryFolder>(lines);
    return *story;
}

template <class F>
double Seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FirstSaveLongStory(benchmark::State& state) {
    bench::LongStoryFolder& story = LongStory(static_cast<int>(state.range(0)));
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    for (auto _ : state) {
        LongRun run(story);
        std::string error;
        run.session.Call("StartNewGame", std::nullopt, error);
        for (int i = 0; i < 10; ++i) run.session.Step(1.0f / 60.0f, InputState{});
        state.SetIterationTime(Seconds([&] { LoadSaveController::Instance()->SaveToSlot(1); }));
        if (!LoadSaveController::Instance()->SlotHasData(1)) state.SkipWithError("the slot was not saved");
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FirstSaveLongStory)->Arg(25'000)->Arg(200'000)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_FirstLoadLongStory(benchmark::State& state) {
    bench::LongStoryFolder& story = LongStory(static_cast<int>(state.range(0)));
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    {
        LongRun run(story);
        std::string error;
        run.session.Call("StartNewGame", std::nullopt, error);
        for (int i = 0; i < 10; ++i) run.session.Step(1.0f / 60.0f, InputState{});
        LoadSaveController::Instance()->SaveToSlot(1);
    }
    for (auto _ : state) {
        LongRun run(story);
        run.quiet.Clear();
        state.SetIterationTime(Seconds([&] { LoadSaveController::Instance()->LoadFromSlot(1); }));
        for (const LogLine& line : run.quiet.Lines())
            if (line.level == LogLevel::Error) state.SkipWithError(line.message.c_str());
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
    // What the first save and load paid before: the walk of the story
    // that the older form of the fingerprint takes (a slot that carries it
    // still pays it once), in this run.
    LongRun run(story);
    const TaleonDataAsset& a = *TaleonSceneController::Instance->asset();
    state.counters["olderFormWalkMs"] = 1000 * Seconds([&] { benchmark::DoNotOptimize(savedgame::FingerprintOf(a, 2)); });
    state.counters["currentFormMs"] = 1000 * Seconds([&] { benchmark::DoNotOptimize(savedgame::FingerprintOf(a)); });
}
BENCHMARK(BM_FirstLoadLongStory)->Arg(25'000)->Arg(200'000)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The size of a slot saved 25,000 lines into a long story, read by
// skipping with each choice answered by its first button (a jump on, so
// that every line is another line): every value of the slot, against the
// seen lines written one record a line with one identity a line, as slots
// were before the runs (`olderSeenBytes`), in this run.
void BM_SlotSize25000SeenLines(benchmark::State& state) {
    bench::LongStoryFolder& story = LongStory(26'000);
    PreferenceStore store;
    ScopedPreferenceStore use(store);
    LongRun run(story);
    std::string error;
    run.session.Call("StartNewGame", std::nullopt, error);
    TaleonSceneController& c = *TaleonSceneController::Instance;
    InputState skipping;
    skipping.keysHeld.insert("ctrl");
    TaleonGameGlobal::setting_skipAll = true;
    for (int frame = 0; c.dialogueSeen.size() < 25'000 && frame < 1'000'000; ++frame) {
        if (TaleonGUI::Instance->buttonsDefs) TaleonGUI::Instance->OnResponseButton(1);
        run.session.Step(1.0f / 60.0f, skipping);
    }
    TaleonGameGlobal::setting_skipAll = false;
    if (c.dialogueSeen.size() < 25'000) {
        state.SkipWithError("the story did not reach 25,000 lines");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        LoadSaveController::Instance()->SaveToSlot(1);
        bytes = 0;
        for (const std::string& key : store.Keys())
            if (key.starts_with("1.")) bytes += store.GetString(key, "").size() + key.size();
    }
    std::string older;
    const std::vector<StoryPosition> log = c.dialogueSeen.Positions();
    savedgame::EncodeSeenLines(older, log);
    std::vector<uint64_t> ids(log.size());
    for (size_t i = 0; i < log.size(); ++i) ids[i] = c.asset()->ActionAt(log[i].sceneIdx, log[i].actionIdx)->identity;
    savedgame::EncodeIdentities(older, ids);
    state.counters["seenLines"] = static_cast<double>(c.dialogueSeen.size());
    state.counters["slotBytes"] = static_cast<double>(bytes);
    state.counters["seenBytes"] = static_cast<double>(store.GetString("1.seendlg", "").size() + store.GetString("1.seenids", "").size());
    state.counters["olderSeenBytes"] = static_cast<double>(older.size());
}
BENCHMARK(BM_SlotSize25000SeenLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace taleon
