/*
 * Measures a character from its layout position rather than from where its sprite is now, so the
 * edges already hold for the destination while a move tween is still running.
 */
#include "engine/stage/CharacterInfo.h"

namespace taleon {

float CharacterInfo::Width() const {
    if (const SpriteRenderer* s = sprite.Get()) return s->WorldBounds().width - padding.left - padding.right;
    return padding.left + padding.right;
}

float CharacterInfo::Left() const {
    if (const SpriteRenderer* s = sprite.Get()) return pos.x - s->WorldBounds().width * 0.5f + padding.left;
    return pos.x + padding.left;
}

float CharacterInfo::Right() const {
    if (const SpriteRenderer* s = sprite.Get()) return pos.x + s->WorldBounds().width * 0.5f - padding.right;
    return pos.x - padding.right;
}

}  // namespace taleon
