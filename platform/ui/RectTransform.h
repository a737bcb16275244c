#pragma once
// Rectangles of UI objects, in screen pixels.
//
// A UI object's rectangle is placed inside its parent's rectangle: the
// anchors are fractions of the parent's rectangle (0,0 lower-left, 1,1
// upper-right) and the offsets are the distances, in canvas units, from the
// anchored corners to the rectangle's lower-left (offsetMin) and upper-right
// (offsetMax) corners. The pivot is the point of the rectangle (as fractions
// of its size) that stays put when the size changes. The root of the tree is
// a Canvas, whose rectangle is the whole screen.
#include "platform/core/World.h"

namespace taleon {

class Canvas;

class RectTransform final : public CloneableComponent<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{-50, -50};  // canvas units
    Vector2 offsetMax{50, 50};    // canvas units
    Vector2 pivot{0.5f, 0.5f};

    // Stretches the rectangle over the whole parent (anchors 0..1, no offsets).
    void StretchToParent();
    // The size in canvas units once the anchors are applied to the parent.
    Vector2 Size() const;
    // Sets the size in canvas units, keeping the pivot point where it is.
    void SetSize(Vector2 size);
    // The pivot's distance from the anchors' reference point (anchors placed
    // by the pivot), in canvas units; setting it moves the rectangle.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // The rectangle on the screen, in pixels (origin lower-left). An object
    // without a canvas above it has an empty rectangle at the origin.
    Rect ScreenRect() const;
    // The rectangle of this object, given its parent's screen rectangle and
    // the canvas scale (pixels per canvas unit).
    Rect ScreenRectIn(const Rect& parent, float scale) const;

    std::string_view KindName() const override { return "RectTransform"; }
};

// The nearest Canvas on the object or above it, or nullptr.
Canvas* FindCanvas(const GameObject& object);

}  // namespace taleon
