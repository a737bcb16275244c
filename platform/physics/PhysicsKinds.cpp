/*
 * Enters the box collider kind in the caller's registry, under the text its KindName returns.
 */
#include "platform/physics/PhysicsKinds.h"

#include "platform/physics/Collider2D.h"

namespace taleon {

void RegisterPhysicsKinds(ComponentRegistry& registry) {
    const std::string engine(kEngineModule);
    registry.Register<BoxCollider2D>("BoxCollider2D", engine, engine);
}

}  // namespace taleon
