/*
 * Enters the camera and sprite renderer kinds in the caller's registry, each under the same text
 * its KindName returns.
 */
#include "platform/render/RenderKinds.h"

#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"

namespace taleon {

void RegisterRenderKinds(ComponentRegistry& registry) {
    const std::string engine(kEngineModule);
    registry.Register<Camera>("Camera", engine, engine);
    registry.Register<SpriteRenderer>("SpriteRenderer", engine, engine);
}

}  // namespace taleon
