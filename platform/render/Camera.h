#pragma once
#include "platform/core/World.h"
#include "platform/math/Vector.h"

namespace taleon {

// The stage camera. Its aspect follows the screen.
class Camera final : public CloneableComponent<Camera> {
public:
    // The world's main camera; the world gets one ("Main Camera", at z = -10,
    // kept across scene loads) when first asked.
    static Camera& Main(World& world);

    bool orthographic = true;
    float orthographicSize = 5;  // half the visible height, world units

    float aspect() const {
        const auto& s = world().screen();
        return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
    }

    // Where a world position shows on the screen, in pixels with the origin
    // at the lower-left corner; the camera's own position is the centre.
    Vector2 WorldToScreenPoint(Vector3 position) const {
        const Vector3 centre = gameObject().WorldPosition();
        const auto& screen = world().screen();
        const float halfH = orthographicSize, halfW = halfH * aspect();
        const auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
        return {(position.x - centre.x) / (2 * halfW) * w + w * 0.5f,
                (position.y - centre.y) / (2 * halfH) * h + h * 0.5f};
    }
    // The world position (z = 0) shown at a screen pixel: the inverse of
    // WorldToScreenPoint. A screen without pixels counts as 1 x 1.
    Vector2 ScreenToWorldPoint(Vector2 screenPoint) const {
        const Vector3 centre = gameObject().WorldPosition();
        const auto& screen = world().screen();
        const float halfH = orthographicSize, halfW = halfH * aspect();
        const auto w = static_cast<float>(screen.width > 0 ? screen.width : 1);
        const auto h = static_cast<float>(screen.height > 0 ? screen.height : 1);
        return {centre.x + (screenPoint.x / w - 0.5f) * 2 * halfW, centre.y + (screenPoint.y / h - 0.5f) * 2 * halfH};
    }
    // A world rectangle in screen pixels (origin lower-left).
    Rect WorldToScreenRect(const Rect& r) const {
        const Vector2 a = WorldToScreenPoint({r.x, r.y, 0});
        const Vector2 b = WorldToScreenPoint({r.xMax(), r.yMax(), 0});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    std::string_view KindName() const override { return "Camera"; }
};

}  // namespace taleon
