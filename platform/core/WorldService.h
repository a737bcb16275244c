#pragma once
// Per-world services (the tween manager, the audio system, the collider
// pointer events): one instance per world, made on first use. The world owns
// it through the hook that steps it (phase 4 of World::Step, or the pointer
// hooks of phase 3), so the service lives exactly as
// long as its world and is stepped once a frame in the order hooks were
// added. Main thread only, like the world itself.
#include <memory>
#include <vector>

#include "platform/core/World.h"

namespace taleon {

// T is constructible from World& and has `void Step(float dt)`. A service
// that declares `static constexpr bool kPointerPhase = true` is stepped in
// the pointer phase (before Update) instead.
template <class T>
T& WorldService(World& world) {
    struct Entry {
        const World* world;
        std::weak_ptr<T> service;
    };
    static std::vector<Entry> entries;
    for (auto it = entries.begin(); it != entries.end();) {
        // An expired entry belongs to a world that has gone (its hooks, and
        // with them the service, were destroyed); a new world may have been
        // made at the same address, so it must not be found.
        if (it->service.expired()) {
            it = entries.erase(it);
            continue;
        }
        if (it->world == &world) return *it->service.lock();
        ++it;
    }
    auto service = std::make_shared<T>(world);
    entries.push_back({&world, service});
    if constexpr (requires { T::kPointerPhase; })
        world.AddPointerHook([service](float dt) { service->Step(dt); });
    else
        world.AddAfterUpdateHook([service](float dt) { service->Step(dt); });
    return *service;
}

}  // namespace taleon
