// The checks of `taleon check` after the load, on long stories (5,000,
// 50,000 and 200,000 lines of dialogue, a choice every 50 lines): every line
// and caption laid out in the game's text box (authored, and with a
// translation of every line), on one thread and on as many as the check
// takes (second argument 1 and 0; it takes at most 4, and no more than the
// "processors" counter), and the search for loops without a wait, also in a
// scene full of jumps. And the whole check after the load, as `taleon
// check` makes it, without and with the check of every name the story uses
// (second argument 0 and 1), and the same with the load itself: the
// figures of one run give the ratio the names check costs, and the names
// check alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LongStory.h"
#include "content/GameProject.h"
#include "content/PoseCheck.h"
#include "content/StoryCheck.h"
#include "content/StoryPlaces.h"
#include "content/TextCheck.h"
#include "engine/story/Actions.h"
#include "engine/story/StoryLoops.h"
#include "engine/story/TaleonAction.h"
#include "platform/core/Log.h"
#include "platform/core/Processors.h"

namespace taleon {
namespace {

// A long story loaded as the check loads it; `translated` adds a French
// table with a string for every line. Made in each benchmark and dropped at
// its end (a world must not outlive the run).
struct LoadedStory {
    bench::LongStoryFolder folder;
    World world;
    std::unique_ptr<TaleonDataAsset> story;
    bool ok = false;
    LoadedStory(int lines, bool translated);
};

void WriteTranslation(const std::filesystem::path& folder, const TaleonDataAsset& story) {
    std::filesystem::create_directories(folder / "Resources/Languages/fr");
    std::ofstream(folder / "Resources/Languages/languages.json") << R"({ "languages": ["fr"] })";
    std::ofstream strings(folder / "Resources/Languages/fr/strings.json");
    strings << "{ \"strings\": [";
    int32_t id = 0;
    for (const auto& scene : story.scenes)
        for (const auto& action : scene->actions)
            if (dynamic_cast<const TA_Dialogue*>(action.get()) != nullptr) {
                strings << (id > 0 ? ",\n" : "\n");
                ++id;
                strings << "{ \"id\": " << id << ", \"str\": \"Ligne " << id
                        << " : la lampe tourne lentement et la mer lui répond.\" }";
            }
    strings << "\n] }\n";
}

LoadedStory::LoadedStory(int lines, bool translated) : folder(lines) {
    LogCapture quiet;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.reportUnknownFields = true;
    ok = GameProject::LoadStory(folder.folder(), world, problems, story, options) && story;
    if (ok && translated) {
        // Each line's text takes the string id of its translation.
        int32_t id = 0;
        for (auto& scene : story->scenes)
            for (auto& action : scene->actions)
                if (auto* line = dynamic_cast<TA_Dialogue*>(action.get())) line->langId_text = ++id;
        WriteTranslation(folder.folder(), *story);
    }
}

void CheckTextsOf(benchmark::State& state, bool translated) {
    LoadedStory s(static_cast<int>(state.range(0)), translated);
    if (!s.ok) {
        state.SkipWithError("the story did not load");
        return;
    }
    TextCheckOptions options;
    options.threads = static_cast<size_t>(state.range(1));
    size_t lines = 0;
    for (auto _ : state) {
        const auto problems = CheckTexts(s.folder.folder(), s.world, *s.story, options, &lines);
        if (!problems.empty()) state.SkipWithError("the story's texts have problems");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines));
    state.counters["linesChecked"] = static_cast<double>(lines);
    state.counters["processors"] = static_cast<double>(UsableProcessors());
}

void BM_CheckTextsLongStory(benchmark::State& state) { CheckTextsOf(state, false); }
void BM_CheckTextsTranslatedLongStory(benchmark::State& state) { CheckTextsOf(state, true); }

void BM_FindLoopsLongStory(benchmark::State& state) {
    LoadedStory s(static_cast<int>(state.range(0)), false);
    if (!s.ok) {
        state.SkipWithError("the story did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FindLoopsWithoutWait(*s.story));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(state.range(0)));
}

// One scene of N jumps, each to a label at the scene's end: the loop search
// must find each label without walking the scene again.
void BM_FindLoopsManyJumps(benchmark::State& state) {
    const auto jumps = static_cast<int>(state.range(0));
    TaleonDataAsset story;
    auto scene = std::make_unique<TaleonScene>();
    scene->name = "Jumps";
    for (int i = 0; i < jumps; ++i) {
        auto go = std::make_unique<TA_Goto>();
        go->labelName = "L" + std::to_string(i);
        scene->actions.push_back(std::move(go));
    }
    for (int i = 0; i < jumps; ++i) {
        auto label = std::make_unique<TA_Label>();
        label->labelName = "L" + std::to_string(i);
        scene->actions.push_back(std::move(label));
    }
    story.scenes.push_back(std::move(scene));
    for (auto _ : state) benchmark::DoNotOptimize(FindLoopsWithoutWait(story));
    state.SetItemsProcessed(state.iterations() * jumps);
}

// The checks `taleon check` makes after the load (the images aside: the
// generated story has none), the names check with `names`.
size_t ChecksAfterLoad(const std::filesystem::path& folder, World& world, const TaleonDataAsset& story, bool names) {
    std::vector<LoadProblem> problems;
    for (const auto& loop : FindLoopsWithoutWait(story)) problems.push_back({"game.json", "", loop.description, true});
    CheckPoses(story, StoryPlaces{}, problems);
    CheckStory(story, StoryPlaces{}, problems);
    if (names) CheckStoryNames(story, world, StoryPlaces{}, problems);
    return problems.size() + CheckTexts(folder, world, story, {}).size();
}

void BM_CheckAfterLoadLongStory(benchmark::State& state) {
    LoadedStory s(static_cast<int>(state.range(0)), false);
    if (!s.ok) {
        state.SkipWithError("the story did not load");
        return;
    }
    for (auto _ : state)
        if (ChecksAfterLoad(s.folder.folder(), s.world, *s.story, state.range(1) != 0) != 0)
            state.SkipWithError("the story has problems");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The names check alone.
void BM_CheckNamesLongStory(benchmark::State& state) {
    LoadedStory s(static_cast<int>(state.range(0)), false);
    if (!s.ok) {
        state.SkipWithError("the story did not load");
        return;
    }
    for (auto _ : state) {
        std::vector<LoadProblem> problems;
        CheckStoryNames(*s.story, s.world, StoryPlaces{}, problems);
        if (!problems.empty()) state.SkipWithError("the story has problems");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The load as `taleon check` makes it, then the checks.
void BM_CheckWholeLongStory(benchmark::State& state) {
    bench::LongStoryFolder folder(static_cast<int>(state.range(0)));
    LogCapture quiet;
    for (auto _ : state) {
        World world;
        std::vector<LoadProblem> problems;
        std::unique_ptr<TaleonDataAsset> story;
        LoadOptions options;
        options.reportUnknownFields = true;
        options.createHost = false;
        options.storyOut = &story;
        if (!GameProject::Load(folder.folder(), world, problems, options) || !story) {
            state.SkipWithError("the story did not load");
            return;
        }
        if (ChecksAfterLoad(folder.folder(), world, *story, state.range(1) != 0) != 0)
            state.SkipWithError("the story has problems");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define LINES Arg(5'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CheckTextsLongStory)->ArgsProduct({{5'000, 50'000, 200'000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckTextsTranslatedLongStory)->ArgsProduct({{5'000, 50'000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLoopsLongStory)->LINES;
BENCHMARK(BM_CheckNamesLongStory)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAfterLoadLongStory)->ArgsProduct({{50'000, 200'000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWholeLongStory)->ArgsProduct({{50'000, 200'000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLoopsManyJumps)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
#undef LINES

}  // namespace
}  // namespace taleon
