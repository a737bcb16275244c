/*
 * Turns a renderer's alpha into a 0-to-1 progress, inverting the driver's alpha when one is set:
 * 0.3 there gives 0.7.
 */
#include "platform/render/SpriteTransition.h"

#include <algorithm>

namespace taleon {

float SpriteTransition::Presence(const SpriteRenderer& own) const {
    if (!driver.Id().IsNone()) {
        const SpriteRenderer* d = driver.Get();
        if (d == nullptr || !d->gameObject().activeInHierarchy()) return 1;
        return std::clamp(1 - d->color.a, 0.0f, 1.0f);
    }
    return std::clamp(own.color.a, 0.0f, 1.0f);
}

}  // namespace taleon
