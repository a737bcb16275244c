#include "platform/text/GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"

namespace taleon {

namespace {

constexpr size_t kMaxCachedGlyphs = 4096;

// The faces that were told to have glyphs too large to draw, by file and
// face number (said once each).
std::set<std::pair<std::string, int>>& TooLargeSaid() {
    static std::set<std::pair<std::string, int>> said;
    return said;
}

using Key = std::tuple<const FontFace*, uint32_t, int32_t, uint8_t>;  // size in 1/64 pixel

GlyphBitmap Render(const LaidOutGlyph& g) {
    GlyphBitmap out;
    FT_Face face = g.face ? g.face->ftFace() : nullptr;
    if (!face) return out;
    const bool bold = g.synthetic == FontStyle::Bold || g.synthetic == FontStyle::BoldAndItalic;
    const bool italic = g.synthetic == FontStyle::Italic || g.synthetic == FontStyle::BoldAndItalic;
    const auto size = static_cast<FT_F26Dot6>(std::lround(g.size * 64));
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return out;
    // A slant of about 12 degrees for a synthetic italic.
    FT_Matrix shear{0x10000, italic ? 0x3600 : 0, 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);
    // Unhinted outlines scale linearly, as the layout's advances do.
    const FT_Error loaded = FT_Load_Glyph(face, g.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_Set_Transform(face, nullptr, nullptr);
    if (loaded != 0) return out;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return out;
    if (bold) FT_Outline_EmboldenXY(&slot->outline, size / 24, 0);
    // A font's outlines are in its own units per em, which it may set as
    // small as 16: its glyphs then come out a hundred times the size asked
    // for, and their bitmaps take gigabytes. A glyph's bitmap is drawn only
    // within kMaxGlyphEms of the size on a side.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const double bound = kMaxGlyphEms * g.size + 8;
    const double width = (static_cast<double>(box.xMax) - static_cast<double>(box.xMin)) / 64;
    const double height = (static_cast<double>(box.yMax) - static_cast<double>(box.yMin)) / 64;
    if (width > bound || height > bound) {
        if (TooLargeSaid().emplace(g.face->path().string(), g.face->faceIndex()).second)
            Log::Warning("The font '" + g.face->path().filename().string() + "' has glyphs too large to draw (glyph " +
                         std::to_string(g.glyph) + " at " + numfmt::General(g.size) + " pixels per em would be " +
                         std::to_string(std::lround(width)) + " x " + std::to_string(std::lround(height)) +
                         " pixels, more than " + std::to_string(kMaxGlyphEms) +
                         " em on a side): they are left out");
        return out;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

}  // namespace

const GlyphBitmap& RasterizeGlyph(const LaidOutGlyph& glyph) {
    static std::map<Key, GlyphBitmap> cache;
    const Key key{glyph.face, glyph.glyph, static_cast<int32_t>(std::lround(glyph.size * 64)),
                  static_cast<uint8_t>(glyph.synthetic)};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= kMaxCachedGlyphs) cache.clear();
    // A failed drawing is stored too, as an empty image, and is not retried while it stays cached.
    return cache.emplace(key, Render(glyph)).first->second;
}

GlyphBitmap OutlinedGlyph(const GlyphBitmap& glyph, float radius) {
    radius = std::min(radius, kMaxOutline);
    if (!(radius > 0) || glyph.width <= 0 || glyph.height <= 0) return glyph;
    const int grow = static_cast<int>(std::ceil(radius));
    GlyphBitmap out;
    out.width = glyph.width + 2 * grow;
    out.height = glyph.height + 2 * grow;
    out.left = glyph.left - grow;
    out.top = glyph.top + grow;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    // The weight of each offset within the radius (a disc, soft at its rim).
    struct Offset {
        int dx, dy;
        float weight;
    };
    std::vector<Offset> disc;
    for (int dy = -grow; dy <= grow; ++dy)
        for (int dx = -grow; dx <= grow; ++dx) {
            const float w = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (w > 0) disc.push_back({dx, dy, w});
        }
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            const uint8_t c = glyph.coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)];
            if (c == 0) continue;
            // Spread this pixel over the disc around it.
            for (const Offset& o : disc) {
                uint8_t& d = out.coverage[static_cast<size_t>(y + grow + o.dy) * static_cast<size_t>(out.width) +
                                          static_cast<size_t>(x + grow + o.dx)];
                const auto v = static_cast<uint8_t>(std::lround(c * o.weight));
                if (v > d) d = v;
            }
        }
    return out;
}

}  // namespace taleon
