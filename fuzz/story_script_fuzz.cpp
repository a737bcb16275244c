// Fuzzes the story-script reader as `taleon check` loads a script game: any
// bytes as its story file must load or be refused with problems that name
// the file (at a line and column when they are of the script), never crash,
// hang or throw; what loads goes through the check's story analyses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/GameProject.h"
#include "content/PoseCheck.h"
#include "content/StoryCheck.h"
#include "content/StoryPlaces.h"
#include "engine/story/StoryLoops.h"
#include "engine/story/TaleonAction.h"
#include "platform/core/Log.h"

using namespace taleon;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// One game folder for the whole run: objects, a template with poses and an
// image the scripts may name; the story file is written anew for each input.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "taleon-script-fuzz-XXXXXX").string();
        Check(::mkdtemp(templ.data()) != nullptr);
        const std::filesystem::path f(templ);
        std::filesystem::create_directories(f / "story");
        std::ofstream(f / "game.json") << R"({ "objects": [ { "name": "_CustomScripts_" },
            { "name": "_GameObjects_", "children": [ { "name": "Door" } ] } ],
          "templates": [ { "name": "Eli", "children": [ { "name": "calm" }, { "name": "smile" } ] } ] })";
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Log::Sink quiet = Log::SetSink([](LogLevel, std::string_view) {});
    {
        std::ofstream out(Folder() / "story/story.tale", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    World world;
    std::vector<LoadProblem> problems;
    LoadOptions options;
    options.reportUnknownFields = true;
    options.createHost = false;
    std::unique_ptr<TaleonDataAsset> story;
    options.storyOut = &story;
    StoryPlaces places;
    options.placesOut = &places;
    const bool ok = GameProject::Load(Folder(), world, problems, options);
    bool anyError = false;
    for (const auto& p : problems) {
        Check(!p.file.empty() && !p.message.empty());
        if (p.file == "story/story.tale" && p.moreErrors + p.moreWarnings == 0)
            Check(p.location.line > 0 && p.location.column > 0 && !p.excerpt.empty());
        anyError = anyError || !p.warning;
    }
    Check(ok != anyError);
    if (ok && story) {
        FindLoopsWithoutWait(*story);
        CheckPoses(*story, places, problems);
        CheckStory(*story, places, problems);
    }
    return 0;
}
