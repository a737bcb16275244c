#pragma once
// The state dump's entries for the author's scene objects and the hotspot
// overlays. Numbers are rounded to 3 decimals.
#include <nlohmann/json.hpp>

namespace taleon {

class World;

class TaleonSceneController;

// The shown overlays in table order (the order they were shown in, an
// overlay shown after a removal taking the freed place), each
// {"ident", "name", "autoDisable", "waiting", "hotspots": [...]}, each hotspot
// {"name", "rect": [x, y, width, height] (screen pixels, origin lower-left),
//  "hover": the pointer is over it, "hoverImage": its hover image shows}.
nlohmann::ordered_json HotspotsStateDump(World& world);

// Every object the story changed, in the order of its first change (image,
// text, animation and move changes in that order within one action list),
// each {"path", "changedBy": {"image" | "text" | "animation" | "move":
// [scene, action]}, and what it shows now: "image" (asset name or null) and
// "alpha" with an Image or SpriteRenderer, "text" with a Text, "animation"
// and "animationTime" (normalised) with an Animator, "position": [x, y]
// (world units)}. A character's animation is an entry {"character": name,
// "changedBy": {"animation": [scene, action]}}. An object or character a
// transform changed has "changedBy": {"transform": [scene, action]} and
// "transform": what transforms set on it ("position", "scale",
// "rotation", "alpha", "flipped", each once set) and "running".
nlohmann::ordered_json ObjectsStateDump(World& world);

}  // namespace taleon
