#include "content/GuiExport.h"

#include <fstream>
#include <sstream>

#include "content/DefaultGui.h"
#include "content/detail/DuplicateKeys.h"
#include "content/detail/JsonEdit.h"
#include "platform/files/FolderFiles.h"

namespace taleon {

bool ExportDefaultGui(const std::filesystem::path& gameFolder, std::string& error) {
    const std::filesystem::path path = gameFolder / "game.json";
    // The file is replaced below, so it must be the game's own, not a link
    // out of the folder.
    std::string text;
    if (!ReadFileInside(gameFolder, path, text, error)) return false;
    // A key twice is refused as the loader refuses it: which of the two
    // counts is anybody's guess.
    simdjson::dom::parser parser;
    detail::Element root;
    detail::Object top;
    if (parser.parse(text).get(root) != simdjson::SUCCESS || root.get_object().get(top) != simdjson::SUCCESS) {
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
    detail::Element objects;
    const bool hasObjects = top["objects"].get(objects) == simdjson::SUCCESS && !objects.is_null();
    if (hasObjects && !objects.is_array()) {
        error = path.string() + ": \"objects\" is not an array";
        return false;
    }
    if (hasObjects) {
        for (detail::Element o : objects.get_array()) {
            detail::Element components;
            if (o["components"].get(components) != simdjson::SUCCESS || !components.is_array()) continue;
            for (detail::Element c : components.get_array()) {
                std::string_view type;
                if (c["type"].get_string().get(type) != simdjson::SUCCESS || type != "TaleonGUI") continue;
                std::string_view name;
                if (o["name"].get_string().get(name) != simdjson::SUCCESS) name = {};
                error = path.string() + ": the game has a GUI of its own (the object \"" + std::string(name) +
                        "\"); remove it first to start again from the default GUI";
                return false;
            }
        }
    }
    // The GUI goes in as an item of "objects" added to the author's text, as
    // the GUI's own file lays it out: the rest of the file stays as written.
    if (!hasObjects && !detail::SetJsonMembers(text, {{{}, "objects", "[]"}}, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    if (!detail::AppendJsonItems(text, {{{"objects"}, std::string(DefaultGuiJson())}}, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return WriteFileInside(gameFolder, path, text, error);
}

}  // namespace taleon
