#pragma once
// Components of the stage's sprites: scaling a background to the screen, a
// layout guide for authors, sprite margins, and fading a sprite tree as one.
#include <cstdint>
#include <vector>

#include "engine/stage/zel2D.h"
#include "platform/render/SpriteTransition.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

// Scales the sprite renderer on its own object to the camera view (the two
// background layers carry one each).
class SpriteToScreenScaler final : public CloneableComponent<SpriteToScreenScaler> {
public:
    Handle<SpriteRenderer> ren;  // the renderer on the same object, found at creation; not owned

    // Sets the object's local scale to zel2D::SpriteScale of `ren` for
    // `scaleType`; `cam` null means the main camera. Without a renderer on
    // the object nothing changes.
    void Rescale(zel2D::ScaleType scaleType, const Camera* cam);
    std::string_view KindName() const override { return "SpriteToScreenScaler"; }

protected:
    void Awake() override;
    void Start() override;
};

// An authoring aid: a sprite that shows a target size while a scene is laid
// out. It deactivates its object at creation, so a running game never shows it.
class SizeGuide final : public CloneableComponent<SizeGuide> {
public:
    zel2D::ScaleType scaleType = zel2D::ScaleType::FitToHeight;

    // Scales the object's sprite to the main camera as `scaleType` says;
    // nothing without a sprite renderer on the object.
    void UpdateSize(int32_t width, int32_t height);
    std::string_view KindName() const override { return "SizeGuide"; }

protected:
    void Awake() override;
};

// Put on a GUI panel: narrows it horizontally to the design area or to the
// background image, so that it stays clear of the side bars of a screen
// wider than the story's design (the GUI's ReziseUI drives it).
class WidthAdaptController final : public Component {
public:
    TaleonWidthAdapt widthAdap = TaleonWidthAdapt::Design;
    // The rectangle of its own object, looked up on first use and kept.
    Handle<RectTransform> tr;

    // Pulls the panel in at the left and at the right by the strip that
    // `widthAdap` names: `designOffs` for Design, `imgOffs` for Background
    // (screen pixels, the strip left of the design area or of the
    // background image); Screen changes nothing. Only the horizontal offsets
    // change; the vertical ones stay. Without a rectangle nothing changes.
    void UpdateWidth(float imgOffs, float designOffs);

    // A copy looks its own rectangle up again.
    std::unique_ptr<Component> Clone() const override;
    std::string_view KindName() const override { return "WidthAdaptController"; }
};

// The empty margin around the visible part of the sprite on the same object,
// in world units at the sprite's scale; characters are laid out by their
// visible width (left and right are read).
class SpritePadding final : public CloneableComponent<SpritePadding> {
public:
    FloatRectOffset padding;
    std::string_view KindName() const override { return "SpritePadding"; }
};

// Fades every sprite renderer of its object and of its active descendants
// together.
class SpriteRendererFadeGroup final : public Component {
public:
    // The alpha tweens this group started and has not stopped yet; finished
    // ones stay until the next Stop.
    std::vector<TweenHandle> tweens;

    // Stops the running fade, then tweens the colour alpha of every sprite
    // renderer on an object active in the hierarchy (in hierarchy order) from
    // its current value to `targetAlpha` over `fadeTime` seconds with `ease`
    // (an ease-curve number). With `doResetAlpha` each alpha is first set to
    // `startAlpha`. A fade to exactly 0 deactivates each renderer's object
    // when its tween completes. No active renderer: no tween.
    void Fade(float targetAlpha, float fadeTime, int32_t ease, bool doResetAlpha, float startAlpha);
    // Ends every tween of the group at its end value, running its completion
    // step (so a fade-out deactivates its objects now), and empties the list.
    void Stop();
    // True while a tween of the group runs.
    bool IsFading() const;
    // Gives every sprite renderer that Fade reaches now the look of
    // `transition` while its alpha is tweened (a SpriteTransition on its
    // object, framed by the rectangle of `frame`, else by its own):
    // `leaving` when the fade goes to 0, `paired` when another picture comes
    // on in its place at the same time. None or a cross-fade takes any look
    // away again, so the fade is the plain one.
    void SetTransition(const TransitionLook* transition, bool leaving, bool paired,
                       const SpriteRenderer* frame = nullptr);
    std::string_view KindName() const override { return "SpriteRendererFadeGroup"; }
};

}  // namespace taleon
