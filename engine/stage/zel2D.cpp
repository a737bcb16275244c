/*
 * Works out sprite scales from the ratio of camera view to sprite size, and numbers renderers by
 * their depth in the object tree. SpriteScale returns a value for the caller to apply, while the
 * sort-order walk writes straight into the renderers.
 */
#include "engine/stage/zel2D.h"

#include <cmath>

namespace taleon {

Vector3 zel2D::SpriteScale(const SpriteRenderer& sr, const Camera& cam, ScaleType type, int32_t, int32_t) {
    const Vector3 current = sr.gameObject().transform.localScale;
    if (type == ScaleType::None || !sr.sprite) return current;
    const Vector2 size = sr.sprite->size();
    const float w = size.x, h = size.y;
    // A zero-sized sprite would give an infinite or undefined scale; the
    // object keeps the scale it has rather than taking one it cannot draw.
    if (!(w > 0) || !(h > 0)) return current;
    // The orthographic size is half the view's height: 5 at aspect 1.6 gives a view 16 wide and 10
    // high.
    const float camH = 2 * cam.orthographicSize;
    const float camW = camH * cam.aspect();
    const float spriteAspect = w / h;
    const float fitW = camW / w, fitH = camH / h;
    float x = w, y = h;
    auto fitToHeight = [&] {
        const float camAspect = cam.aspect();
        // This equals fitH, so the sprite keeps its proportions: a 4 by 2 sprite in a 16 by 10
        // view gives 4 * (2 / 1.6) = 5. The NAN is caught by the finite check below.
        x = camAspect != 0 ? fitW * (spriteAspect / camAspect) : NAN;
        y = fitH;
    };
    auto fitToWidth = [&] {
        x = fitW;
        y = spriteAspect != 0 ? fitH * (cam.aspect() / spriteAspect) : NAN;
    };
    switch (type) {
        // The 4 by 2 sprite gets scale 5 here and covers 20 by 10, overflowing the width;
        // FitToBoth picks the other side, scale 4, and covers 16 by 8.
        case ScaleType::ScaleAndCrop:
            if (cam.aspect() <= spriteAspect) fitToHeight();
            else fitToWidth();
            break;
        case ScaleType::FitToHeight: fitToHeight(); break;
        case ScaleType::FitToWidth: fitToWidth(); break;
        case ScaleType::FitToBoth:
            if (cam.aspect() <= spriteAspect) fitToWidth();
            else fitToHeight();
            break;
        case ScaleType::StretchWidth: x = fitW, y = 1; break;
        case ScaleType::StretchHeight: x = 1, y = fitH; break;
        case ScaleType::StretchBoth: x = fitW, y = fitH; break;
        default: break;  // a number outside the enumeration: the sprite's own size
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return current;
    return {x, y, current.z};
}

void zel2D::UpdateSpriteSortOrderRecursive(GameObject& parent, const std::string& name, int32_t order) {
    for (GameObject* child : parent.children()) {
        if (auto* renderer = child->GetComponent<Renderer>()) {
            renderer->sortingLayerName = name;
            renderer->sortingOrder = order + 1;
        }
        // Children without a renderer still count as a level.
        if (child->childCount() > 0) UpdateSpriteSortOrderRecursive(*child, name, order + 1);
    }
}

}  // namespace taleon
