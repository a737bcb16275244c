#pragma once
// The draw list: what a frame shows, in the order it is painted, flattened
// from the world's retained model (sprite renderers through the main camera).
// It knows no drawing library; the window, the PNG render and the terminal
// player all paint from it, and comparing two lists tells a presenter whether
// anything on screen changed.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"

namespace taleon {

// A rectangle in draw space: screen pixels, origin at the upper-left corner,
// y growing downwards (the way every drawing library addresses pixels).
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// How a widget's own image shows its state: under the pointer a light
// image darkens and a dark one (which could hardly get darker) lightens
// towards white, more so while pressed; one that takes no input is dimmed
// and half transparent.
enum class WidgetLook : std::uint8_t { Normal, Hover, Pressed, Disabled };

// Whether a colour reads as dark (its luma below one half).
bool IsDark(const Color& c);
// Colour `c` of a widget's image (a plain fill's colour, or a pixel of its
// picture) in state `look`, lightened when `dark`, else darkened.
Color LookColor(const Color& c, WidgetLook look, bool dark);

struct DrawItem {
    enum class Kind : std::uint8_t {
        Image,  // the sprite's whole image stretched over `dest`
        Fill,   // `dest` filled with `color`
        Glyph,  // one glyph of a text in `color`, its pen position on the baseline at dest.x, dest.y
    };
    Kind kind = Kind::Image;
    // The image (Kind::Image). Owned by the model; valid while the frame's
    // model is unchanged (the renderer holding it keeps it alive).
    const Sprite* sprite = nullptr;
    PixelRect dest;
    Color color = Color::White();  // tint and alpha (Image) or the fill colour
    bool flipX = false;
    bool flipY = false;
    // Kind::Image: degrees counter-clockwise on screen, about `pivot` (draw
    // space pixels); `dest` is the image's place before it is turned.
    float rotation = 0;
    float pivotX = 0, pivotY = 0;
    // Kind::Image of a widget under the pointer or pressed: the renderer
    // shows the state on the picture's own pixels (LookColor, dark or light
    // as the picture is on average), since a tint could only darken it and
    // a dark picture would hardly change. Fills carry their look in `color`.
    WidgetLook look = WidgetLook::Normal;
    // Kind::Glyph: the font face (alive as long as the process: faces are
    // kept by the font library), the glyph in it, the size in pixels per
    // em, and the styles the renderer makes itself (FontStyle bits).
    const FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    float size = 0;
    FontStyle synthetic = FontStyle::Normal;
    // Kind::Glyph: the glyph grown by this many pixels on every side (a
    // text's outline or its shadow, OutlinedGlyph); 0: as it is.
    float outline = 0;
    // Kind::Image in the middle of a transition (SpriteTransition):
    // - `clipped`: only the part inside `clip` shows (wipe, slide, push);
    // - `silhouette`: the image's shape alone, in `color` (its own alpha
    //   kept, its colours replaced): a fade through a colour;
    // - `effect` Pixellate: drawn in blocks of `block` pixels, each the
    //   colour of the image at the block's centre;
    // - `effect` Iris: only inside (or, `outside`, only outside) the
    //   circle of `radius` pixels round (`centerX`, `centerY`);
    // - `effect` Dissolve: a pixel shows where the grey of `mask` (stretched
    //   over the image) is below `threshold`, over `softness` of the grey
    //   range; `outside` shows the rest instead. Without a mask it shows
    //   whole.
    enum class Effect : std::uint8_t { None, Pixellate, Iris, Dissolve };
    Effect effect = Effect::None;
    bool clipped = false;
    bool silhouette = false;
    bool outside = false;
    PixelRect clip;
    float block = 1;
    float centerX = 0, centerY = 0, radius = 0;
    const Sprite* mask = nullptr;  // owned by the model, as `sprite`
    float threshold = 0, softness = 0;
    bool operator==(const DrawItem&) const = default;
};

struct DrawList {
    int width = 0;   // screen pixels
    int height = 0;
    Color background{0, 0, 0, 1};
    std::vector<DrawItem> items;  // back to front
    bool operator==(const DrawList&) const = default;
};

// The place of a sorting layer in the paint order: "Background" under
// "Default" under "Character"; any other layer name goes above those, the
// layers ordered by name among themselves.
int SortingLayerRank(const std::string& layerName);

// Fills `out` (its storage is reused) with what the world shows:
// - the stage: every enabled sprite renderer with a sprite on an active
//   object, sorted by sorting layer, then by order in the layer, then in
//   object-tree order, and mapped through the main camera onto the screen
//   (world.screen()); fully transparent sprites and sprites wholly off
//   screen are left out;
// - over it, every active canvas (lower sortingOrder first), its objects
//   depth first in child order: images (a plain rectangle without a
//   sprite), the glyphs of texts as their layout places them (laid out in
//   canvas units, as the pager measures them, then scaled by the canvas
//   scale: see Text.h), each text's shadow glyphs under its outline glyphs
//   under its own where it has them, the caret of a focused input field; faded by the canvas groups above them. The image
//   of a button, toggle, slider or input field shows its state (WidgetLook).
// UI objects in `leftOut` are not drawn, nor anything under them (a picture
// of the frame without the screen over it).
void BuildDrawList(World& world, DrawList& out, std::span<const GameObject* const> leftOut = {});

}  // namespace taleon
