/*
 * Turns game.json into an ordered document, looks through its objects for a TaleonGUI component,
 * appends the parsed default GUI object and writes the whole project out again. The checks all
 * come before the first write, so a refused project is left as it was. The ordered JSON type keeps
 * the keys in the order they were written in.
 */
#include "content/GuiExport.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "content/DefaultGui.h"

namespace taleon {

bool ExportDefaultGui(const std::filesystem::path& gameFolder, std::string& error) {
    const std::filesystem::path path = gameFolder / "game.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    nlohmann::ordered_json project = nlohmann::ordered_json::parse(in, nullptr, false);
    if (project.is_discarded() || !project.is_object()) {
        error = path.string() + ": is not a game project (malformed JSON; `taleon check` says where)";
        return false;
    }
    // Indexing a missing key in the mutable document inserts null, so a project without "objects"
    // and one with an explicit null both start from an empty array.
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
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The block closes the stream before the rename, and game.json keeps its old text until
        // the new one is complete.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << project.dump(2) << '\n';
        if (!out.flush()) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace taleon
