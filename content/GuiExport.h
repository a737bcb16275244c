#pragma once
// Copies the built-in default GUI into a game project, for restyling.
#include <filesystem>
#include <string>

namespace taleon {

// Appends the default GUI's root object to the "objects" of
// `gameFolder`/game.json (written whole, through a temporary file). Fails,
// changing nothing, when the project cannot be read or already has a GUI
// root (an object with a TaleonGUI component); `error` then says why.
bool ExportDefaultGui(const std::filesystem::path& gameFolder, std::string& error);

}  // namespace taleon
