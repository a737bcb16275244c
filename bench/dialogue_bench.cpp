// A line of dialogue from the story to its pages (substitution, lookup in
// the language, paging in the default GUI's text box with real metrics),
// and the text check of a long story.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "common/languages/Languages.h"
#include "content/TextCheck.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "presenters/common/GameSession.h"

namespace taleon {
namespace {

namespace fs = std::filesystem;

// A game folder written for the run and removed afterwards.
class BenchGame {
public:
    BenchGame(const std::string& name, const std::string& json) {
        // The process id keeps two runs at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("taleon-bench-" + name + "-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before a benchmark opens the folder.
        std::ofstream(dir_ / "game.json") << json;
    }
    ~BenchGame() {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// About 60 characters, one variable reference.
const std::string kLine = "The lantern swings as _who_ climbs the last of the stairs.";

std::string LongStory(int lines) {
    std::string actions;
    actions.reserve(static_cast<size_t>(lines) * 110);
    // The comma goes before every entry but the first, which keeps the array valid JSON even for
    // zero lines. The index at the end makes each text distinct: "... stairs. 0", "... stairs. 1".
    for (int i = 0; i < lines; ++i)
        actions += std::string(i ? "," : "") + R"({"type":"TA_Dialogue","characterName":"Ann","text":")" + kLine +
                   " " + std::to_string(i) + R"("})";
    return R"({"story":{"scenes":[{"name":"Tower","actions":[)" + actions +
           R"(]}]},"objects":[{"name":"_CustomScripts_"},{"name":"_GameObjects_"}]})";
}

void BM_DialogueLinePipeline(benchmark::State& state) {
    Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    BenchGame game("line", R"({"story":{"scenes":[{"name":"A","actions":[]}]},
        "objects":[{"name":"_CustomScripts_"},{"name":"_GameObjects_"}]})");
    {
        // The session lives in an inner block, so it is destroyed before the folder with its store
        // file is removed.
        GameSession session;
        SessionOptions options;
        options.store = game.path() / "store.sqlite";
        if (!session.Open(game.path(), options)) {
            state.SkipWithError("the game did not load");
            return;
        }
        TaleonSceneController& ctrl = *TaleonSceneController::Instance;
        // Gives the _who_ in the line a value to be replaced with.
        ctrl.PerformOperationOnVariable("who", "Mira", "", TaleonVarOperation::Set);
        TaleonDialogueController& dialogue = *TaleonGUI::Instance->dialogueController;
        const Languages& languages = Languages::Instance();
        size_t pages = 0;
        for (auto _ : state) {
            const std::string name = languages.GetString(0, "Ann");
            // The lookup comes first, so its key is the line as written, with _who_ still in it,
            // whatever the variable holds.
            const std::string text = ctrl.ParseTextForVariables(languages.GetString(0, kLine));
            pages += dialogue.GenerateDialogueParts(name, text, true).size();
        }
        // The sum of the page counts is used here, so the compiler can't drop the work of the
        // loop.
        benchmark::DoNotOptimize(pages);
        state.SetItemsProcessed(state.iterations());
    }
    Log::SetSink(previous);
}
BENCHMARK(BM_DialogueLinePipeline)->Unit(benchmark::kMicrosecond);

// Every line of a long story laid out in the text box, as `taleon check` does.
void BM_CheckLongStory(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    BenchGame game("check", LongStory(lines));
    for (auto _ : state) {
        const TextCheckResult result = CheckGameTexts(game.path(), {});
        // Guards the figure: a check that failed to load or skipped lines would look fast.
        if (!result.loaded || result.linesChecked != static_cast<size_t>(lines)) {
            state.SkipWithError("the check did not see every line");
            // SkipWithError doesn't leave a range-for loop by itself.
            break;
        }
    }
    // Counts lines, not checks: 3 iterations over 50,000 lines make 150,000 items.
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CheckLongStory)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
