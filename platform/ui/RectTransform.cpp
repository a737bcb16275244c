#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace taleon {

Canvas* FindCanvas(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent())
        if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
    return nullptr;
}

float Canvas::Scale() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    const ScreenInfo& screen = world().screen();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.width <= 0 || screen.height <= 0)
        return 1;
    // A blend of the logarithms, so that a screen twice as wide and half as
    // high as the design keeps the scale at 1 with an even match.
    const float byWidth = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
    const float byHeight = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Rect Canvas::ScreenRect() const {
    const ScreenInfo& screen = world().screen();
    return {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = offsetMax = {0, 0};
}

namespace {
// The size in canvas units of the parent's rectangle (the canvas: the
// screen divided by the scale); without a canvas above, none.
Vector2 ParentSize(const GameObject& object) {
    const GameObject* parent = object.parent();
    if (parent == nullptr) return {};
    Canvas* canvas = FindCanvas(*parent);
    if (canvas == nullptr) return {};
    const Rect r = [&] {
        if (auto* rt = parent->GetComponent<RectTransform>()) return rt->ScreenRect();
        return canvas->ScreenRect();
    }();
    const float scale = canvas->Scale();
    return {r.width / scale, r.height / scale};
}
}  // namespace

Vector2 RectTransform::Size() const {
    const Vector2 parent = ParentSize(gameObject());
    return {parent.x * (anchorMax.x - anchorMin.x) + offsetMax.x - offsetMin.x,
            parent.y * (anchorMax.y - anchorMin.y) + offsetMax.y - offsetMin.y};
}

void RectTransform::SetSize(Vector2 size) {
    const Vector2 old = Size();
    const Vector2 delta{size.x - old.x, size.y - old.y};
    offsetMin = {offsetMin.x - delta.x * pivot.x, offsetMin.y - delta.y * pivot.y};
    offsetMax = {offsetMax.x + delta.x * (1 - pivot.x), offsetMax.y + delta.y * (1 - pivot.y)};
}

Vector2 RectTransform::AnchoredPosition() const {
    // The pivot's offset from the point of the anchor rectangle that the
    // pivot fractions name.
    return {offsetMin.x + (offsetMax.x - offsetMin.x) * pivot.x, offsetMin.y + (offsetMax.y - offsetMin.y) * pivot.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    const Vector2 move = position - AnchoredPosition();
    offsetMin = offsetMin + move;
    offsetMax = offsetMax + move;
}

Rect RectTransform::ScreenRectIn(const Rect& parent, float scale) const {
    const float x0 = parent.x + parent.width * anchorMin.x + offsetMin.x * scale;
    const float y0 = parent.y + parent.height * anchorMin.y + offsetMin.y * scale;
    const float x1 = parent.x + parent.width * anchorMax.x + offsetMax.x * scale;
    const float y1 = parent.y + parent.height * anchorMax.y + offsetMax.y * scale;
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect RectTransform::ScreenRect() const {
    // The chain from the canvas down to this object; objects without a
    // rectangle of their own pass their parent's rectangle on.
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent()) {
        if ((canvas = o->GetComponent<Canvas>()) != nullptr) break;
        chain.push_back(o);
    }
    if (canvas == nullptr) return {};
    const float scale = canvas->Scale();
    Rect r = canvas->ScreenRect();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* rt = (*it)->GetComponent<RectTransform>()) r = rt->ScreenRectIn(r, scale);
    return r;
}

}  // namespace taleon
