#pragma once
// The root of a UI tree, and groups that fade and gate a whole subtree.
#include <cstdint>

#include "platform/core/World.h"

namespace taleon {

// A canvas covers the whole screen. Its children are laid out in canvas
// units, which the scale mode maps to screen pixels.
class Canvas final : public CloneableComponent<Canvas> {
public:
    enum class ScaleMode : int32_t {
        ConstantPixelSize = 0,  // one canvas unit is `scaleFactor` pixels
        ScaleWithScreenSize = 1,  // the reference resolution fills the screen
    };
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 720};  // canvas units of the design
    // With ScaleWithScreenSize: 0 follows the width, 1 the height, between
    // them a blend (in the logarithm of the two ratios).
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // with ConstantPixelSize
    // Canvases are drawn, and so hit, in ascending order; the later of two
    // equal ones (in the event system's order of enabling) is on top.
    int32_t sortingOrder = 0;

    // Pixels per canvas unit for the world's current screen size.
    float Scale() const;
    // The whole screen, in pixels.
    Rect ScreenRect() const;

    std::string_view KindName() const override { return "Canvas"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Fades a subtree and decides whether its widgets take input. Groups nest:
// alpha multiplies, interactable and blocksRaycasts hold only where every
// group above (up to one with ignoreParentGroups) allows them.
class CanvasGroup final : public CloneableComponent<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;     // widgets below react to clicks and drags
    bool blocksRaycasts = true;   // widgets below can be hit by the pointer
    bool ignoreParentGroups = false;

    std::string_view KindName() const override { return "CanvasGroup"; }
};

}  // namespace taleon
