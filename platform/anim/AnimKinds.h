#pragma once
// The component kinds of the animation module, registered by the level above the
// platform core (see platform/PlatformKinds.h).
#include "platform/core/ComponentRegistry.h"

namespace taleon {

// Registers Animator (module and namespace kEngineModule); calling it again
// replaces them and keeps their readers.
void RegisterAnimKinds(ComponentRegistry& registry);

}  // namespace taleon
