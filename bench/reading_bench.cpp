// The reader's comforts on a long story: stepping back (and forward again)
// through the rollback history 25,000 lines into it, and skipping lines read
// before through the game session with each frame drawn as the window draws
// it (the draw list painted by the software renderer at 1280x720).
//
// Goals: a step back 25,000 lines in under 5 ms, 100 steps under 50 ms,
// skipping at 500 lines a second or more. Measured (build without
// optimisation, 15 shared cores, `uptime` 09:05: load average 17.25, 18.75,
// 18.55): one step 0.007 ms, 100 steps 0.79 ms, skipping 15,700 lines a
// second (the log's entries made as the lines pass included).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "LongStory.h"
#include "content/GameProject.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/common/GameSession.h"
#include "presenters/draw/DrawList.h"
#include "presenters/sdl/SdlRenderer.h"

namespace taleon {
namespace {

// A session on a long story of its own store, played by skipping every
// line (the skip-all setting, the skip key held) until `lines` lines have
// been shown; each choice is answered with its first button (a jump on,
// so that every line shown is another line).
struct LongRead {
    bench::LongStoryFolder story;
    PreferenceStore store;  // in memory
    ScopedPreferenceStore use{store};
    LogCapture quiet;
    GameSession session;
    InputState skipping;

    explicit LongRead(int storyLines) : story(storyLines) {
        SessionOptions options;
        options.keepInstalledStore = true;
        session.Open(story.folder(), options);
        skipping.keysHeld.insert("ctrl");
        std::string error;
        session.Call("StartNewGame", std::nullopt, error);
    }
    TaleonSceneController& ctrl() { return *TaleonSceneController::Instance; }
    // Skips until `lines` lines were shown; false when the story stops short.
    bool ReadTo(size_t lines, bool skipAll) {
        TaleonGameGlobal::setting_skipAll = skipAll;
        for (int frame = 0; ctrl().dialogueSeen.size() < lines; ++frame) {
            if (!Frame()) return false;
            if (frame > 1'000'000) return false;
        }
        TaleonGameGlobal::setting_skipAll = false;
        return true;
    }
    // One frame with the skip key held; a choice on screen is answered.
    bool Frame() {
        if (TaleonGUI::Instance->buttonsDefs) TaleonGUI::Instance->OnResponseButton(1);
        session.Step(1.0f / 60.0f, skipping);
        return ctrl().GameInProgress();
    }
};

void BM_RollBackOneLine25000LinesIn(benchmark::State& state) {
    LongRead read(26'000);
    if (!read.ReadTo(25'000, true)) {
        state.SkipWithError("the story did not reach 25,000 lines");
        return;
    }
    PlayerControls& controls = read.session.controls();
    read.session.Step(1.0f / 60.0f, {});
    // The step back and the frame that shows its line.
    for (auto _ : state) {
        if (!controls.RollBack()) {
            state.SkipWithError("nothing to roll back to");
            break;
        }
        read.session.Step(1.0f / 60.0f, {});
        state.PauseTiming();
        controls.RollForward();
        read.session.Step(1.0f / 60.0f, {});
        state.ResumeTiming();
    }
    state.counters["linesSeen"] = static_cast<double>(read.ctrl().dialogueSeen.SeenCount());
    state.counters["kept"] = static_cast<double>(controls.HistorySize());
}
BENCHMARK(BM_RollBackOneLine25000LinesIn)->Unit(benchmark::kMillisecond);

void BM_RollBack100Lines25000LinesIn(benchmark::State& state) {
    LongRead read(26'000);
    if (!read.ReadTo(25'000, true)) {
        state.SkipWithError("the story did not reach 25,000 lines");
        return;
    }
    PlayerControls& controls = read.session.controls();
    read.session.Step(1.0f / 60.0f, {});
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            if (!controls.RollBack()) {
                state.SkipWithError("fewer than 100 lines to roll back over");
                return;
            }
            read.session.Step(1.0f / 60.0f, {});
        }
        state.PauseTiming();
        while (controls.RollForward()) {
        }
        read.session.Step(1.0f / 60.0f, {});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RollBack100Lines25000LinesIn)->Unit(benchmark::kMillisecond);

// Lines read in an earlier pass, skipped again with the skip key held: the
// frames as a window plays them, each drawn (painted only when it changed,
// as the window does). Reports lines a second of the machine's time.
void BM_SkipReadLinesWithDrawing(benchmark::State& state) {
    constexpr size_t kLines = 3000;
    LongRead read(4000);
    if (!read.ReadTo(kLines, true)) {
        state.SkipWithError("the story did not reach its lines");
        return;
    }
    OffscreenCanvas canvas(1280, 720, *GameProject::Assets());
    DrawList list, shown;
    size_t skipped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        read.session.Call("StartNewGame", std::nullopt, error);
        const size_t before = read.ctrl().dialogueSeen.size();
        state.ResumeTiming();
        // Only lines read before: the story stops skipping at the first unseen one.
        for (int frame = 0; frame < 100'000 && read.ctrl().dialogueSeen.size() < before + kLines - 50; ++frame) {
            if (!read.Frame()) break;
            BuildDrawList(read.session.world(), list);
            if (list != shown) {
                canvas.Paint(list);
                std::swap(list, shown);
            }
        }
        skipped += read.ctrl().dialogueSeen.size() - before;
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(skipped), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkipReadLinesWithDrawing)->Unit(benchmark::kMillisecond);

// A long story played from its start to its end with every line laid out
// in the text box (skipping with skip-all on: each line is shown, paged
// and passed), each choice answered with its first button. Reports lines a
// second of the machine's time; the load is not timed.
//
// Goal: 750,000 lines a second. Measured (RelWithDebInfo, 15 shared
// cores, `uptime` 12:16: load average 5.71, 7.84, 9.13), the build before
// and after in one run, twice: 123,500 and 125,600 lines a second before
// the log paged its lines only when it shows them, GetComponent of a final
// kind compared types and text keys left snprintf; 196,400 and 201,000
// after (1.6x). Where the time goes now (perf): the box's own paging of
// each line about 45 % (the shaping and line breaking of the text layout),
// the rollback capture at each line about 6 %, the log taking each line
// (its speaker and text in the language then) about 6 %.
void BM_PlayLongStoryToTheEnd(benchmark::State& state) {
    const auto storyLines = static_cast<int>(state.range(0));
    LongRead read(storyLines);
    TaleonGameGlobal::setting_skipAll = true;
    size_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        read.ctrl().dialogueSeen.clear();
        read.session.Call("StartNewGame", std::nullopt, error);
        state.ResumeTiming();
        for (int frame = 0; frame < 10'000'000 && read.Frame(); ++frame) {
        }
        lines += read.ctrl().dialogueSeen.size();
    }
    TaleonGameGlobal::setting_skipAll = false;
    if (lines < static_cast<size_t>(storyLines) * state.iterations()) {
        state.SkipWithError(("the story ended short: " + std::to_string(lines)).c_str());
        return;
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayLongStoryToTheEnd)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace taleon
