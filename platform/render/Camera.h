#pragma once
#include "platform/core/World.h"

namespace taleon {

// The stage camera. Its aspect follows the screen.
class Camera final : public CloneableComponent<Camera> {
public:
    bool orthographic = true;
    float orthographicSize = 5;  // half the visible height, world units

    float aspect() const {
        const auto& s = world().screen();
        return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
    }
    std::string_view KindName() const override { return "Camera"; }
};

}  // namespace taleon
