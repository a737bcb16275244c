// The dialogue pipeline with real font metrics: substitution of variables
// and paging of a line in a conversation text box, one line and a story's
// worth of different lines; the cost of paging long texts (which must grow
// linearly with the length); the full layout a renderer asks for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/DialoguePaging.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Text.h"

namespace taleon {
namespace {

// A scene runner for the substitution, with the log silenced.
class Runner {
public:
    Runner() {
        previous_ = Log::SetSink([](LogLevel, std::string_view) {});
        world_.CreateObject("_CustomScripts_");
        world_.CreateObject("_GameObjects_");
        ctrl_ = &world_.CreateObject("Runner").AddComponent<TaleonSceneController>();
        ctrl_->variables["hero"] = "Aiko";
    }
    ~Runner() { Log::SetSink(std::move(previous_)); }
    TaleonSceneController& ctrl() { return *ctrl_; }

private:
    World world_;
    TaleonSceneController* ctrl_ = nullptr;
    Log::Sink previous_;
};

// A conversation text box: 24-pixel DejaVu Sans, 760 x 110 pixels (four lines).
struct Box {
    Text text;
    float width = 760, height = 110;
    Box() { text.fontSize = 24; }
    DialogueFitCount Fit() const {
        return [this](std::string_view t) { return text.Fit(t, width, height); };
    }
};

const char* kWords[] = {"the",   "rain",  "kept",   "falling", "on",     "old",    "station", "roof",
                        "while", "we",    "waited", "for",     "a",      "train",  "that",    "never",
                        "came",  "quiet", "voices", "carried", "across", "empty",  "platform", "lamps",
                        "burned", "low",  "and",    "somebody", "laughed", "softly", "again",  "later"};

// Story-like lines of about 60 characters, each different.
std::vector<std::string> Lines(size_t count) {
    std::vector<std::string> lines;
    uint32_t seed = 12345;
    for (size_t i = 0; i < count; ++i) {
        std::string line = (i % 4 == 0) ? "_hero_ said that" : "And";
        while (line.size() < 60) {
            seed = seed * 1664525u + 1013904223u;
            line += ' ';
            line += kWords[(seed >> 16) % std::size(kWords)];
        }
        line += '.';
        lines.push_back(line);
    }
    return lines;
}

void BM_DialogueOneLine(benchmark::State& state) {
    Runner runner;
    Box box;
    const auto fit = box.Fit();
    const std::string line = "_hero_ looked up at the rain and said: we should go home now.";
    for (auto _ : state) {
        const std::string text = runner.ctrl().ParseTextForVariables(line);
        benchmark::DoNotOptimize(GenerateDialogueParts("Aiko", text, fit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DialogueOneLine);

// 50,000 different lines one after another.
void BM_DialogueStoryLines(benchmark::State& state) {
    Runner runner;
    Box box;
    const auto fit = box.Fit();
    const std::vector<std::string> lines = Lines(50000);
    for (auto _ : state) {
        for (const auto& line : lines) {
            const std::string text = runner.ctrl().ParseTextForVariables(line);
            benchmark::DoNotOptimize(GenerateDialogueParts("Aiko", text, fit));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_DialogueStoryLines)->Unit(benchmark::kMillisecond);

void BM_DialogueOneLineJapanese(benchmark::State& state) {
    Box box;
    const auto fit = box.Fit();
    const std::string line = "雨はまだ降り続いていた。私たちは来ない電車を待ちながら、静かな駅のホームに立っていた。";
    for (auto _ : state) benchmark::DoNotOptimize(GenerateDialogueParts("", line, fit));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DialogueOneLineJapanese);

// Paging one block of the given length: the time per byte must not grow.
void BM_PageLongText(benchmark::State& state) {
    Box box;
    const auto fit = box.Fit();
    std::string text;
    for (const auto& line : Lines(static_cast<size_t>(state.range(0)) / 60 + 1)) {
        if (text.size() >= static_cast<size_t>(state.range(0))) break;
        text += line + ' ';
    }
    text.resize(static_cast<size_t>(state.range(0)));
    size_t pages = 0;
    for (auto _ : state) pages = GenerateDialogueParts("", text, fit).size();
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PageLongText)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

// The same with a bold run left open across every page (each fit is then
// measured with the reopened tag in front).
void BM_PageLongBoldText(benchmark::State& state) {
    Box box;
    const auto fit = box.Fit();
    std::string text = "<b>";
    for (const auto& line : Lines(static_cast<size_t>(state.range(0)) / 60 + 1)) text += line + ' ';
    text.resize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(GenerateDialogueParts("", text, fit));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PageLongBoldText)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

// What a renderer asks for: every glyph of a full box, positioned.
void BM_LayoutFullBox(benchmark::State& state) {
    TextSettings settings;
    settings.fontSize = 24;
    const std::string text = Lines(4)[0] + " " + Lines(4)[1] + " " + Lines(4)[2];
    for (auto _ : state) benchmark::DoNotOptimize(LayoutText(text, settings, 760, 110));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayoutFullBox);

}  // namespace
}  // namespace taleon
