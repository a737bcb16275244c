#pragma once
// Sprite assets (shared, immutable) and the sprite renderer component.
#include <memory>
#include <string>

#include "platform/core/World.h"

namespace taleon {

struct Sprite {
    std::string name;  // asset name: the file name without folder and extension
    std::string path;  // path in the game folder
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};  // normalised, (0, 0) lower-left

    // Size in world units.
    Vector2 size() const {
        return {static_cast<float>(pixelWidth) / pixelsPerUnit, static_cast<float>(pixelHeight) / pixelsPerUnit};
    }
};
using SpriteRef = std::shared_ptr<const Sprite>;

// What every drawn component has: its place in the draw order. Renderers
// are drawn by sorting layer, then by order within the layer (lower first).
class Renderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

class SpriteRenderer final : public CloneableComponent<SpriteRenderer, Renderer> {
public:
    SpriteRef sprite;
    Color color = Color::White();
    // Mirroring of the drawn image only; bounds and layout are unchanged.
    bool flipX = false;
    bool flipY = false;

    // World-space bounds of the drawn sprite (empty without a sprite).
    Rect WorldBounds() const {
        if (!sprite) return {};
        const Vector3 pos = gameObject().WorldPosition();
        const Vector3 scale = gameObject().WorldScale();
        const Vector2 size = sprite->size();
        const float w = size.x * std::abs(scale.x), h = size.y * std::abs(scale.y);
        return {pos.x - sprite->pivot.x * w, pos.y - sprite->pivot.y * h, w, h};
    }
    std::string_view KindName() const override { return "SpriteRenderer"; }
};

}  // namespace taleon
