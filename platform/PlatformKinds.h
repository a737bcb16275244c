#pragma once
// Every component kind of the platform. The core's registry knows no module
// above it: each module registers its own kinds, and this call, above the
// core and the modules, registers them all. A program (or a test) calls it
// before it looks a kind up; the game-project loader does.
#include "platform/core/ComponentRegistry.h"

namespace taleon {

void RegisterPlatformKinds(ComponentRegistry& registry = ComponentRegistry::Instance());

}  // namespace taleon
