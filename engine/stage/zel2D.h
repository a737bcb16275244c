#pragma once
// Static sprite helpers of the stage: fitting a sprite to the camera view and
// giving a tree of renderers one sorting layer with orders growing by depth.
#include <cstdint>
#include <string>

#include "engine/story/StoryTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"

namespace taleon {

class zel2D {
public:
    using ScaleType = zel2DScaleType;

    // The local scale that makes the renderer's sprite fill the camera view
    // in the way `type` names (world units; the camera is orthographic and
    // its aspect follows the screen). The z of the current local scale is
    // kept. `None`, a renderer without a sprite, and a sprite or view whose
    // size would give an infinite or undefined scale all return the current
    // local scale unchanged. `screenWidth` and `screenHeight` (0: the
    // screen's own) do not change the result. Reads only.
    static Vector3 SpriteScale(const SpriteRenderer& sr, const Camera& cam, ScaleType type, int32_t screenWidth,
                               int32_t screenHeight);

    // Gives every renderer below `parent` the sorting layer `name` and the
    // order `order` + its depth below `parent` (children + 1, grandchildren
    // + 2, ...), in child order. `parent` itself is left alone.
    static void UpdateSpriteSortOrderRecursive(GameObject& parent, const std::string& name, int32_t order);
};

}  // namespace taleon
