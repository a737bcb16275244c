// Loading long stories (5,000, 50,000 and 200,000 lines of dialogue, a choice
// every 50 lines): the time of a load against a bare on-demand read of every
// value of the same file (BareParse.h),
// the resident memory a loaded story keeps and the peak of the load, and the
// load of `taleon check` (unknown fields reported) against the plain load.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BareParse.h"
#include "LongStory.h"
#include "content/GameProject.h"
#include "engine/story/SavedGame.h"
#include "engine/story/StoryIdentity.h"
#include "engine/story/TaleonAction.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

const bench::LongStoryFolder& Story(int lines, bench::StoryForm form = bench::StoryForm::Json) {
    static std::map<std::pair<int, bench::StoryForm>, std::unique_ptr<bench::LongStoryFolder>> stories;
    auto& s = stories[{lines, form}];
    if (!s) s = std::make_unique<bench::LongStoryFolder>(lines, form);
    return *s;
}

// A figure of /proc/self/status in MB (VmRSS resident, VmHWM its peak).
double StatusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}
// Starts a new peak: the kernel sets VmHWM back to the present VmRSS.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One run of `f` in a child process (fork), as a process of its own would
// make it: the heap gives its free pages back first, so that what earlier
// benchmarks left there neither hides the memory `f` needs nor saves it the
// cost of fresh pages. Its time, and the peak resident memory it adds in MB.
struct ChildRun {
    double seconds = -1, peakMb = -1;
};
template <class F>
ChildRun InChild(const F& f) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        malloc_trim(0);
        ResetPeak();
        const double before = StatusMb("VmHWM");
        const auto start = std::chrono::steady_clock::now();
        auto made = f();
        ChildRun r;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.peakMb = StatusMb("VmHWM") - before;
        benchmark::DoNotOptimize(made);
        [[maybe_unused]] const auto n = write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    if (child < 0 || read(fds[0], &run, sizeof run) != sizeof run) run = {};
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return run;
}

// Medians of `a` and `b` run in turn `rounds` times, each in a child of its
// own, so that a drift of the machine's speed moves both alike.
template <class A, class B>
std::pair<ChildRun, ChildRun> Medians(int rounds, const A& a, const B& b) {
    std::vector<ChildRun> ra, rb;
    for (int i = 0; i < rounds; ++i) {
        ra.push_back(InChild(a));
        rb.push_back(InChild(b));
    }
    const auto median = [](std::vector<ChildRun>& runs) {
        ChildRun m;
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.seconds);
        std::sort(v.begin(), v.end());
        m.seconds = v[v.size() / 2];
        v.clear();
        for (const auto& r : runs) v.push_back(r.peakMb);
        std::sort(v.begin(), v.end());
        m.peakMb = v[v.size() / 2];
        return m;
    };
    return {median(ra), median(rb)};
}

// One load as the player's runs make it (the host created) or as the check
// makes it; the world is torn down outside the caller's timing.
struct Loaded {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::unique_ptr<TaleonDataAsset> story;
    bool ok = false;
};
std::unique_ptr<Loaded> Load(const std::filesystem::path& folder, bool check, bool reportUnknownFields) {
    auto l = std::make_unique<Loaded>();
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.reportUnknownFields = reportUnknownFields;
    l->ok = check ? GameProject::LoadStory(folder, *l->world, problems, l->story, options)
                  : GameProject::Load(folder, *l->world, problems, options);
    return l;
}

// The bare parse: the file mapped and every value of it read on demand
// (BareParse.h), as the loader reads a story.
void Parse(const std::filesystem::path& file) { benchmark::DoNotOptimize(bench::BareParse(file)); }

int Rounds(int lines) { return lines >= 200'000 ? 5 : 9; }

void BM_ParseLongStory(benchmark::State& state) {
    const auto& story = Story(static_cast<int>(state.range(0)));
    for (auto _ : state) Parse(story.file());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(story.file())));
}

// The load of `taleon run` and `play`, up to the host's creation.
void BM_LoadLongStory(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto& story = Story(lines);
    const LogCapture quiet([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto loaded = Load(story.folder(), false, false);
        if (!loaded->ok) state.SkipWithError("the story did not load");
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    // What the loaded story keeps in the heap.
    const size_t heapBefore = mallinfo2().uordblks;
    auto kept = Load(story.folder(), false, false);
    state.counters["keptMB"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
    kept.reset();
    // A load as a process makes it once, against the bare parse.
    const auto [load, parse] = Medians(
        Rounds(lines), [&] { return Load(story.folder(), false, false); },
        [&] {
            Parse(story.file());
            return 0;
        });
    state.counters["loadMs"] = load.seconds * 1000;
    state.counters["parseMs"] = parse.seconds * 1000;
    state.counters["xParse"] = load.seconds / parse.seconds;
    state.counters["peakMB"] = load.peakMb;
    state.counters["parsePeakMB"] = parse.peakMb;
    state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(story.file())) / (1024.0 * 1024.0);
}

// The load of `taleon check`: unknown fields reported, no host; its ratio
// to the same load without the unknown-field reports.
void BM_CheckLoadLongStory(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto& story = Story(lines);
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto loaded = Load(story.folder(), true, true);
        if (!loaded->ok) state.SkipWithError("the story did not load");
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    const auto [check, plain] = Medians(
        Rounds(lines), [&] { return Load(story.folder(), true, true); },
        [&] { return Load(story.folder(), true, false); });
    state.counters["xPlainLoad"] = check.seconds / plain.seconds;
    Log::SetSink(previous);
}

// The load of the same long story written as a story script, against the
// JSON load in the same run (each in a child process, in turn): the time of
// the load of `run` and `play`, and the peak resident memory of the load
// of `taleon check`. The two forms must give the same story (the saves'
// fingerprint of it).
void BM_LoadLongScriptStory(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto& script = Story(lines, bench::StoryForm::Script);
    const auto& json = Story(lines);
    const LogCapture quiet([](LogLevel, std::string_view) {});
    {
        auto a = Load(script.folder(), true, false);
        const savedgame::StoryFingerprint fromScript = a->ok ? savedgame::FingerprintOf(*a->story) : savedgame::StoryFingerprint{};
        a.reset();
        auto b = Load(json.folder(), true, false);
        const savedgame::StoryFingerprint fromJson = b->ok ? savedgame::FingerprintOf(*b->story) : savedgame::StoryFingerprint{};
        if (fromScript.structure == 0 || fromScript.structure != fromJson.structure ||
            fromScript.content != fromJson.content)
            state.SkipWithError("the script and the JSON story differ");
    }
    for (auto _ : state) {
        auto loaded = Load(script.folder(), false, false);
        if (!loaded->ok) state.SkipWithError("the story did not load");
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    const auto [load, jsonLoad] = Medians(
        Rounds(lines), [&] { return Load(script.folder(), false, false); },
        [&] { return Load(json.folder(), false, false); });
    state.counters["loadMs"] = load.seconds * 1000;
    state.counters["jsonLoadMs"] = jsonLoad.seconds * 1000;
    state.counters["xJsonLoad"] = load.seconds / jsonLoad.seconds;
    const auto [check, jsonCheck] = Medians(
        Rounds(lines), [&] { return Load(script.folder(), true, true); },
        [&] { return Load(json.folder(), true, true); });
    state.counters["checkPeakMB"] = check.peakMb;
    state.counters["jsonCheckPeakMB"] = jsonCheck.peakMb;
    state.counters["xJsonCheckPeak"] = check.peakMb / jsonCheck.peakMb;
    state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(script.file())) / (1024.0 * 1024.0);
    state.counters["jsonFileMB"] = static_cast<double>(std::filesystem::file_size(json.file())) / (1024.0 * 1024.0);
}

// The identities of every action, which the load gives (StoryIdentity.h):
// the load as the player's runs make it against the same load without them,
// in turn in this run (medians of child processes). `xWithout` is how much
// longer the load takes with them. The second argument is the story's form:
// 0 game.json, 1 a story script. The same walk takes each scene's part of
// the fingerprint for saves. Measured (Release, 15 shared cores, `uptime`
// 11:18: load average 19.68, 20.25, 20.65), game.json: the walk 3.5 ms at
// 50,000 lines and 15.1 ms at 200,000, the load 1.18 and 1.15 times the
// load without it (goal for the identities: 1.05). With the fields' bytes
// streamed into the hash through a small buffer and the field lists made
// at compile time (RelWithDebInfo, `uptime` 12:12: load average 9.05, 8.77,
// 9.69; medians of 5 repetitions): the walk 3.19 ms at 50,000 lines and
// 14.5 ms at 200,000, the load 1.14 (1.13 to 1.16) and 1.16 (1.14 to 1.22)
// times the load without it. The builds before and after, in turn in one
// session (`uptime` 12:17: load average 2.81, 6.52, 8.58), 50,000 lines,
// 6 runs each: the walk 4.8 to 6.0 ms before, 3.5 to 3.9 ms after; the
// load 1.20 to 1.30 times (two outliers, 0.84 and 1.74) before, 1.11 to
// 1.17 after.
void BM_IdentitiesLongStory(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto& story = Story(lines, state.range(1) == 0 ? bench::StoryForm::Json : bench::StoryForm::Script);
    const LogCapture quiet([](LogLevel, std::string_view) {});
    auto loaded = Load(story.folder(), true, false);
    if (!loaded->ok || !loaded->story) {
        state.SkipWithError("the story did not load");
        return;
    }
    // The walk alone, over a story read a while ago (its texts out of the cache).
    for (auto _ : state) AssignIdentities(*loaded->story);
    // Of which the fingerprint for saves, which the same walk takes (its
    // scenes' parts walked again alone).
    {
        for (auto& scene : loaded->story->scenes) scene->printTaken = false;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(savedgame::FingerprintOf(*loaded->story));
        state.counters["printWalkMs"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    auto without = [&] {
        auto l = std::make_unique<Loaded>();
        std::vector<LoadProblem> problems;
        LoadOptions options;
        options.identities = false;
        l->ok = GameProject::Load(story.folder(), *l->world, problems, options);
        return l;
    };
    const auto [with, plain] = Medians(
        Rounds(lines) * 2 + 1, [&] { return Load(story.folder(), false, false); }, without);
    state.counters["loadMs"] = with.seconds * 1000;
    state.counters["withoutMs"] = plain.seconds * 1000;
    state.counters["xWithout"] = with.seconds / plain.seconds;
}

// The game's id, read before the load to open its store.
void BM_GameIdLongStory(benchmark::State& state) {
    const auto& story = Story(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string id = GameProject::GameId(story.folder());
        if (id != "long-story") state.SkipWithError("not the game's id");
    }
}

// The teardown of a loaded story (at the end of every run).
void BM_FreeLongStory(benchmark::State& state) {
    const auto& story = Story(static_cast<int>(state.range(0)));
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = Load(story.folder(), false, false);
        state.ResumeTiming();
        loaded.reset();
    }
    Log::SetSink(previous);
}

#define LINES Arg(5'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ParseLongStory)->LINES;
BENCHMARK(BM_LoadLongStory)->LINES;
BENCHMARK(BM_CheckLoadLongStory)->LINES;
BENCHMARK(BM_LoadLongScriptStory)->LINES;
BENCHMARK(BM_IdentitiesLongStory)->ArgsProduct({{5'000, 50'000, 200'000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameIdLongStory)->LINES;
BENCHMARK(BM_FreeLongStory)->LINES;
#undef LINES

}  // namespace
}  // namespace taleon
