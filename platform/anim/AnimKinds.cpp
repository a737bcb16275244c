/*
 * Registers the animation component kind under the engine's own module and namespace name.
 */
#include "platform/anim/AnimKinds.h"

#include "platform/anim/Animator.h"

namespace taleon {

void RegisterAnimKinds(ComponentRegistry& registry) {
    const std::string engine(kEngineModule);
    registry.Register<Animator>("Animator", engine, engine);
}

}  // namespace taleon
