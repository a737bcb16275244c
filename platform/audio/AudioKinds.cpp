/*
 * Adds AudioSource to the given registry under the engine's module name, with no reader.
 */
#include "platform/audio/AudioKinds.h"

#include "platform/audio/AudioSource.h"

namespace taleon {

void RegisterAudioKinds(ComponentRegistry& registry) {
    const std::string engine(kEngineModule);
    registry.Register<AudioSource>("AudioSource", engine, engine);
}

}  // namespace taleon
