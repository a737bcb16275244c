#pragma once
// The component kinds of the UI module, registered by the level above the
// platform core (see platform/PlatformKinds.h).
#include "platform/core/ComponentRegistry.h"

namespace taleon {

// Registers Canvas, CanvasGroup, RectTransform, Text, Image, Button, Toggle,
// Slider and InputField (module and namespace kEngineModule); calling it again
// replaces them and keeps their readers.
void RegisterUiKinds(ComponentRegistry& registry);

}  // namespace taleon
