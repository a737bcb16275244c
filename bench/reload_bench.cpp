// The live reload of a 5,000-line story: the files read (twice: a trial
// read, then the load), the game made again and replayed to the line it was
// on, as the window player does when a file changes.
#include <benchmark/benchmark.h>

#include "LongStory.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/common/GameSession.h"

namespace taleon {
namespace {

void BM_ReloadLongStory(benchmark::State& state) {
    const bench::LongStoryFolder story(static_cast<int>(state.range(0)));
    PreferenceStore inMemory;
    ScopedPreferenceStore use(inMemory);
    const LogCapture quiet([](LogLevel, std::string_view) {});
    GameSession session;
    SessionOptions options;
    options.keepInstalledStore = true;
    if (!session.Open(story.folder(), options)) {
        state.SkipWithError("the story did not load");
        return;
    }
    // A line late in the story: chapter 4, its 400th action.
    TaleonSceneController::Instance->RunScene(4, 400, true);
    const StoryPosition at = TaleonSceneController::Instance->RunningPosition();
    std::vector<LoadProblem> problems;
    std::string report;
    for (auto _ : state) {
        if (!session.Reload(problems, report)) state.SkipWithError("the reload failed");
        if (TaleonSceneController::Instance->RunningPosition() != at) state.SkipWithError("not back on the same line");
    }
    state.counters["sameLine"] = TaleonSceneController::Instance->RunningPosition() == at ? 1 : 0;
}
BENCHMARK(BM_ReloadLongStory)->Arg(5'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
