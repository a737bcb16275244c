#include "content/StringsExport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/languages/PoFile.h"
#include "content/GameProject.h"
#include "engine/story/Actions.h"
#include "platform/files/FolderFiles.h"

namespace taleon {

namespace {

// A path inside the game folder as written (before any link is followed).
bool NamedInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const auto root = std::filesystem::absolute(folder).lexically_normal();
    const auto full = std::filesystem::absolute(path).lexically_normal();
    auto rootEnd = std::mismatch(root.begin(), root.end(), full.begin(), full.end()).first;
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

}  // namespace

bool ExportStrings(const std::filesystem::path& gameFolder, const std::filesystem::path& potFile,
                   StringsExportResult& result, std::string& error) {
    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    LoadOptions options;
    options.createHost = false;
    options.storyOut = &story;
    if (!GameProject::Load(gameFolder, world, problems, options)) {
        for (const auto& p : problems)
            if (!p.warning) {
                error = p.ToString();
                break;
            }
        return false;
    }
    std::optional<LanguagesAsset> languages = ReadLanguagesAsset(gameFolder, error);
    if (!languages) {
        if (!error.empty()) return false;  // a list that exists but does not read
        languages = LanguagesAsset{};
    }
    const int32_t firstNewId = languages->nextStringId;

    // The project file in its own key order, to write the new ids into. It
    // is replaced below, so it must be the game's own file, not a link out.
    const std::filesystem::path projectFile = gameFolder / "game.json";
    if (!ResolvesInside(gameFolder, projectFile)) {
        error = projectFile.string() + ": leads out of the game folder";
        return false;
    }
    std::ifstream in(projectFile, std::ios::binary);
    nlohmann::ordered_json project = nlohmann::ordered_json::parse(in, nullptr, false);
    if (project.is_discarded()) {
        error = (gameFolder / "game.json").string() + ": cannot be read";
        return false;
    }
    if (story) {
        for (size_t i = 0; i < story->scenes.size(); ++i) {
            auto& scene = *story->scenes[i];
            for (size_t j = 0; j < scene.actions.size(); ++j) {
                TaleonAction& ac = *scene.actions[j];
                auto strings = ac.GetStrings(*languages);
                if (!strings) continue;
                for (auto& s : *strings) result.strings.push_back(s);
                auto& node = project["story"]["scenes"][i]["actions"][j];
                if (const auto* d = dynamic_cast<const TA_Dialogue*>(&ac)) {
                    node["langId_characterName"] = d->langId_characterName;
                    node["langId_text"] = d->langId_text;
                } else if (const auto* b = dynamic_cast<const TA_Buttons*>(&ac)) {
                    for (size_t k = 0; k < b->buttons.size(); ++k)
                        node["buttons"][k]["langId_text"] = b->buttons[k].langId_text;
                }
            }
        }
    }
    result.idsAssigned = languages->nextStringId - firstNewId;

    // A template named inside the game folder stays inside it; one named
    // elsewhere is where the user asked for it.
    const std::string pot = WritePot(result.strings);
    if (!(NamedInside(gameFolder, potFile) ? WriteFileInside(gameFolder, potFile, pot, error)
                                           : WriteFileAtomically(potFile, pot, error)))
        return false;
    if (result.idsAssigned > 0) {
        if (!WriteLanguagesAsset(gameFolder, *languages, error)) return false;
        if (!WriteFileInside(gameFolder, projectFile, project.dump(2) + "\n", error)) return false;
    }
    return true;
}

}  // namespace taleon
