#pragma once
// The component kinds the game module offers to game project files.
#include "platform/core/ComponentRegistry.h"

namespace taleon {

// Registers the game's kinds (module kGameModule): "admobtest". The game
// project loader calls it before it reads the objects; calling it again is
// harmless.
void RegisterGameKinds(ComponentRegistry& registry = ComponentRegistry::Instance());

}  // namespace taleon
