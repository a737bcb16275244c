#pragma once
// The GUI's parts of the state dump: the panels, the settings, and one
// object subtree on request.
#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace taleon {

// {"active": name or null, "previous": name or null, "visible": {name:
// bool}} over the registered panels; null without a GUI.
nlohmann::json PanelsStateDump(World& world);
// The seven settings ("mainVolume", "sfxVolume", "musicVolume" rounded to 3
// decimals, "fullscreen", "width", "height", "quality") and the settings
// screen's selection ("selectedResolution" as "WxH", "selectedQuality" by
// name; null without a GUI or outside the display's lists).
nlohmann::json SettingsStateDump(World& world);
// One object and its subtree: {"name", "active" (own flag), "rect" ([x, y,
// w, h] in screen pixels, for UI objects), the widgets' values ("text",
// "button": {"interactable"}, "toggle": {"isOn"}, "slider": {"value"},
// "input": {"text", "focused"}, "image", "group": {"alpha", ...}),
// "children": [...]}.
nlohmann::json ObjectStateDump(const GameObject& object);

}  // namespace taleon
