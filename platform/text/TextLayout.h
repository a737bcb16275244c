#pragma once
// The text layout: one engine for everything that asks how a text looks in
// a rectangle (the dialogue pager, the project checker, the renderers), so
// that what one of them says fits is what the others draw.
//
// A text is read as rich text (RichText.h), its characters take their glyphs
// from the first font of the chain that has them (metrics from the font that
// draws each one), runs are shaped with HarfBuzz, and lines break where the
// Unicode line breaking rules allow (so Japanese and Chinese break between
// characters); a word wider than the whole line is broken between its
// characters, and a line always takes at least one character.
//
// A style a font lacks is made by the renderer (LaidOutGlyph::synthetic),
// except the slant of Chinese, Japanese and Korean characters: their type
// has no italic, so where no italic face draws them they stay upright.
//
// Coordinates are pixels with the origin at the rectangle's upper-left
// corner and y growing downwards. Lines run left to right.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/text/Font.h"
#include "platform/text/RichText.h"

namespace taleon {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    FontChainRef font;  // none: FontChain::Default()
    float fontSize = 14;  // pixels per em, kept within kMinFontSize..kMaxFontSize
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;  // times the natural line height
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Truncate: only whole lines that fit the height are shown.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Color color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    bool operator==(const TextSettings&) const = default;
};

// How much of a text fits: its leading raw characters (markup included, as
// utf8::Length counts them) and the bytes they take. `complete` when all of
// it fits; 0 characters when not even the first shown character does. When a
// line is cut off, the count ends where the first line that does not fit
// begins (the space at which it was wrapped belongs to the line before).
struct TextFit {
    size_t characters = 0;
    size_t bytes = 0;
    bool complete = false;
    bool operator==(const TextFit&) const = default;
};

// One glyph to draw. `face` lives as long as the result's `font`.
struct LaidOutGlyph {
    const FontFace* face = nullptr;
    uint32_t glyph = 0;      // glyph index in the face (0: the face's missing-glyph box)
    float x = 0, y = 0;      // pen position on the baseline, pixels
    float size = 0;          // pixels per em
    FontStyle style = FontStyle::Normal;      // as the markup asks
    FontStyle synthetic = FontStyle::Normal;  // what the renderer must synthesise (no such face)
    Color color;
    uint32_t character = 0;  // raw character index of the first character it draws
};

struct TextLine {
    float top = 0, baseline = 0, height = 0;  // height includes the line spacing
    float left = 0, width = 0;                // width leaves out trailing spaces
    uint32_t firstGlyph = 0, glyphCount = 0;
    size_t rawBegin = 0, rawEnd = 0;          // raw character range of the line
};

struct TextLayoutResult {
    std::vector<LaidOutGlyph> glyphs;
    std::vector<TextLine> lines;
    TextFit fit;
    // Distinct characters among those laid out that no font of the chain has
    // (the first 64 of them, in order of appearance).
    std::vector<char32_t> missing;
    FontChainRef font;  // keeps the faces of `glyphs` alive
};

// Lays the text out in a rectangle of width x height pixels. Only the lines
// that fit are laid out when the vertical mode truncates, so the cost grows
// with what fits, not with the length of the text.
TextLayoutResult LayoutText(std::string_view text, const TextSettings& settings, float width, float height);

// The fit of LayoutText without the glyphs (the same engine, same answer).
TextFit MeasureTextFit(std::string_view text, const TextSettings& settings, float width, float height);

}  // namespace taleon
