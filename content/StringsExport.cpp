#include "content/StringsExport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/languages/Languages_Behaviour.h"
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
    options.defaultGui = false;  // its texts are not the game's until it is exported into the game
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
                // Only ids are written: a text without one (an empty one)
                // is left as the author wrote it.
                if (const auto* d = dynamic_cast<const TA_Dialogue*>(&ac)) {
                    if (d->langId_characterName > 0) node["langId_characterName"] = d->langId_characterName;
                    if (d->langId_text > 0) node["langId_text"] = d->langId_text;
                } else if (const auto* b = dynamic_cast<const TA_Buttons*>(&ac)) {
                    for (size_t k = 0; k < b->buttons.size(); ++k)
                        if (b->buttons[k].langId_text > 0) node["buttons"][k]["langId_text"] = b->buttons[k].langId_text;
                }
            }
        }
    }
    // The UI texts of the scene's objects, walking the project's object
    // tree and the loaded one side by side (the loader keeps the order).
    std::function<void(nlohmann::ordered_json&, GameObject&)> collect = [&](nlohmann::ordered_json& node,
                                                                            GameObject& object) {
        if (node.contains("components") && node["components"].is_array()) {
            const auto texts = object.GetComponents<Languages_UIText>();
            size_t n = 0;
            for (auto& component : node["components"]) {
                if (!component.is_object() || component.value("type", "") != "Languages_UIText") continue;
                if (n >= texts.size()) break;
                Languages_UIText& text = *texts[n++];
                for (auto& str : text.GetStrings(*languages)) result.strings.push_back(str);
                if (text.langId_text > 0) component["langId_text"] = text.langId_text;
            }
        }
        if (node.contains("children") && node["children"].is_array())
            for (size_t i = 0; i < node["children"].size() && i < object.childCount(); ++i)
                collect(node["children"][i], *object.GetChild(i));
    };
    if (project.contains("objects") && project["objects"].is_array()) {
        std::vector<GameObject*> roots;
        for (GameObject* root : world.Roots())
            if (!root->isTemplate()) roots.push_back(root);
        for (size_t i = 0; i < project["objects"].size() && i < roots.size(); ++i)
            if (project["objects"][i].value("name", "") == roots[i]->name) collect(project["objects"][i], *roots[i]);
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
