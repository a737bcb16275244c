#pragma once
// Glyph images for renderers: a laid-out glyph drawn by FreeType at its
// size and style, as 8-bit coverage. Renderers take glyphs from here so they
// draw exactly what the layout placed (same face, size, synthetic bold and
// slant). Main thread only.
#include <cstdint>
#include <vector>

#include "platform/text/TextLayout.h"

namespace taleon {

struct GlyphBitmap {
    int width = 0, height = 0;  // pixels; 0 for an empty glyph (a space)
    // The bitmap's upper-left pixel is at (pen x + left, baseline y - top).
    int left = 0, top = 0;
    std::vector<uint8_t> coverage;  // width * height, rows top to bottom
};

// A glyph's image is at most this many ems (its size in pixels) on a side.
inline constexpr int kMaxGlyphEms = 4;

// The image of a glyph of a layout result. Kept in a bounded cache; the
// reference is valid until the next call. A glyph whose outline is larger
// than kMaxGlyphEms on a side (8 pixels more for rounding) has an empty
// image, and its face is reported once as a warning.
const GlyphBitmap& RasterizeGlyph(const LaidOutGlyph& glyph);

// The glyph grown by `radius` pixels on every side (a text's outline): each
// pixel covered as much as the most covered pixel within the radius, the
// edge smoothed over one pixel. The image is larger by the radius rounded
// up on each side, its left and top moved by as much. Radius 0 or less: the
// glyph as it is. The radius is kept within kMaxOutline pixels.
inline constexpr float kMaxOutline = 32;
GlyphBitmap OutlinedGlyph(const GlyphBitmap& glyph, float radius);

}  // namespace taleon
