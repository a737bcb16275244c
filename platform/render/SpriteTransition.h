#pragma once
// How a sprite renderer comes onto or leaves the screen while its alpha is
// tweened: besides the plain cross-fade (the alpha as it stands), through a
// colour, a wipe, a slide or push, an iris, pixellation, or a dissolve
// driven by a grey-scale mask image. The component only describes the
// look; the tween of the renderer's alpha drives it, so the transition
// starts, ends, is cut short and is left out of restored games exactly as
// a fade is. The draw list reads it (presenters/draw/DrawList.h).
#include <cstdint>

#include "platform/render/Sprite.h"

namespace taleon {

enum class TransitionKind : int32_t {
    CrossFade = 0,  // the alpha as it is: no component is needed for it
    Fade = 1,       // through a colour: the picture turns to `color`, then the new one comes out of it
    Wipe = 2,       // an edge moving in `direction` uncovers the new picture
    Slide = 3,      // the new picture moves in, in `direction`, over the old
    Push = 4,       // the new picture moves in and pushes the old out ahead of it
    Iris = 5,       // a circle: Out opens from the centre on the new picture, In closes on the old
    Pixellate = 6,  // the old picture breaks into blocks, the new one comes out of them
    Dissolve = 7,   // pixels turn where `mask` is darkest first, over `softness`
};

// Left, Right, Up and Down are the way the edge or the picture moves
// (a wipe left uncovers from the right edge towards the left); In and Out
// are the iris's.
enum class TransitionDirection : int32_t { Left = 0, Right = 1, Up = 2, Down = 3, In = 4, Out = 5 };

// The look of a transition: what an action asks for.
struct TransitionLook {
    TransitionKind kind = TransitionKind::CrossFade;
    TransitionDirection direction = TransitionDirection::Left;
    Color color{0, 0, 0, 1};  // Fade
    SpriteRef mask;           // Dissolve: grey levels, darkest turns first; none dissolves as a cross-fade
    float softness = 0.1f;    // Dissolve: the width of the turning edge, 0 to 1 of the grey range
    bool operator==(const TransitionLook&) const = default;
};

// On the object of a sprite renderer whose alpha a fade tweens; drawn
// while enabled. Its presence (how far it has come on) is its renderer's
// alpha, or, with a `driver`, one less the driver's alpha (the resting
// background under an incoming one that the tween raises).
class SpriteTransition final : public CloneableComponent<SpriteTransition> {
public:
    TransitionLook look;
    // Going off (its presence falls to 0) rather than coming on.
    bool leaving = false;
    // One of two pictures that hand over to each other (two backgrounds,
    // two poses): each takes half of the time for the kinds that pass
    // through a middle (fade, pixellate); alone, a picture takes all of it.
    bool paired = false;
    // The frame the picture moves or is uncovered in: the whole screen (a
    // background), else the sprite's own rectangle (a character).
    bool screenFrame = false;
    // Without `screenFrame`: the frame is this renderer's rectangle while it
    // is shown (a character's measuring sprite, so that all its sprites
    // move and are uncovered as one), else the sprite's own.
    Handle<SpriteRenderer> frameOf;
    Handle<SpriteRenderer> driver;

    // From 0 (not on at all) to 1 (wholly on), for the renderer `own` on
    // this object. A driver that is gone or hidden counts as not running:
    // `own` is wholly on.
    float Presence(const SpriteRenderer& own) const;
    std::string_view KindName() const override { return "SpriteTransition"; }
};

}  // namespace taleon
