#pragma once
// The component kinds of the audio module, registered by the level above the
// platform core (see platform/PlatformKinds.h).
#include "platform/core/ComponentRegistry.h"

namespace taleon {

// Registers AudioSource (module and namespace kEngineModule); calling it again
// replaces them and keeps their readers.
void RegisterAudioKinds(ComponentRegistry& registry);

}  // namespace taleon
