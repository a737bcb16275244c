#pragma once
// The component kinds of the physics module, registered by the level above the
// platform core (see platform/PlatformKinds.h).
#include "platform/core/ComponentRegistry.h"

namespace taleon {

// Registers BoxCollider2D (module and namespace kEngineModule); calling it again
// replaces them and keeps their readers.
void RegisterPhysicsKinds(ComponentRegistry& registry);

}  // namespace taleon
