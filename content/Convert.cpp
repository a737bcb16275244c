#include "content/Convert.h"

#include <nlohmann/json.hpp>

#include <set>

#include "content/GameProject.h"
#include "content/StoryPlaces.h"
#include "content/StoryWriter.h"
#include "content/detail/JsonEdit.h"
#include "engine/story/TaleonAction.h"
#include "platform/files/FolderFiles.h"

namespace taleon {

namespace fs = std::filesystem;

namespace {

// The story of the game at `folder`, read as a check reads it (nothing
// starts), with the script files it was read from; none after listing the
// problems.
std::unique_ptr<TaleonDataAsset> LoadStory(const fs::path& folder, World& world, StoryPlaces& places,
                                           std::vector<std::string>& problems) {
    std::vector<LoadProblem> found;
    LoadOptions options;
    options.createHost = false;
    std::unique_ptr<TaleonDataAsset> story;
    options.storyOut = &story;
    options.placesOut = &places;
    const bool ok = GameProject::Load(folder, world, found, options);
    for (const LoadProblem& p : found)
        if (!p.warning || !ok) problems.push_back(p.ToString());
    if (!ok) return nullptr;
    if (!story) problems.push_back((folder / "game.json").string() + ": the game has no story to convert");
    return story;
}

// Where the two stories first differ, as their JSON texts show it; empty
// when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t lineStart = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    const size_t lineEnd = std::min(a.find('\n', at), a.size());
    const size_t otherEnd = std::min(b.find('\n', lineStart), b.size());
    return "the game's:  " + a.substr(lineStart, lineEnd - lineStart) +
           "\n  converted:   " + (lineStart < b.size() ? b.substr(lineStart, otherEnd - lineStart) : std::string());
}

}  // namespace

bool ConvertGame(const fs::path& game, StoryFormat format, const fs::path& out, bool force, ConvertResult& result,
                 std::vector<std::string>& problems) {
    std::error_code ec;
    if (ResolvesInside(game, out)) {
        problems.push_back(out.string() + ": the converted game cannot go into the game's own folder; name another");
        return false;
    }
    if (fs::exists(out, ec) && !fs::is_directory(out, ec)) {
        problems.push_back(out.string() + ": is a file, not a folder");
        return false;
    }
    if (fs::is_directory(out, ec) && fs::directory_iterator(out, ec) != fs::directory_iterator() && !force) {
        problems.push_back(out.string() + ": the folder is not empty (--force writes over the files it holds)");
        return false;
    }
    World world;
    StoryPlaces places;
    const std::unique_ptr<TaleonDataAsset> story = LoadStory(game, world, places, problems);
    if (!story) return false;
    // Written now: the story's objects are found in the world of its load,
    // and the load of the converted game below makes another world current.
    const std::string storyJson = WriteStoryJson(*story);

    std::string gameJson, error;
    if (!ReadFileInside(game, game / "game.json", gameJson, error)) {
        problems.push_back(error);
        return false;
    }
    // The story in its new form, and game.json saying where it is.
    std::vector<StoryScriptFile> scripts;
    std::vector<detail::JsonMemberSet> sets;
    if (format == StoryFormat::Script) {
        if (!WriteStoryScripts(*story, game, scripts, problems)) {
            for (std::string& p : problems) p = (game / "game.json").string() + ": " + p;
            return false;
        }
        // One script is found without being named; several are named in order.
        std::string names;
        for (const auto& s : scripts) names += (names.empty() ? "" : ", ") + nlohmann::json(s.name).dump();
        if (scripts.size() > 1) sets.push_back({{}, "storyScripts", "[" + names + "]"});
    } else {
        sets.push_back({{}, "story", storyJson});
    }
    if (!detail::EditJsonMembers(gameJson, {{{}, "story"}, {{}, "storyScripts"}}, sets, error)) {
        problems.push_back((game / "game.json").string() + ": " + error);
        return false;
    }

    // The game's other files; the story scripts it was read from stay behind.
    std::set<fs::path> left{"game.json"};
    for (const std::string& f : places.files) left.insert(fs::path(f).lexically_normal());
    for (const auto& s : scripts) left.insert(fs::path(s.name));
    fs::create_directories(out, ec);
    for (auto it = fs::recursive_directory_iterator(game, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(game);
        if (left.contains(relative.lexically_normal())) continue;
        std::string bytes;
        if (!ReadFileInside(game, it->path(), bytes, error) || !WriteFileInside(out, out / relative, bytes, error)) {
            problems.push_back(error);
            return false;
        }
        ++result.filesCopied;
    }
    if (ec) {
        problems.push_back(game.string() + ": cannot list the game's files: " + ec.message());
        return false;
    }
    if (!WriteFileInside(out, out / "game.json", gameJson, error)) {
        problems.push_back(error);
        return false;
    }
    result.storyFiles.push_back("game.json");
    for (const auto& s : scripts) {
        if (!WriteFileInside(out, out / s.name, s.text, error)) {
            problems.push_back(error);
            return false;
        }
        result.storyFiles.push_back(s.name);
    }

    // The converted game holds the same story.
    World again;
    StoryPlaces placesAgain;
    const std::unique_ptr<TaleonDataAsset> converted = LoadStory(out, again, placesAgain, problems);
    if (!converted) return false;
    if (const std::string difference = FirstDifference(storyJson, WriteStoryJson(*converted));
        !difference.empty()) {
        problems.push_back(out.string() + ": the converted story differs from the game's:\n  " + difference);
        return false;
    }
    return true;
}

}  // namespace taleon
