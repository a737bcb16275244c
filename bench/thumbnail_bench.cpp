// What the picture of the frame adds to a save: the demo in play (the shore,
// two characters, a line of dialogue) saved to a real store file, the flush
// included, without a picture and with one drawn by the software renderer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "common/loadsave/LoadSaveController.h"
#include "content/GameProject.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "presenters/common/GameSession.h"
#include "presenters/sdl/FrameThumbnail.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

struct DemoInPlay {
    fs::path dir = fs::temp_directory_path() / ("taleon-bench-thumbnail-" + std::to_string(getpid()));
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<ScopedPreferenceStore> use;
    std::unique_ptr<LogCapture> quiet;
    std::unique_ptr<GameSession> session;

    DemoInPlay() {
        fs::create_directories(dir);
        std::string error;
        store = PreferenceStore::Open(dir / "store.sqlite", error);
        use = std::make_unique<ScopedPreferenceStore>(*store);
        quiet = std::make_unique<LogCapture>();
        session = std::make_unique<GameSession>();
        SessionOptions options;
        options.keepInstalledStore = true;
        session->Open(fs::path(TALEON_SOURCE_DIR) / "examples/demo", options);
        TaleonGUI::Instance->StartNewGame();
        InputState input;
        for (int i = 0; i < 60 * 6; ++i) session->Step(1.0f / 60, input);  // the shore, Tom speaking
    }
    ~DemoInPlay() {
        session.reset();
        use.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Arg 0: no picture; 1: with the picture of the frame.
void BM_SaveDemo(benchmark::State& state) {
    DemoInPlay game;
    LoadSaveController& saves = *LoadSaveController::Instance();
    std::shared_ptr<FrameThumbnail> thumbnail;
    if (state.range(0) == 1) thumbnail = FrameThumbnail::Install(game.session->world(), *GameProject::Assets());
    saves.SaveToSlot(1);  // the first picture makes the renderer's textures
    int n = 0;
    for (auto _ : state) {
        // What the slot holds changes from save to save, as in play: each
        // save writes it (and the picture) to the file.
        state.PauseTiming();
        TaleonSceneController::Instance->PerformOperationOnVariable("saves", std::to_string(++n), "",
                                                                    TaleonVarOperation::Set);
        state.ResumeTiming();
        saves.SaveToSlot(1);
    }
    state.SetLabel(state.range(0) == 1 ? "with the frame's picture" : "without a picture");
}
BENCHMARK(BM_SaveDemo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taleon
