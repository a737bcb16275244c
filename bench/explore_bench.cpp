// The route explorer on generated stories: one of 1,000 two-way choices that
// rejoin (50,000 lines), every state walked; and one of 20 independent
// choices (a million paths), which only merging states makes short. Each
// iteration walks a freshly opened game (the opening is not timed). The
// peak resident memory of the process is given beside the figures
// (peakRssMB; run one benchmark alone with --benchmark_filter to read it for
// that one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "presenters/common/GameSession.h"
#include "presenters/common/StoryExplorer.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

std::string Line(int n) {
    return R"({ "type": "TA_Dialogue", "characterName": "Keeper", "text": "Line )" + std::to_string(n) +
           R"( of the long night." })";
}

// `choices` blocks of `linesBefore` lines and a two-way choice: the first
// button says one line and jumps to where the block rejoins, the second
// jumps to a line of its own just before it. Twenty blocks a scene.
std::string ChoicesStory(int choices, int linesBefore) {
    std::ostringstream out;
    out << R"({ "story": { "scenes": [ )";
    int line = 0;
    for (int c = 0; c < choices; ++c) {
        if (c % 20 == 0) out << (c > 0 ? " ] }, " : "") << R"({ "name": "Chapter )" << c / 20 << R"(", "actions": [ )";
        else out << ", ";
        for (int i = 0; i < linesBefore; ++i) out << Line(line++) << ", ";
        const std::string b = std::to_string(c);
        out << R"({ "type": "TA_Buttons", "buttons": [ { "text": "Stay" }, { "text": "Go", "actions": [ { "act": "Goto", "s_opt2": "Go)"
            << b << R"(" } ] } ] }, )";
        out << Line(line++) << R"(, { "type": "TA_Goto", "labelName": "Join)" << b << R"(" }, )";
        out << R"({ "type": "TA_Label", "labelName": "Go)" << b << R"(" }, )" << Line(line++) << ", ";
        out << R"({ "type": "TA_Label", "labelName": "Join)" << b << R"(" })";
    }
    out << ", " << Line(line++);  // one end for every path
    out << R"( ] } ] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
    return out.str();
}

// A game folder of its own, removed at the end.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("taleon-bench-explore-" + std::to_string(getpid()));
    explicit Folder(const std::string& gameJson) {
        fs::create_directories(dir);
        std::ofstream(dir / "game.json") << gameJson;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

double PeakRssMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void Walk(benchmark::State& state, const std::string& gameJson) {
    Folder folder(gameJson);
    const LogCapture quiet([](LogLevel, std::string_view) {});
    size_t states = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<GameSession>();
        SessionOptions options;
        options.keepInstalledStore = true;
        options.seed = 1;
        if (!session->Open(folder.dir, options)) {
            state.SkipWithError("the generated game did not load");
            return;
        }
        state.ResumeTiming();
        const ExploreReport report = ExploreStory(*session);
        state.PauseTiming();
        session.reset();
        if (!report.complete || report.endings.size() != 1 || !report.deadEnds.empty()) {
            WriteExploreReport(report, std::cerr, false);
            state.SkipWithError("the walk did not cover the story");
            break;
        }
        states += report.states;
        steps += report.steps;
        state.ResumeTiming();
    }
    state.counters["states"] = static_cast<double>(states) / static_cast<double>(state.iterations());
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["peakRssMB"] = PeakRssMB();
}

// 1,000 choices with 48 lines before each: 50,000 lines, 51,000 states.
void BM_ExploreRejoiningChoices(benchmark::State& state) { Walk(state, ChoicesStory(1000, 48)); }
BENCHMARK(BM_ExploreRejoiningChoices)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20 choices with 2 lines before each: 2^20 paths through about 100 states.
void BM_ExploreIndependentChoices(benchmark::State& state) { Walk(state, ChoicesStory(20, 2)); }
BENCHMARK(BM_ExploreIndependentChoices)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace taleon
