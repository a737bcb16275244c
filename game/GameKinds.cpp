#include "game/GameKinds.h"

#include "game/admobtest.h"

namespace taleon {

void RegisterGameKinds(ComponentRegistry& registry) {
    // The game's scripts live in no namespace: the full name is the name.
    registry.Register<admobtest>("admobtest", "", std::string(kGameModule));
}

}  // namespace taleon
