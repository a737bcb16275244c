#pragma once
// The runtime's own GUI, for games whose project has none: the object tree
// of share/default-gui/gui.json, built into the program.
#include <string_view>

namespace taleon {

// The JSON text of the default GUI's root object (the same form as an
// entry of a project's "objects").
std::string_view DefaultGuiJson();

}  // namespace taleon
