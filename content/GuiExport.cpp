#include "content/GuiExport.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "content/DefaultGui.h"
#include "content/detail/DuplicateKeys.h"
#include "platform/files/FolderFiles.h"

namespace taleon {

bool ExportDefaultGui(const std::filesystem::path& gameFolder, std::string& error) {
    const std::filesystem::path path = gameFolder / "game.json";
    // The file is replaced below, so it must be the game's own, not a link
    // out of the folder.
    if (!ResolvesInside(gameFolder, path)) {
        error = path.string() + ": leads out of the game folder";
        return false;
    }
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            error = path.string() + ": cannot be read";
            return false;
        }
        text = std::move(bytes).str();
    }
    // A key twice is refused as the loader refuses it: the rewrite below
    // would keep only one of the two.
    {
        simdjson::dom::parser parser;
        detail::Element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            error = path.string() + ": is not a game project (malformed JSON; `taleon check` says where)";
            return false;
        }
        std::vector<LoadProblem> problems;
        detail::Reader r;
        r.file = path.string();
        r.problems = &problems;
        detail::ReportDuplicateKeys(r, root);
        if (!problems.empty()) {
            error = problems.front().ToString();
            return false;
        }
    }
    nlohmann::ordered_json project = nlohmann::ordered_json::parse(text, nullptr, false);
    if (project.is_discarded() || !project.is_object()) {
        error = path.string() + ": is not a game project (malformed JSON; `taleon check` says where)";
        return false;
    }
    nlohmann::ordered_json& objects = project["objects"];
    if (objects.is_null()) objects = nlohmann::ordered_json::array();
    if (!objects.is_array()) {
        error = path.string() + ": \"objects\" is not an array";
        return false;
    }
    for (const auto& o : objects) {
        if (!o.is_object() || !o.contains("components") || !o["components"].is_array()) continue;
        for (const auto& c : o["components"])
            if (c.is_object() && c.value("type", "") == "TaleonGUI") {
                error = path.string() + ": the game has a GUI of its own (the object \"" + o.value("name", "") +
                        "\"); remove it first to start again from the default GUI";
                return false;
            }
    }
    objects.push_back(nlohmann::ordered_json::parse(DefaultGuiJson()));
    return WriteFileInside(gameFolder, path, project.dump(2) + "\n", error);
}

}  // namespace taleon
