#pragma once
// The component kinds of the render module, registered by the level above the
// platform core (see platform/PlatformKinds.h).
#include "platform/core/ComponentRegistry.h"

namespace taleon {

// Registers Camera and SpriteRenderer (module and namespace kEngineModule); calling it again
// replaces them and keeps their readers.
void RegisterRenderKinds(ComponentRegistry& registry);

}  // namespace taleon
