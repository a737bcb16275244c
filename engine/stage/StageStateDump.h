#pragma once
// The stage's entries of the headless state dump. Numbers are rounded to 3
// decimals.
#include <nlohmann/json.hpp>

namespace taleon {

class World;

// Of the running scene controller; null (background) or an empty list
// (characters) without one.
//
// {"current": layer, "incoming": layer, "fading": a fade-in runs}, each layer
// {"sprite": asset path or null, "visible", "alpha", "scale": [x, y]}.
nlohmann::ordered_json BackgroundStateDump(World& world);
// The characters in table order, then those still leaving: each
// {"name", "pose", "x", "y" (world position), "sortOrder", "alpha",
//  "mirror", "state": "entering" | "moving" | "leaving" | "standing"}.
nlohmann::ordered_json CharactersStateDump(World& world);

}  // namespace taleon
