#pragma once
// What a scripted pointer does to reach one object: the point to click for
// a widget or a scene object, the point that sets a slider to a value, and
// typing into an input field. Presenters that drive a game from a script
// (the headless runner, tests) share them.
#include <optional>
#include <string>

#include "platform/core/World.h"

namespace taleon {

// The screen point (pixels, origin lower-left) where a click lands on the
// active object at `path`: the centre of its rectangle for a UI object,
// else where the camera shows its position. None, with `error`, when there
// is no active object at the path.
std::optional<Vector2> ClickPointOf(World& world, const std::string& path, std::string& error);

// A pointer drag that sets the slider at `path` to `value` (held within
// the slider's range): it presses at the point of the slider's current
// value (inside its rectangle) and lets go at the point of `value` (on the
// far edge for the maximum). None, with `error`, when there is no active
// slider at the path.
struct SliderDrag {
    Vector2 from, to;
};
std::optional<SliderDrag> SliderDragFor(World& world, const std::string& path, float value, std::string& error);

// Types `text` into the input field at `path` as a player would: the field
// takes the focus (if it can: visible and interactable), the characters
// arrive one by one and the edit ends. False, with `error`, when there is no
// active input field at the path; a field that cannot take the focus takes
// nothing (true).
bool TypeInto(World& world, const std::string& path, const std::string& text, std::string& error);

}  // namespace taleon
