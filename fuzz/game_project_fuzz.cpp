// Fuzzes the game project loader as `taleon check` runs it: any bytes as
// game.json must load or be refused with problems that name the file, never
// crash, hang or throw; what loads goes through the check's analyses (loops
// without a wait, send cycles) as well.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/GameProject.h"
#include "content/ScriptTable.h"
#include "engine/story/StoryLoops.h"
#include "engine/story/TaleonAction.h"
#include "platform/core/Log.h"

using namespace taleon;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// One game folder for the whole run; the loader reads game.json from it.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "taleon-fuzz-XXXXXX").string();
        Check(::mkdtemp(templ.data()) != nullptr);
        return std::filesystem::path(templ);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Log::Sink quiet = Log::SetSink([](LogLevel, std::string_view) {});
    {
        std::ofstream out(Folder() / "game.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.reportUnknownFields = true;
    std::unique_ptr<TaleonDataAsset> story;
    const bool ok = GameProject::LoadStory(Folder(), world, problems, story, options);
    bool anyError = false;
    for (const auto& p : problems) {
        Check(!p.file.empty() && !p.message.empty());
        anyError = anyError || !p.warning;
    }
    Check(ok != anyError);
    if (ok) {
        if (story) FindLoopsWithoutWait(*story);
        FindSendCycles(world);
    }
    return 0;
}
