#pragma once
// A UI image widget: a sprite drawn in its rectangle, tinted by a colour.
#include "platform/core/World.h"
#include "platform/render/Sprite.h"

namespace taleon {

class Image final : public CloneableComponent<Image> {
public:
    SpriteRef sprite;  // none: the rectangle is filled with the colour
    Color color = Color::White();

    std::string_view KindName() const override { return "Image"; }
};

}  // namespace taleon
