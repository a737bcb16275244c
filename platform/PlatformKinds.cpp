/*
 * Fills one registry by passing it to the animation, audio, physics, render and UI modules in
 * turn, and keeps no state of its own.
 */
#include "platform/PlatformKinds.h"

#include "platform/anim/AnimKinds.h"
#include "platform/audio/AudioKinds.h"
#include "platform/physics/PhysicsKinds.h"
#include "platform/render/RenderKinds.h"
#include "platform/ui/UiKinds.h"

namespace taleon {

void RegisterPlatformKinds(ComponentRegistry& registry) {
    RegisterAnimKinds(registry);
    RegisterAudioKinds(registry);
    RegisterPhysicsKinds(registry);
    RegisterRenderKinds(registry);
    RegisterUiKinds(registry);
}

}  // namespace taleon
