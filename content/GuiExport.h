#pragma once
// Copies the built-in default GUI into a game project, for restyling.
#include <filesystem>
#include <string>

namespace taleon {

// Appends the default GUI's root object to the "objects" of
// `gameFolder`/game.json, as an item added to the author's text (laid out as
// the items before it; every other byte stays), written as WriteFileInside
// writes (a link or a file left at a temporary name is never written
// through). Fails,
// changing nothing, when the project cannot be read, has a key twice in one
// object (as the loader says), leads out of the folder or already has a GUI
// root (an object with a TaleonGUI component); `error` then says why.
bool ExportDefaultGui(const std::filesystem::path& gameFolder, std::string& error);

}  // namespace taleon
